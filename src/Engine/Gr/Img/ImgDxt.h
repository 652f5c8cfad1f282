// The DXT block codec: encodes and decodes one 4 x 4 block of ARGB 8888 pixels (16 values
// in row-major order) for the eight block formats: DXT1 to DXT5 and the library's own
// DXTA (an alpha block alone), DXTL (a luminance scale in the alpha block, the colour
// divided by it in the colour block) and DXTN (a DXT5 layout). Blocks are little-endian
// 32-bit words: 2 for DXT1 and DXTA, 4 (alpha half, then colour half) for the others.
// The encoder is deterministic, bit for bit: the texture file coder compares decoded
// colours for equality. No state, no allocation: any thread.
#pragma once

#include <cstdint>

// Alpha encodings.
constexpr uint32_t IMG_DXT_ALPHA_NONE = 0;      // no alpha block; every pixel opaque
constexpr uint32_t IMG_DXT_ALPHA_1BIT = 1;      // DXT1: alpha below 128 becomes a transparent texel
constexpr uint32_t IMG_DXT_ALPHA_EXPLICIT = 2;  // sixteen 4-bit alphas
constexpr uint32_t IMG_DXT_ALPHA_INTERP = 3;    // two 8-bit ends and sixteen 3-bit indices
// Colour modes of the encoder, decode kinds of the decoder.
constexpr uint32_t IMG_DXT_COLOR_STRAIGHT = 0;
constexpr uint32_t IMG_DXT_COLOR_PREMULTIPLIED = 1;
constexpr uint32_t IMG_DXT_COLOR_LUMINANCE = 2;
constexpr uint32_t IMG_DXT_COLOR_NONE = 3;

// Encodes `pixels` (scratch: the premultiplied and luminance modes rewrite them) into
// `out` (up to 4 words): the alpha block for encodings 2 and 3, then the colour block
// unless the mode is IMG_DXT_COLOR_NONE. *outCount gets the number of words written.
void ImgDxtEncodeBlock(uint32_t* out, uint32_t* outCount, uint32_t pixels[16], uint32_t alphaEnc, uint32_t colorMode);
// Decodes a block into 16 pixels. The colour block is at word 0 for encoding 1, else at
// word 2; an alpha encoding outside 1..3 is fatal.
void ImgDxtDecodeBlock(uint32_t pixels[16], const uint32_t* block, uint32_t alphaEnc, uint32_t kind);

// A colour block whose 16 texels all take one index and come as close to the colour's RGB
// as the format allows. allowThreeColour lets the block use the three-colour midpoint
// (DXT1 only: elsewhere the decoder may not honour that mode).
void ImgDxtEncodeSolidColor(uint32_t out[2], uint32_t color, bool allowThreeColour);
// An interpolated alpha block of one value (fatal above 255). Returns out.
uint32_t* ImgDxtEncodeSolidAlpha(uint32_t out[2], uint32_t alpha);
// The interpolated alpha coder alone: encodes the alpha bytes of 16 pixels; the decoder
// replaces only the alpha bytes of the pixels.
void ImgDxtEncodeAlphaBlock(uint32_t out[2], const uint32_t pixels[16]);
void ImgDxtDecodeAlphaBlock(uint32_t pixels[16], const uint32_t block[2]);

// The decoded palettes, shared with the converters that work inside blocks.
// The four ARGB colours of a colour block (word 0: the two RGB 565 ends). With
// oneBitAlpha, entry 3 of a three-colour block is transparent and the others opaque;
// without it the entries carry alpha 0.
void ImgDxtColorPalette(uint32_t palette[4], uint32_t endpointWord, bool oneBitAlpha);
// The eight values of an interpolated alpha block (word 0: the two ends).
void ImgDxtAlphaPalette(uint32_t palette[8], uint32_t endpointWord);
