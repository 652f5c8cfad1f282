// The X server ends under a window (the session ends, the server is killed): the program
// is told once, by the thread that pumps the window's events and not by the one that
// noticed, and every wait for an X event SDL can be in returns with nothing instead
// of reading a dead connection (a crash) or looking for its event for ever, and the calls
// SDL reads without a check answer something readable. Each case runs
// in a child with an Xvfb server of its own, which it kills.
#include "Platform/Window/Window.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <atomic>
#include <future>
#include <thread>

#include "Platform/Window/WindowCanvas.h"
#include "support/InChild.h"
#include "support/Xvfb.h"

namespace {

std::atomic<int> s_lostCalls;
void OnLost() { ++s_lostCalls; }

Bool Never(Display*, XEvent*, XPointer) { return False; }
Bool Any(Display*, XEvent*, XPointer) { return True; }

// SDL's connection to the server, found through the canvas's window.
Display* SdlDisplay() {
    for (Uint32 id = 1; id < 64; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (!window) continue;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) return info.info.x11.display;
    }
    return nullptr;
}

// A canvas on the child's own server, whose display the program watches.
struct Screen {
    CXvfb xvfb;
    HWindowCanvas canvas = nullptr;
    Display* display = nullptr;

    Screen() {
        if (xvfb.Display().empty()) return;
        setenv("DISPLAY", xvfb.Display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        unsetenv("WAYLAND_DISPLAY");
        WindowSetDisplayLostProc(OnLost);
        canvas = WindowCanvasCreate("Test", 200, 100);
        display = SdlDisplay();
    }
    ~Screen() { WindowCanvasDestroy(canvas); }
    // The canvas's wait, as its thread runs it: the loss is handed to the program there.
    uint32_t Pump() {
        uint32_t id = 0;
        return WindowCanvasWait(canvas, 0, &id);
    }
    void EndServer() {
        kill(xvfb.ServerPid(), SIGTERM);
        waitpid(xvfb.ServerPid(), nullptr, 0);
    }
};

TEST(WindowDisplayLost, EveryWaitReturnsOnceTheServerHasEnded) {
    EXPECT_IN_CHILD({
        Screen screen;
        ASSERT_NE(screen.display, nullptr) << "no window on Xvfb";
        screen.EndServer();
        // SDL's own pump and wait meet the broken connection first.
        SDL_Event e;
        for (int i = 0; i < 3; ++i) {
            SDL_PumpEvents();
            SDL_WaitEventTimeout(&e, 50);
        }
        XEvent event;
        event.type = KeyPress;
        XPeekEvent(screen.display, &event);
        EXPECT_EQ(event.type, 0);
        event.type = KeyPress;
        XIfEvent(screen.display, &event, Any, nullptr);
        EXPECT_EQ(event.type, 0);
        event.type = KeyPress;
        XWindowEvent(screen.display, DefaultRootWindow(screen.display), StructureNotifyMask, &event);
        EXPECT_EQ(event.type, 0);
        // SDL reads the modifier map of a key or focus event without a check.
        XModifierKeymap* map = XGetModifierMapping(screen.display);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->max_keypermod, 0);
        XFreeModifiermap(map);
        // ... and compares the name of a property event's atom without one either (an atom
        // Xlib has not named before: a built-in one it names without asking the server).
        char* name = XGetAtomName(screen.display, (Atom)0x7A11);
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "");
        XFree(name);
        // Noticed inside Xlib; told to the program only by the pump, and once.
        EXPECT_EQ(s_lostCalls.load(), 0);
        screen.Pump();
        screen.Pump();
        EXPECT_EQ(s_lostCalls.load(), 1);
    });
}

TEST(WindowDisplayLost, AWaitUnderWayReturnsWhenTheServerEnds) {
    EXPECT_IN_CHILD({
        Screen screen;
        ASSERT_NE(screen.display, nullptr) << "no window on Xvfb";
        std::promise<void> started;
        XEvent event;
        event.type = KeyPress;
        // An event that never comes: only the server's end can finish the wait.
        std::thread waiter([&] {
            started.set_value();
            XIfEvent(screen.display, &event, Never, nullptr);
        });
        started.get_future().wait();
        screen.EndServer();
        waiter.join();
        EXPECT_EQ(event.type, 0);
        // The waiter noticed; the canvas's thread tells the program.
        EXPECT_EQ(s_lostCalls.load(), 0);
        screen.Pump();
        EXPECT_EQ(s_lostCalls.load(), 1);
    });
}

// SDL asks for the modifier map on every key and focus event; a request the server's end
// cuts short aborts the process inside Xlib. So the server is asked for its first map and
// again only after the keyboard's mapping changed: until then the map is the one it had,
// whatever the server holds now.
TEST(WindowDisplayLost, TheModifierMapIsAskedForAgainOnlyAfterTheMappingChanged) {
    EXPECT_IN_CHILD({
        Screen screen;
        ASSERT_NE(screen.display, nullptr) << "no window on Xvfb";
        auto shiftKeys = [](XModifierKeymap* map) {
            int n = 0;
            for (int i = 0; i < map->max_keypermod; ++i) n += map->modifiermap[ShiftMapIndex * map->max_keypermod + i] != 0;
            XFreeModifiermap(map);
            return n;
        };
        const int before = shiftKeys(XGetModifierMapping(screen.display));
        ASSERT_GT(before, 0);
        // Another client takes the shift keys away.
        Display* other = XOpenDisplay(nullptr);
        ASSERT_NE(other, nullptr);
        XModifierKeymap* changed = XGetModifierMapping(other);
        for (int i = 0; i < changed->max_keypermod; ++i) changed->modifiermap[ShiftMapIndex * changed->max_keypermod + i] = 0;
        ASSERT_EQ(XSetModifierMapping(other, changed), MappingSuccess);
        XFreeModifiermap(changed);
        XSync(other, False);
        XCloseDisplay(other);
        EXPECT_EQ(shiftKeys(XGetModifierMapping(screen.display)), before);
        // The mapping change, as SDL hands it on.
        XMappingEvent event{};
        event.type = MappingNotify;
        event.display = screen.display;
        event.request = MappingModifier;
        XRefreshKeyboardMapping(&event);
        EXPECT_EQ(shiftKeys(XGetModifierMapping(screen.display)), 0);
    });
}

}  // namespace
