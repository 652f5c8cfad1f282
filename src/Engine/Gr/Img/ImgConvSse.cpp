// SSE2 kernels of the busiest uncompressed converters: ARGB 8888 to and from RGB 565 and
// ARGB 4444, and ARGB 8888 blended over ARGB 8888. They give the same bits as the codecs
// of ImgConvInternal.h, eight (blend: four) pixels at a time, and hand the row's last
// pixels to those codecs. Two of them hand over to their AVX2 forms where the processor
// has AVX2; the choice is made once. Narrowing with rounding is a multiply: for n = 4, 5, 6 bits,
// (x - (x >> n) + 2^(7-n)) >> (8-n) = (x (2^n - 1) + c) >> 8 with c = 143, 159, 191,
// checked below for every byte at compile time.
#include <emmintrin.h>  // SSE2, part of every x86-64 processor

#include "Engine/Gr/Img/ImgConvInternal.h"
#include "Engine/Gr/Img/ImgTestHooks.h"

namespace {

constexpr bool SseNarrowingHolds(uint32_t bits, uint32_t c) {
    for (uint32_t x = 0; x < 256; ++x) {
        if (((x * ((1u << bits) - 1) + c) >> 8) != IImgPrec::Down(bits, 8, x)) return false;
    }
    return true;
}
static_assert(SseNarrowingHolds(4, 143) && SseNarrowingHolds(5, 159) && SseNarrowingHolds(6, 191));

// Division by 15 and by 255 as multiplies, exact over the ranges the kernels use.
constexpr bool SseDivisionsHold() {
    for (uint32_t x = 0; x <= 255 * 15 + 8; ++x) {
        if ((x * 0x8889u) >> 19 != x / 15) return false;
    }
    for (uint32_t x = 0; x <= 255 * 15 + 128; ++x) {
        if ((x * 0x8081u) >> 23 != x / 255) return false;
    }
    return true;
}
static_assert(SseDivisionsHold());

inline __m128i Set16(int v) { return _mm_set1_epi16((short)v); }

// Four ARGB pixels as 16-bit lanes {G B of each} and {A R of each}, for eight pixels.
inline void SseSplit(const uint8_t* p, __m128i* gb, __m128i* ar) {
    auto order = [](__m128i v) {
        v = _mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
        v = _mm_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
        return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
    };
    __m128i v0 = order(_mm_loadu_si128((const __m128i*)p)), v1 = order(_mm_loadu_si128((const __m128i*)(p + 16)));
    *gb = _mm_unpacklo_epi64(v0, v1);
    *ar = _mm_unpackhi_epi64(v0, v1);
}

// (x m + c) for 16-bit lanes of bytes.
inline __m128i SseScale(__m128i x, int m, int c) { return _mm_add_epi16(_mm_mullo_epi16(x, Set16(m)), Set16(c)); }

template <typename D, typename S, typename KERNEL>
void SseRows(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits, uint32_t sourcePitch, Coord2u dims,
             uint32_t step, KERNEL&& kernel) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* dest = destBits + (size_t)y * destPitch;
        const uint8_t* source = sourceBits + (size_t)y * sourcePitch;
        uint32_t x = 0;
        for (; x + step <= dims.x; x += step) kernel(dest + (size_t)x * D::BYTES, source + (size_t)x * S::BYTES);
        for (; x < dims.x; ++x) {
            uint8_t* d = dest + (size_t)x * D::BYTES;
            const uint8_t* s = source + (size_t)x * S::BYTES;
            kernel.Tail(d, s);
        }
    }
}

