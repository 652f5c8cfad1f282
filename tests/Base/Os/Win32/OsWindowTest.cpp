/*
 * Takes COsWindow through creation, scaling, input, painting, text wrapping, timers, closing and
 * the reuse of slots. The helpers push SDL events at a window's SDL id; Drain or
 * OsWindowPumpMessages then dispatches them, and TestWindow records what reaches Event and Paint.
 * The driver has to be chosen before the first window is created. Checks on painted results come
 * after a drain or OsWindowRedraw, since drawing and measuring work only inside Paint. The last
 * tests cover the FPU precision and 16-bit captions, which need no COsWindow.
 */
#include "Base/Os/Win32/OsWindow.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/OsWindowTestHooks.h"
#include "Platform/Window/Window.h"
#include "Platform/Window/WindowSurface.h"
#include "Platform/Window/WindowTestHooks.h"
#include "support/InChild.h"

// Native dialog windows on SDL's dummy video driver, with the user's clicks and keys pushed
// as SDL events. SDL and the window table live once per process, so each test runs in a
// child.

namespace {

class TestWindow : public COsWindow {
public:
    std::vector<OsInputEvent> events;
    uint32_t paints = 0;
    // A plain function pointer takes only lambdas without captures, so whatever a callback needs
    // or finds out travels through self and the members below.
    void (*onPaint)(TestWindow* self, uint8_t* bits, const OsWindowSize& size) = nullptr;
    std::string rest;  // what DrawText left of the wrap text
    const char* wrapText = nullptr;
    int32_t wrapWidth = 0;  // 96-DPI units
    uint32_t font = 0;

    void Event(const OsInputEvent& event) override { events.push_back(event); }
    void Paint(uint8_t* bits, const OsWindowSize& size) override {
        ++paints;
        if (onPaint) onPaint(this, bits, size);
    }
};

// The 1 replaces a value that is already set, so a driver chosen in the caller's environment does
// not decide the result.
void UseDummyDriver() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

HWindow Handle(COsWindow* window) { return OsWindowTestHandle(window); }

// x and y are pixels of the native window, not 96-DPI units. The owner sees them scaled back.
void MouseButton(COsWindow* window, bool down, int32_t x, int32_t y) {
    SDL_Event e;
    // SDL_Event is a union; clearing all of it leaves no random bytes in the fields that are not
    // set below.
    memset(&e, 0, sizeof(e));
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowTestSdlWindowId(Handle(window));
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

void Key(COsWindow* window, SDL_Scancode scancode, SDL_Keycode sym, bool down) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowTestSdlWindowId(Handle(window));
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    // The modifier is the left Alt key's whatever scancode is passed, so this helper suits tests
    // of Alt alone.
    e.key.keysym.mod = down ? KMOD_LALT : KMOD_NONE;
    SDL_PushEvent(&e);
}

// Pushes what SDL reports when the user clicks the close box. It is only a request: whether the
// window goes is decided when the event is dispatched.
void CloseRequest(COsWindow* window) {
    SDL_Event e;
    memset(&e, 0, sizeof(e));
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowTestSdlWindowId(Handle(window));
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
}

// Dispatches every message that is waiting (pushed events, repaints); timers not yet due
// are left alone.
void Drain() {
    WindowMsg msg;
    // Peeking first means the pump is entered only when something is waiting. The limit of 1000
    // ends the loop even if dispatching keeps producing new messages.
    for (int i = 0; i < 1000 && WindowPeekMessage(&msg); ++i) OsWindowPumpMessages(true);
}

// Gives the first event of that kind, or null. The pointer leads into w.events, so it is good only
// until the next event is recorded or the list is cleared.
const OsInputEvent* Find(const TestWindow& w, uint32_t kind) {
    for (const OsInputEvent& e : w.events)
        if (e.kind == kind) return &e;
    return nullptr;
}

// 144 DPI is 1.5 times 96, so a window of 400 by 300 units gets a client area of 600 by 450
// pixels. A click at pixel (300, 150) is divided by the same factor and arrives as (200, 100).
TEST(OsWindow, ScalesToTheDisplayAndMapsClicksBack) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        WindowTestSetDpi(144);
        TestWindow w;
        ASSERT_TRUE(w.Create("Scaled", 400, 300, true));
        EXPECT_EQ(w.Dpi(), 144u);
        EXPECT_FLOAT_EQ(OsGetDpiScale(), 1.5f);
        int32_t width, height;
        ASSERT_TRUE(WindowGetClientSize(Handle(&w), &width, &height));
        EXPECT_EQ(width, 600);
        EXPECT_EQ(height, 450);
        MouseButton(&w, true, 300, 150);
        MouseButton(&w, false, 300, 150);
        Drain();
        const OsInputEvent* down = Find(w, OS_INPUT_KIND_BUTTON_DOWN);
        const OsInputEvent* up = Find(w, OS_INPUT_KIND_BUTTON_UP);
        ASSERT_NE(down, nullptr);
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(down->x, 200);
        EXPECT_EQ(down->y, 100);
        EXPECT_EQ(down->value, (uint32_t)OS_INPUT_BUTTON_LEFT);
        EXPECT_EQ(up->x, 200);
        EXPECT_EQ(up->y, 100);
        EXPECT_EQ(OsGetMainWindow(), &w);
    });
}

