#include "Game/Ui/Controls/UiCtlHideUiButton.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Text/Text.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessText.h"

void WaitingTextsForLinks();  // UiCtlStatTest.cpp: the text context is set once a process

// The hide-UI button on the frame driver's clock (each Run is one frame of that many
// milliseconds), with a recording class "A" on top of it that reads the label it is given.

namespace {

void NoDownload(uint32_t) {}

// The stat line's one string file that nothing loads (coded texts stay as set), made large
// enough for the label's texts.
void WaitingTexts() {
    WaitingTextsForLinks();
    TextSetDownloadFunc(NoDownload, 0x10000);
}

struct HideUi {
    CFrameDriverHarness h;
    std::string label;

    HideUi() { WaitingTexts(); }

    uint32_t Make() {
        uint32_t button = FrameCreate(0, 0, 1, UiCtlHideUiProc, nullptr, nullptr);
        h.Frames().On(0, CTL_BTN_MSG_SET_CODED_TEXT, [this](const FrameMsgHdr* hdr, void* p1, void* p2) {
            label = FrameTestReadableText((const char16_t*)p1);
            FrameDefProc(hdr, p1, p2);
        });
        FramePushClass(button, CFrameHarness::Proc(0), 0);
        return button;
    }
    void Seconds(float seconds) {
        for (uint32_t ms = 0; ms < (uint32_t)(seconds * 1000.0f + 0.5f); ms += 100) h.Run(100);
    }
    static bool CursorShown() {
        FrameShowCursor(true);
        return FrameShowCursor(false) >= 0;
    }
};

}  // namespace

TEST(UiCtlHideUi, HidesAfterTheDelayAndTheCountdownAndShowsOnInput) {
    HideUi t;
    const uint32_t handlers = FrameEventHandlerCount(EVENT_KEY_DOWN);
    const uint32_t button = t.Make();
    FrameSendMsg(button, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
    for (uint32_t id : UI_CTL_HIDE_UI_INPUT_EVENTS) EXPECT_GE(FrameEventHandlerCount(id), 1u) << id;
    EXPECT_EQ(FrameEventHandlerCount(EVENT_KEY_DOWN), handlers + 1);
    // 1.1 s: the countdown began at 1 s and shows the whole seconds left, 9.9 as 9.
    t.Seconds(1.1f);
    EXPECT_EQ(t.label, "50513{}+8{\" \"}+1130{\"00\",\"09\"}");
    t.Seconds(9.0f);
    EXPECT_TRUE(FrameAreHideablesShown());
    EXPECT_EQ(t.label, "50513{}+8{\" \"}+1130{\"00\",\"00\"}");
    t.Seconds(1.0f);
    EXPECT_FALSE(FrameAreHideablesShown());
    EXPECT_FALSE(HideUi::CursorShown());
    EXPECT_EQ(t.label, "50513{}");

    // Any input brings them back and starts the wait again.
    const uint32_t key[3] = {65, 0, 0};
    FrameEventPost(EVENT_KEY_DOWN, key, sizeof(key));
    EXPECT_TRUE(FrameAreHideablesShown());
    EXPECT_TRUE(HideUi::CursorShown());
    t.Seconds(10.9f);
    EXPECT_TRUE(FrameAreHideablesShown());
    t.Seconds(0.3f);
    EXPECT_FALSE(FrameAreHideablesShown());

    // Destroying the button while hidden shows everything and removes its handlers.
    FrameDestroy(button);
    EXPECT_TRUE(FrameAreHideablesShown());
    EXPECT_TRUE(HideUi::CursorShown());
    EXPECT_EQ(FrameEventHandlerCount(EVENT_KEY_DOWN), handlers);
}

TEST(UiCtlHideUi, ClicksSwitchItOnAndOff) {
    HideUi t;
    const uint32_t handlers = FrameEventHandlerCount(EVENT_MOUSE_MOVE);
    const uint32_t button = t.Make();
    FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);  // a toggle: on
    EXPECT_EQ(FrameEventHandlerCount(EVENT_MOUSE_MOVE), handlers + 1);
    t.Seconds(2.5f);  // 8.5 s left
    EXPECT_EQ(t.label, "50513{}+8{\" \"}+1130{\"00\",\"08\"}");
    FrameSendMsg(button, CTL_BTN_MSG_CLICK, nullptr, nullptr);  // off
    EXPECT_EQ(FrameEventHandlerCount(EVENT_MOUSE_MOVE), handlers);
    EXPECT_EQ(t.label, "50513{}");
    t.Seconds(12.0f);
    EXPECT_TRUE(FrameAreHideablesShown());
    FrameDestroy(button);
}

TEST(UiCtlHideUi, ASecondButtonReplacesTheFirst) {
    HideUi t;
    const uint32_t first = t.Make();
    FrameSendMsg(first, CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
    const uint32_t second = FrameCreate(0, 0, 2, UiCtlHideUiProc, nullptr, nullptr);
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_TRUE(FrameIsValid(second));
    FrameDestroy(second);
}

TEST(UiCtlHoverPanel, FadesInAndOutWithTheMouse) {
    CFrameDriverHarness h;
    const uint32_t panel = FrameCreate(0, 0, 1, UiCtlHoverPanelProc, nullptr, nullptr);
    const uint32_t child = FrameCreate(panel, 0, 1, CFrameHarness::Proc(0), nullptr, nullptr);
    const uint32_t outside = FrameCreate(0, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
    EXPECT_FLOAT_EQ(FrameGetOpacity(panel), 0.7f);
    FrameMouseFocusMsg in = {child, outside};
    IFrame::FrameBroadcast(FRAME_MSG_MOUSE_FOCUS_CHANGED, &in, nullptr);
    FrameContentUpdate(0.1f);
    EXPECT_NEAR(FrameGetOpacity(panel), 0.85f, 1e-4f);
    FrameContentUpdate(0.15f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(panel), 1.0f);
    // Moving inside the panel changes nothing.
    FrameMouseFocusMsg within = {panel, child};
    IFrame::FrameBroadcast(FRAME_MSG_MOUSE_FOCUS_CHANGED, &within, nullptr);
    FrameContentUpdate(0.1f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(panel), 1.0f);
    FrameMouseFocusMsg out = {outside, panel};
    IFrame::FrameBroadcast(FRAME_MSG_MOUSE_FOCUS_CHANGED, &out, nullptr);
    FrameContentUpdate(0.05f);
    EXPECT_NEAR(FrameGetOpacity(panel), 0.925f, 1e-4f);
    FrameContentUpdate(0.2f);
    EXPECT_FLOAT_EQ(FrameGetOpacity(panel), 0.7f);
}
