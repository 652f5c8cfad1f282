// Converters that combine a source with DXT destination blocks: blends of one DXT format
// onto itself or another, of ARGB 8888 and ARGB 4444 pixels onto DXT blocks, the DXTA
// alpha carried into DXT3 and DXT5 blocks, and the one-bit blends of DXT1 onto DXT1.
// Source blocks of uniform alpha are handled from their bytes; the others are decoded,
// combined with the decoded destination and encoded again.
#include <cstring>

#include "Engine/Gr/Img/ImgConvInternal.h"
#include "Engine/Gr/Img/ImgDxtBlendInternal.h"
#include "Engine/Gr/Img/ImgRegistry.h"

using namespace IImgDxtBlend;
using IImgConv::A;
using IImgConv::BlendWeight;

IImgDxtBlend::Uniform IImgDxtBlend::UniformExplicit(const uint8_t* alphaHalf) {
    uint32_t w0 = ByteLoadLe32(alphaHalf), w1 = ByteLoadLe32(alphaHalf + 4);
    if (w0 == 0xFFFFFFFF && w1 == 0xFFFFFFFF) return UNIFORM_OPAQUE;
    if (!w0 && !w1) return UNIFORM_TRANSPARENT;
    return UNIFORM_NONE;
}

IImgDxtBlend::Uniform IImgDxtBlend::UniformInterp(const uint8_t* alphaHalf) {
    uint32_t a0 = alphaHalf[0], a1 = alphaHalf[1];
    uint64_t indices = ByteLoadLe64(alphaHalf) >> 16;
    constexpr uint64_t ALL_SEVEN = 0xFFFFFFFFFFFF, ALL_ONE = 0x249249249249;
    if ((a0 == 255 && !indices) || (a1 >= a0 && indices == ALL_SEVEN)) return UNIFORM_OPAQUE;
    if ((!a1 && indices == ALL_ONE) || (!a0 && !indices)) return UNIFORM_TRANSPARENT;
    return UNIFORM_NONE;
}

bool IImgDxtBlend::ColorBlockCopiesOpaque(const uint8_t* colorBlock) {
    if (ByteLoadLe16(colorBlock) > ByteLoadLe16(colorBlock + 2)) return true;
    uint32_t indices = ByteLoadLe32(colorBlock + 4);
    // Some texel uses index 3 when both bits of one of its pairs are set.
    return !(indices & (indices >> 1) & 0x55555555);
}

namespace {

enum Mode {
    MODE_BLEND,            // colour weighted by the source alpha, alpha the larger
    MODE_KEEP_DEST_ALPHA,  // colour weighted, alpha the destination's
    MODE_KEEP_DEST_RGB,    // colour the destination's, alpha the larger
};

// The colour of s over d with weight a. A premultiplied source already carries its alpha
// in its colour, so its term is the colour as stored, and the sum saturates.
uint32_t BlendTerms(uint32_t s, uint32_t d, uint32_t a, bool premultipliedSource) {
    const auto& ts = g_alphaBlendTable[a];
    const auto& td = g_alphaBlendTable[15 - a];
    uint32_t sourceTerm = premultipliedSource
                              ? s & 0xFFFFFF
                              : ts[IImgConv::R(s)] << 16 | ts[IImgConv::G(s)] << 8 | ts[IImgConv::B(s)];
    uint32_t destTerm = td[IImgConv::R(d)] << 16 | td[IImgConv::G(d)] << 8 | td[IImgConv::B(d)];
    ASSERT(!(sourceTerm & ~0xffffff));
    ASSERT(!(destTerm & ~0xffffff));
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t c = ((sourceTerm >> shift) & 0xFF) + ((destTerm >> shift) & 0xFF);
        out |= (c < 255 ? c : 255) << shift;
    }
    return out;
}

template <Mode MODE>
uint32_t Combine(uint32_t s, uint32_t d, bool premultipliedSource) {
    uint32_t larger = A(s) > A(d) ? A(s) : A(d);
    if (MODE == MODE_KEEP_DEST_RGB) return larger << 24 | (d & 0xFFFFFF);
    uint32_t alpha = MODE == MODE_BLEND ? larger : A(d);
    return alpha << 24 | BlendTerms(s, d, BlendWeight(A(s)), premultipliedSource);
}

// --- DXT onto DXT -------------------------------------------------------------------------