// The expected position halves the space left over with integer division. The window is then moved
// until only 10 pixels of the screen's width lie to its right edge's side, so that OsWindowCenter
// has to bring it back and cannot pass by doing nothing.
TEST(OsWindow, IsCentredOnTheScreen) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow w;
        ASSERT_TRUE(w.Create("Centred", 200, 100, true));
        OsWindowSize screen;
        OsGetScreenSize(&screen);
        ASSERT_GT(screen.width, 200);
        int32_t x, y;
        ASSERT_TRUE(WindowGetPosition(Handle(&w), &x, &y));
        EXPECT_EQ(x, (screen.width - 200) / 2);
        EXPECT_EQ(y, (screen.height - 100) / 2);
        // Moved away and back.
        WindowSetPosition(Handle(&w), screen.width - 10, 0);
        OsWindowCenter(&w);
        ASSERT_TRUE(WindowGetPosition(Handle(&w), &x, &y));
        EXPECT_EQ(x, (screen.width - 200) / 2);
    });
}

// The closable window is created before the fixed one is destroyed, so an open window remains
// until the close request. Its events are cleared after a drain, which leaves only what the
// request itself causes. With the last window gone there is no main window, and the pump returns
// false.
TEST(OsWindow, CloseRequestDestroysOnlyAClosableWindow) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow fixed;
        ASSERT_TRUE(fixed.Create("No close box", 100, 100, false));
        CloseRequest(&fixed);
        // Alt alone gives its key events and nothing else: no menu, no close.
        Key(&fixed, SDL_SCANCODE_LALT, SDLK_LALT, true);
        Key(&fixed, SDL_SCANCODE_LALT, SDLK_LALT, false);
        Drain();
        EXPECT_TRUE(fixed.IsOpen());
        const OsInputEvent* down = Find(fixed, OS_INPUT_KIND_KEY_DOWN);
        const OsInputEvent* up = Find(fixed, OS_INPUT_KIND_KEY_UP);
        ASSERT_NE(down, nullptr);
        ASSERT_NE(up, nullptr);
        EXPECT_EQ(down->value, (uint32_t)OS_INPUT_KEY_ALT);

        TestWindow closable;
        ASSERT_TRUE(closable.Create("Close box", 100, 100, true));
        fixed.Destroy();
        Drain();
        closable.events.clear();
        CloseRequest(&closable);
        Drain();
        EXPECT_FALSE(closable.IsOpen());
        EXPECT_TRUE(closable.events.empty());  // the owner sees the window gone, not an event
        EXPECT_EQ(OsGetMainWindow(), nullptr);
        EXPECT_FALSE(OsWindowPumpMessages(false));  // no native window left
    });
}

// The pump returns false once the quit request is seen, which ends the loop before turns is
// raised; the limit of 1000 turns a missed request into a failed check. The request stays in
// force: a window created afterwards gets false from its very first pump, and neither window is
// closed by it.
TEST(OsWindow, TheSystemsQuitEndsEveryModalLoop) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow w;
        ASSERT_TRUE(w.Create("Dialog", 100, 100, true));
        Drain();
        // From another thread, as the signal thread asks, while the window thread waits.
        std::thread other([] { OsWindowRequestQuit(); });
        int turns = 0;
        while (OsWindowPumpMessages(true) && ++turns < 1000) {
        }
        other.join();
        EXPECT_LT(turns, 1000);
        EXPECT_TRUE(w.IsOpen());  // the loop's owner decides what to do with its window
        // A loop that starts later ends at once as well.
        TestWindow later;
        ASSERT_TRUE(later.Create("Later", 100, 100, true));
        EXPECT_FALSE(OsWindowPumpMessages(true));
    });
}

