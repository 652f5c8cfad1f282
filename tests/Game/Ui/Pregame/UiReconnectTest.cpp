/*
 * Checks the reconnect dialog by running it under a parent frame that records the ids of the
 * notifications it receives. The fixture creates the parent, hooks its notify message and only
 * then creates the dialog, so what creation sends is recorded too. Time moves only when a test
 * sends a tick, which lets the countdown be stepped by exact amounts. Results are read back
 * through child frames: code 2 is the timer, 3 the yes button and 4 the no button.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/UiScreens.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeUiNeighbours.h"

using namespace FrameKit;

// The reconnect dialog under a recording parent: its children, the countdown that holds the
// yes button, and the notifications its buttons send.

namespace {

// The notify hook captures this, so a Dialog has to stay where it was constructed and not be
// copied or moved.
struct Dialog {
    CFrameDriverHarness h;
    uint32_t parent = 0, dialog = 0;
    std::vector<uint32_t> notified;
    explicit Dialog(uint32_t countdown) {
        FakeUiRegisterTextFilesOnce();
        PlaceRoot();
        parent = FrameCreate(0, 0, 9, CFrameHarness::Proc(0), nullptr, nullptr);
        h.Frames().On(0, FRAME_MSG_NOTIFY, [this](const FrameMsgHdr*, void* p1, void*) {
            notified.push_back(((const FrameNotifyMsg*)p1)->notifyId);
        });
        // The string and the parameter block are locals of the constructor, while the tests read
        // the message later, so the dialog must take over the text during FrameCreate.
        std::u16string message = TextCode(4321);
        UiReconnectParam param = {countdown, message.c_str()};
        dialog = FrameCreate(parent, FRAME_STYLE_POPUP, 9, UiReconnectProc, &param, u"DlgReconnect");
    }
    ~Dialog() { FrameDestroy(parent); }
    // Sends the tick straight to the dialog's own frame, with both fields set to the same step.
    void Tick(float seconds) {
        FrameTickMsg tick = {seconds, seconds};
        IFrame::FrameSendRecord(IFrame::FrameFromId(dialog), FRAME_MSG_TICK, &tick, nullptr);
    }
    uint32_t Child(uint32_t code) const { return FrameGetChild(dialog, code); }
    // Gives the coded text in readable form, or an empty string when the array comes back without
    // elements, so its pointer is not read in that case.
    std::string Timer() const {
        Array<char16_t> coded;
        CtlTextGetCodedText(Child(2), &coded);
        return coded.Count() ? FrameTestReadableText(coded.Ptr()) : "";
    }
    bool YesEnabled() const { return FrameIsEnabled(Child(3)); }
};

}  // namespace

TEST(UiReconnect, BuildsAModalDialogOfGameControls) {
    Dialog d(0);
    EXPECT_TRUE(FrameHasClass(d.dialog, UiCtlDlgProc));
    for (uint32_t code : {0u, 1u, 3u, 4u}) EXPECT_NE(d.Child(code), 0u) << code;
    EXPECT_EQ(d.Child(2), 0u);  // no countdown: no timer
    EXPECT_TRUE(FrameHasClass(d.Child(3), UiCtlBtnProc));
    EXPECT_TRUE(FrameHasClass(d.Child(4), UiCtlBtnProc));
    EXPECT_TRUE(d.YesEnabled());
    // The message is the page of the game's scroll view.
    EXPECT_TRUE(FrameHasClass(d.Child(1), UiCtlViewProc));
    const uint32_t page = CtlViewGetPage(d.Child(1));
    ASSERT_NE(page, 0u);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(page, &coded);
    ASSERT_GT(coded.Count(), 0u);
    EXPECT_EQ(std::u16string(coded.Ptr()), std::u16string(TextCode(4321)));
}

// 00:03, 00:02, 00:01, then the timer goes and "BtnYes" is usable.
TEST(UiReconnect, CountdownHoldsTheYesButton) {
    Dialog d(1);
    EXPECT_FALSE(d.YesEnabled());
    EXPECT_EQ(d.Timer(), "1130{\"00\",\"03\"}");
    // The timer shows the remaining time rounded up to whole seconds, and fractions carry over
    // between ticks: 3 - 0.6 = 2.4 still reads 03, and a further 0.4 leaves 2.0, which reads 02.
    d.Tick(0.6f);
    EXPECT_EQ(d.Timer(), "1130{\"00\",\"03\"}");
    d.Tick(0.4f);
    EXPECT_EQ(d.Timer(), "1130{\"00\",\"02\"}");
    d.Tick(1.0f);
    EXPECT_EQ(d.Timer(), "1130{\"00\",\"01\"}");
    EXPECT_FALSE(d.YesEnabled());
    d.Tick(1.0f);
    EXPECT_EQ(d.Child(2), 0u);
    EXPECT_TRUE(d.YesEnabled());
    d.Tick(1.0f);  // unsubscribed: nothing more happens
    EXPECT_TRUE(d.YesEnabled());
}

TEST(UiReconnect, AStepPastThreeSecondsEndsTheCountdown) {
    Dialog d(1);
    // One step overshoots the end by half a second, so the end has to be found by passing zero,
    // not by landing on it.
    d.Tick(3.5f);
    EXPECT_EQ(d.Child(2), 0u);
    EXPECT_TRUE(d.YesEnabled());
}

TEST(UiReconnect, ButtonsNotifyTheParent) {
    Dialog d(0);
    // The comparison below covers the whole list in order, so earlier entries would make it fail.
    d.notified.clear();  // what the creation told the parent
    CtlSendMsg85(d.Child(3));
    CtlSendMsg85(d.Child(4));
    EXPECT_EQ(d.notified, (std::vector<uint32_t>{UI_RECONNECT_NOTIFY_YES, UI_RECONNECT_NOTIFY_NO}));
}
