#include <dlfcn.h>
#include <poll.h>

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"

// Xlib answers a broken connection to the X server by calling exit(1) on the thread that
// noticed, while the program's other threads still run: exit handlers then tear down what
// those threads use, an open archive trips its own check and the crash report cannot put
// up its window. Since libX11 1.7 a display can be told not to exit; Xlib then marks it
// dead and every later call on it returns at once, which lets the program take its normal
// quit path instead. libX11 is already in the process whenever SDL drives X11, so the
// entry is looked up there rather than linked.
//
// Xlib calls these handlers on whichever thread noticed, in the middle of that thread's
// call into Xlib (SDL's event pump, a window call, the GL driver's), with the display
// locked. They only mark what happened; the window thread, which alone pumps SDL's events,
// hands it to the program (IWindow::TakeLoss) between two pumps. Asking for the quit from
// the handler itself would reach into SDL's event queue, and from there the X server (a
// waiting pump is woken through a connection of its own), from a second thread while the
// window thread reads the same dying display.
//
// Another program can also destroy the game's window while the connection stays up (a
// session tool, `xdotool windowclose`). SDL's next call on it then draws a BadWindow error,
// and Xlib's default answer to an error is, again, exit(1) on whichever thread made the
// call. Errors about a window of ours are taken as the window closing: the program is asked
// to quit the normal way, and the errors its remaining calls draw until then are ignored.
// Until that happens every other error keeps the answer it had.

namespace {

using XIoExitHandler = void (*)(void* display, void* userData);
using XSetIoExitHandler = void (*)(void* display, XIoExitHandler handler, void* userData);
using XIoHandler = int (*)(void* display);
using XSetIoHandler = XIoHandler (*)(XIoHandler handler);
using XErrHandler = int (*)(Display* display, XErrorEvent* error);
using XSetErrHandler = XErrHandler (*)(XErrHandler handler);

void (*s_lostProc)();
std::atomic<void*> s_watched;  // the display given the handler; SDL keeps one per video start
std::atomic<bool> s_lost;

// The X windows of our SDL windows, kept after we destroy one: the error a late call on it
// draws may arrive after the destroy. Xlib calls the error handler with its display locked,
// so the handler may only read this list, never ask Xlib or SDL anything.
std::mutex s_windowsLock;
std::vector<unsigned long> s_windows;
std::atomic<XErrHandler> s_previousErrHandler;
std::atomic<bool> s_windowGone;

bool IsOurWindow(unsigned long window) {
    std::lock_guard<std::mutex> hold(s_windowsLock);
    for (unsigned long ours : s_windows)
        if (ours == window) return true;
    return false;
}

int OnXError(Display* display, XErrorEvent* error) {
    bool aboutOurs = (error->error_code == BadWindow || error->error_code == BadDrawable) &&
                     IsOurWindow(error->resourceid);
    // Once the window is gone, tearing down what hung on it (SDL frees the window's
    // graphics context, its surface) draws errors of other kinds; the program is closing,
    // so they are only told.
    if (!aboutOurs && s_windowGone.load()) {
        fprintf(stderr, "X error %u of request %u while closing; ignored.\n", (unsigned)error->error_code,
                (unsigned)error->request_code);
        return 0;
    }
    if (!aboutOurs) {
        XErrHandler previous = s_previousErrHandler.load();
        return previous ? previous(display, error) : 0;
    }
    if (!s_windowGone.exchange(true)) fputs("Another program destroyed the game window; Torvane is closing.\n", stderr);
    return 0;
}

void WatchWindowErrors(unsigned long window) {
    {
        std::lock_guard<std::mutex> hold(s_windowsLock);
        s_windows.push_back(window);
    }
    static std::once_flag s_installed;
    std::call_once(s_installed, [] {
        void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        if (!x11) return;
        auto setter = (XSetErrHandler)dlsym(x11, "XSetErrorHandler");
        // Xlib hands back the handler it replaces; ours passes on what is not about our
        // windows, to SDL's own handler when it has one, else to Xlib's default.
        if (setter) s_previousErrHandler = setter(OnXError);
        dlclose(x11);
    });
}

void OnDisplayLost(void*, void*) {
    if (s_lost.exchange(true)) return;
    fputs("The display has gone away; Torvane is closing.\n", stderr);
}

int OnIoError(void* display) {
    if (display != s_watched.load()) fputs("The connection to the X server broke.\n", stderr);
    return 0;
}

XSetIoExitHandler FindSetter() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return nullptr;
    auto setter = (XSetIoExitHandler)dlsym(x11, "XSetIOErrorExitHandler");
    auto ioSetter = (XSetIoHandler)dlsym(x11, "XSetIOErrorHandler");
    // Xlib's own handler of the error exits by itself, before any display's exit handler
    // is asked; this one only speaks for displays nobody watches, whose exit stays.
    if (setter && ioSetter) ioSetter(OnIoError);
    // The handle only confirmed the library is loaded; SDL holds its own reference.
    dlclose(x11);
    return setter;
}

}  // namespace