// What an opaque source block does without decoding.
enum OpaqueCopy {
    COPY_BLOCK,              // the whole source block replaces the destination's
    COPY_COLOR_HALF,         // the source colour half over the destination's; its alpha stays
    COPY_ALPHA_HALF,         // the source alpha half over the destination's; its colour stays
    COPY_COLOR_INTO_DXT1,    // the source colour block becomes the DXT1 block
    COPY_COLOR_ONTO_OPAQUE,  // the same, only over a four-colour destination block
};

template <const Params& D, const Params& S, Mode MODE, OpaqueCopy COPY>
void DxtOverDxtBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch, const uint8_t* sourceBits,
                   const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    WalkBlocks(destBits, destPitch, D.blockBytes, sourceBits, sourcePitch, S.blockBytes, dims,
               [](uint8_t* dest, const uint8_t* source, uint32_t, uint32_t) {
        Uniform uniform = S.alphaEnc == IMG_DXT_ALPHA_EXPLICIT ? UniformExplicit(source) : UniformInterp(source);
        if (uniform == UNIFORM_TRANSPARENT) return;
        if (uniform == UNIFORM_OPAQUE) {
            switch (COPY) {
            case COPY_BLOCK: memcpy(dest, source, 16); return;
            case COPY_COLOR_HALF: memcpy(dest + 8, source + 8, 8); return;
            case COPY_ALPHA_HALF: memcpy(dest, source, 8); return;
            case COPY_COLOR_INTO_DXT1:
                // A three-colour source block that uses index 3 would turn those texels
                // transparent in DXT1: that one takes the general path.
                if (!ColorBlockCopiesOpaque(source + 8)) break;
                memcpy(dest, source + 8, 8);
                return;
            case COPY_COLOR_ONTO_OPAQUE:
                if (ByteLoadLe16(dest) <= ByteLoadLe16(dest + 2) || !ColorBlockCopiesOpaque(source + 8)) break;
                memcpy(dest, source + 8, 8);
                return;
            }
        }
        uint32_t s[16], d[16];
        // The source colour as stored: a premultiplied source is added as it is.
        Params stored = S;
        stored.colorMode = IMG_DXT_COLOR_STRAIGHT;
        Decode(s, source, stored);
        Decode(d, dest, D);
        constexpr bool PREMULTIPLIED = S.colorMode == IMG_DXT_COLOR_PREMULTIPLIED;
        for (int k = 0; k < 16; ++k) d[k] = Combine<MODE>(s[k], d[k], PREMULTIPLIED);
        Encode(dest, d, D);
    });
}

// --- Pixels onto DXT ----------------------------------------------------------------------

template <typename S>
uint32_t LoadPixel(const uint8_t* p) {
    return S::Load(p, nullptr);
}

// Blends the source pixels inside the rectangle over the decoded destination block;
// texels outside keep their decoded values.
template <const Params& D, typename S, Mode MODE>
void PixelsOverDxtBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                      const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    WalkBlocks(destBits, destPitch, D.blockBytes, sourceBits, (size_t)sourcePitch * 4, 4 * S::BYTES, dims,
               [&](uint8_t* dest, const uint8_t* source, uint32_t x0, uint32_t y0) {
        uint32_t d[16];
        Decode(d, dest, D);
        for (uint32_t y = 0; y < 4 && y0 + y < dims.y; ++y) {
            const uint8_t* row = source + (size_t)y * sourcePitch;
            for (uint32_t x = 0; x < 4 && x0 + x < dims.x; ++x)
                d[4 * y + x] = Combine<MODE>(LoadPixel<S>(row + x * S::BYTES), d[4 * y + x], false);
        }
        Encode(dest, d, D);
    });
}

// ARGB 4444 straight into DXT5: outside the rectangle a texel repeats the texel before it.
void Dxt5From4444Blt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                     const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    WalkBlocks(destBits, destPitch, 16, sourceBits, (size_t)sourcePitch * 4, 8, dims,
               [&](uint8_t* dest, const uint8_t* source, uint32_t x0, uint32_t y0) {
        uint32_t block[16], last = 0;
        for (uint32_t y = 0; y < 4; ++y) {
            for (uint32_t x = 0; x < 4; ++x) {
                if (y0 + y < dims.y && x0 + x < dims.x)
                    last = IImgConv::Argb4444::Load(source + (size_t)y * sourcePitch + 2 * x, nullptr);
                block[4 * y + x] = last;
            }
        }
        Encode(dest, block, DXT5);
    });
}

// --- DXTA alpha into DXT3 and DXT5 --------------------------------------------------------

