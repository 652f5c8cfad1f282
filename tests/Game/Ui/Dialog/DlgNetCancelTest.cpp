#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/UiScreens.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;

// The wait notice under a recording parent, on the frame system's own timer clock: frame
// time moves only when the test advances it.

namespace {

struct Wait {
    CFrameDriverHarness h;
    uint32_t parent = 0, dialog = 0;
    std::vector<uint32_t> notified;
    Wait() {
        FakeUiRegisterTextFilesOnce();
        PlaceRoot();
        parent = FrameCreate(0, FRAME_STYLE_FILL, 8, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Only the button's answer: the box also tells its parent of its own sizing.
            if (n->notifyId == DLG_MSG_NOTIFY_CANCEL) notified.push_back(n->notifyId);
        });
        dialog = FrameCreate(parent, 0, 8, DlgNetCancelProc, nullptr, nullptr);
        FrameLayoutRun();  // placed, as a frame of the running screen is
    }
    ~Wait() { FrameDestroy(parent); }
    void Advance(int times, float seconds) {
        for (int i = 0; i < times; ++i) IFrame::FrameTimersAdvance(seconds);
    }
    bool Shown() const { return FrameIsValid(dialog) && FrameIsShown(dialog); }
};

std::string Coded(void (*get)(uint32_t, Array<char16_t>*), uint32_t frame) {
    Array<char16_t> coded;
    get(frame, &coded);
    return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
}

}  // namespace

// Hidden for 2.5 s, shown once 3 s have passed.
TEST(DlgNetCancel, ShowsOnlyAfterThreeSeconds) {
    Wait w;
    EXPECT_FALSE(w.Shown());
    w.Advance(5, 0.5f);
    EXPECT_FALSE(w.Shown());
    w.Advance(1, 0.5f);
    EXPECT_TRUE(w.Shown());
}

// A wait that ends before three seconds is never seen, and no timer outlives the notice.
TEST(DlgNetCancel, ShortWaitShowsNothing) {
    Wait w;
    w.Advance(2, 1.0f);
    FrameDestroy(w.dialog);
    w.Advance(3, 1.0f);
    EXPECT_FALSE(FrameIsValid(w.dialog));
    EXPECT_TRUE(w.notified.empty());  // nothing was pressed
}

TEST(DlgNetCancel, IsTheGameMessageBoxWithOneButton) {
    Wait w;
    EXPECT_TRUE(FrameHasClass(w.dialog, UiCtlDlgProc));
    EXPECT_TRUE(FrameTestStyles(w.dialog, DLG_MSG_STYLE_KEEP_OPEN));
    const uint32_t button = FrameGetChild(w.dialog, DLG_MSG_CODE_BTN_CANCEL);
    ASSERT_NE(button, 0u);
    for (uint32_t code : {DLG_MSG_CODE_BTN_OK, DLG_MSG_CODE_BTN_YES, DLG_MSG_CODE_BTN_NO, DLG_MSG_CODE_BTN_CHECK})
        EXPECT_EQ(FrameGetChild(w.dialog, code), 0u) << code;
    EXPECT_EQ(Coded(CtlTextMlGetCodedText, FrameGetChild(w.dialog, DLG_MSG_CODE_TEXT)), "342{}");
}

// The button tells the creator (8) and leaves the notice up: the creator ends the wait.
TEST(DlgNetCancel, ButtonNotifiesAndStays) {
    Wait w;
    w.Advance(1, 3.0f);
    FrameNotifyParent(FrameGetChild(w.dialog, DLG_MSG_CODE_BTN_CANCEL), CTL_BTN_NOTIFY_CLICK, nullptr, nullptr);
    EXPECT_EQ(w.notified, std::vector<uint32_t>{8});
    EXPECT_TRUE(w.Shown());
}
