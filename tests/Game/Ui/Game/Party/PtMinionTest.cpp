// The minion roster: its two groups by display flags, what a server may announce twice or
// never, the selection it keeps, and its place inside the party roster.
#include "Game/Ui/Game/Party/PtMinion.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Game/Ui/Controls/UiCtlGroupHeader.h"
#include "PtUiFixture.h"
#include "support/LogCapture.h"

namespace {

class PtMinionTest : public PtUiFixture {
protected:
    void SetUp() override {
        PtUiFixture::SetUp();
        g_fakePt.displayFlags = {{400, 0x100}, {401, 0x4000}, {402, 0}, {403, 0x500}};
    }
    void TearDown() override {
        PtAgentNameSetBaseProc(nullptr);
        PtUiFixture::TearDown();
    }
    uint32_t Minions(uint32_t style = 0) {
        uint32_t partyId = 0;
        return FrameCreate(m_parent, style, 0, PtMinionRosterProc, &partyId, nullptr);
    }
    void Announce(uint32_t agent) {
        RowNote added = {0, &agent};
        FrameBroadcastMsg(0x1000013B, &added, nullptr);
    }
    void Gone(uint32_t agent) {
        uint32_t words[] = {0, agent};
        FrameBroadcastMsg(0x1000013C, words, nullptr);
    }
};

TEST_F(PtMinionTest, DisplayFlagsChooseTheGroup) {
    Own({1});
    const uint32_t minions = Minions(), compact = Minions(0x1000);
    for (uint32_t agent : {400u, 401u, 402u, 403u}) Announce(agent);
    EXPECT_NE(Listed(minions, PT_MINION_LIST_FIRST, 400), 0u);
    EXPECT_NE(Listed(minions, PT_MINION_LIST_SECOND, 401), 0u);
    EXPECT_EQ(Listed(minions, PT_MINION_LIST_FIRST, 402), 0u);
    EXPECT_EQ(Listed(compact, PT_MINION_LIST_FIRST, 400), 0u);  // a compact roster wants 0x400 too
    EXPECT_NE(Listed(compact, PT_MINION_LIST_FIRST, 403), 0u);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(minions, PT_MINION_HEADER_SECOND)));
}

TEST_F(PtMinionTest, RepeatedAddUpdatesTheEntryAndUnknownRemovalChangesNothing) {
    Own({1});
    const uint32_t minions = Minions();
    Announce(400);
    const uint32_t entry = Listed(minions, PT_MINION_LIST_FIRST, 400);
    CLogCapture log;
    Announce(400);
    EXPECT_EQ(Listed(minions, PT_MINION_LIST_FIRST, 400), entry);
    EXPECT_TRUE(log.Contains("team agent 400 listed already"));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(entry, 1)));
    g_fakePt.ownAgents = {400};
    Announce(400);  // again, with its owner record known now: the entry gets its commander button
    EXPECT_EQ(Listed(minions, PT_MINION_LIST_FIRST, 400), entry);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(entry, 1)));
    Gone(999);
    EXPECT_TRUE(log.Contains("team agent 999 is not listed"));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(minions, PT_MINION_HEADER_FIRST)));
    Gone(400);
    EXPECT_EQ(Listed(minions, PT_MINION_LIST_FIRST, 400), 0u);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(minions, PT_MINION_HEADER_FIRST)));
    Gone(400);
}

TEST_F(PtMinionTest, DeselectingAnotherMemberIsIgnored) {
    Own({1});
    const uint32_t minions = Minions();
    Announce(400);
    Announce(401);
    Take();
    const PtSelection pick = {0, 1, 400}, dropOther = {0, 0, 401}, drop = {0, 0, 400};
    FrameNotifyParent(Listed(minions, PT_MINION_LIST_FIRST, 400), PT_ENTRY_NOTIFY_SELECT, (void*)&pick, nullptr);
    FrameNotifyParent(Listed(minions, PT_MINION_LIST_SECOND, 401), PT_ENTRY_NOTIFY_SELECT, (void*)&dropOther, nullptr);
    FrameNotifyParent(Listed(minions, PT_MINION_LIST_FIRST, 400), PT_ENTRY_NOTIFY_SELECT, (void*)&drop, nullptr);
    EXPECT_EQ(Take(), (std::vector<Told>{{8, 400}, {8, 0}}));
}

// Disabled, the roster and its lists let go of the mouse and every entry is disabled with it,
// one added meanwhile too; enabled again, all of them come back.
TEST_F(PtMinionTest, EntriesFollowTheRostersEnabledState) {
    Own({1});
    const uint32_t minions = Minions();
    Announce(400);
    Announce(401);
    FrameEnable(minions, false);
    Announce(403);
    const uint32_t entries[] = {Listed(minions, PT_MINION_LIST_FIRST, 400), Listed(minions, PT_MINION_LIST_SECOND, 401),
                                Listed(minions, PT_MINION_LIST_FIRST, 403)};
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        FrameEnable(minions, on);
        for (uint32_t frame :
             {minions, FrameGetChild(minions, PT_MINION_LIST_FIRST), FrameGetChild(minions, PT_MINION_LIST_SECOND)})
            EXPECT_EQ(FrameGetMouseFlags(frame) & 17u, on ? 17u : 0u);
        for (uint32_t entry : entries) {
            ASSERT_NE(entry, 0u);
            EXPECT_EQ(FrameIsEnabled(entry), on);
        }
    }
}