// The first child removes both display variables and the driver choice, so nothing is left to open
// a window on, and why must then hold a reason.
TEST(OsWindow, WithoutADisplayThereIsNone) {
    EXPECT_IN_CHILD({
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        unsetenv("SDL_VIDEODRIVER");
        char why[256] = "";
        EXPECT_FALSE(OsWindowHasDisplay(why, sizeof(why)));
        EXPECT_STRNE(why, "");
    });
    EXPECT_IN_CHILD({
        UseDummyDriver();  // a driver asked for by name is what the user wants
        char why[256] = "";
        EXPECT_TRUE(OsWindowHasDisplay(why, sizeof(why)));
    });
}

// The lowest free slot is taken: A and B get 0 and 1, and C gets 0 once A is destroyed. After all
// are gone, numbering begins at 0 again. Destroy gives the slot back, while Close only ends the
// native window. A font asked for with height -15 reports 15.
TEST(OsWindow, ReusesSlotsAndStartsAgainWhenAllAreGone) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow a, b, c;
        ASSERT_TRUE(a.Create("A", 50, 50, true));
        ASSERT_TRUE(b.Create("B", 50, 50, true));
        EXPECT_EQ(a.Slot(), 0u);
        EXPECT_EQ(b.Slot(), 1u);
        a.Destroy();
        EXPECT_EQ(a.Slot(), TestWindow::OS_WINDOW_NO_SLOT);
        ASSERT_TRUE(c.Create("C", 50, 50, true));
        EXPECT_EQ(c.Slot(), 0u);  // the free slot before a new one
        b.Destroy();
        c.Destroy();
        ASSERT_TRUE(a.Create("A again", 50, 50, true));
        EXPECT_EQ(a.Slot(), 0u);
        // Closing keeps the slot and the fonts; the object can still be destroyed.
        uint32_t font = a.AddFont(-15, false, false);
        a.Close();
        EXPECT_FALSE(a.IsOpen());
        EXPECT_EQ(a.FontHeight(font), 15);
        EXPECT_EQ(a.Slot(), 0u);
    });
}

// Eight capital Ws are far wider than the 20 pixels of their rectangle, so ink at x 60 or beyond
// would mean that clipping failed. Creation asks for one paint, which the drain delivers;
// OsWindowRedraw paints before it returns, so the count is 2 without another drain.
TEST(OsWindow, PaintsTheOwnersPictureOverTheFaceColour) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow w;
        ASSERT_TRUE(w.Create("Paint", 101, 50, true));
        w.font = w.AddFont(-18, true, false);
        w.onPaint = [](TestWindow* self, uint8_t* bits, const OsWindowSize& size) {
            // The buffer is larger than the window, 104 by 52 for 101 by 50, so rows must be
            // stepped with size.width and not with the window's width.
            EXPECT_EQ(size.width, 104);  // rounded up to a multiple of 4
            EXPECT_EQ(size.height, 52);
            // The face colour is already filled in when Paint is called; the owner draws only what
            // differs.
            EXPECT_EQ(bits[0], 0xF0);
            // A red block at (10..19, 5..9).
            for (int32_t y = 5; y < 10; ++y)
                for (int32_t x = 10; x < 20; ++x) {
                    // Three bytes a pixel, rows from the top down. A width divisible by 4 makes
                    // each row 312 bytes here, with no padding. Pixel (12, 7) starts at (7 * 104 +
                    // 12) * 3 = 2220.
                    uint8_t* p = bits + (y * size.width + x) * 3;
                    p[0] = 0;
                    p[1] = 0;
                    // The bytes run blue, green, red, so this one is red and reads back as
                    // 0xFF0000.
                    p[2] = 0xFF;
                }
            // Text clipped to a rectangle right of the block.
            self->DrawText(self->font, {0, 0, 0}, {40, 0, 60, 30}, 0, "WWWWWWWW", nullptr);
        };
        Drain();  // the first paint is asked for at creation
        EXPECT_EQ(w.paints, 1u);
        HWindow h = Handle(&w);
        EXPECT_EQ(WindowTestPixel(h, 12, 7), 0xFF0000u);
        EXPECT_EQ(WindowTestPixel(h, 30, 30), 0xF0F0F0u);
        bool inked = false;
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 40; x < 60; ++x) inked |= WindowTestPixel(h, x, y) != 0xF0F0F0u;
        EXPECT_TRUE(inked);
        for (int32_t y = 0; y < 50; ++y)
            for (int32_t x = 60; x < 101; ++x) ASSERT_EQ(WindowTestPixel(h, x, y), 0xF0F0F0u) << x << "," << y;
        OsWindowRedraw(&w);
        EXPECT_EQ(w.paints, 2u);
        // Outside Paint nothing is measured or drawn.
        EXPECT_EQ(w.TextWidth(w.font, "W"), 0);
        const char* rest = nullptr;
        w.DrawText(w.font, {0, 0, 0}, {0, 0, 50, 50}, 0, "text", &rest);
        EXPECT_STREQ(rest, "text");
    });
}