void Dxt5FromDxtaBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                     const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    WalkBlocks(destBits, destPitch, 16, sourceBits, sourcePitch, 8, dims,
               [](uint8_t* dest, const uint8_t* source, uint32_t, uint32_t) {
        memcpy(dest, source, 8);
        ByteStoreLe32(dest + 8, 0xFFFEFFFF);  // ends 0xFFFF and 0xFFFE: opaque white
        ByteStoreLe32(dest + 12, 0);
    });
}

void Dxt5AlphaFromDxtaBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                          const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    WalkBlocks(destBits, destPitch, 16, sourceBits, sourcePitch, 8, dims,
               [](uint8_t* dest, const uint8_t* source, uint32_t, uint32_t) { memcpy(dest, source, 8); });
}

void Dxt3AlphaFromDxtaBlt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                          const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    WalkBlocks(destBits, destPitch, 16, sourceBits, sourcePitch, 8, dims,
               [](uint8_t* dest, const uint8_t* source, uint32_t, uint32_t) {
        uint32_t words[2] = {ByteLoadLe32(source), ByteLoadLe32(source + 4)};
        uint32_t pixels[16] = {};
        ImgDxtDecodeAlphaBlock(pixels, words);
        uint64_t nibbles = 0;
        for (int k = 0; k < 16; ++k) nibbles |= (uint64_t)BlendWeight(A(pixels[k])) << (4 * k);
        ByteStoreLe64(dest, nibbles);
    });
}

// --- DXT1 onto DXT1 -----------------------------------------------------------------------
// A DXT1 source texel is opaque or transparent, so blending is a choice per texel.

template <bool KEEP_DEST_ALPHA>
void Dxt1OverDxt1Blt(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                     const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    WalkBlocks(destBits, destPitch, 8, sourceBits, sourcePitch, 8, dims,
               [](uint8_t* dest, const uint8_t* source, uint32_t, uint32_t) {
        bool opaque = ByteLoadLe16(source) > ByteLoadLe16(source + 2);
        uint32_t indices = ByteLoadLe32(source + 4);
        if (!opaque && indices == 0xFFFFFFFF) return;  // every texel transparent
        if (opaque && !KEEP_DEST_ALPHA) {
            memcpy(dest, source, 8);
            return;
        }
        uint32_t s[16], d[16];
        Decode(s, source, DXT1);
        Decode(d, dest, DXT1);
        for (int k = 0; k < 16; ++k) {
            if (!opaque && ((indices >> (2 * k)) & 3) == 3) continue;
            d[k] = KEEP_DEST_ALPHA ? (s[k] & 0xFFFFFF) | (d[k] & 0xFF000000) : s[k];
        }
        Encode(dest, d, DXT1);
    });
}

constexpr Mode B = MODE_BLEND, BA = MODE_KEEP_DEST_ALPHA, BR = MODE_KEEP_DEST_RGB;
constexpr uint32_t BLEND = GR_BLT_BLEND, BLEND_KEEP_ALPHA = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_ALPHA,
                   BLEND_KEEP_RGB = GR_BLT_BLEND | GR_BLT_PRESERVE_DEST_RGB;
using IImgConv::Argb4444;
using IImgConv::Argb8888;

