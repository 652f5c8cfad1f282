// Palettes of 256 ARGB 8888 entries: whether any entry carries alpha, and the inverse
// palette, a lookup from every RGB 565 colour to the nearest opaque entry (alpha 128 or
// more) that blits into a paletted image use. No shared state: any thread.
#pragma once

#include <cstdint>

constexpr uint32_t IMG_PAL_INVERSE_BYTES = 65537;
// Byte 65536 of an inverse palette: the entry with the lowest alpha (the first of equal
// ones), for transparent texels.
constexpr uint32_t IMG_PAL_INVERSE_TRANSPARENT = 65536;

// True when any entry's alpha is not 255.
bool ImgPalHasAlpha(const uint32_t* palette);
// A new inverse palette (IMG_PAL_INVERSE_BYTES). A palette without any opaque entry maps
// every colour to the transparent entry. The caller frees it with ImgPalFreeInverse.
uint8_t* ImgPalCreateInverse(const uint32_t* palette);
void ImgPalFreeInverse(uint8_t* inverse);  // fatal for null ("inverse")
