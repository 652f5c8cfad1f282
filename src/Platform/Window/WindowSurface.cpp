/*
 * Carries out the geometry, DPI and pixel calls for windows that show pixels painted by the
 * caller. A window handle is first turned into its SDL_Window, and a null result makes the call
 * report failure or an empty answer. Pixels travel from the caller's buffer through a temporary
 * SDL surface into the window's own surface and then to the screen; SurfacePixel reads them back
 * from that same surface. WindowGetDpi does not start the video system, so without a test value it
 * answers 96 until something else has.
 */
#include "Platform/Window/WindowSurface.h"

#include <cmath>
#include <cstring>

#include "Platform/Window/WindowInternal.h"
#include "Platform/Window/WindowTestHooks.h"

// Pixels go through the window's own software surface: dialog windows are small and
// repainted rarely, so a copy per hand-over costs nothing worth a texture.

namespace {

uint32_t s_testDpi;  // 0: ask the display

}  // namespace

bool WindowVideoStart() { return IWindow::VideoReady(); }

bool WindowVideoHasDisplay(char* why, uint32_t whyBytes) {
    auto say = [&](const char* text) {
        if (whyBytes) SDL_strlcpy(why, text, whyBytes);
    };
    if (!IWindow::VideoReady()) {
        say(SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible = driver && (!SDL_strcmp(driver, "offscreen") || !SDL_strcmp(driver, "dummy"));
    if (!invisible) return true;
    // The variable may name a list of drivers, separated by commas.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    size_t length = SDL_strlen(driver);
    // With SDL_VIDEODRIVER "x11,offscreen" and driver "offscreen", the first pass fails at "x11",
    // strchr moves p past the comma, and the second matches 9 characters followed by the
    // terminator. Checking the character after the match keeps a longer name with the same
    // beginning from counting.
    for (const char* p = asked; p && *p; p = SDL_strchr(p, ',') ? SDL_strchr(p, ',') + 1 : nullptr)
        if (!SDL_strncasecmp(p, driver, length) && (p[length] == 0 || p[length] == ',')) return true;
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland)) say("no display: neither DISPLAY nor WAYLAND_DISPLAY is set");
    else say("no display: the one DISPLAY or WAYLAND_DISPLAY names does not answer");
    return false;
}

uint32_t WindowGetDpi() {
    // A test value is returned as it is, without the range check below.
    if (s_testDpi) return s_testDpi;
    float dpi = 0.0f;
    // Written as !(dpi > 0.0f) so that a NaN is refused along with zero and negative figures.
    if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayDPI(0, nullptr, &dpi, nullptr) != 0 || !(dpi > 0.0f)) {
        // Some drivers give only the diagonal figure, and headless ones none at all.
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) != 0 || !(dpi > 0.0f))
            return 96;  // the system default when a display reports none
    }
    // A display claiming an absurd density is read as the default rather than scaling a
    // dialog off the screen.
    if (dpi < 48.0f || dpi > 960.0f) return 96;
    return (uint32_t)lroundf(dpi);
}

bool WindowGetClientSize(HWindow window, int32_t* width, int32_t* height) {
    *width = *height = 0;
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    *width = w;
    *height = h;
    return true;
}

bool WindowSetClientSize(HWindow window, int32_t width, int32_t height) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl || width < 1 || height < 1) return false;
    SDL_SetWindowSize(sdl, width, height);
    return true;
}

bool WindowGetPosition(HWindow window, int32_t* x, int32_t* y) {
    *x = *y = 0;
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    int left = 0, top = 0;
    SDL_GetWindowPosition(sdl, &left, &top);
    *x = left;
    *y = top;
    return true;
}

bool WindowSetPosition(HWindow window, int32_t x, int32_t y) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    SDL_SetWindowPosition(sdl, x, y);
    return true;
}

bool WindowMinimize(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    SDL_MinimizeWindow(sdl);
    return true;
}

bool WindowRestore(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    if (!sdl) return false;
    SDL_RestoreWindow(sdl);
    return true;
}

bool WindowIsMinimized(HWindow window) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    return sdl && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_MINIMIZED);
}

bool WindowPresentBgr(HWindow window, const uint8_t* bits, int32_t width, int32_t height) {
    SDL_Window* sdl = IWindow::SdlWindow(window);
    SDL_Surface* surface = IWindow::Surface(sdl);
    if (!surface || !bits || width <= 0 || height <= 0) return false;
    // Rounds the row size up to a multiple of 4: a width of 5 gives 15 bytes of pixels and a pitch
    // of 16.
    int32_t pitch = (width * 3 + 3) & ~3;
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom((void*)bits, width, height, 24, pitch, SDL_PIXELFORMAT_BGR24);
    if (!source) return false;
    // The overlap of both sizes: 100 x 50 pixels in an 80 x 60 window copy 80 x 50.
    SDL_Rect area = {0, 0, width < surface->w ? width : surface->w, height < surface->h ? height : surface->h};
    bool ok = SDL_BlitSurface(source, &area, surface, &area) == 0 && SDL_UpdateWindowSurface(sdl) == 0;
    // Releases only the wrapper; the caller's bits stay untouched.
    SDL_FreeSurface(source);
    return ok;
}

void WindowTestSetDpi(uint32_t dpi) { s_testDpi = dpi; }

uint32_t IWindow::SurfacePixel(SDL_Window* sdl, int32_t x, int32_t y) {
    SDL_Surface* surface = IWindow::Surface(sdl);
    if (!surface || x < 0 || y < 0 || x >= surface->w || y >= surface->h) return 0;
    uint32_t pixel = 0;
    SDL_LockSurface(surface);
    const uint8_t* at = (const uint8_t*)surface->pixels + y * surface->pitch + x * surface->format->BytesPerPixel;
    // Copies just the bytes of this pixel, since reading a full 4 bytes could run past the end of
    // the surface in a 2- or 3-byte format.
    memcpy(&pixel, at, surface->format->BytesPerPixel);
    SDL_UnlockSurface(surface);
    uint8_t r, g, b;
    SDL_GetRGB(pixel, surface->format, &r, &g, &b);
    // Packs the colour as 0xRRGGBB whatever the surface format: r 0x12, g 0x34, b 0x56 give
    // 0x123456. Black and a pixel outside the surface both read as 0.
    return (uint32_t)r << 16 | (uint32_t)g << 8 | b;
}

uint32_t WindowTestPixel(HWindow window, int32_t x, int32_t y) {
    return IWindow::SurfacePixel(IWindow::SdlWindow(window), x, y);
}
