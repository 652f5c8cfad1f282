// Internals of the DXT codec shared between its files.
#pragma once

#include <cstdint>

namespace IImgDxt {

// The colour block (2 words) of 16 pixels: pixels whose alpha is below `threshold` are
// transparent texels (index 3 of a three-colour block).
void EncodeColor(uint32_t out[2], const uint32_t pixels[16], uint32_t threshold);
// The interpolated alpha block (2 words) of the alpha bytes of 16 pixels.
void EncodeAlphaInterp(uint32_t out[2], const uint32_t pixels[16]);

}  // namespace IImgDxt
