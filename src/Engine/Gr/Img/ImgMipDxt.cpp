// Mip filters of the block formats: each destination block is built from the decoded
// source blocks under it, filtered as ARGB 8888 texels and encoded again. Texels of a
// destination block that lie outside a level smaller than a block repeat the level's
// nearest edge texel, so the encoder never sees undefined values.
#include <cstddef>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgMipInternal.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace IImgMip;

namespace {

// Everything that sets one block format apart; MipDxtShrink takes it as a template argument, so
// each instance has to be a constant with static storage.
struct DxtMipFormat {
    uint32_t blockBytes;
    uint32_t alphaEnc;
    uint32_t encodeMode;  // the colour mode of the encoder
    uint32_t decodeKind;  // straight colour, or none for DXTA
    bool premultiplied;   // decoded colour is divided by alpha before filtering
    Family family;
};

constexpr Layout LAYOUT_ARGB = {3, {0, 8, 16}, {8, 8, 8}, 24, 8};
// Alpha is listed here as a fourth channel because the plain family averages only listed channels
// and would copy a separate alpha field from the first value.
constexpr Layout LAYOUT_BYTES = {4, {0, 8, 16, 24}, {8, 8, 8, 8}, 0, 0};

// Where alphas differ among four texels, the result is opaque if at least two of them are; of two
// texels, the opaque one is taken whole.
constexpr DxtMipFormat MIP_DXT1 = {8, IMG_DXT_ALPHA_1BIT, IMG_DXT_COLOR_STRAIGHT, IMG_DXT_COLOR_STRAIGHT, false,
                                   FAMILY_OPAQUE_FIRST};
// Colour is stored multiplied by alpha. It is decoded as it stands, divided by alpha in
// MipDxtDecode so that the weighting in Combine does not apply alpha twice, and encoded in the
// premultiplied mode.
constexpr DxtMipFormat MIP_DXT2 = {16, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_PREMULTIPLIED, IMG_DXT_COLOR_STRAIGHT,
                                   true, FAMILY_ALPHA_WEIGHTED};
constexpr DxtMipFormat MIP_DXT3 = {16, IMG_DXT_ALPHA_EXPLICIT, IMG_DXT_COLOR_STRAIGHT, IMG_DXT_COLOR_STRAIGHT, false,
                                   FAMILY_ALPHA_WEIGHTED};
constexpr DxtMipFormat MIP_DXT4 = {16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_PREMULTIPLIED, IMG_DXT_COLOR_STRAIGHT,
                                   true, FAMILY_ALPHA_WEIGHTED};
constexpr DxtMipFormat MIP_DXT5 = {16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, IMG_DXT_COLOR_STRAIGHT, false,
                                   FAMILY_ALPHA_WEIGHTED};
constexpr DxtMipFormat MIP_DXTA = {8, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_NONE, IMG_DXT_COLOR_NONE, false,
                                   FAMILY_PLAIN};
// The luminance scale is filtered as it is stored.
constexpr DxtMipFormat MIP_DXTL = {16, IMG_DXT_ALPHA_INTERP, IMG_DXT_COLOR_STRAIGHT, IMG_DXT_COLOR_STRAIGHT, false,
                                   FAMILY_PLAIN};

// The plain family has to go with LAYOUT_BYTES and the other two with LAYOUT_ARGB, since those
// compare alphas through the layout's alpha field.
uint32_t MipDxtCombine(const DxtMipFormat& f, const uint32_t* v, uint32_t n) {
    switch (f.family) {
    case FAMILY_OPAQUE_FIRST: return Combine<FAMILY_OPAQUE_FIRST>(v, n, LAYOUT_ARGB);
    case FAMILY_ALPHA_WEIGHTED: return Combine<FAMILY_ALPHA_WEIGHTED>(v, n, LAYOUT_ARGB);
    default: return Combine<FAMILY_PLAIN>(v, n, LAYOUT_BYTES);
    }
}

// Yields 16 texels row by row. An 8-byte block fills only the first two words.
void MipDxtDecode(const DxtMipFormat& f, uint32_t pixels[16], const uint8_t* block) {
    uint32_t words[4];
    for (uint32_t w = 0; w < f.blockBytes / 4; ++w) words[w] = ByteLoadLe32(block + 4 * w);
    ImgDxtDecodeBlock(pixels, words, f.alphaEnc, f.decodeKind);
    if (!f.premultiplied) return;
    for (int k = 0; k < 16; ++k) {
        uint32_t a = pixels[k] >> 24;
        // Avoids a division by zero. The colour left in place has no weight once such a texel is
        // averaged with visible ones.
        if (!a) continue;
        uint32_t out = pixels[k] & 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            // Stored 64 at alpha 128 becomes 255 * 64 / 128 = 127. A stored colour can exceed its
            // alpha, as 200 at alpha 100 gives 510, and without the clamp it would spill into the
            // next channel.
            uint32_t c = 255 * ((pixels[k] >> shift) & 0xFF) / a;
            out |= (c < 255 ? c : 255) << shift;
        }
        pixels[k] = out;
    }
}

