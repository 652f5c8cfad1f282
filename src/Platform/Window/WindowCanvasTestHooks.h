// Test knobs of the canvas dialogs.
#pragma once

#include <cstdint>

struct WindowCanvasObj;

// SDL's id of the canvas's window, for tests that push SDL events at it.
uint32_t WindowCanvasTestSdlWindowId(WindowCanvasObj* canvas);
// The painted colour at a client-area pixel as 0xRRGGBB (0 outside the surface); pending
// changes are painted first.
uint32_t WindowCanvasTestPixel(WindowCanvasObj* canvas, int32_t x, int32_t y);
