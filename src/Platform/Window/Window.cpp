#include "Platform/Window/Window.h"

#include <pthread.h>

#include <cstring>

#include "Platform/Window/WindowInternal.h"
#include "Platform/Window/WindowTestHooks.h"

// Windows live in a small table; a handle is the slot and the slot's generation, so a
// handle outlives its window harmlessly (input code destroys a window when it reads its
// close request and again when it drops the request unread).

namespace {

struct Slot {
    SDL_Window* sdl;
    uint32_t sdlId;
    uint32_t generation;
    WindowProc proc;
    void* param;
    bool trackLeave;
    SDL_Cursor* cursor;  // null: the system's pointer
};

Slot s_slots[IWindow::MAX_WINDOWS];
HWindow s_focus;
HWindow s_capture;
bool s_rawMouse;
bool s_hintsSet;
int s_video;  // 0 not tried, 1 running, 2 failed

HWindow MakeHandle(uint32_t index) {
    return (HWindow)(uintptr_t)(((uintptr_t)s_slots[index].generation << 8) | (index + 1));
}

Slot* Find(HWindow window) {
    uintptr_t value = (uintptr_t)window;
    uint32_t index = (uint32_t)(value & 0xFF);
    if (!index || index > IWindow::MAX_WINDOWS) return nullptr;
    Slot* slot = &s_slots[index - 1];
    if (!slot->sdl || slot->generation != (uint32_t)(value >> 8)) return nullptr;
    return slot;
}

}  // namespace

void IWindow::SetHints() {
    if (s_hintsSet) return;
    s_hintsSet = true;
    SDL_SetMainReady();
    // Signals belong to the program, not to a library it uses for windows.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Closing a window is a request the program answers (WM_CLOSE), never a quit by itself.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Touch and mouse stay apart: the input code handles each, as Windows reports them.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Controllers are read whether or not a window has the focus, as the Windows API reads them.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The click that gives a window the focus acts as well, as a click on an inactive window
    // does on Windows. SDL would drop a click read within 10 ms of the focus change, which
    // is whenever both wait in the queue together: a player who clicks a window that has
    // just appeared, before the program reads its events, would lose the click.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // A window's pixel surface is the system's own: with GL at hand SDL would otherwise put
    // it on a GL renderer, and to do so destroy and remake the window at its first paint,
    // losing the clicks and keys the user gave it meanwhile.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A pre-edit longer than the short editing event's 32 bytes comes whole, not cut.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
}

bool IWindow::VideoReady() {
    if (!s_video) {
        SetHints();
        CLibraryThreadName name;
        s_video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : 2;
    }
    return s_video == 1;
}

IWindow::CLibraryThreadName::CLibraryThreadName() {
    if (pthread_getname_np(pthread_self(), m_saved, sizeof(m_saved)) != 0) m_saved[0] = 0;
    pthread_setname_np(pthread_self(), LIBRARY_THREAD_NAME);
}

IWindow::CLibraryThreadName::~CLibraryThreadName() {
    if (m_saved[0]) pthread_setname_np(pthread_self(), m_saved);
}

SDL_Surface* IWindow::Surface(SDL_Window* sdl) {
    if (!sdl) return nullptr;
    CLibraryThreadName name;
    return SDL_GetWindowSurface(sdl);
}

bool IWindow::EventsReady() { return SDL_WasInit(SDL_INIT_EVENTS) != 0; }

SDL_Window* IWindow::SdlWindow(HWindow window) {
    Slot* slot = Find(window);
    return slot ? slot->sdl : nullptr;
}

HWindow IWindow::FromSdlId(uint32_t windowId) {
    if (!windowId) return nullptr;
    for (uint32_t i = 0; i < MAX_WINDOWS; ++i)
        if (s_slots[i].sdl && s_slots[i].sdlId == windowId) return MakeHandle(i);
    return nullptr;
}

uint32_t IWindow::AllWindows(HWindow* out, uint32_t max) {
    uint32_t n = 0;
    for (uint32_t i = 0; i < MAX_WINDOWS && n < max; ++i)
        if (s_slots[i].sdl) out[n++] = MakeHandle(i);
    return n;
}