const ImgBltConverter s_converters[] = {
    // One DXT format onto itself.
    {GR_FORMAT_DXT2, GR_FORMAT_DXT2, BLEND, DxtOverDxtBlt<DXT2, DXT2, B, COPY_BLOCK>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, BLEND, DxtOverDxtBlt<DXT3, DXT3, B, COPY_BLOCK>},
    {GR_FORMAT_DXT4, GR_FORMAT_DXT4, BLEND, DxtOverDxtBlt<DXT4, DXT4, B, COPY_BLOCK>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, BLEND, DxtOverDxtBlt<DXT5, DXT5, B, COPY_BLOCK>},
    {GR_FORMAT_DXT2, GR_FORMAT_DXT2, BLEND_KEEP_ALPHA, DxtOverDxtBlt<DXT2, DXT2, BA, COPY_COLOR_HALF>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT3, BLEND_KEEP_ALPHA, DxtOverDxtBlt<DXT3, DXT3, BA, COPY_COLOR_HALF>},
    {GR_FORMAT_DXT4, GR_FORMAT_DXT4, BLEND_KEEP_ALPHA, DxtOverDxtBlt<DXT4, DXT4, BA, COPY_COLOR_HALF>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, BLEND_KEEP_ALPHA, DxtOverDxtBlt<DXT5, DXT5, BA, COPY_COLOR_HALF>},
    {GR_FORMAT_DXT5, GR_FORMAT_DXT5, BLEND_KEEP_RGB, DxtOverDxtBlt<DXT5, DXT5, BR, COPY_ALPHA_HALF>},
    // Between DXT formats.
    {GR_FORMAT_DXT3, GR_FORMAT_DXT2, BLEND, DxtOverDxtBlt<DXT3, DXT2, B, COPY_BLOCK>},
    {GR_FORMAT_DXT3, GR_FORMAT_DXT2, BLEND_KEEP_ALPHA, DxtOverDxtBlt<DXT3, DXT2, BA, COPY_COLOR_HALF>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT2, BLEND, DxtOverDxtBlt<DXT1, DXT2, B, COPY_COLOR_INTO_DXT1>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT3, BLEND, DxtOverDxtBlt<DXT1, DXT3, B, COPY_COLOR_INTO_DXT1>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT5, BLEND_KEEP_ALPHA, DxtOverDxtBlt<DXT1, DXT5, BA, COPY_COLOR_ONTO_OPAQUE>},
    // ARGB 8888 onto every DXT format that has colour or alpha to blend.
    {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, BLEND, PixelsOverDxtBlt<DXT1, Argb8888, B>},
    {GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, BLEND, PixelsOverDxtBlt<DXT2, Argb8888, B>},
    {GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, BLEND, PixelsOverDxtBlt<DXT3, Argb8888, B>},
    {GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, BLEND, PixelsOverDxtBlt<DXT4, Argb8888, B>},
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, BLEND, PixelsOverDxtBlt<DXT5, Argb8888, B>},
    {GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, BLEND, PixelsOverDxtBlt<DXTA, Argb8888, B>},
    {GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, BLEND, PixelsOverDxtBlt<DXTL, Argb8888, B>},
    {GR_FORMAT_DXT1, GR_FORMAT_ARGB8888, BLEND_KEEP_ALPHA, PixelsOverDxtBlt<DXT1, Argb8888, BA>},
    {GR_FORMAT_DXT2, GR_FORMAT_ARGB8888, BLEND_KEEP_ALPHA, PixelsOverDxtBlt<DXT2, Argb8888, BA>},
    {GR_FORMAT_DXT3, GR_FORMAT_ARGB8888, BLEND_KEEP_ALPHA, PixelsOverDxtBlt<DXT3, Argb8888, BA>},
    {GR_FORMAT_DXT4, GR_FORMAT_ARGB8888, BLEND_KEEP_ALPHA, PixelsOverDxtBlt<DXT4, Argb8888, BA>},
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB8888, BLEND_KEEP_ALPHA, PixelsOverDxtBlt<DXT5, Argb8888, BA>},
    {GR_FORMAT_DXTA, GR_FORMAT_ARGB8888, BLEND_KEEP_ALPHA, PixelsOverDxtBlt<DXTA, Argb8888, BA>},
    {GR_FORMAT_DXTL, GR_FORMAT_ARGB8888, BLEND_KEEP_ALPHA, PixelsOverDxtBlt<DXTL, Argb8888, BA>},
    // ARGB 4444 into DXT5.
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, 0, Dxt5From4444Blt},
    {GR_FORMAT_DXT5, GR_FORMAT_ARGB4444, BLEND, PixelsOverDxtBlt<DXT5, Argb4444, B>},
    // DXTA alpha into DXT3 and DXT5.
    {GR_FORMAT_DXT5, GR_FORMAT_DXTA, 0, Dxt5FromDxtaBlt},
    {GR_FORMAT_DXT5, GR_FORMAT_DXTA, GR_BLT_PRESERVE_DEST_RGB, Dxt5AlphaFromDxtaBlt},
    {GR_FORMAT_DXT3, GR_FORMAT_DXTA, GR_BLT_PRESERVE_DEST_RGB, Dxt3AlphaFromDxtaBlt},
    // DXT1 onto DXT1.
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, BLEND, Dxt1OverDxt1Blt<false>},
    {GR_FORMAT_DXT1, GR_FORMAT_DXT1, BLEND_KEEP_ALPHA, Dxt1OverDxt1Blt<true>},
};

}  // namespace

void ImgDxtBlendRegister(ImgRegistrar* registrar) { registrar->Add(s_converters); }