struct WrapCase {
    const char* locale;
    // True when a line goes back to its last blank, false when it may end after any character that
    // fits.
    bool breaksAtBlank;
};
constexpr WrapCase WRAP_CASES[] = {
    {"en_US.UTF-8", true}, {"ja_JP.UTF-8", false},  // Japanese text may break between any two characters
};

// The rectangle has room up to the first c of the last word. In English the line goes back to the
// blank before that word and leaves "cccc"; in Japanese it ends after that c and leaves "ccc".
TEST(OsWindow, WrapsAtTheLastBlankUnlessTheTextIsEastAsian) {
    for (const WrapCase& c : WRAP_CASES) {
        SCOPED_TRACE(c.locale);
        EXPECT_IN_CHILD({
            UseDummyDriver();
            setenv("LC_ALL", c.locale, 1);
            TestWindow w;
            ASSERT_TRUE(w.Create("Wrap", 300, 100, true));
            w.font = w.AddFont(-15, false, false);
            w.wrapText = "aaaa bbbb cccc";
            w.onPaint = [](TestWindow* self, uint8_t*, const OsWindowSize&) {
                // Room for "aaaa bbbb c" but not for "aaaa bbbb cc".
                int32_t width = self->TextWidth(self->font, "aaaa bbbb c");
                // If one more c added no width, the rectangle would not end inside the last word
                // and the result would say nothing about breaking.
                ASSERT_LT(width, self->TextWidth(self->font, "aaaa bbbb cc"));
                const char* rest = nullptr;
                self->DrawText(self->font, {0, 0, 0}, {0, 0, width + 1, 40}, OS_WINDOW_TEXT_WRAP, self->wrapText,
                               &rest);
                // Copied into the window because the check is made after the redraw, outside this
                // callback.
                self->rest = rest;
            };
            OsWindowRedraw(&w);
            EXPECT_EQ(w.rest, c.breaksAtBlank ? "cccc" : "ccc");
        });
    }
}

// The line feed that ends a line belongs to neither part, so the rest begins at "two". A rectangle
// one unit wide still takes one character, which lets a caller that draws until nothing is left
// come to an end.
TEST(OsWindow, DrawTextStepsOverLineFeedsAndAlwaysMoves) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow w;
        ASSERT_TRUE(w.Create("Lines", 300, 100, true));
        w.font = w.AddFont(-15, false, false);
        w.onPaint = [](TestWindow* self, uint8_t*, const OsWindowSize&) {
            const char* rest = nullptr;
            self->DrawText(self->font, {0, 0, 0}, {0, 0, 300, 20}, 0, "one\ntwo", &rest);
            EXPECT_STREQ(rest, "two");
            // Narrower than one character: still one character per line.
            self->DrawText(self->font, {0, 0, 0}, {0, 0, 1, 20}, OS_WINDOW_TEXT_WRAP, "WW", &rest);
            EXPECT_STREQ(rest, "W");
            // Shows that the callback ran; without it, a paint that never came would pass
            // unnoticed.
            self->rest = "done";
        };
        OsWindowRedraw(&w);
        EXPECT_EQ(w.rest, "done");
    });
}

