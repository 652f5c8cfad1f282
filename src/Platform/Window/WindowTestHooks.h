// Test knobs of the window stand-in.
#pragma once

#include <cstdint>

// Makes WindowMapScanToChar answer ch at a scan code, as a keyboard layout other than the
// machine's would (0 removes the override). Video drivers without a keyboard always have
// the US keymap, so tests of other layouts set the keys they read.
void WindowTestSetLayoutChar(uint32_t scan, char16_t ch);

// SDL's id of a window (0 for one that is gone), for tests that push SDL events at it.
uint32_t WindowTestSdlWindowId(struct WindowHandle* window);

// Makes WindowGetDpi answer dpi, as a display of that density would (0: ask the display).
void WindowTestSetDpi(uint32_t dpi);
// The colour a window's pixel surface shows at a client-area pixel as 0xRRGGBB (0 outside
// it or for a window without one).
uint32_t WindowTestPixel(struct WindowHandle* window, int32_t x, int32_t y);
