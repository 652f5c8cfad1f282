// Where top-level windows sit and how they look: the displays and their work areas, the
// window's frame, style, visibility and title, the pointer's image over a window, and what a
// GL binding needs to render into one (the window system and the native window id).
// Threads: the window thread, like the rest of Window.h.
// Not here: child windows (every window is top-level), display-mode changes (full screen
// covers the desktop as it is), window icons, and native ids on systems other than X11.
#pragma once

#include <cstdint>

#include "Platform/Window/Window.h"

struct WindowRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// --- Displays ------------------------------------------------------------------------------
// Displays are numbered from 1; 0 names none.

// The display that holds the window's centre, else the one nearest to it; 0 for a window
// that is gone.
uint32_t WindowGetDisplay(HWindow window);
// A display's whole area and its work area (without panels and docks) in screen pixels.
// False (both zero) for a display that does not exist or before the video system runs.
bool WindowGetDisplayRects(uint32_t display, WindowRect* full, WindowRect* work);
// A display's desktop mode; refreshHz is 0 when the display does not tell. False (all zero)
// for a display that does not exist.
bool WindowGetDisplayMode(uint32_t display, int32_t* width, int32_t* height, uint32_t* refreshHz);

// --- Frame, style, visibility --------------------------------------------------------------

// The distances from the client area to the outer edges the window manager draws (title bar
// and borders). All zero for a window without decorations, before it was first shown, or
// for a window that is gone (false).
bool WindowGetFrameSizes(HWindow window, WindowRect* frame);

enum : uint32_t {
    WINDOW_STYLE_FRAMED = 0,      // title bar and borders
    WINDOW_STYLE_BORDERLESS = 1,  // client area only, placed like any window
    WINDOW_STYLE_FULLSCREEN = 2,  // covers its display, above other windows
    WINDOW_STYLES
};
// False for a window that is gone or a style of WINDOW_STYLES or more.
bool WindowSetStyle(HWindow window, uint32_t style);
bool WindowShow(HWindow window, bool shown);
bool WindowIsShown(HWindow window);
// WindowSetTitle (a UTF-8 title) is in Window.h.

// --- Pointer ------------------------------------------------------------------------------

// Keeps the pointer inside the window while it has the focus; null lets it go.
void WindowClipCursor(HWindow window);
// The pointer's image while it is over the window: width x height pixels, 32-bit ARGB with
// alpha in the top byte (0 is transparent), and the hot spot. Null argb makes the pointer
// invisible over the window. False when the window is gone or the video driver has no
// pointer images; the window then keeps the pointer it had. The image is copied.
bool WindowSetCursorImage(HWindow window, const uint32_t* argb, int32_t width, int32_t height, int32_t hotX,
                          int32_t hotY);

// --- Native windows ------------------------------------------------------------------------

enum : uint32_t {
    WINDOW_SYSTEM_NONE = 0,  // no native windows to render into (headless drivers, or no video)
    WINDOW_SYSTEM_X11 = 1,   // X11: the native id is the X window
};
// The window system the video driver runs on; starts the video system (see WindowCreate).
uint32_t WindowGetSystem();
// The native id of a window on WINDOW_SYSTEM_X11; 0 on other systems or for a window that
// is gone. Valid until the window is destroyed.
uintptr_t WindowGetNativeId(HWindow window);
