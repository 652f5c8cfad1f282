// Windows the program paints itself: the plain dialog windows shown before (and beside) the
// game's own graphics. The caller paints 24-bit pixels into memory and hands them over; the
// window keeps them until the next hand-over. Also the window geometry, the display's DPI,
// repaint requests and timers, which arrive through the message pump (Window.h) as WM_PAINT
// and WM_TIMER.
// Threads: the window thread, like the rest of Window.h.
// Not here: GL contexts (a window painted this way cannot take one afterwards), and layered
// or partly transparent windows.
#pragma once

#include <cstdint>

#include "Platform/Window/Window.h"

// Starts the video system (see WindowCreate); false when it cannot start.
bool WindowVideoStart();
// Whether windows reach a screen: the video system starts on a driver with a display, or
// on the one SDL_VIDEODRIVER names. SDL falls back to its "offscreen" driver by itself
// when no display answers, and windows there are invisible: that counts as none unless
// asked for. False, with SDL's reason or that fact in `why` (UTF-8, cut to whyBytes),
// without a display. Starts the video system.
bool WindowVideoHasDisplay(char* why, uint32_t whyBytes);

// The first display's DPI as the system reports it, 96 when it reports none.
uint32_t WindowGetDpi();

// Client-area size in pixels; false (and 0 x 0) for a window that is gone.
bool WindowGetClientSize(HWindow window, int32_t* width, int32_t* height);
// Resizes the client area; false for a window that is gone or a size below 1 x 1.
bool WindowSetClientSize(HWindow window, int32_t width, int32_t height);
// The client area's top-left corner in screen pixels; false for a window that is gone.
bool WindowGetPosition(HWindow window, int32_t* x, int32_t* y);
bool WindowSetPosition(HWindow window, int32_t x, int32_t y);

// Minimising and restoring; false for a window that is gone.
bool WindowMinimize(HWindow window);
bool WindowRestore(HWindow window);
bool WindowIsMinimized(HWindow window);

// Shows pixels in the client area: `bits` holds height rows of width pixels from the top,
// 3 bytes each (blue, green, red), each row padded to a multiple of 4 bytes. Pixels beyond
// the client area are left out; client area beyond the pixels keeps what it showed. False
// when the window is gone or the video driver gives it no pixel surface.
bool WindowPresentBgr(HWindow window, const uint8_t* bits, int32_t width, int32_t height);

// Asks for a repaint: one WM_PAINT arrives once no other message waits for the window
// thread. A window that the system uncovers or shows asks the same way.
void WindowInvalidate(HWindow window);

// Timer `id` of a window: WM_TIMER (wParam the id) arrives every elapseMs, at the earliest,
// once no other message or repaint waits; a timer already due does not queue a second
// message. Setting an id again restarts it. False for a window that is gone. A window's
// timers end with it.
bool WindowSetTimer(HWindow window, uint32_t id, uint32_t elapseMs);
void WindowKillTimer(HWindow window, uint32_t id);
