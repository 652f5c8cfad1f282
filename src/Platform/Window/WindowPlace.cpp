/*
 * Reports on displays and windows and changes how a window looks, by handing each request to SDL
 * and translating the answer. Functions that take a window look up its SDL window through
 * IWindow::SdlWindow first and treat null as a window that is gone. Display numbers pass through
 * SdlDisplay. Rectangles and mode values are zeroed before anything can fail, so a false result
 * leaves no stale numbers.
 */
#include "Platform/Window/WindowPlace.h"

#include <SDL_syswm.h>

#include <cstring>

#include "Platform/Window/WindowInternal.h"

// SDL places a window by its client area, so positions and sizes here are the client
// area's; the frame is reported for callers that reason about the outer edges.

namespace {

// Right and bottom lie just past the last pixel: x 1920 with width 1280 gives left 1920 and right
// 3200.
WindowRect FromSdl(const SDL_Rect& r) { return WindowRect{r.x, r.y, r.x + r.w, r.y + r.h}; }

// The display index SDL uses, or -1 for a display number that names none.
int SdlDisplay(uint32_t display) {
    // With two displays, 1 and 2 become indexes 0 and 1, while 0 and 3 give -1.
    if (!display || !SDL_WasInit(SDL_INIT_VIDEO) || display > (uint32_t)SDL_GetNumVideoDisplays()) return -1;
    return (int)display - 1;
}

}  // namespace

uint32_t WindowGetDisplay(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    int index = sdl ? SDL_GetWindowDisplayIndex(sdl) : -1;
    // A missing window and a failed SDL lookup both end as 0, the number that names no display.
    return index < 0 ? 0 : (uint32_t)index + 1;
}

bool WindowGetDisplayRects(uint32_t display, WindowRect* full, WindowRect* work) {
    *full = *work = WindowRect{};
    int index = SdlDisplay(display);
    SDL_Rect f, w;
    if (index < 0 || SDL_GetDisplayBounds(index, &f) != 0) return false;
    // A driver that knows no panels gives the whole display as its work area.
    if (SDL_GetDisplayUsableBounds(index, &w) != 0) w = f;
    *full = FromSdl(f);
    *work = FromSdl(w);
    return true;
}

bool WindowGetDisplayMode(uint32_t display, int32_t* width, int32_t* height, uint32_t* refreshHz) {
    *width = *height = 0;
    *refreshHz = 0;
    int index = SdlDisplay(display);
    SDL_DisplayMode mode;
    if (index < 0 || SDL_GetDesktopDisplayMode(index, &mode) != 0) return false;
    *width = mode.w;
    *height = mode.h;
    *refreshHz = mode.refresh_rate > 0 ? (uint32_t)mode.refresh_rate : 0;
    return true;
}

bool WindowGetFrameSizes(HWindow window, WindowRect* frame) {
    *frame = WindowRect{};
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    int top = 0, left = 0, bottom = 0, right = 0;
    // The rectangle holds four thicknesses here, not coordinates, and SDL's order (top, left)
    // differs from the record's (left, top). If SDL cannot tell, the zeros stay and the result is
    // still true, since false means the window is gone.
    if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) == 0) *frame = WindowRect{left, top, right, bottom};
    return true;
}

bool WindowSetStyle(HWindow window, uint32_t style) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl || style >= WINDOW_STYLES) return false;
    if (style == WINDOW_STYLE_FULLSCREEN) return SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    // Full screen must end first, because SDL does not change the border of a full-screen window.
    SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowBordered(sdl, style == WINDOW_STYLE_FRAMED ? SDL_TRUE : SDL_FALSE);
    return true;
}

bool WindowShow(HWindow window, bool shown) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    if (shown) SDL_ShowWindow(sdl);
    else SDL_HideWindow(sdl);
    return true;
}

bool WindowIsShown(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_SHOWN);
}

void WindowClipCursor(HWindow window) {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    // The old grab is dropped before the new one is looked up, so a null window simply frees the
    // pointer.
    if (SDL_Window* grabbed = SDL_GetGrabbedWindow()) SDL_SetWindowMouseGrab(grabbed, SDL_FALSE);
    if (SDL_Window* sdl = IWindow::SdlWindow(window)) SDL_SetWindowMouseGrab(sdl, SDL_TRUE);
}

bool WindowSetCursorImage(HWindow window, const uint32_t* argb, int32_t width, int32_t height, int32_t hotX,
                          int32_t hotY) {
    if (!IWindow::SdlWindow(window)) return false;
    // An invisible pointer is a fully transparent image: hiding the pointer would hide it
    // over every window, not just this one.
    uint32_t blank = 0;
    // The replacement pixel lives outside this block because argb points to it until the copy
    // below.
    if (!argb) {
        argb = &blank;
        width = height = 1;
        hotX = hotY = 0;
    }
    if (width <= 0 || height <= 0) return false;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return false;
    // Copies row by row because the surface's pitch is in bytes and may be larger than width * 4,
    // while the source rows are packed.
    for (int32_t y = 0; y < height; ++y)
        memcpy((uint8_t*)surface->pixels + (size_t)y * surface->pitch, argb + (size_t)y * width, (size_t)width * 4);
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    // The cursor has its own copy of the pixels, so the surface is released here whether or not
    // the cursor was made.
    SDL_FreeSurface(surface);
    if (!cursor) return false;
    // From here IWindow holds the cursor for this window; it is not freed in this function.
    IWindow::SetCursor(window, cursor);
    return true;
}

uint32_t WindowGetSystem() {
    if (!IWindow::VideoReady()) return WINDOW_SYSTEM_NONE;
    const char* driver = SDL_GetCurrentVideoDriver();
    // Any driver but x11 counts as none, in step with WindowGetNativeId, which gives 0 outside
    // X11.
    return driver && strcmp(driver, "x11") == 0 ? WINDOW_SYSTEM_X11 : WINDOW_SYSTEM_NONE;
}

uintptr_t WindowGetNativeId(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return 0;
    SDL_SysWMinfo info;
    // SDL requires the version to be filled in before the call, to know which layout of the record
    // the caller uses.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return (uintptr_t)info.info.x11.window;
}
