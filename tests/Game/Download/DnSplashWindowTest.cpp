/*
 * Checks the size rule of the splash window with a table, then takes a real window through a
 * connection failure. The second test uses SDL's dummy driver, so it needs no display; it feeds
 * key events to the dialog and reads the outcome from Update.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "Game/Download/DnDlg.h"
#include "Game/Download/DnSplash.h"
#include "Net/FileCli/FileCli.h"
#include "support/InChild.h"

TEST(DnSplashWindow, SizeFollowsTheScaleAndHalvesOnSmallScreens) {
    struct Case {
        float scale;
        // The screen is in pixels, so the wanted size must be multiplied by the scale before the
        // two are compared.
        OsWindowSize screen, want;  // want in 96-DPI units
    };
    // At scale 1.5 the full window is 1920 pixels wide, which just fits a 1920 x 1080 screen, but
    // 1200 tall, which does not; one side is enough to halve both.
    const Case cases[] = {
        {1.0f, {1920, 1080}, {1280, 800}}, {1.0f, {1024, 768}, {640, 400}},  // smaller than 1280 x 800
        {1.0f, {1280, 720}, {640, 400}},                                     // smaller in one direction is enough
        {1.5f, {2560, 1440}, {1280, 800}},                                   // 1920 x 1200 pixels
        {1.5f, {1920, 1080}, {640, 400}},                                    // 960 x 600 pixels
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since the checks are the same for each row.
        SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.screen.width));
        OsWindowSize size = DnSplashWindowSize(c.scale, c.screen);
        EXPECT_EQ(size.width, c.want.width);
        EXPECT_EQ(size.height, c.want.height);
    }
}

// OK needs a press and a release: after the key goes down Update still returns true, and only the
// key going up makes it false. Five failure turns before that show that the panel does not close
// by itself. The driver variable must be set before the window is created.
TEST(DnSplashWindow, FailurePanelWaitsForOk) {
    EXPECT_IN_CHILD({
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        CDnLoopWindow* window = DnSplashCreateWindow(false);
        CDnDlg* dlg = dynamic_cast<CDnDlg*>(window);
        ASSERT_TRUE(dlg);  // a real window, not the log's stand-in
        FileCliProgress progress{};
        EXPECT_TRUE(window->Update(FILECLI_STATE_CONNECTING, progress));
        EXPECT_TRUE(window->Ready());
        for (int turn = 0; turn < 5; ++turn) EXPECT_TRUE(window->Update(FILECLI_STATE_CONNECT_FAILURE, progress));
        EXPECT_FALSE(window->Ready());
        ASSERT_TRUE(dlg->Find(6));  // the OK button
        DnDlgOnEvent(dlg, {OS_INPUT_KIND_KEY_DOWN, 0, 0, OS_INPUT_KEY_RETURN, 0, nullptr});
        EXPECT_TRUE(window->Update(FILECLI_STATE_CONNECT_FAILURE, progress));  // pressed, not yet released
        DnDlgOnEvent(dlg, {OS_INPUT_KIND_KEY_UP, 0, 0, OS_INPUT_KEY_RETURN, 0, nullptr});
        EXPECT_FALSE(window->Update(FILECLI_STATE_CONNECT_FAILURE, progress));
        delete window;
    });
}
