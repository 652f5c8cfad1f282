// Converters that expand DXT blocks into uncompressed pixels: every DXT format into
// ARGB 8888 (the hub of the two-pass route) and ABGR 8888, DXT1 and DXT2 into BGR 888,
// and the direct decoders into the 16- and 8-bit formats a texture may be expanded to.
// Each block is decoded once into 16 pixels; only the pixels inside the rectangle are
// written.
#include "Engine/Gr/Img/ImgConvInternal.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace IImgConv;

namespace {

// How a block becomes 16 ARGB 8888 pixels.
enum DecodeKind {
    DECODE_DXT1,  // colour with the one-bit palette alpha
    DECODE_DXT2,  // explicit alpha, colour restored from premultiplied
    DECODE_DXT3,  // explicit alpha
    DECODE_DXT4,  // interpolated alpha, colour restored from premultiplied
    DECODE_DXT5,  // interpolated alpha
    DECODE_DXTA,  // white with the interpolated alpha
    DECODE_DXTL,  // colour scaled by the interpolated value, opaque
    DECODE_DXTN,  // red from the alpha block, opaque
};

template <DecodeKind KIND>
constexpr uint32_t BLOCK_BYTES = KIND == DECODE_DXT1 || KIND == DECODE_DXTA ? 8 : 16;

template <DecodeKind KIND>
void DecodeBlock(uint32_t pixels[16], const uint8_t* block) {
    uint32_t words[4];
    for (uint32_t w = 0; w < BLOCK_BYTES<KIND> / 4; ++w) words[w] = ByteLoadLe32(block + 4 * w);
    switch (KIND) {
    case DECODE_DXT1: ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT); break;
    case DECODE_DXT2: ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED); break;
    case DECODE_DXT3: ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT); break;
    case DECODE_DXT4: ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED); break;
    case DECODE_DXT5: ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT); break;
    case DECODE_DXTA:
        for (int k = 0; k < 16; ++k) pixels[k] = 0xFFFFFF;
        ImgDxtDecodeAlphaBlock(pixels, words);
        break;
    case DECODE_DXTL: ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_LUMINANCE); break;
    case DECODE_DXTN:
        // The normal map keeps its red in the alpha block; the stored red is a filler.
        ImgDxtDecodeBlock(pixels, words, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT);
        for (int k = 0; k < 16; ++k) pixels[k] = 0xFF000000 | (pixels[k] >> 24) << 16 | (pixels[k] & 0xFFFF);
        break;
    }
}

template <typename D, DecodeKind KIND>
void DecodeBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
               const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y0 = 0; y0 < dims.y; y0 += 4) {
        const uint8_t* block = sourceBits + (size_t)(y0 / 4) * sourcePitch;
        uint32_t rows = dims.y - y0 < 4 ? dims.y - y0 : 4;
        for (uint32_t x0 = 0; x0 < dims.x; x0 += 4, block += BLOCK_BYTES<KIND>) {
            uint32_t pixels[16];
            DecodeBlock<KIND>(pixels, block);
            uint32_t columns = dims.x - x0 < 4 ? dims.x - x0 : 4;
            for (uint32_t y = 0; y < rows; ++y) {
                uint8_t* dest = destBits + (size_t)(y0 + y) * destPitch + (size_t)x0 * D::BYTES;
                for (uint32_t x = 0; x < columns; ++x, dest += D::BYTES) D::Store(dest, pixels[4 * y + x], nullptr);
            }
        }
    }
}

const ImgBltConverter s_converters[] = {
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0, DecodeBlt<Argb8888, DECODE_DXT1>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXT2, 0, DecodeBlt<Argb8888, DECODE_DXT2>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXT3, 0, DecodeBlt<Argb8888, DECODE_DXT3>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXT4, 0, DecodeBlt<Argb8888, DECODE_DXT4>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXT5, 0, DecodeBlt<Argb8888, DECODE_DXT5>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXTA, 0, DecodeBlt<Argb8888, DECODE_DXTA>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXTL, 0, DecodeBlt<Argb8888, DECODE_DXTL>},
    {GR_FORMAT_ARGB8888, GR_FORMAT_DXTN, 0, DecodeBlt<Argb8888, DECODE_DXTN>},
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXT1, 0, DecodeBlt<Abgr8888, DECODE_DXT1>},
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXT2, 0, DecodeBlt<Abgr8888, DECODE_DXT2>},
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXT3, 0, DecodeBlt<Abgr8888, DECODE_DXT3>},
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXT4, 0, DecodeBlt<Abgr8888, DECODE_DXT4>},
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXT5, 0, DecodeBlt<Abgr8888, DECODE_DXT5>},
    // DXTA is white either way, so one converter serves both orders.
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXTA, 0, DecodeBlt<Argb8888, DECODE_DXTA>},
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXTL, 0, DecodeBlt<Abgr8888, DECODE_DXTL>},
    // Into ABGR 8888 a normal map decodes as the DXT5 block it is laid out as.
    {GR_FORMAT_ABGR8888, GR_FORMAT_DXTN, 0, DecodeBlt<Abgr8888, DECODE_DXT5>},
    {GR_FORMAT_BGR888, GR_FORMAT_DXT1, 0, DecodeBlt<Bgr888, DECODE_DXT1>},
    {GR_FORMAT_BGR888, GR_FORMAT_DXT2, 0, DecodeBlt<Bgr888, DECODE_DXT2>},
    // Straight into packed formats, without the ARGB 8888 pass.
    {GR_FORMAT_RGB565, GR_FORMAT_DXT1, 0, DecodeBlt<Rgb565, DECODE_DXT1>},
    {GR_FORMAT_L8, GR_FORMAT_DXT1, 0, DecodeBlt<L8, DECODE_DXT1>},
    {GR_FORMAT_A8, GR_FORMAT_DXT1, 0, DecodeBlt<A8, DECODE_DXT1>},
    {GR_FORMAT_ARGB1555, GR_FORMAT_DXT1, 0, DecodeBlt<Argb1555, DECODE_DXT1>},
    {GR_FORMAT_ARGB4444, GR_FORMAT_DXT2, 0, DecodeBlt<Argb4444, DECODE_DXT2>},
    {GR_FORMAT_ARGB4444, GR_FORMAT_DXT3, 0, DecodeBlt<Argb4444, DECODE_DXT3>},
    {GR_FORMAT_ARGB4444, GR_FORMAT_DXT4, 0, DecodeBlt<Argb4444, DECODE_DXT4>},
    {GR_FORMAT_ARGB4444, GR_FORMAT_DXT5, 0, DecodeBlt<Argb4444, DECODE_DXT5>},
    {GR_FORMAT_ARGB4444, GR_FORMAT_DXTA, 0, DecodeBlt<Argb4444, DECODE_DXTA>},
    {GR_FORMAT_RGB565, GR_FORMAT_DXTL, 0, DecodeBlt<Rgb565, DECODE_DXTL>},
};

}  // namespace

void ImgDxtDecodeRegister(ImgRegistrar* registrar) { registrar->Add(s_converters); }
