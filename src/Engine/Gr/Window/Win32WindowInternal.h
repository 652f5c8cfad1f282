// The device window's record and the pure steps the tests check on their own.
#pragma once

#include <cstdint>

#include "Engine/Gr/Window/Win32Window.h"

struct Win32Window {
    uint32_t flags;
    Win32WindowCallback callback;
    void* context;
    uint32_t mode;   // WIN32_WINDOW_MODE_*; hidden also once the window is destroyed
    uint32_t style;  // WIN32_WINDOW_STYLE_*, used while windowed
    WindowHandle* handle;
    bool customCursor;
    uint32_t fullscreenWidth;
    uint32_t fullscreenHeight;
    Win32WindowRect frame;  // distances from the client area to the outer edges
    uint32_t dpi;
};

namespace IWin32Window {

// The placement rule on plain rectangles. monitorWork and monitorFull are the window's
// display (hasMonitor false: none; then the system work area stands for its work area and
// (0, 0, full-screen size) for its whole area); topFrame is the caption's height.
Win32WindowRect Place(uint32_t style, const Win32WindowRect& requested, bool toCorner, bool hasMonitor,
                      const Win32WindowRect& monitorWork, const Win32WindowRect& monitorFull,
                      const Win32WindowRect& systemWork, int32_t topFrame);

// The 32 x 32 ARGB pointer image of Win32WindowSetCursorImage; false for a format it does
// not take.
bool CursorImage(uint32_t format, const void* colorBits, const uint8_t* alpha, uint32_t out[32 * 32]);

}  // namespace IWin32Window
