#include <dlfcn.h>

#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>

#include "Platform/Window/Window.h"
#include "Platform/Window/WindowInternal.h"

// Xlib answers a broken connection to the X server by calling exit(1) on the thread that
// noticed, while the program's other threads still run: exit handlers then tear down what
// those threads use, an open archive trips its own check and the crash report cannot put
// up its window. Since libX11 1.7 a display can be told not to exit; Xlib then marks it
// dead and every later call on it returns at once, which lets the program take its normal
// quit path instead. libX11 is already in the process whenever SDL drives X11, so the
// entry is looked up there rather than linked.

namespace {

using XIoExitHandler = void (*)(void* display, void* userData);
using XSetIoExitHandler = void (*)(void* display, XIoExitHandler handler, void* userData);
using XIoHandler = int (*)(void* display);
using XSetIoHandler = XIoHandler (*)(XIoHandler handler);

void (*s_lostProc)();
std::atomic<void*> s_watched;  // the display given the handler; SDL keeps one per video start
std::atomic<bool> s_lost;

void OnDisplayLost(void*, void*) {
    if (s_lost.exchange(true)) return;
    fputs("The display has gone away; Torvane is closing.\n", stderr);
    s_lostProc();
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
    if (!display || display == s_watched.load()) return;
    XSetIoExitHandler setter = FindSetter();
    if (!setter) return;  // an Xlib older than 1.7 keeps its own answer
    s_watched = display;
    setter(display, OnDisplayLost, nullptr);
}

bool IWindow::DisplayLost() { return s_lost.load(); }

void IWindow::DestroySdlWindow(SDL_Window* sdl) {
    // With its display gone the window is gone too, and SDL would wait for the server to
    // confirm the unmap, on a connection that now answers nothing, for ever.
    if (s_lost.load()) return;
    SDL_DestroyWindow(sdl);
}
