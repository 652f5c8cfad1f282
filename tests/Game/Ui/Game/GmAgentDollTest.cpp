#include "Game/Ui/Game/GmAgentDoll.h"

#include <gtest/gtest.h>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTip.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"

// The agent doll as a target of dragged gold: it takes gold for the controlled character only
// while some can move from the storage into the purse. A doll that loses its agent loses the
// agent's name as its tooltip.

namespace {

constexpr uint32_t PLAYER = 3, OWN_AGENT = 10, OTHER_AGENT = 11;
constexpr uint32_t DRAG_KIND_GOLD = 4;

struct GoldCase {
    uint32_t controlled, carried, stored;
    int32_t answer;
};

}  // namespace

TEST(GmAgentDoll, GoldIsTakenOnlyWhenSomeCanMoveIntoThePurse) {
    CFrameDriverHarness h;
    g_fakeUi = {};
    g_fakeGmView = {};
    g_fakeGmItemReads = {};
    g_fakeUi.player = PLAYER;
    g_fakeGmView.playerAgent = OWN_AGENT;
    const uint32_t parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
    const GoldCase cases[] = {
        {OWN_AGENT, 800, 1000, AGENT_DOLL_DROP_GOLD},  // room in the purse, gold in the storage
        {OWN_AGENT, 99999, 50, AGENT_DOLL_DROP_GOLD},  // one more coin fits
        {OWN_AGENT, 800, 0, 0},                        // the storage is empty: nothing can move
        {OWN_AGENT, 100000, 50, 0},                    // the purse is full
        {OTHER_AGENT, 800, 1000, 0},                   // the doll's agent is not the one controlled
    };
    for (const GoldCase& c : cases) {
        g_fakeGmItemReads.gold = c.carried;
        g_fakeGmItemReads.storageGold = c.stored;
        g_fakeUi.controlled = c.controlled;
        const uint32_t doll = FrameCreate(parent, 0, 1, GmAgentDollProc, nullptr, nullptr);
        FrameSendMsg(doll, AGENT_DOLL_MSG_SET_AGENT, (void*)(uintptr_t)OWN_AGENT, nullptr);
        int32_t answer = 0;
        FrameDragMsg drag = {};
        drag.value = DRAG_KIND_GOLD;
        drag.resultOut = &answer;
        IFrame::FrameSendRecord(IFrame::FrameFromId(doll), FRAME_MSG_DRAG_OVER, &drag, nullptr);
        EXPECT_EQ(answer, c.answer) << c.controlled << ": " << c.carried << "/" << c.stored;
        FrameDestroy(doll);
    }
    FrameDestroy(parent);
    g_fakeUi = {};
    g_fakeGmView = {};
    g_fakeGmItemReads = {};
}

TEST(GmAgentDoll, LosingItsAgentClearsTheNameTip) {
    CFrameDriverHarness h;
    g_fakeUi = {};
    g_fakeGmView = {};
    g_fakeUi.player = PLAYER;
    g_fakeGmView.playerAgent = OWN_AGENT;
    const uint32_t parent = FrameCreate(0, FRAME_STYLE_FILL, 9, CFrameHarness::Proc(0), nullptr, nullptr);
    const uint32_t doll = FrameCreate(parent, AGENT_DOLL_STYLE_NAME_TIP, 1, GmAgentDollProc, nullptr, nullptr);
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_AGENT, (void*)(uintptr_t)OWN_AGENT, nullptr);
    EXPECT_TRUE(FrameIsTipActive(doll));
    FrameSendMsg(doll, AGENT_DOLL_MSG_SET_AGENT, nullptr, nullptr);
    EXPECT_EQ(GmAgentDollGetAgent(doll), 0u);
    EXPECT_FALSE(FrameIsTipActive(doll));
    FrameDestroy(parent);
    g_fakeUi = {};
    g_fakeGmView = {};
}
