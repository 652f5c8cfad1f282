// Alert window drawing helpers that the download windows share. No state: any thread.
#pragma once

#include <cstdint>

// Blends colour (alpha in its top byte) into a 24-bit pixel, each channel
// (colour x alpha + pixel x (255 - alpha) + 128) / 255. The pixel's top byte comes out 0.
uint32_t AlertBlendPixel(uint32_t pixel, uint32_t color);