// Sizes are in texels but pitches are bytes per row of blocks. The source is itself an encoded
// level, so when several levels are generated the coding loss adds up from one to the next.
template <const DxtMipFormat& F, uint32_t SX, uint32_t SY>
void MipDxtShrink(uint8_t* destBits, uint32_t destPitch, Coord2u destDims, const uint8_t* sourceBits,
                  uint32_t sourcePitch) {
    Coord2u sourceDims = {destDims.x * SX, destDims.y * SY};
    // Rounded up because a level smaller than a block still occupies a whole one: 2 x 2 texels
    // take one block.
    uint32_t destColumns = (destDims.x + 3) / 4, destRows = (destDims.y + 3) / 4;
    uint32_t sourceColumns = (sourceDims.x + 3) / 4, sourceRows = (sourceDims.y + 3) / 4;
    if (!destPitch) destPitch = destColumns * F.blockBytes;
    if (!sourcePitch) sourcePitch = sourceColumns * F.blockBytes;

    for (uint32_t by = 0; by < destRows; ++by) {
        for (uint32_t bx = 0; bx < destColumns; ++bx) {
            // The source texels under this block, up to 2 x 2 decoded blocks.
            uint32_t texels[8][8];
            for (uint32_t j = 0; j < SY; ++j) {
                uint32_t row = by * SY + j;
                // For a small level, part of the area lies past the last source block. Reading
                // there would leave the level, so those texels stay unset and the clamping of dy
                // and dx below keeps them from being used.
                if (row >= sourceRows) continue;
                for (uint32_t i = 0; i < SX; ++i) {
                    uint32_t column = bx * SX + i;
                    if (column >= sourceColumns) continue;
                    uint32_t pixels[16];
                    MipDxtDecode(F, pixels, sourceBits + (size_t)row * sourcePitch + (size_t)column * F.blockBytes);
                    // Block (i, j) lands in its own 4 x 4 quarter of texels; k / 4 is the row
                    // inside the block and k % 4 the column.
                    for (int k = 0; k < 16; ++k) texels[4 * j + k / 4][4 * i + k % 4] = pixels[k];
                }
            }

            uint32_t block[16];
            for (uint32_t y = 0; y < 4; ++y) {
                // For a destination 6 texels high, block row 1 holds rows 4 and 5, so y = 2 and 3
                // both use dy = 6 - 1 - 4 = 1. The same clamp serves the columns.
                uint32_t dy = by * 4 + y < destDims.y ? y : destDims.y - 1 - by * 4;
                for (uint32_t x = 0; x < 4; ++x) {
                    uint32_t dx = bx * 4 + x < destDims.x ? x : destDims.x - 1 - bx * 4;
                    uint32_t v[4];
                    uint32_t n = 0;
                    for (uint32_t j = 0; j < SY; ++j) {
                        // Gathers the SX * SY source texels of one destination texel, so n ends as
                        // 2 or 4, as Combine requires.
                        for (uint32_t i = 0; i < SX; ++i) v[n++] = texels[dy * SY + j][dx * SX + i];
                    }
                    block[4 * y + x] = MipDxtCombine(F, v, n);
                }
            }

            uint32_t words[4], count;
            // The encoder reports how many words it produced, and just those are stored,
            // little-endian as MipDxtDecode reads them.
            ImgDxtEncodeBlock(words, &count, block, F.alphaEnc, F.encodeMode);
            uint8_t* dest = destBits + (size_t)by * destPitch + (size_t)bx * F.blockBytes;
            for (uint32_t w = 0; w < count; ++w) ByteStoreLe32(dest + 4 * w, words[w]);
        }
    }
}

template <uint32_t FORMAT, const DxtMipFormat& F>
constexpr ImgShrinkEntry MipDxtEntry() {
    // These have the same signature and order as the packed filters, so ImgMipGenerate drives both
    // kinds without knowing about blocks.
    return {FORMAT, MipDxtShrink<F, 2, 2>, MipDxtShrink<F, 2, 1>, MipDxtShrink<F, 1, 2>};
}

const ImgShrinkEntry s_filters[] = {
    MipDxtEntry<GR_FORMAT_DXT1, MIP_DXT1>(), MipDxtEntry<GR_FORMAT_DXT2, MIP_DXT2>(),
    MipDxtEntry<GR_FORMAT_DXT3, MIP_DXT3>(), MipDxtEntry<GR_FORMAT_DXT4, MIP_DXT4>(),
    MipDxtEntry<GR_FORMAT_DXT5, MIP_DXT5>(), MipDxtEntry<GR_FORMAT_DXTA, MIP_DXTA>(),
    MipDxtEntry<GR_FORMAT_DXTL, MIP_DXTL>(),
};

}  // namespace

void ImgMipDxtRegister(ImgRegistrar* registrar) { registrar->Add(s_filters); }
