// The observed parties: the team parties the switch offers, the strip's roster count and the
// list updates it takes, on the frame system with the mission client's teams as knobs.
#include "Game/Ui/Game/Party/PtObserved.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlBtn.h"
#include "Game/Ui/Game/Party/PtObservedInternal.h"
#include "PtUiFixture.h"
#include "support/LogCapture.h"

namespace {

using PtObservedTest = PtUiFixture;

uint32_t Checked(uint32_t button) {
    uint32_t checked = 0;
    FrameSendMsg(button, CTL_BTN_MSG_GET_CHECKED, nullptr, &checked);
    return checked;
}

TEST(PtObserved, StripShowsOneRosterPerStarted220Units) {
    struct Case {
        float width;
        uint32_t parties, want;
    };
    const Case cases[] = {{440, 5, 2}, {441, 5, 3}, {1000, 2, 2}, {0, 3, 0}, {1, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(IPtObserved::ShownCount(c.width, c.parties), c.want);
    }
}

TEST_F(PtObservedTest, StripListChangesOnlyWithNewIdsOrOrder) {
    g_fakePt.teams = {{10, 7}, {11, 8}, {12, 0}};
    IPtObserved::CList list;
    const uint32_t keys[] = {10, 11, 12};
    EXPECT_TRUE(list.Update(3, keys, false));
    EXPECT_EQ(list.Parties(), (std::vector<uint32_t>{7, 8}));  // the key without a party is skipped
    EXPECT_FALSE(list.Update(2, keys, false));                 // the same parties in the same order
    const uint32_t swapped[] = {11, 10};
    EXPECT_FALSE(list.Update(2, swapped, true));  // dropped while the mouse is over the strip
    EXPECT_TRUE(list.Update(2, swapped, false));
    EXPECT_EQ(list.Parties(), (std::vector<uint32_t>{8, 7}));
    EXPECT_TRUE(list.Update(0, nullptr, false));
    EXPECT_TRUE(list.Parties().empty());
}

TEST_F(PtObservedTest, StripAppearsWithItsFirstKnownParty) {
    g_fakePt.teams = {{10, 7}};
    const uint32_t strip = FrameCreate(m_parent, 0x300, 0, PtObservedPartiesProc, nullptr, nullptr);
    EXPECT_FALSE(FrameIsShown(strip));
    EXPECT_EQ(g_fakePt.observerPosts, 1u);  // asked for the ranking again
    const uint32_t keys[] = {10};
    struct {
        uint32_t count;
        const uint32_t* keys;
    } teams = {1, keys};
    FrameBroadcastMsg(0x1000010E, &teams, nullptr);
    EXPECT_TRUE(FrameIsShown(strip));
}

// A team key without a party was fatal in the switch; it is skipped as in the strip.
TEST_F(PtObservedTest, SwitchOffersTeamsWithPartiesAndChoosesTheFirst) {
    g_fakePt.teams = {{10, 7}, {11, 0}, {12, 9}};
    CLogCapture log;
    const uint32_t sw = FrameCreate(m_parent, 0x300, 0, PtObserveSwitchProc, nullptr, nullptr);
    EXPECT_TRUE(log.Contains("team key 11 has no party"));
    EXPECT_NE(FrameGetChild(sw, 8), 0u);
    EXPECT_NE(FrameGetChild(sw, 10), 0u);
    EXPECT_NE(FrameGetChild(sw, PT_SWITCH_TEAR_OFF), 0u);
    uint32_t chosen = 0;
    FrameSendMsg(sw, PT_SWITCH_MSG_CHOSEN, nullptr, &chosen);
    EXPECT_EQ(chosen, 7u);
    std::vector<uint32_t> told;
    m_harness.On(0, FRAME_MSG_NOTIFY, [&](const FrameMsgHdr*, void* p1, void*) {
        const FrameNotifyMsg* note = (const FrameNotifyMsg*)p1;
        if (note->notifyId == PT_SWITCH_NOTIFY_CHOSEN) told.push_back((uint32_t)(uintptr_t)note->p1);
    });
    PtSpawnRequest request = {0, 0, 24, 24, 9};
    FrameSendMsg(sw, PT_SWITCH_MSG_SPAWN, &request, nullptr);
    FrameSendMsg(sw, PT_SWITCH_MSG_SPAWN, &request, nullptr);  // chosen already
    EXPECT_EQ(told, std::vector<uint32_t>{9});
    EXPECT_EQ(Checked(FrameGetChild(sw, 10)), 1u);
    EXPECT_EQ(Checked(FrameGetChild(sw, 8)), 0u);
}

}  // namespace