void IWindow::SetFocus(HWindow window) { s_focus = window; }
HWindow IWindow::Focus() { return Find(s_focus) ? s_focus : nullptr; }

bool IWindow::TakeMouseLeave(HWindow window) {
    Slot* slot = Find(window);
    if (!slot || !slot->trackLeave) return false;
    slot->trackLeave = false;
    return true;
}

bool IWindow::RawMouseRegistered() { return s_rawMouse; }

void IWindow::SetCursor(HWindow window, SDL_Cursor* cursor) {
    Slot* slot = Find(window);
    if (!slot) {
        if (cursor) SDL_FreeCursor(cursor);
        return;
    }
    SDL_Cursor* old = slot->cursor;
    slot->cursor = cursor;
    if (SDL_GetMouseFocus() == slot->sdl) ApplyCursor(window);
    // Freed only once it is no longer the one shown.
    if (old) SDL_FreeCursor(old);
}

void IWindow::ApplyCursor(HWindow window) {
    Slot* slot = Find(window);
    SDL_Cursor* cursor = slot && slot->cursor ? slot->cursor : SDL_GetDefaultCursor();
    if (cursor && SDL_GetCursor() != cursor) SDL_SetCursor(cursor);
}

HWindow WindowCreate(const char* title, int32_t width, int32_t height, bool shown, WindowProc proc, void* param) {
    if (!IWindow::VideoReady() || width <= 0 || height <= 0) return nullptr;
    uint32_t index = 0;
    while (index < IWindow::MAX_WINDOWS && s_slots[index].sdl) ++index;
    if (index == IWindow::MAX_WINDOWS) return nullptr;
    Uint32 flags = shown ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    SDL_Window* sdl;
    {
        IWindow::CLibraryThreadName name;
        const int centred = SDL_WINDOWPOS_CENTERED;
        sdl = SDL_CreateWindow(title ? title : "", centred, centred, width, height, flags);
    }
    if (!sdl) return nullptr;
    IWindow::WatchDisplay(sdl);
    Slot& slot = s_slots[index];
    // Generations run in the 24 bits above the slot number and never give 0.
    uint32_t generation = (slot.generation + 1) & 0xFFFFFF;
    slot = Slot{sdl, SDL_GetWindowID(sdl), generation ? generation : 1, proc, param, false, nullptr};
    return MakeHandle(index);
}

bool WindowDestroy(HWindow window) {
    Slot* slot = Find(window);
    if (!slot) return false;
    WindowMsg msg = {window, WM_DESTROY, 0, 0};
    if (slot->proc) slot->proc(slot->param, &msg);
    slot = Find(window);  // the procedure may have destroyed it already
    if (!slot) return true;
    if (s_capture == window) WindowReleaseCapture();
    if (s_focus == window) s_focus = nullptr;
    if (slot->cursor) {
        if (SDL_GetCursor() == slot->cursor) SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(slot->cursor);
        slot->cursor = nullptr;
    }
    IWindow::DestroySdlWindow(slot->sdl);
    slot->sdl = nullptr;
    slot->proc = nullptr;
    slot->param = nullptr;
    return true;
}

bool WindowIsValid(HWindow window) { return Find(window) != nullptr; }

intptr_t WindowDispatchMessage(const WindowMsg* msg) {
    Slot* slot = Find(msg->window);
    return slot && slot->proc ? slot->proc(slot->param, msg) : 0;
}

bool WindowScreenToClient(HWindow window, int32_t* x, int32_t* y) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    int left = 0, top = 0;
    SDL_GetWindowPosition(sdl, &left, &top);
    *x -= left;
    *y -= top;
    return true;
}

bool WindowGetScreenSize(int32_t* width, int32_t* height) {
    *width = *height = 0;
    SDL_DisplayMode mode;
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    return true;
}

bool WindowRaise(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    if (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(sdl);
    SDL_RaiseWindow(sdl);
    return true;
}

bool WindowGetTitle(HWindow window, char* dst, uint32_t dstBytes) {
    if (!dstBytes) return false;
    dst[0] = 0;
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    const char* title = SDL_GetWindowTitle(sdl);
    uint32_t n = 0;
    while (title[n] && n + 1 < dstBytes) ++n;
    // A cut never leaves half a character behind.
    if (title[n])
        while (n && ((unsigned char)title[n] & 0xC0) == 0x80) --n;
    memcpy(dst, title, n);
    dst[n] = 0;
    return true;
}

bool WindowSetTitle(HWindow window, const char* title) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    SDL_SetWindowTitle(sdl, title ? title : "");
    return true;
}

