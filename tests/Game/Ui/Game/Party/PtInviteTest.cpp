// The invite box of the formation and the window pieces the game view makes: what reaches the
// server from the box, the HUD strip's holder and the minions' dialog.
#include "Game/Ui/Game/Party/PtInvite.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlEdit.h"
#include "Engine/Controls/CtlView.h"
#include "Game/Ui/Game/Party/PtFormation.h"
#include "Game/Ui/Game/Party/PtFrame.h"
#include "Game/Ui/Game/Party/PtMinion.h"
#include "Game/Ui/Game/Party/PtObserved.h"
#include "PtUiFixture.h"

namespace {

class PtInviteTest : public PtUiFixture {
protected:
    void SetUp() override {
        PtUiFixture::SetUp();
        g_fakePt.map = MISSION_MAP_OUTPOST;
        g_fakePt.localPlayer = 1;
        g_fakePartyNeighbours.missionId = 3;
        g_fakePartyNeighbours.missionRow.counts[1] = 8;
        g_fakePartyNeighbours.missionRow.counts[3] = 8;
    }
    // The invite box of a party window in an outpost.
    uint32_t Box() {
        const uint32_t window = FrameCreate(m_parent, 0, 99, PtFrameProc, nullptr, nullptr);
        const uint32_t target = FrameGetChild(FrameGetChild(window, 1), PT_FORMATION_TARGET);
        return FrameGetChild(target, 1);
    }
    static void Click(uint32_t box) {
        FrameSendMsg(FrameGetChild(box, PT_INVITE_ADD), CTL_BTN_MSG_CLICK, nullptr, nullptr);
    }
};

// The confirmation sends the target's player id (pinned in the frame's tests); the box sends
// the same: a player character is offered by its player.
TEST_F(PtInviteTest, TargetedPlayerReachesTheServerAsAPlayerId) {
    g_fakePt.agentPlayers = {{103, 3}};
    g_fakePt.target = 103;
    Own({1});
    const uint32_t box = Box();
    ASSERT_NE(box, 0u);
    EXPECT_TRUE(FrameIsShown(box));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(box, PT_INVITE_ADD)));
    m_conn.Sent();
    Click(box);
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0xa0u);
    ASSERT_EQ(sent[0].fields.size(), 1u);
    EXPECT_EQ(sent[0].fields[0].number, 3u);
    // Within a second of the send a click does nothing.
    Click(box);
    EXPECT_TRUE(m_conn.Sent().empty());
}

// A typed name wins over the target; a hireable agent is hired by its agent id.
TEST_F(PtInviteTest, TypedNameBeatsTheTarget) {
    g_fakePt.henchmen = {205};
    g_fakePt.target = 205;
    Own({1});
    const uint32_t box = Box();
    CtlEditSetText(FrameGetChild(box, PT_INVITE_EDIT), u"Someone");
    m_conn.Sent();
    Click(box);
    const auto sent = m_conn.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0xa1u);
}

// Without a target and without a name the add button is not offered; a name offers it.
TEST_F(PtInviteTest, AddButtonFollowsTheTextAndTarget) {
    Own({1});
    const uint32_t box = Box();
    const uint32_t add = FrameGetChild(box, PT_INVITE_ADD);
    EXPECT_FALSE(FrameIsEnabled(add));
    CtlEditSetText(FrameGetChild(box, PT_INVITE_EDIT), u"Someone");
    FrameNotifyParent(FrameGetChild(box, PT_INVITE_EDIT), CTL_EDIT_NOTIFY_CHANGED, nullptr, nullptr);
    EXPECT_TRUE(FrameIsEnabled(add));
    PtInviteSetEnabled(box, false, true);
    EXPECT_FALSE(FrameIsEnabled(add));
}

// A player who does not lead sees no invite box.
TEST_F(PtInviteTest, HiddenFromMembersWhoDoNotLead) {
    Build(OWN_PARTY, {2, 1});
    ASSERT_TRUE(m_conn.Receive(0x1b2, {OWN_PARTY, 0u}));
    EXPECT_FALSE(FrameIsShown(Box()));
}

// The HUD strip's holder makes the strip once the party client has the observed parties.
TEST_F(PtInviteTest, HudHolderMakesTheStripOnce) {
    const uint32_t holder = FrameCreate(m_parent, 0, 98, PtObservedPartiesHudProc, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(holder, 0), 0u);
    FrameBroadcastMsg(0x1000012B, nullptr, nullptr);
    const uint32_t strip = FrameGetChild(holder, 0);
    ASSERT_NE(strip, 0u);
    EXPECT_TRUE(FrameHasClass(strip, PtObservedPartiesProc));
    FrameBroadcastMsg(0x1000012B, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(holder, 0), strip);
}

// The minions' dialog holds the own party's minion roster in a scrolling view.
TEST_F(PtInviteTest, MinionsDialogHoldsTheMinionRoster) {
    g_fakePt.map = MISSION_MAP_GAME;
    Own({1});
    const uint32_t dialog = FrameCreate(m_parent, 0, 48, PartyMinions, nullptr, nullptr);
    const uint32_t roster = FrameGetChild(FrameGetChild(FrameGetChild(dialog, 0), CTL_VIEW_CHILD_CLIP), 0);
    ASSERT_NE(roster, 0u);
    EXPECT_TRUE(FrameHasClass(roster, PtMinionRosterProc));
}

}  // namespace
