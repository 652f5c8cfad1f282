// The minion roster: its two groups by display flags, what a server may announce twice or
// never, the selection it keeps, and its place inside the party roster.
#include "Game/Ui/Game/Party/PtMinion.h"

#include <gtest/gtest.h>

#include "PtUiFixture.h"

namespace {

class PtMinionTest : public PtUiFixture {
protected:
    void SetUp() override {
        PtUiFixture::SetUp();
        g_fakePt.displayFlags = {{400, 0x100}, {401, 0x4000}, {402, 0}, {403, 0x500}};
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

TEST_F(PtMinionTest, RepeatedAddAndUnknownRemovalChangeNothing) {
    Own({1});
    const uint32_t minions = Minions();
    Announce(400);
    const uint32_t entry = Listed(minions, PT_MINION_LIST_FIRST, 400);
    Announce(400);
    EXPECT_EQ(Listed(minions, PT_MINION_LIST_FIRST, 400), entry);
    Gone(999);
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
