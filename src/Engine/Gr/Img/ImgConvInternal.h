// Pixel codecs of the uncompressed formats, shared by the converter families: each reads
// one stored pixel as ARGB 8888 and writes one from ARGB 8888, so a converter is a walk
// that pairs a destination codec with a source codec. Also the blend of one ARGB 8888
// pixel over another and the row walks the converters share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgAlpha.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgPalette.h"
#include "Engine/Gr/Img/ImgPrec.h"

namespace IImgConv {

inline uint32_t Up4(uint32_t v) { return g_imgPrecTable[IMG_PREC_UP_8_4 + v]; }
inline uint32_t Up5(uint32_t v) { return g_imgPrecTable[IMG_PREC_UP_8_5 + v]; }
inline uint32_t Up6(uint32_t v) { return g_imgPrecTable[IMG_PREC_UP_8_6 + v]; }
inline uint32_t Dn4(uint32_t v) { return g_imgPrecTable[IMG_PREC_DN_4_8 + v]; }
inline uint32_t Dn5(uint32_t v) { return g_imgPrecTable[IMG_PREC_DN_5_8 + v]; }
inline uint32_t Dn6(uint32_t v) { return g_imgPrecTable[IMG_PREC_DN_6_8 + v]; }

inline uint32_t A(uint32_t p) { return p >> 24; }
inline uint32_t R(uint32_t p) { return (p >> 16) & 0xFF; }
inline uint32_t G(uint32_t p) { return (p >> 8) & 0xFF; }
inline uint32_t B(uint32_t p) { return p & 0xFF; }
inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
inline uint32_t Grey(uint32_t a, uint32_t v) { return a << 24 | v * 0x010101u; }

// Weighted luminance; the weights add up to 65793, so a grey value v gives v back.
inline uint32_t Luminance(uint32_t p) { return (14443 * R(p) + 46649 * G(p) + 4701 * B(p)) >> 16; }

// The 4-bit blend weight of an 8-bit alpha.
inline uint32_t BlendWeight(uint32_t alpha) { return (15 * alpha + 128) / 255; }

// The colour of s over d with weight a (0..15), per channel; no channel carries into the
// next because the two weights of a value add up to at most that value.
inline uint32_t BlendColor(uint32_t s, uint32_t d, uint32_t a) {
    const auto& ts = g_alphaBlendTable[a];
    const auto& td = g_alphaBlendTable[15 - a];
    return (ts[R(s)] + td[R(d)]) << 16 | (ts[G(s)] + td[G(d)]) << 8 | (ts[B(s)] + td[B(d)]);
}

// s over d: colour weighted by the source alpha, alpha the larger of the two.
inline uint32_t BlendPixel(uint32_t s, uint32_t d) {
    uint32_t alpha = A(s) > A(d) ? A(s) : A(d);
    return alpha << 24 | BlendColor(s, d, BlendWeight(A(s)));
}

// The index of a colour in a paletted destination: its RGB 565 through the inverse
// palette when opaque enough, else the palette's transparent entry.
inline uint8_t PaletteIndex(uint32_t p, const uint8_t* lookup) {
    if (A(p) < 128) return lookup[IMG_PAL_INVERSE_TRANSPARENT];
    return lookup[Dn5(R(p)) << 11 | Dn6(G(p)) << 5 | Dn5(B(p))];
}

// --- Codecs -------------------------------------------------------------------------------
// Load(p, palette) reads a pixel as ARGB 8888 (palette: the format's own, P 8 only);
// Store(p, argb, lookup) writes one (lookup: the inverse palette, P 8 only).

struct Argb8888 {
    static constexpr uint32_t BYTES = 4;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return ByteLoadLe32(p); }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) { ByteStoreLe32(p, v); }
};
// The top byte is carried like an alpha where words are copied or blended.
using Xrgb8888 = Argb8888;
// Read as an opaque ARGB 8888 pixel.
struct Xrgb8888Opaque {
    static constexpr uint32_t BYTES = 4;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return ByteLoadLe32(p) | 0xFF000000; }
};
struct Abgr8888 {
    static constexpr uint32_t BYTES = 4;
    static uint32_t Swap(uint32_t v) { return (v & 0xFF00FF00) | (v & 0xFF) << 16 | ((v >> 16) & 0xFF); }
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return Swap(ByteLoadLe32(p)); }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) { ByteStoreLe32(p, Swap(v)); }
};
struct Argb4444 {
    static constexpr uint32_t BYTES = 2;
    static uint32_t Load(const uint8_t* p, const uint32_t*) {
        uint32_t v = ByteLoadLe16(p);
        return Argb(Up4(v >> 12), Up4((v >> 8) & 0xF), Up4((v >> 4) & 0xF), Up4(v & 0xF));
    }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        ByteStoreLe16(p, (uint16_t)(Dn4(A(v)) << 12 | Dn4(R(v)) << 8 | Dn4(G(v)) << 4 | Dn4(B(v))));
    }
};
struct Argb1555 {
    static constexpr uint32_t BYTES = 2;
    static uint32_t Load(const uint8_t* p, const uint32_t*) {
        uint32_t v = ByteLoadLe16(p);
        return Argb(v & 0x8000 ? 255 : 0, Up5((v >> 10) & 0x1F), Up5((v >> 5) & 0x1F), Up5(v & 0x1F));
    }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        ByteStoreLe16(p, (uint16_t)((v >> 16 & 0x8000) | Dn5(R(v)) << 10 | Dn5(G(v)) << 5 | Dn5(B(v))));
    }
};
struct Rgb888 {
    static constexpr uint32_t BYTES = 3;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return 0xFF000000 | p[2] << 16 | p[1] << 8 | p[0]; }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
        p[2] = (uint8_t)(v >> 16);
    }
};
struct Bgr888 {
    static constexpr uint32_t BYTES = 3;
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        p[0] = (uint8_t)(v >> 16);
        p[1] = (uint8_t)(v >> 8);
        p[2] = (uint8_t)v;
    }
};
struct Rgb565 {
    static constexpr uint32_t BYTES = 2;
    static uint32_t Load(const uint8_t* p, const uint32_t*) {
        uint32_t v = ByteLoadLe16(p);
        return Argb(255, Up5(v >> 11), Up6((v >> 5) & 0x3F), Up5(v & 0x1F));
    }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        ByteStoreLe16(p, (uint16_t)(Dn5(R(v)) << 11 | Dn6(G(v)) << 5 | Dn5(B(v))));
    }
};
struct Rgb555 {
    static constexpr uint32_t BYTES = 2;
    static uint32_t Load(const uint8_t* p, const uint32_t*) {
        uint32_t v = ByteLoadLe16(p);
        return Argb(255, Up5((v >> 10) & 0x1F), Up5((v >> 5) & 0x1F), Up5(v & 0x1F));
    }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        ByteStoreLe16(p, (uint16_t)(Dn5(R(v)) << 10 | Dn5(G(v)) << 5 | Dn5(B(v))));
    }
};
struct Al88 {
    static constexpr uint32_t BYTES = 2;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return Grey(p[1], p[0]); }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        p[0] = (uint8_t)Luminance(v);
        p[1] = (uint8_t)A(v);
    }
};
struct Al44 {
    static constexpr uint32_t BYTES = 1;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return Grey(Up4(p[0] >> 4), Up4(p[0] & 0xF)); }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) { p[0] = (uint8_t)(Dn4(A(v)) << 4 | Dn4(Luminance(v))); }
};
// One byte that is both the luminance and the alpha; written as the luminance.
struct Al8 {
    static constexpr uint32_t BYTES = 1;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return Grey(p[0], p[0]); }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) { p[0] = (uint8_t)Luminance(v); }
};
struct L8 {
    static constexpr uint32_t BYTES = 1;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return Grey(255, p[0]); }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) { p[0] = (uint8_t)Luminance(v); }
};
// White with the alpha.
struct A8 {
    static constexpr uint32_t BYTES = 1;
    static uint32_t Load(const uint8_t* p, const uint32_t*) { return (uint32_t)p[0] << 24 | 0xFFFFFF; }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) { p[0] = (uint8_t)A(v); }
};
struct P8 {
    static constexpr uint32_t BYTES = 1;
    static uint32_t Load(const uint8_t* p, const uint32_t* palette) { return palette[p[0]]; }
    static void Store(uint8_t* p, uint32_t v, const uint8_t* lookup) { p[0] = PaletteIndex(v, lookup); }
};
// U in the first byte, V in the second, both signed.
struct Vu88 {
    static constexpr uint32_t BYTES = 2;
    static uint32_t Load(const uint8_t* p, const uint32_t*) {
        return Argb(255, (p[0] + 128) & 0xFF, (p[1] + 128) & 0xFF, 255);
    }
    static void Store(uint8_t* p, uint32_t v, const uint8_t*) {
        p[0] = (uint8_t)(R(v) - 128);
        p[1] = (uint8_t)(G(v) - 128);
    }
};
// One float; grey of the low eight bits of floor(255 x value), not clamped above.
struct R32f {
    static constexpr uint32_t BYTES = 4;
    static uint32_t Load(const uint8_t* p, const uint32_t*);
};

