// A canvas on a real X display (Xvfb, no window manager), clicked through the X server as a
// player's hand does. SDL's state lives once per process, so the test runs in a child.
#include "Platform/Window/WindowCanvas.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include "support/InChild.h"
#include "support/Xvfb.h"

namespace {

constexpr uint32_t ID_OK = 7;

// The window takes the input focus as it is shown. A click that comes before the program
// has read its events is read together with that focus change; it must still press the
// button, as it does when it comes later. The first wait starts only after the click.
TEST(WindowCanvasX11, AClickBeforeTheFirstWaitPressesTheButton) {
    EXPECT_IN_CHILD({
        CXvfb xvfb;
        ASSERT_FALSE(xvfb.Display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", xvfb.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        HWindowCanvas canvas = WindowCanvasCreate("Test", 200, 100);
        ASSERT_NE(canvas, nullptr);
        const WindowCanvasItem ok = {ID_OK, WINDOW_CANVAS_BUTTON, 60, 40, 80, 24, 0, 0};
        WindowCanvasSetItem(canvas, &ok, "OK");
        XvfbRect rect{};
        uint64_t window = XvfbFindWindow(xvfb.Display(), getpid(), &rect);
        ASSERT_NE(window, 0u);
        ASSERT_TRUE(XvfbClick(xvfb.Display(), window, 100, 52));
        uint32_t id = 0;
        EXPECT_EQ(WindowCanvasWait(canvas, 10000, &id), (uint32_t)WINDOW_CANVAS_PRESSED);
        EXPECT_EQ(id, ID_OK);
        WindowCanvasDestroy(canvas);
    });
}

}  // namespace
