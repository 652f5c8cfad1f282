// Test knobs of the window stand-in.
#pragma once

#include <cstdint>

// Makes WindowMapScanToChar answer ch at a scan code, as a keyboard layout other than the
// machine's would (0 removes the override). Video drivers without a keyboard always have
// the US keymap, so tests of other layouts set the keys they read.
void WindowTestSetLayoutChar(uint32_t scan, char16_t ch);

// SDL's id of a window (0 for one that is gone), for tests that push SDL events at it.
uint32_t WindowTestSdlWindowId(struct WindowHandle* window);