struct Pack565 {
    void operator()(uint8_t* dest, const uint8_t* source) const {
        __m128i gb, ar;
        SseSplit(source, &gb, &ar);
        __m128i byteMask = Set16(0xFF);
        __m128i b = _mm_and_si128(gb, byteMask), g = _mm_srli_epi16(gb, 8), r = _mm_and_si128(ar, byteMask);
        __m128i r5 = _mm_and_si128(_mm_slli_epi16(SseScale(r, 31, 159), 3), Set16(0xF800));
        __m128i g6 = _mm_and_si128(_mm_srli_epi16(SseScale(g, 63, 191), 3), Set16(0x07E0));
        __m128i b5 = _mm_srli_epi16(SseScale(b, 31, 159), 8);
        _mm_storeu_si128((__m128i*)dest, _mm_or_si128(_mm_or_si128(r5, g6), b5));
    }
    void Tail(uint8_t* d, const uint8_t* s) const { IImgConv::Rgb565::Store(d, ByteLoadLe32(s), nullptr); }
};

struct Unpack565 {
    void operator()(uint8_t* dest, const uint8_t* source) const {
        __m128i v = _mm_loadu_si128((const __m128i*)source);
        __m128i r5 = _mm_srli_epi16(v, 11), g6 = _mm_and_si128(_mm_srli_epi16(v, 5), Set16(0x3F)),
                b5 = _mm_and_si128(v, Set16(0x1F));
        __m128i r = _mm_or_si128(_mm_slli_epi16(r5, 3), _mm_srli_epi16(r5, 2));
        __m128i g = _mm_or_si128(_mm_slli_epi16(g6, 2), _mm_srli_epi16(g6, 4));
        __m128i b = _mm_or_si128(_mm_slli_epi16(b5, 3), _mm_srli_epi16(b5, 2));
        __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b), ar = _mm_or_si128(r, Set16(0xFF00));
        _mm_storeu_si128((__m128i*)dest, _mm_unpacklo_epi16(gb, ar));
        _mm_storeu_si128((__m128i*)(dest + 16), _mm_unpackhi_epi16(gb, ar));
    }
    void Tail(uint8_t* d, const uint8_t* s) const { ByteStoreLe32(d, IImgConv::Rgb565::Load(s, nullptr)); }
};

struct Pack4444 {
    void operator()(uint8_t* dest, const uint8_t* source) const {
        __m128i gb, ar;
        SseSplit(source, &gb, &ar);
        __m128i byteMask = Set16(0xFF);
        __m128i b = _mm_and_si128(gb, byteMask), g = _mm_srli_epi16(gb, 8), r = _mm_and_si128(ar, byteMask),
                a = _mm_srli_epi16(ar, 8);
        __m128i a4 = _mm_and_si128(_mm_slli_epi16(SseScale(a, 15, 143), 4), Set16(0xF000));
        __m128i r4 = _mm_and_si128(SseScale(r, 15, 143), Set16(0x0F00));
        __m128i g4 = _mm_and_si128(_mm_srli_epi16(SseScale(g, 15, 143), 4), Set16(0x00F0));
        __m128i b4 = _mm_srli_epi16(SseScale(b, 15, 143), 8);
        _mm_storeu_si128((__m128i*)dest, _mm_or_si128(_mm_or_si128(a4, r4), _mm_or_si128(g4, b4)));
    }
    void Tail(uint8_t* d, const uint8_t* s) const { IImgConv::Argb4444::Store(d, ByteLoadLe32(s), nullptr); }
};

// A nibble n widens to n x 17: the nibble copied into both halves of its byte.
struct Unpack4444 {
    void operator()(uint8_t* dest, const uint8_t* source) const {
        __m128i v = _mm_loadu_si128((const __m128i*)source), low = Set16(0x0F0F);
        __m128i rb = _mm_and_si128(v, low), ag = _mm_and_si128(_mm_srli_epi16(v, 4), low);
        rb = _mm_or_si128(rb, _mm_slli_epi16(rb, 4));  // bytes B, R
        ag = _mm_or_si128(ag, _mm_slli_epi16(ag, 4));  // bytes G, A
        _mm_storeu_si128((__m128i*)dest, _mm_unpacklo_epi8(rb, ag));
        _mm_storeu_si128((__m128i*)(dest + 16), _mm_unpackhi_epi8(rb, ag));
    }
    void Tail(uint8_t* d, const uint8_t* s) const { ByteStoreLe32(d, IImgConv::Argb4444::Load(s, nullptr)); }
};

