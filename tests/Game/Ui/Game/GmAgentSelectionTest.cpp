// The target frame: it shows while there is both a target and a manual selection, its small
// button clears the manual selection, and it hides again once the selection is cleared.
#include "Game/Ui/Game/GmAgentSelection.h"

#include <gtest/gtest.h>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"

namespace {

constexpr uint32_t UI_MSG_SELECTION_CHANGED = 0x10000020;
constexpr uint32_t TARGET = 41;

// The selection's notice: {shown target, changed, automatic, changed, manual, changed}.
void SelectionChanged(uint32_t target, uint32_t manual) {
    uint32_t record[6] = {target, 1, manual ? 0 : target, 1, manual, 1};
    FrameBroadcastMsg(UI_MSG_SELECTION_CHANGED, record, nullptr);
}

bool Shown(uint32_t frame) {
    bool all = true, any = false;
    for (uint32_t code :
         {GM_AGENT_SELECTION_CHILD_STATUS, GM_AGENT_SELECTION_CHILD_BACKDROP, GM_AGENT_SELECTION_CHILD_CLEAR}) {
        const bool shown = FrameIsShown(FrameGetChild(frame, code));
        all = all && shown;
        any = any || shown;
    }
    EXPECT_EQ(all, any) << "the children show together";
    return all;
}

}  // namespace

TEST(GmAgentSelection, ShowsTheManualTargetUntilItsButtonClearsIt) {
    CFrameDriverHarness h;
    g_fakeGmView = {};
    FakeGmSkReset();
    const uint32_t frame = FrameCreate(0, 0, 122, GmAgentSelectionProc, nullptr, u"Target");
    EXPECT_FALSE(Shown(frame));
    // A target picked automatically alone shows nothing.
    g_fakeGmView.target = TARGET;
    SelectionChanged(TARGET, 0);
    EXPECT_FALSE(Shown(frame));
    g_fakeGmSk.manual = TARGET;
    SelectionChanged(TARGET, TARGET);
    EXPECT_TRUE(Shown(frame));
    FrameNotifyParent(FrameGetChild(frame, GM_AGENT_SELECTION_CHILD_CLEAR), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(g_fakeGmSk.manual, 0u);
    g_fakeGmView.target = 0;
    SelectionChanged(0, 0);
    EXPECT_FALSE(Shown(frame));
    FrameDestroy(frame);
}