// A name control 20 high, so that the entries take room.
void NameBase20(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_MEASURE) {
        *((const FrameMeasureMsg*)p1)->result = {40.0f, 20.0f};
        return;
    }
    FrameDefProc(hdr, p1, p2);
}

// Top down: the first group's header over its list, then the second group's, each across the
// whole width and standing 5 above the plain stack; the roster measures as tall as the shown
// children, and a collapsed group's list takes no room.
TEST_F(PtMinionTest, GroupsStackTopDown) {
    PtAgentNameSetBaseProc(NameBase20);
    Own({1});
    const uint32_t minions = Minions();
    Announce(400);
    Announce(401);
    const auto height = [](uint32_t frame) {
        MathVec2 size{};
        const MathVec2 limit = {200.0f, 0.0f};
        FrameGetDesiredSize(&size, frame, &limit);
        return size.y;
    };
    ASSERT_FLOAT_EQ(height(FrameGetChild(minions, PT_MINION_LIST_SECOND)), 20.0f);
    const uint32_t order[] = {PT_MINION_HEADER_FIRST, PT_MINION_LIST_FIRST, PT_MINION_HEADER_SECOND,
                              PT_MINION_LIST_SECOND};
    for (bool collapsed : {false, true}) {
        SCOPED_TRACE(collapsed);
        if (collapsed)
            FrameNotifyParent(FrameGetChild(minions, PT_MINION_HEADER_FIRST), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, nullptr,
                              nullptr);
        EXPECT_EQ(FrameIsShown(FrameGetChild(minions, PT_MINION_LIST_FIRST)), !collapsed);
        float total = 0.0f;
        for (uint32_t code : order)
            if (FrameIsShown(FrameGetChild(minions, code))) total += height(FrameGetChild(minions, code));
        EXPECT_FLOAT_EQ(height(minions), total);
        const MathVec2 at = {0.0f, 0.0f}, size = {200.0f, total};
        FrameSetRect(minions, &at, &size);
        FrameLayoutRun();
        float top = total + 5.0f;
        for (uint32_t code : order) {
            const uint32_t child = FrameGetChild(minions, code);
            if (!FrameIsShown(child)) continue;
            SCOPED_TRACE(code);
            MathVec2 offset{}, extent{};
            FrameGetPlacement(child, &offset, &extent, nullptr, nullptr);
            EXPECT_FLOAT_EQ(offset.y + extent.y, top);
            EXPECT_FLOAT_EQ(extent.x, 200.0f);
            top -= extent.y;
        }
    }
}

// In a game map the own party's roster leaves minions to its minion list, made on request.
TEST_F(PtMinionTest, RosterLeavesMinionsToItsMinionList) {
    Own({1});
    const uint32_t roster = Roster(0);
    FrameSendMsg(roster, PT_ROSTER_MSG_SHOW_MINIONS, (void*)1, nullptr);
    const uint32_t minions = FrameGetChild(roster, PT_ROSTER_MINIONS);
    ASSERT_NE(minions, 0u);
    Announce(400);
    Announce(405);  // no display row: an ordinary team agent
    EXPECT_EQ(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, 400), 0u);
    EXPECT_NE(Listed(minions, PT_MINION_LIST_FIRST, 400), 0u);
    EXPECT_NE(Listed(roster, PT_ROSTER_LIST_OTHER_AGENTS, 405), 0u);
    FrameSendMsg(roster, PT_ROSTER_MSG_SHOW_MINIONS, nullptr, nullptr);
    EXPECT_EQ(FrameGetChild(roster, PT_ROSTER_MINIONS), 0u);
}

}  // namespace

namespace {

// The minions' dialog keeps at least 200 x 50 and otherwise grows to what its roster needs at
// the dialog's width: three entries of 20 (the headers take no room here).
TEST_F(PtMinionTest, DialogFitsItsRoster) {
    PtAgentNameSetBaseProc(NameBase20);
    Own({1});
    const uint32_t dialog = FrameCreate(m_parent, 0, 48, PartyMinions, nullptr, nullptr);
    const MathVec2 at = {0.0f, 0.0f}, room = {240.0f, 10.0f};
    FrameSetRect(dialog, &at, &room);
    FrameLayoutRun();
    const auto size = [dialog] {
        MathVec2 now{};
        FrameGetPlacement(dialog, nullptr, &now, nullptr, nullptr);
        return now;
    };
    const struct {
        uint32_t agent;
        float height;
    } cases[] = {{400, 50.0f}, {401, 50.0f}, {403, 60.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.agent);
        Announce(c.agent);
        FrameLayoutRun();
        FrameLayoutRun();
        EXPECT_FLOAT_EQ(size().x, 240.0f);
        EXPECT_FLOAT_EQ(size().y, c.height);
    }
}

}  // namespace
