/*
 * Checks the mode icon's lookup tables and then the frame itself: what it draws, the size it asks
 * for and when its tip is active. The icon comes in as the creation parameter and is changed later
 * by message, while a second message switches the tip on and off. The value after the last icon is
 * valid and means none; anything above it is fatal.
 */
#include "Game/Ui/Controls/UiCtlModeIcon.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameContentKit.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"

using namespace FrameKit;

// The mode icon on the recording device, with the text engine that codes its tips.

namespace {

uint32_t Models(uint32_t frameId, uint32_t layer) {
    if (IFrame::FrameContentLayerCount(IFrame::FrameFromId(frameId)) <= layer) return 0;
    return Layer(frameId, layer).Count();
}

}  // namespace

TEST(UiCtlModeIcon, IconsMapToTheirImagesAndNoneDrawsNothing) {
    const uint32_t images[] = {2, 3, 0, 1};
    const uint32_t tips[] = {79790, 79878, 0, 79792, 0};
    // Runs one past the last icon on purpose: that value has a tip entry, 0, but no image, hence
    // the guard around the image check.
    for (uint32_t icon = 0; icon <= UI_MODE_ICONS; ++icon) {
        SCOPED_TRACE(icon);
        if (icon < UI_MODE_ICONS) {
            EXPECT_EQ(UiCtlModeIconGetImage(icon), images[icon]);
        }
        EXPECT_EQ(UiCtlModeIconGetTipText(icon), tips[icon]);
    }
    CFrameDriverHarness h;
    PlaceRoot();
    for (uint32_t icon : {0u, UI_MODE_ICON_NONE}) {
        SCOPED_TRACE(icon);
        uint32_t frame = FrameCreate(0, 0, 0, UiCtlModeIconProc, (void*)(uintptr_t)icon, nullptr);
        Place(frame, {0, 0, 100, 40});
        Draw(0.016f);
        EXPECT_EQ(Models(frame, 4), icon == UI_MODE_ICON_NONE ? 0u : 1u);
        MathVec2 max = {1000, 30}, size;
        FrameGetDesiredSize(&size, frame, &max);
        // The size does not depend on the icon: 64 wide and as high as the limit offered, 30, even
        // though the frame was placed 40 high and even when nothing is drawn.
        EXPECT_EQ(size.x, 64.0f);
        EXPECT_EQ(size.y, 30.0f);
        FrameDestroy(frame);
    }
}

// The tip starts off; once on it follows the icon, and an icon without a tip text (or none)
// has none.
TEST(UiCtlModeIcon, TheTipFollowsTheIconWhileItIsOn) {
    CFrameDriverHarness h;
    PlaceRoot();
    uint32_t frame = FrameCreate(0, 0, 0, UiCtlModeIconProc, (void*)(uintptr_t)0, nullptr);
    struct Step {
        uint32_t msg;
        uintptr_t value;
        bool tip;
    } const steps[] = {
        {UI_CTL_MODE_ICON_MSG_SET, 1, false},
        {UI_CTL_MODE_ICON_MSG_TIP, 1, true},
        {UI_CTL_MODE_ICON_MSG_SET, 2, false},  // icon 2 has no tip text
        {UI_CTL_MODE_ICON_MSG_SET, 3, true},
        {UI_CTL_MODE_ICON_MSG_SET, UI_MODE_ICON_NONE, false},
        {UI_CTL_MODE_ICON_MSG_SET, 0, true},
        {UI_CTL_MODE_ICON_MSG_TIP, 0, false},
    };
    // The steps share one frame and build on each other, so their order matters. Icon 1 has a tip
    // text but shows no tip until the second step switches tips on, and that switch survives the
    // icons without one.
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.msg << " " << s.value);
        FrameSendMsg(frame, s.msg, (void*)s.value, nullptr);
        EXPECT_EQ(FrameIsTipActive(frame), s.tip);
    }
    FrameDestroy(frame);
}

TEST(UiCtlModeIconDeathTest, AnIconPastNoneIsFatal) {
    // The block runs in a child process, so the harness is built inside it. The value sent is the
    // first one the check refuses.
    EXPECT_DEATH(
        {
            CFrameDriverHarness h;
            uint32_t frame = FrameCreate(0, 0, 0, UiCtlModeIconProc, (void*)(uintptr_t)0, nullptr);
            FrameSendMsg(frame, UI_CTL_MODE_ICON_MSG_SET, (void*)(uintptr_t)(UI_MODE_ICONS + 1), nullptr);
        },
        "icon <= UI_MODE_ICONS");
}