// Two pixels in 16-bit lanes. With weight a, the blend row of a value v is
// (v a + 8) / 15 for a below 8 and (v a + 6) / 15 above, so the colour is
// d + row(s) - row(d). The alpha lanes come out meaningless; the caller replaces them.
inline __m128i SseBlendTwo(__m128i s, __m128i d) {
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    __m128i a = _mm_srli_epi16(_mm_mulhi_epu16(SseScale(alpha, 15, 128), Set16(0x8081)), 7);
    __m128i round = _mm_sub_epi16(Set16(8), _mm_and_si128(_mm_cmpgt_epi16(a, Set16(7)), Set16(2)));
    __m128i rowS = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(s, a), round), Set16(0x8889)), 3);
    __m128i rowD = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(d, a), round), Set16(0x8889)), 3);
    return _mm_sub_epi16(_mm_add_epi16(d, rowS), rowD);
}

struct BlendArgb {
    void operator()(uint8_t* dest, const uint8_t* source) const {
        __m128i zero = _mm_setzero_si128();
        __m128i s = _mm_loadu_si128((const __m128i*)source), d = _mm_loadu_si128((const __m128i*)dest);
        __m128i lo = SseBlendTwo(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
        __m128i hi = SseBlendTwo(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
        // The alpha byte of each pixel is the larger of the two.
        __m128i alphaBytes = _mm_set1_epi32((int)0xFF000000);
        _mm_storeu_si128((__m128i*)dest, _mm_or_si128(_mm_andnot_si128(alphaBytes, _mm_packus_epi16(lo, hi)),
                                                      _mm_and_si128(alphaBytes, _mm_max_epu8(s, d))));
    }
    void Tail(uint8_t* d, const uint8_t* s) const { ByteStoreLe32(d, IImgConv::BlendPixel(ByteLoadLe32(s), ByteLoadLe32(d))); }
};

}  // namespace

namespace {
bool s_avx2Off;  // tests run the SSE2 forms on any processor
}

bool IImgConv::UseAvx2() {
    static const bool s_has = __builtin_cpu_supports("avx2");
    return s_has && !s_avx2Off;
}

void ImgConvTestUseAvx2(bool use) { s_avx2Off = !use; }

void IImgConv::PackRgb565Sse(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                             const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    if (UseAvx2()) return PackRgb565Avx2(destBits, destPitch, sourceBits, sourcePitch, dims);
    SseRows<Rgb565, Argb8888>(destBits, destPitch, sourceBits, sourcePitch, dims, 8, Pack565());
}
void IImgConv::UnpackRgb565Sse(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                               const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    SseRows<Argb8888, Rgb565>(destBits, destPitch, sourceBits, sourcePitch, dims, 8, Unpack565());
}
void IImgConv::PackArgb4444Sse(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                               const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    SseRows<Argb4444, Argb8888>(destBits, destPitch, sourceBits, sourcePitch, dims, 8, Pack4444());
}
void IImgConv::UnpackArgb4444Sse(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                                 const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    SseRows<Argb8888, Argb4444>(destBits, destPitch, sourceBits, sourcePitch, dims, 8, Unpack4444());
}
void IImgConv::BlendArgbSse(uint8_t* destBits, const uint32_t*, const uint8_t*, uint32_t destPitch,
                            const uint8_t* sourceBits, const uint32_t*, uint32_t sourcePitch, Coord2u dims) {
    if (UseAvx2()) return BlendArgbAvx2(destBits, destPitch, sourceBits, sourcePitch, dims);
    SseRows<Argb8888, Argb8888>(destBits, destPitch, sourceBits, sourcePitch, dims, 4, BlendArgb());
}
