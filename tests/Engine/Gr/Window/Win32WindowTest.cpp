/*
 * Drives a device window by dispatching messages to it and comparing the events its callback
 * reports. NewWindow sets up the headless driver and registers Record, which appends to s_events;
 * tests clear that list before the step they look at. Tests that create windows run their bodies
 * through EXPECT_IN_CHILD, while placement and the pointer image are called directly with plain
 * data. QuitWaiting tells whether the message loop has been asked to end.
 */
#include "Engine/Gr/Window/Win32Window.h"

#include <gtest/gtest.h>

#include <vector>

#include "Base/Os/Win32/OsInput.h"
#include "Engine/Gr/Window/Win32WindowInternal.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "Platform/Window/WindowTestHooks.h"
#include "support/InChild.h"

// The device window on SDL's offscreen video driver: the events its messages raise, the
// count of live windows that ends the message loop, the placement rule and the pointer's
// mask. Messages are handed to the window as the window system would send them.

namespace {

// Shared by all windows of a test, so with several alive the list doesn't tell which one raised an
// event.
std::vector<Win32WindowEvent> s_events;

// Keeps a copy, so the list doesn't depend on how long the event passed in lives.
void Record(const Win32WindowEvent* event, void*) { s_events.push_back(*event); }

// The driver must be chosen before the window is created, as SDL reads the variable when its video
// part starts. Clearing comes last, so events raised by the creation itself don't reach the test.
// The check is an EXPECT because an ASSERT can't be used in a function that returns a value.
Win32Window* NewWindow() {
    SdlEvents::UseHeadlessDrivers();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    Win32Window* window = Win32WindowCreate("Device", 0, Record, nullptr);
    EXPECT_NE(window, nullptr);
    s_events.clear();
    return window;
}

// Puts a in the low and b in the high 16 bits. The casts keep the sign of a out of the upper half:
// Pack(-5, 7) is 0x0007FFFB, which the window has to read back as -5.
intptr_t Pack(int32_t a, int32_t b) { return (intptr_t)((uint32_t)(uint16_t)b << 16 | (uint16_t)a); }

// Peeks first so that a message is fetched only when one is there. Messages are taken off without
// being dispatched, and the quit is used up too, so a second call reports only a quit posted
// since.
bool QuitWaiting() {
    WindowMsg msg;
    while (WindowPeekMessage(&msg)) {
        WindowGetMessage(&msg);
        if (msg.message == WM_QUIT) return true;
    }
    return false;
}

struct MessageCase {
    const char* name;
    // The mode set before the message; in the cases below 0 is full screen, 1 hidden and 2
    // windowed.
    uint32_t mode;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    // The full list in order; an empty one means that the message must raise nothing.
    std::vector<Win32WindowEvent> want;
};

// Alt+Enter can come as a menu command or as a key press, and the mode decides its direction. Held
// down, it must not toggle again, hence the KF_REPEAT case. The system character 0x174 arrives as
// 0x74, its low byte.
const MessageCase MESSAGE_CASES[] = {
    {"moved", 2, WM_MOVE, 0, Pack(-5, 7), {{WIN32_WINDOW_MOVED, -5, 7}}},
    {"sized", 2, WM_SIZE, SIZE_RESTORED, Pack(640, 480), {{WIN32_WINDOW_SIZED, 640, 480}}},
    {"minimised", 2, WM_SIZE, SIZE_MINIMIZED, 0, {}},
    {"maximised", 2, WM_SIZE, SIZE_MAXIMIZED, Pack(800, 600), {}},
    {"display changed", 2, WM_DISPLAYCHANGE, 32, Pack(1024, 768), {{WIN32_WINDOW_DISPLAY_CHANGED, 0, 0}}},
    {"tab", 2, WM_CHAR, '\t', 1, {{WIN32_WINDOW_TAB, 0, 0}}},
    {"another character", 2, WM_CHAR, 'a', 1, {}},
    {"alt character", 2, WM_SYSCHAR, 0x174, 1, {{WIN32_WINDOW_SYSCHAR, 0x74, 0}}},
    {"maximise box", 2, WM_SYSCOMMAND, SC_MAXIMIZE, 0, {{WIN32_WINDOW_TO_FULLSCREEN, 0, 0}}},
    {"alt+enter windowed", 2, WM_SYSCOMMAND, SC_KEYMENU, '\r', {{WIN32_WINDOW_TO_FULLSCREEN, 0, 0}}},
    {"alt+enter full screen", 0, WM_SYSCOMMAND, SC_KEYMENU, '\r', {{WIN32_WINDOW_TO_WINDOWED, 0, 0}}},
    {"alt+enter hidden", 1, WM_SYSCOMMAND, SC_KEYMENU, '\r', {}},
    {"alt+enter as a key", 2, WM_SYSKEYDOWN, VK_RETURN, 1, {{WIN32_WINDOW_TO_FULLSCREEN, 0, 0}}},
    {"alt+enter repeating", 2, WM_SYSKEYDOWN, VK_RETURN, 1 | KF_REPEAT, {}},
    {"other menu key", 2, WM_SYSCOMMAND, SC_KEYMENU, 'f', {}},
    {"close", 2, WM_CLOSE, 0, 0, {}},
};

TEST(Win32Window, MessagesRaiseTheirEvents) {
    EXPECT_IN_CHILD({
        Win32Window* window = NewWindow();
        HWindow handle = Win32WindowGetHandle(window);
        for (const MessageCase& c : MESSAGE_CASES) {
            SCOPED_TRACE(c.name);
            // Changing the mode may raise events of its own, so the list is cleared after it and
            // not before.
            Win32WindowSetMode(window, c.mode, WIN32_WINDOW_STYLE_FRAMED, nullptr);
            s_events.clear();
            WindowMsg msg = {handle, c.message, c.wParam, c.lParam};
            WindowDispatchMessage(&msg);
            // An ASSERT, since the loop below indexes s_events by the expected count.
            ASSERT_EQ(s_events.size(), c.want.size());
            for (size_t i = 0; i < c.want.size(); ++i) {
                EXPECT_EQ(s_events[i].code, c.want[i].code);
                EXPECT_EQ(s_events[i].a, c.want[i].a);
                EXPECT_EQ(s_events[i].b, c.want[i].b);
            }
        }
        // A close request is the input layer's to act on; the window stays.
        EXPECT_TRUE(WindowIsValid(handle));
        Win32WindowDestroy(window);
    });
}

// The message carries 144 in the low and 120 in the high half, and the window takes 120. The
// display's DPI is read at creation, so the second part sets 144 before it makes a new window.
TEST(Win32Window, DpiStartsAtTheDisplaysAndFollowsTheSmallerHalf) {
    EXPECT_IN_CHILD({
        Win32Window* window = NewWindow();
        EXPECT_EQ(window->dpi, 96u);  // the dummy display reports none
        // The input layer hears of the window's DPI as it starts.
        OsInputEvent event;
        bool sawDpi = false;
        while (OsInputPopEvent(&event)) sawDpi |= event.kind == OS_INPUT_KIND_DPI_CHANGED && event.x == 96;
        EXPECT_TRUE(sawDpi);
        WindowMsg msg = {Win32WindowGetHandle(window), WM_DPICHANGED, 144 | 120 << 16, 0};
        WindowDispatchMessage(&msg);
        EXPECT_EQ(window->dpi, 120u);
        Win32WindowDestroy(window);
        WindowTestSetDpi(144);
        window = NewWindow();
        EXPECT_EQ(window->dpi, 144u);
        Win32WindowDestroy(window);
    });
}

// The count goes 3, 2 on hiding, 1 and 0, and the quit comes with the step to 0 made by a
// destroyed window. The hidden window has already left the count, so destroying it later must not
// post a second quit.
TEST(Win32Window, TheLastLiveWindowToGoPostsTheQuit) {
    EXPECT_IN_CHILD({
        Win32Window* first = NewWindow();
        Win32Window* second = NewWindow();
        Win32Window* hidden = NewWindow();
        EXPECT_EQ(Win32WindowGetLiveCount(), 3u);
        // Hiding takes a window out of the count without ending anything.
        Win32WindowSetMode(hidden, WIN32_WINDOW_MODE_HIDDEN, 0, nullptr);
        EXPECT_EQ(Win32WindowGetLiveCount(), 2u);
        EXPECT_FALSE(QuitWaiting());
        Win32WindowDestroy(first);
        EXPECT_EQ(s_events.back().code, WIN32_WINDOW_DESTROYED);
        EXPECT_FALSE(QuitWaiting());
        // The user closes the last one: its close request destroys it.
        WindowDestroy(Win32WindowGetHandle(second));
        EXPECT_EQ(Win32WindowGetLiveCount(), 0u);
        EXPECT_TRUE(QuitWaiting());
        Win32WindowDestroy(hidden);
        EXPECT_FALSE(QuitWaiting());
    });
}

// A failed creation that still counted would leave 2, and closing the real window would then never
// reach 0 or post the quit.
TEST(Win32Window, AWindowThatCannotBeMadeLeavesNoCount) {
    EXPECT_IN_CHILD({
        Win32Window* live = NewWindow();
        // The window table runs full: the next window cannot be made.
        while (WindowCreate("Filler", 8, 8, false, nullptr, nullptr)) {
        }
        EXPECT_EQ(Win32WindowCreate("Device", 0, Record, nullptr), nullptr);
        EXPECT_EQ(Win32WindowGetLiveCount(), 1u);
        // So the one live window still ends the loop when it goes.
        WindowDestroy(Win32WindowGetHandle(live));
        EXPECT_TRUE(QuitWaiting());
    });
}

// --- Placement ---------------------------------------------------------------------------

struct PlaceCase {
    const char* name;
    uint32_t style;
    Win32WindowRect requested;
    // Moves the window to the top left of the work area but leaves room for the caption, so top
    // becomes 0 + 30.
    bool toCorner;
    // When false, there is nothing to keep the window on and the request comes back unchanged.
    bool hasMonitor;
    Win32WindowRect want;
};

// A 1920 x 1080 display with a 40-pixel panel at the bottom; captions 30 pixels high.
const Win32WindowRect WORK = {0, 0, 1920, 1040};
// Differs from WORK only at the bottom, which is enough to show which of the two a style picked.
const Win32WindowRect FULL = {0, 0, 1920, 1080};
constexpr int32_t CAPTION = 30;

// A strip as wide as the caption is high stays reachable: far right, left stops at 1920 - 30 =
// 1890, and far left, right stops at 30, so left is 30 - 800 = -770. Moves keep the size, while an
// oversized window is cut to 1920 x 1010, the work area less the caption.
const PlaceCase PLACE_CASES[] = {
    {"work area", WIN32_WINDOW_STYLE_WORK_AREA, {10, 10, 20, 20}, false, true, WORK},
    {"whole display", WIN32_WINDOW_STYLE_MONITOR, {10, 10, 20, 20}, false, true, FULL},
    {"fits", 0, {100, 100, 900, 700}, false, true, {100, 100, 900, 700}},
    {"to the corner", 0, {500, 500, 1300, 1100}, true, true, {0, 30, 800, 630}},
    {"far right", 0, {5000, 100, 5800, 700}, false, true, {1890, 100, 2690, 700}},
    {"far left", 0, {-5000, 100, -4200, 700}, false, true, {-770, 100, 30, 700}},
    {"caption above the top", 0, {100, -50, 900, 550}, false, true, {100, 30, 900, 630}},
    {"below the bottom", 0, {100, 2000, 900, 2600}, false, true, {100, 1040, 900, 1640}},
    {"larger than the display", 0, {0, 30, 4000, 3030}, false, true, {0, 30, 1920, 1040}},
    {"no display to keep it on", 0, {5000, -50, 5800, 550}, false, false, {5000, -50, 5800, 550}},
};

TEST(Win32Window, PlacementKeepsTheCaptionOnTheDisplay) {
    for (const PlaceCase& c : PLACE_CASES) {
        SCOPED_TRACE(c.name);
        Win32WindowRect got =
            IWin32Window::Place(c.style, c.requested, c.toCorner, c.hasMonitor, WORK, FULL, WORK, CAPTION);
        EXPECT_EQ(got.left, c.want.left);
        EXPECT_EQ(got.top, c.want.top);
        EXPECT_EQ(got.right, c.want.right);
        EXPECT_EQ(got.bottom, c.want.bottom);
    }
}

TEST(Win32Window, PointerMaskIsOpaqueFromAlpha128) {
    uint32_t argb[32 * 32] = {};
    uint16_t rgb565[32 * 32] = {};
    uint8_t alpha[32 * 32] = {};
    // The top byte is 0 in both texels, yet the second comes out opaque: opacity is taken from the
    // alpha array alone. The first, at 127, loses its colour as well.
    argb[0] = argb[1] = 0x00123456;
    rgb565[1] = 0xF800;
    alpha[0] = 127;
    alpha[1] = 128;
    uint32_t out[32 * 32];
    // out has no initial values, so reading it makes sense only after a successful call.
    ASSERT_TRUE(IWin32Window::CursorImage(0, argb, alpha, out));
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0xFF123456u);
    ASSERT_TRUE(IWin32Window::CursorImage(5, rgb565, alpha, out));
    EXPECT_EQ(out[1], 0xFFFF0000u);
    // Format 3 is refused through the return value, not by an assertion.
    EXPECT_FALSE(IWin32Window::CursorImage(3, argb, alpha, out));
}

}  // namespace