void WindowSetDisplayLostProc(void (*proc)()) { s_lostProc = proc; }

void IWindow::WatchDisplay(SDL_Window* sdl) {
    if (!s_lostProc || !sdl) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return;
    void* display = info.info.x11.display;
    if (info.info.x11.window) WatchWindowErrors(info.info.x11.window);
    if (!display || display == s_watched.load()) return;
    XSetIoExitHandler setter = FindSetter();
    if (!setter) return;  // an Xlib older than 1.7 keeps its own answer
    s_watched = display;
    setter(display, OnDisplayLost, nullptr);
}

bool IWindow::DisplayLost() { return s_lost.load(); }

void IWindow::TakeLoss() {
    static std::atomic<bool> s_taken;
    if ((s_lost.load() || s_windowGone.load()) && s_lostProc && !s_taken.exchange(true)) s_lostProc();
}

void IWindow::DestroySdlWindow(SDL_Window* sdl) {
    // With its display gone the window is gone too, and SDL would wait for the server to
    // confirm the unmap, on a connection that now answers nothing, for ever.
    if (s_lost.load()) return;
    SDL_DestroyWindow(sdl);
}

// The Xlib calls that wait for an event, as SDL makes them on the game's display.
//
// Once the connection to the X server is broken and the display was told not to exit
// (above), Xlib returns from every call at once, except these: XPeekEvent reads
// the head of an empty queue (a null pointer), XIfEvent and XWindowEvent look for their
// event again and again for ever. The server can end while SDL is inside one of them, or
// between its check that something can be read and the call (the end of a connection reads
// as something to read). So this file defines them for the program, and SDL, which looks
// them up by name, gets these: on the watched display they wait with the calls that never
// wait (XCheckIfEvent, XCheckWindowEvent, XEventsQueued) and on the connection itself, and
// once the display is lost they give an empty event (type 0, which SDL ignores) instead.
// Other displays get Xlib's own calls. Two more calls, which do not wait, are guarded
// below for the null they answer. The program exports the names for SDL (see the
// module's link options); a program that links SDL gets them exported by the linker.

namespace {

using XPredicate = Bool (*)(Display*, XEvent*, XPointer);

template <typename F>
F Real(const char* name) {
    // libX11 is in the process whenever SDL calls these; loaded by SDL with its own scope,
    // so it is asked for by its file, not through the global lookup.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    F f = x11 ? (F)dlsym(x11, name) : nullptr;
    if (x11) dlclose(x11);  // SDL holds its own reference
    return f;
}

struct XCalls {
    int (*ifEvent)(Display*, XEvent*, XPredicate, XPointer);
    int (*peekEvent)(Display*, XEvent*);
    int (*windowEvent)(Display*, Window, long, XEvent*);
    Bool (*checkIfEvent)(Display*, XEvent*, XPredicate, XPointer);
    Bool (*checkWindowEvent)(Display*, Window, long, XEvent*);
    int (*eventsQueued)(Display*, int);
    XModifierKeymap* (*getModifierMapping)(Display*);
    XModifierKeymap* (*newModifiermap)(int);
    int (*freeModifiermap)(XModifierKeymap*);
    int (*refreshKeyboardMapping)(XMappingEvent*);
    char* (*getAtomName)(Display*, Atom);
};

const XCalls& X() {
    static const XCalls s_calls = {
        Real<decltype(XCalls::ifEvent)>("XIfEvent"),
        Real<decltype(XCalls::peekEvent)>("XPeekEvent"),
        Real<decltype(XCalls::windowEvent)>("XWindowEvent"),
        Real<decltype(XCalls::checkIfEvent)>("XCheckIfEvent"),
        Real<decltype(XCalls::checkWindowEvent)>("XCheckWindowEvent"),
        Real<decltype(XCalls::eventsQueued)>("XEventsQueued"),
        Real<decltype(XCalls::getModifierMapping)>("XGetModifierMapping"),
        Real<decltype(XCalls::newModifiermap)>("XNewModifiermap"),
        Real<decltype(XCalls::freeModifiermap)>("XFreeModifiermap"),
        Real<decltype(XCalls::refreshKeyboardMapping)>("XRefreshKeyboardMapping"),
        Real<decltype(XCalls::getAtomName)>("XGetAtomName"),
    };
    return s_calls;
}

bool Guarded(Display* display) { return display && display == s_watched.load(); }

// Until the connection has something to read, or the bound passes: another thread (the GL
// driver shares the connection) may have read our event off it into Xlib's queue, which
// the connection does not show, so the queue is looked at again now and then.
void AwaitConnection(Display* display) {
    constexpr int QUEUE_LOOK_MS = 20;
    pollfd p = {ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, QUEUE_LOOK_MS);
}

int Lost(XEvent* event) {
    *event = XEvent{};
    return 0;
}

// The watched display's modifier map as last read from the server, until the keyboard's
// mapping changes (below).
std::mutex s_mapLock;
Display* s_mapDisplay;
XModifierKeymap* s_map;

XModifierKeymap* CopyMap(const XModifierKeymap* from) {
    XModifierKeymap* map = X().newModifiermap(from->max_keypermod);
    if (map && from->max_keypermod) memcpy(map->modifiermap, from->modifiermap, 8ull * from->max_keypermod);
    return map;
}

void ForgetMap() {
    if (s_map) X().freeModifiermap(s_map);
    s_map = nullptr;
    s_mapDisplay = nullptr;
}

}  // namespace

