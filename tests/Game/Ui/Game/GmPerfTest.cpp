/*
 * Checks that all performance frames share one graph and one refresh timer, which live from the
 * first frame to the last, and that an overlay draws in its own layer. Timers are faked:
 * FakeGmTimers lists those armed and FakeGmRunTimers fires them, so no test waits for real time.
 */
#include "Game/Ui/Game/GmPerf.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Game/GmOverlay.h"
#include "GmHudKit.h"

using namespace GmHudKit;

// The performance read-out's shared graph and refresh timer, and the screen overlay, under a
// recording parent of the view.

TEST(GmPerf, OneGraphAndOneTimerWhateverTheFrames) {
    Hud hud;
    const uint32_t a = FrameCreate(hud.parent, 0, 7, GmPerfProc, nullptr, u"Perf");
    const uint32_t b = FrameCreate(hud.parent, 0, 17, GmPerfProc, nullptr, nullptr);
    EXPECT_EQ(GmPerfFrameCount(), 2u);
    EXPECT_TRUE(GmPerfHasGraph());
    ASSERT_EQ(FakeGmTimers().size(), 1u);
    EXPECT_EQ(FakeGmTimers()[0].seconds, 1.0f);
    // The first frame created can go first; the graph and timer stay until the last frame is
    // destroyed.
    FrameDestroy(a);
    EXPECT_TRUE(GmPerfHasGraph());
    EXPECT_EQ(FakeGmTimers().size(), 1u);
    FrameDestroy(b);
    EXPECT_FALSE(GmPerfHasGraph());
    EXPECT_TRUE(FakeGmTimers().empty());
    EXPECT_EQ(GmPerfFrameCount(), 0u);
}

// Each second the line goes to every frame and the timer is armed again for the next.
TEST(GmPerf, RefreshesEverySecond) {
    Hud hud;
    const uint32_t a = FrameCreate(hud.parent, 0, 7, GmPerfProc, nullptr, u"Perf");
    const uint32_t b = FrameCreate(hud.parent, 0, 17, GmPerfProc, nullptr, nullptr);
    // A frame has no line until the first refresh.
    EXPECT_TRUE(GmPerfGetLine(a).empty());
    for (int second = 1; second <= 3; ++second) {
        SCOPED_TRACE(second);
        // One timer fires for both frames, and finding one armed afterwards shows it was set
        // again. Three rounds prove this repeats.
        EXPECT_EQ(FakeGmRunTimers(), 1u);
        ASSERT_EQ(FakeGmTimers().size(), 1u);
        EXPECT_EQ(FakeGmTimers()[0].seconds, 1.0f);
        EXPECT_EQ(FrameTestReadableText(GmPerfGetLine(a).c_str()), "1115{0,0,0}");
        EXPECT_EQ(GmPerfGetLine(b), GmPerfGetLine(a));
    }
    // Destroying both frames also drops the shared timer, so none is left armed for the next test.
    FrameDestroy(a);
    FrameDestroy(b);
}

TEST(GmOverlay, CoversTheFrameWithItsColour) {
    Hud hud;
    // The colour travels by address as the create parameter, so it must live at least through
    // FrameCreate.
    const uint32_t colour = 0x80FFFFFF;
    const uint32_t overlay = FrameCreate(hud.parent, FRAME_STYLE_FILL, 9, GmOverlayProc, (void*)&colour, nullptr);
    FrameLayoutRun();
    FrameContentUpdate(0.0f);
    EXPECT_EQ(FrameKit::Layer(overlay, GM_OVERLAY_LAYER).Count(), 1u);
    FrameDestroy(overlay);
}

TEST(GmOverlayDeathTest, NeedsAColour) {
    Hud hud;
    // The death runs in a child process, and the text must match what the failed check prints.
    EXPECT_DEATH(FrameCreate(hud.parent, 0, 9, GmOverlayProc, nullptr, nullptr), "msg.createParam");
}