// --- Walks --------------------------------------------------------------------------------

// Every pixel of the rectangle through the two codecs. A paletted source is read through
// a local copy of its palette.
template <typename D, typename S>
void ConvertRows(uint8_t* destBits, const uint8_t* lookup, uint32_t destPitch, const uint8_t* sourceBits,
                 const uint32_t* palette, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* dest = destBits + (size_t)y * destPitch;
        const uint8_t* source = sourceBits + (size_t)y * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x, dest += D::BYTES, source += S::BYTES)
            D::Store(dest, S::Load(source, palette), lookup);
    }
}

// Every source pixel blended over its destination pixel.
template <typename D, typename S>
void BlendRows(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
               const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* dest = destBits + (size_t)y * destPitch;
        const uint8_t* source = sourceBits + (size_t)y * sourcePitch;
        for (uint32_t x = 0; x < dims.x; ++x, dest += D::BYTES, source += S::BYTES)
            D::Store(dest, BlendPixel(S::Load(source, sourcePalette), D::Load(dest, destPalette)), lookup);
    }
}

// The SSE2 forms of the busiest converters (ImgConvSse.cpp), bit for bit the same as the
// codec walks.
void PackRgb565Sse(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
                   const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims);
void UnpackRgb565Sse(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
                     const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims);
void PackArgb4444Sse(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
                     const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims);
void UnpackArgb4444Sse(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
                       const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims);
// ARGB 8888 (or XRGB 8888) over ARGB 8888 (or XRGB 8888).
void BlendArgbSse(uint8_t* destBits, const uint32_t* destPalette, const uint8_t* lookup, uint32_t destPitch,
                  const uint8_t* sourceBits, const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims);

// Their AVX2 forms (ImgConvAvx2.cpp), for processors that have AVX2 only.
void PackRgb565Avx2(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits, uint32_t sourcePitch,
                    Coord2u dims);
void BlendArgbAvx2(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits, uint32_t sourcePitch,
                   Coord2u dims);
// True when the AVX2 forms run: the processor has AVX2 and no test turned them off.
bool UseAvx2();

// Rows of `bytes` x dims.x bytes; one move when both images are packed.
void CopyRows(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits, uint32_t sourcePitch, Coord2u dims,
              uint32_t bytes);

}  // namespace IImgConv