// The wait uses the pump itself, since Drain does not wait for a timer that is not yet due, and
// gives up after 100 turns. After KillTimer the recorded events are cleared, so a tick found later
// could only be a new one.
TEST(OsWindow, TimerTicksArriveAsTimerEvents) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow w;
        ASSERT_TRUE(w.Create("Timer", 50, 50, true));
        Drain();
        w.SetTimer(0);
        for (int i = 0; i < 100 && !Find(w, OS_INPUT_KIND_TIMER); ++i) OsWindowPumpMessages(true);
        EXPECT_NE(Find(w, OS_INPUT_KIND_TIMER), nullptr);
        w.KillTimer();
        w.events.clear();
        Drain();
        EXPECT_EQ(Find(w, OS_INPUT_KIND_TIMER), nullptr);
    });
}

// The sign of the height does not matter: -11 gives class 1, 17 gives 2 and -18 gives 3. The
// locale is looked up on each call, so changing LC_ALL between calls changes the answer for the
// same font. A font number that was never handed out has height 0.
TEST(OsWindow, FontSizeClassFollowsHeightOnlyWithALanguage) {
    EXPECT_IN_CHILD({
        UseDummyDriver();
        TestWindow w;
        ASSERT_TRUE(w.Create("Fonts", 50, 50, true));
        uint32_t small = w.AddFont(-11, false, false), mid = w.AddFont(17, false, false),
                 large = w.AddFont(-18, true, true);
        setenv("LC_ALL", "en_US.UTF-8", 1);  // English has no language id of its own: 0
        EXPECT_EQ(w.FontSizeClass(large), 0u);
        setenv("LC_ALL", "de_DE.UTF-8", 1);
        EXPECT_EQ(w.FontSizeClass(small), 1u);
        EXPECT_EQ(w.FontSizeClass(mid), 2u);
        EXPECT_EQ(w.FontSizeClass(large), 3u);
        EXPECT_EQ(w.FontHeight(99), 0);
    });
}

// The window may not be destroyed while its Paint is running, and the expected text is the
// assertion that guards this. A failed Create ends in abort, whose output lacks that text, so it
// cannot pass for the wanted death.
TEST(OsWindow, DestroyWhilePaintingIsFatal) {
    EXPECT_DEATH(
        {
            UseDummyDriver();
            TestWindow w;
            if (!w.Create("Fatal", 50, 50, true)) abort();
            w.onPaint = [](TestWindow* self, uint8_t*, const OsWindowSize&) { self->Destroy(); };
            OsWindowRedraw(&w);
        },
        "!data->memDc");
}

// Only bits 8 and 9, the precision field of the x87 control word, may be set. Asking for 0 returns
// the present bits and changes nothing.
TEST(OsWindow, FpuPrecisionIsReadAndLeftAlone) {
    uint32_t bits = OsFpuGetPrecision();
    EXPECT_EQ(bits & ~0x300u, 0u);
    EXPECT_EQ(OsFpuSetPrecision(0), bits);
    EXPECT_EQ(OsFpuGetPrecision(), bits);
}

// Window captions in 16-bit text, a character past U+FFFF included.
TEST(OsWindowText, CaptionsRoundTripAndCut) {
    // The caption is seven 16-bit units, the last two a surrogate pair. Room for 7 leaves 6 beside
    // the terminator, which would split the pair, so only the 5 units before it are copied. Once
    // the window is destroyed, reading gives 0 and an empty text, and setting gives false.
    EXPECT_IN_CHILD({
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        HWindow window = WindowCreate("", 64, 64, false, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        const char16_t caption[] = {'T', 'v', ' ', 0x00E9, ' ', 0xD83D, 0xDE00, 0};
        ASSERT_TRUE(OsSetWindowText(window, caption));
        char16_t text[16];
        EXPECT_EQ(OsGetWindowText(window, text, 16), 7u);
        EXPECT_EQ(std::u16string(text), caption);
        EXPECT_EQ(OsGetWindowText(window, text, 7), 5u);  // the pair does not fit whole
        EXPECT_EQ(std::u16string(text), std::u16string(caption, 5));
        WindowDestroy(window);
        EXPECT_EQ(OsGetWindowText(window, text, 16), 0u);
        EXPECT_EQ(text[0], 0);
        EXPECT_FALSE(OsSetWindowText(window, u"gone"));
    });
}

// With a size of 0 not even the terminator fits. The handle is null as well, yet the size is what
// the assertion names.
TEST(OsWindowTextDeathTest, NoRoomIsFatal) {
    char16_t text[1];
    EXPECT_DEATH(OsGetWindowText(nullptr, text, 0), "Assertion: chars");
}

}  // namespace
