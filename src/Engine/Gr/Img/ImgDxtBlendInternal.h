// Shared by the converters that combine a source with DXT destination blocks: block
// words, the codec parameters of each DXT format, uniform-alpha tests on block bytes and
// the walk over the blocks of a rectangle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgDxt.h"

namespace IImgDxtBlend {

struct Params {
    uint32_t alphaEnc, colorMode, blockBytes;
};
constexpr Params DXT1 = {IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT, 8};
constexpr Params DXT2 = {IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED, 16};
constexpr Params DXT3 = {IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT, 16};
constexpr Params DXT4 = {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, 16};
constexpr Params DXT5 = {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, 16};
constexpr Params DXTA = {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, 8};
constexpr Params DXTL = {IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE, 16};

inline void LoadWords(uint32_t* words, const uint8_t* block, uint32_t bytes) {
    for (uint32_t w = 0; w < bytes / 4; ++w) words[w] = ByteLoadLe32(block + 4 * w);
}
inline void StoreWords(uint8_t* block, const uint32_t* words, uint32_t count) {
    for (uint32_t w = 0; w < count; ++w) ByteStoreLe32(block + 4 * w, words[w]);
}

// Decodes a block of the format into 16 pixels.
inline void Decode(uint32_t pixels[16], const uint8_t* block, const Params& p) {
    uint32_t words[4];
    LoadWords(words, block, p.blockBytes);
    ImgDxtDecodeBlock(pixels, words, p.alphaEnc, p.colorMode);
}

// Encodes 16 pixels (rewritten by the encoder) into a block of the format.
inline void Encode(uint8_t* block, uint32_t pixels[16], const Params& p) {
    uint32_t words[4], resultCount;
    ImgDxtEncodeBlock(words, &resultCount, pixels, p.alphaEnc, p.colorMode);
    ASSERT(resultCount == p.blockBytes / 4);
    StoreWords(block, words, resultCount);
}

enum Uniform { UNIFORM_NONE, UNIFORM_OPAQUE, UNIFORM_TRANSPARENT };

// Uniform alpha as recognised from the bytes of an alpha half; other encodings of a
// uniform alpha count as mixed.
Uniform UniformExplicit(const uint8_t* alphaHalf);
Uniform UniformInterp(const uint8_t* alphaHalf);

// True when a colour block shows the same opaque texels under DXT1's one-bit alpha: a
// three-colour block that uses index 3 would turn those texels transparent.
bool ColorBlockCopiesOpaque(const uint8_t* colorBlock);

// Calls perBlock(dest block, source) for every block of the rectangle. The source
// advances by SOURCE_STEP bytes per block along a row and by sourcePitch per row of
// blocks, so a pixel source passes 16 bytes (four ARGB pixels) and its pixel pitch x 4.
template <typename F>
void WalkBlocks(uint8_t* destBits, uint32_t destPitch, uint32_t destBlockBytes, const uint8_t* sourceBits,
                size_t sourceRowStep, uint32_t sourceStep, Coord2u dims, F&& perBlock) {
    uint32_t columns = (dims.x + 3) / 4, rows = (dims.y + 3) / 4;
    for (uint32_t by = 0; by < rows; ++by) {
        uint8_t* dest = destBits + (size_t)by * destPitch;
        const uint8_t* source = sourceBits + (size_t)by * sourceRowStep;
        for (uint32_t bx = 0; bx < columns; ++bx, dest += destBlockBytes, source += sourceStep)
            perBlock(dest, source, bx * 4, by * 4);
    }
}

}  // namespace IImgDxtBlend