extern "C" {

int XIfEvent(Display* display, XEvent* event, XPredicate predicate, XPointer arg) {
    if (!Guarded(display)) return X().ifEvent(display, event, predicate, arg);
    for (;;) {
        if (s_lost.load()) return Lost(event);
        if (X().checkIfEvent(display, event, predicate, arg)) return 0;
        if (s_lost.load()) return Lost(event);
        AwaitConnection(display);
    }
}

int XWindowEvent(Display* display, Window window, long mask, XEvent* event) {
    if (!Guarded(display)) return X().windowEvent(display, window, mask, event);
    for (;;) {
        if (s_lost.load()) return Lost(event);
        if (X().checkWindowEvent(display, window, mask, event)) return 0;
        if (s_lost.load()) return Lost(event);
        AwaitConnection(display);
    }
}

int XPeekEvent(Display* display, XEvent* event) {
    if (!Guarded(display)) return X().peekEvent(display, event);
    for (;;) {
        if (s_lost.load()) return Lost(event);
        // With an event queued Xlib only copies it; reading it off the connection is what
        // may meet the broken connection, and that is done here.
        if (X().eventsQueued(display, QueuedAfterFlush) > 0) return X().peekEvent(display, event);
        if (s_lost.load()) return Lost(event);
        AwaitConnection(display);
    }
}

// SDL reads the modifier map it asks for on a key or focus event without looking at it; a
// broken connection answers no map, so the watched display gets an empty one instead. Once
// the loss is known Xlib is not asked at all: a request on the broken connection can meet a
// short reply, which Xlib's own check answers by aborting the process. The server can also
// go while the request is under way, before anyone knows, so the watched display asks the
// server only for its first map and after the keyboard's mapping changed, and otherwise gets
// a copy of the map it had: SDL asks on every key and focus event, the server's map changes
// only with the mapping.
XModifierKeymap* XGetModifierMapping(Display* display) {
    if (!Guarded(display)) return X().getModifierMapping(display);
    if (s_lost.load()) return X().newModifiermap(0);
    {
        std::lock_guard<std::mutex> hold(s_mapLock);
        if (s_map && s_mapDisplay == display) return CopyMap(s_map);
    }
    XModifierKeymap* map = X().getModifierMapping(display);
    if (!map) return X().newModifiermap(0);
    std::lock_guard<std::mutex> hold(s_mapLock);
    ForgetMap();
    s_map = CopyMap(map);
    s_mapDisplay = s_map ? display : nullptr;
    return map;
}

// SDL hands every change of the keyboard's mapping to Xlib here: the next modifier map is
// read from the server again.
int XRefreshKeyboardMapping(XMappingEvent* event) {
    {
        std::lock_guard<std::mutex> hold(s_mapLock);
        ForgetMap();
    }
    return X().refreshKeyboardMapping(event);
}

// SDL compares the name of the atom a property event names without looking at it either; a
// broken connection answers no name, so the watched display gets an empty one, which SDL
// gives back with XFree (free) as any name.
char* XGetAtomName(Display* display, Atom atom) {
    if (Guarded(display) && s_lost.load()) return static_cast<char*>(calloc(1, 1));
    char* name = X().getAtomName(display, atom);
    if (!name && Guarded(display)) name = static_cast<char*>(calloc(1, 1));
    return name;
}

}  // extern "C"
