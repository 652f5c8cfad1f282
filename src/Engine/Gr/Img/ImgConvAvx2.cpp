// AVX2 forms of the two kernels of ImgConvSse.cpp that gain most from wider registers:
// ARGB 8888 packed to RGB 565 and ARGB 8888 blended over ARGB 8888, sixteen pixels at a
// time on planes of one channel each. The same arithmetic as the SSE2 forms; compiled for
// AVX2 here only and called only on processors that have it (the choice is made in
// ImgConvSse.cpp).
#include <immintrin.h>

#include "Engine/Gr/Img/ImgConvInternal.h"

#define IMG_AVX2 __attribute__((target("avx2")))

namespace {

IMG_AVX2 inline __m256i Set16(int v) { return _mm256_set1_epi16((short)v); }
IMG_AVX2 inline __m256i Scale(__m256i x, int m, int c) {
    return _mm256_add_epi16(_mm256_mullo_epi16(x, Set16(m)), Set16(c));
}


// Sixteen pixels as four planes of 16-bit lanes, one per channel, in the pixel order
// 0-3, 8-11, 4-7, 12-15 (the order in-lane unpacking puts them back from).
struct Planes {
    __m256i b, g, r, a;
};
IMG_AVX2 inline Planes SplitSixteen(const uint8_t* p) {
    const char z = (char)0x80;  // a zero byte
    const __m256i bg = _mm256_setr_epi8(0, z, 4, z, 8, z, 12, z, 1, z, 5, z, 9, z, 13, z,  //
                                        0, z, 4, z, 8, z, 12, z, 1, z, 5, z, 9, z, 13, z);
    const __m256i ra = _mm256_setr_epi8(2, z, 6, z, 10, z, 14, z, 3, z, 7, z, 11, z, 15, z,  //
                                        2, z, 6, z, 10, z, 14, z, 3, z, 7, z, 11, z, 15, z);
    __m256i v0 = _mm256_loadu_si256((const __m256i*)p), v1 = _mm256_loadu_si256((const __m256i*)(p + 32));
    __m256i bg0 = _mm256_shuffle_epi8(v0, bg), bg1 = _mm256_shuffle_epi8(v1, bg);
    __m256i ra0 = _mm256_shuffle_epi8(v0, ra), ra1 = _mm256_shuffle_epi8(v1, ra);
    return {_mm256_unpacklo_epi64(bg0, bg1), _mm256_unpackhi_epi64(bg0, bg1), _mm256_unpacklo_epi64(ra0, ra1),
            _mm256_unpackhi_epi64(ra0, ra1)};
}

// In-lane work leaves the pixels in the order 0-3, 8-11, 4-7, 12-15: the last step
// puts the 64-bit quarters back in order.
IMG_AVX2 void Pack565Sixteen(uint8_t* dest, const uint8_t* source) {
    Planes p = SplitSixteen(source);
    __m256i r5 = _mm256_and_si256(_mm256_slli_epi16(Scale(p.r, 31, 159), 3), Set16(0xF800));
    __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(Scale(p.g, 63, 191), 3), Set16(0x07E0));
    __m256i b5 = _mm256_srli_epi16(Scale(p.b, 31, 159), 8);
    __m256i out = _mm256_or_si256(_mm256_or_si256(r5, g6), b5);
    _mm256_storeu_si256((__m256i*)dest, _mm256_permute4x64_epi64(out, _MM_SHUFFLE(3, 1, 2, 0)));
}

// One channel plane: with weight a, the blend row of a value v is (v a + 8) / 15 for a
// below 8 and (v a + 6) / 15 above, so the result is d + row(s) - row(d).
IMG_AVX2 inline __m256i BlendPlane(__m256i s, __m256i d, __m256i a, __m256i round) {
    const __m256i fifteenth = Set16(0x8889);
    __m256i rowS = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), round), fifteenth), 3);
    __m256i rowD = _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(d, a), round), fifteenth), 3);
    return _mm256_sub_epi16(_mm256_add_epi16(d, rowS), rowD);
}

IMG_AVX2 void BlendSixteen(uint8_t* dest, const uint8_t* source) {
    Planes sp = SplitSixteen(source), dp = SplitSixteen(dest);
    __m256i a = _mm256_srli_epi16(_mm256_mulhi_epu16(Scale(sp.a, 15, 128), Set16(0x8081)), 7);
    __m256i round = _mm256_sub_epi16(Set16(8), _mm256_and_si256(_mm256_cmpgt_epi16(a, Set16(7)), Set16(2)));
    __m256i b = BlendPlane(sp.b, dp.b, a, round), g = BlendPlane(sp.g, dp.g, a, round),
            r = BlendPlane(sp.r, dp.r, a, round);
    __m256i alpha = _mm256_max_epi16(sp.a, dp.a);  // the larger alpha
    __m256i gb = _mm256_or_si256(b, _mm256_slli_epi16(g, 8)), ar = _mm256_or_si256(r, _mm256_slli_epi16(alpha, 8));
    _mm256_storeu_si256((__m256i*)dest, _mm256_unpacklo_epi16(gb, ar));
    _mm256_storeu_si256((__m256i*)(dest + 32), _mm256_unpackhi_epi16(gb, ar));
}

template <uint32_t DEST_BYTES, uint32_t STEP, void (*KERNEL)(uint8_t*, const uint8_t*)>
IMG_AVX2 void Avx2Rows(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits, uint32_t sourcePitch,
                       Coord2u dims, void (*tail)(uint8_t*, const uint8_t*)) {
    for (uint32_t y = 0; y < dims.y; ++y) {
        uint8_t* dest = destBits + (size_t)y * destPitch;
        const uint8_t* source = sourceBits + (size_t)y * sourcePitch;
        uint32_t x = 0;
        for (; x + STEP <= dims.x; x += STEP) KERNEL(dest + (size_t)x * DEST_BYTES, source + (size_t)x * 4);
        for (; x < dims.x; ++x) tail(dest + (size_t)x * DEST_BYTES, source + (size_t)x * 4);
    }
}

void Pack565One(uint8_t* d, const uint8_t* s) { IImgConv::Rgb565::Store(d, ByteLoadLe32(s), nullptr); }
void BlendOne(uint8_t* d, const uint8_t* s) { ByteStoreLe32(d, IImgConv::BlendPixel(ByteLoadLe32(s), ByteLoadLe32(d))); }

}  // namespace

IMG_AVX2 void IImgConv::PackRgb565Avx2(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits,
                                       uint32_t sourcePitch, Coord2u dims) {
    Avx2Rows<2, 16, Pack565Sixteen>(destBits, destPitch, sourceBits, sourcePitch, dims, Pack565One);
}

IMG_AVX2 void IImgConv::BlendArgbAvx2(uint8_t* destBits, uint32_t destPitch, const uint8_t* sourceBits,
                                      uint32_t sourcePitch, Coord2u dims) {
    Avx2Rows<4, 16, BlendSixteen>(destBits, destPitch, sourceBits, sourcePitch, dims, BlendOne);
}