bool WindowHideTopMost() {
    SDL_Window* sdl = IWindow::SdlWindow(IWindow::Focus());
    if (!sdl) return false;
    uint32_t flags = SDL_GetWindowFlags(sdl);
    if (!(flags & (SDL_WINDOW_ALWAYS_ON_TOP | SDL_WINDOW_FULLSCREEN))) return false;
    if (flags & SDL_WINDOW_FULLSCREEN) SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowAlwaysOnTop(sdl, SDL_FALSE);
    SDL_HideWindow(sdl);
    return true;
}

bool WindowClear(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    SDL_Surface* surface = IWindow::Surface(sdl);
    if (!surface) return false;
    return SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0)) == 0 &&
           SDL_UpdateWindowSurface(sdl) == 0;
}

HWindow WindowGetFocus() { return IWindow::Focus(); }

void WindowSetCapture(HWindow window) {
    if (!Find(window)) return;
    s_capture = window;
    // Drivers without a global capture keep the window's own events, which is all the
    // input code needs while a button is held over it.
    SDL_CaptureMouse(SDL_TRUE);
}

void WindowReleaseCapture() {
    if (!s_capture) return;
    s_capture = nullptr;
    SDL_CaptureMouse(SDL_FALSE);
}

HWindow WindowGetCapture() { return Find(s_capture) ? s_capture : nullptr; }

void WindowTrackMouseLeave(HWindow window) {
    if (Slot* slot = Find(window)) slot->trackLeave = true;
}

bool WindowGetCursorPos(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    *x = gx;
    *y = gy;
    return true;
}

void WindowSetCursorPos(int32_t x, int32_t y) {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WarpMouseGlobal(x, y);
}

bool WindowSetRelativeMouse(HWindow window) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    if (!window) return SDL_SetRelativeMouseMode(SDL_FALSE) == 0;
    if (!Find(window)) return false;
    return SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
}

void WindowRegisterRawMouse() { s_rawMouse = true; }

void WindowPackRawMouse(const WindowRawMouse& raw, uintptr_t* wParam, intptr_t* lParam) {
    *wParam = RAW_TYPE_MOUSE | (uintptr_t)(raw.flags & 0xFF) << 8;
    *lParam = (intptr_t)(((uint64_t)(uint32_t)raw.y << 32) | (uint32_t)raw.x);
}

bool WindowGetRawMouse(uintptr_t wParam, intptr_t lParam, WindowRawMouse* out) {
    if ((wParam & 0xFF) != RAW_TYPE_MOUSE) return false;
    out->flags = (uint32_t)(wParam >> 8) & 0xFF;
    out->x = (int32_t)(uint32_t)((uint64_t)lParam & 0xFFFFFFFF);
    out->y = (int32_t)(uint32_t)((uint64_t)lParam >> 32);
    return true;
}

void WindowPackTouchPoint(const WindowTouchPoint& point, uintptr_t* wParam, intptr_t* lParam) {
    *wParam = (uintptr_t)(((uint64_t)point.flags << 32) | point.id);
    *lParam = (intptr_t)(((uint64_t)(uint32_t)point.y << 32) | (uint32_t)point.x);
}

bool WindowGetTouchPoint(uintptr_t wParam, intptr_t lParam, WindowTouchPoint* out) {
    out->id = (uint32_t)((uint64_t)wParam & 0xFFFFFFFF);
    out->flags = (uint32_t)((uint64_t)wParam >> 32);
    out->x = (int32_t)(uint32_t)((uint64_t)lParam & 0xFFFFFFFF);
    out->y = (int32_t)(uint32_t)((uint64_t)lParam >> 32);
    return out->flags != 0;
}

uint32_t WindowTestSdlWindowId(HWindow window) {
    Slot* slot = Find(window);
    return slot ? slot->sdlId : 0;
}
