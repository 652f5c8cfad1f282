#include "Game/Ui/Controls/UiCtlCaption.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"

using namespace FrameKit;

// The caption class pushed on a pane of its own insets and size, on the recording device.

namespace {

constexpr float PANE_INSET = 3.0f;
constexpr MathVec2 PANE_SIZE = {120.0f, 60.0f};

void PaneProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case FRAME_MSG_GET_INSETS: std::fill_n((float*)p2, 4, PANE_INSET); return;
        case FRAME_MSG_MEASURE: *((FrameMeasureMsg*)p1)->result = PANE_SIZE; return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

TEST(UiCtlCaption, TextShowsTheHotkeyOnlyWithoutTheGamepad) {
    const std::u16string long40(40, u'a'), long30(30, u'b');
    struct Case {
        const char16_t* title;
        const char16_t* hotkey;
        bool gamepad;
        std::u16string want;
    } cases[] = {
        {u"Backpack", u"", false, u"Backpack"},
        {u"Backpack", u"F1", false, u"Backpack  [F1]"},
        {u"Backpack", u"F1", true, u"Backpack"},  // the gamepad's glyphs stand for keys
        {u"Backpack", nullptr, false, u"Backpack"},
        {nullptr, nullptr, false, u""},
        // Cut at 64 characters, hotkey and all.
        {long40.c_str(), long30.c_str(), false, (long40 + u"  [" + long30).substr(0, UI_CTL_CAPTION_MAX_CHARS)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.hotkey ? "hotkey " : "none ") << c.gamepad);
        EXPECT_EQ(UiCtlCaptionText(c.title, c.hotkey, c.gamepad), c.want);
    }
}

// The strip sits above the pane's own insets: the client area and the desired size lose and
// gain 20 units at the top, nothing on the other sides; the strip's art is drawn once.
TEST(UiCtlCaption, MakesRoomAtTheTopAndDrawsItsStrip) {
    CFrameDriverHarness h;
    PlaceRoot();
    const uint32_t pane = FrameCreate(0, 0, 0, PaneProc, nullptr, nullptr);
    MathVec2 unbounded = {0.0f, 0.0f}, plain = {};
    FrameGetDesiredSize(&plain, pane, &unbounded);
    FramePushClass(pane, UiCtlCaptionProc, 0);

    MathRect insets = {};
    FrameGetInsets(&insets, pane);
    EXPECT_EQ(insets.x0, PANE_INSET);
    EXPECT_EQ(insets.y0, PANE_INSET);
    EXPECT_EQ(insets.x1, PANE_INSET);
    EXPECT_EQ(insets.y1, PANE_INSET + UI_CTL_CAPTION_HEIGHT);
    MathVec2 captioned = {};
    FrameGetDesiredSize(&captioned, pane, &unbounded);
    EXPECT_EQ(captioned.x, plain.x);
    EXPECT_EQ(captioned.y, plain.y + UI_CTL_CAPTION_HEIGHT);

    const MathVec2 at = {10.0f, 10.0f};
    FrameSetRect(pane, &at, &captioned);
    h.Run(16);
    h.Run(16);
    EXPECT_EQ(Layer(pane, 1).Count(), 1u);
    FrameDestroy(pane);
}
