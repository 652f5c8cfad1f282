// AVX2 forms of the two kernels of ImgConvSse.cpp that gain most from wider registers:
// ARGB 8888 packed to RGB 565 (sixteen pixels at a time) and ARGB 8888 blended over
// ARGB 8888 (eight). The same arithmetic lane for lane; compiled for AVX2 only here and
// called only on processors that have it (the choice is made in ImgConvSse.cpp).
#include <immintrin.h>

#include "Engine/Gr/Img/ImgConvInternal.h"

#define IMG_AVX2 __attribute__((target("avx2")))

namespace {

IMG_AVX2 inline __m256i Set16(int v) { return _mm256_set1_epi16((short)v); }
IMG_AVX2 inline __m256i Scale(__m256i x, int m, int c) {
    return _mm256_add_epi16(_mm256_mullo_epi16(x, Set16(m)), Set16(c));
}

// Each 128-bit half of four pixels as {G B of each} then {A R of each}.
IMG_AVX2 inline __m256i Order(__m256i v) {
    v = _mm256_shufflelo_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
    v = _mm256_shufflehi_epi16(v, _MM_SHUFFLE(3, 1, 2, 0));
    return _mm256_shuffle_epi32(v, _MM_SHUFFLE(3, 1, 2, 0));
}

IMG_AVX2 void Pack565Sixteen(uint8_t* dest, const uint8_t* source) {
    __m256i v0 = Order(_mm256_loadu_si256((const __m256i*)source));
    __m256i v1 = Order(_mm256_loadu_si256((const __m256i*)(source + 32)));
    // In-lane unpacks leave the pixels in the order 0-3, 8-11, 4-7, 12-15.
    __m256i gb = _mm256_unpacklo_epi64(v0, v1), ar = _mm256_unpackhi_epi64(v0, v1);
    __m256i byteMask = Set16(0xFF);
    __m256i b = _mm256_and_si256(gb, byteMask), g = _mm256_srli_epi16(gb, 8), r = _mm256_and_si256(ar, byteMask);
    __m256i r5 = _mm256_and_si256(_mm256_slli_epi16(Scale(r, 31, 159), 3), Set16(0xF800));
    __m256i g6 = _mm256_and_si256(_mm256_srli_epi16(Scale(g, 63, 191), 3), Set16(0x07E0));
    __m256i b5 = _mm256_srli_epi16(Scale(b, 31, 159), 8);
    __m256i out = _mm256_or_si256(_mm256_or_si256(r5, g6), b5);
    _mm256_storeu_si256((__m256i*)dest, _mm256_permute4x64_epi64(out, _MM_SHUFFLE(3, 1, 2, 0)));
}

IMG_AVX2 inline __m256i BlendTwoPairs(__m256i s, __m256i d) {
    __m256i alpha = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, 0xFF), 0xFF);
    __m256i a = _mm256_srli_epi16(_mm256_mulhi_epu16(Scale(alpha, 15, 128), Set16(0x8081)), 7);
    __m256i round = _mm256_sub_epi16(Set16(8), _mm256_and_si256(_mm256_cmpgt_epi16(a, Set16(7)), Set16(2)));
    __m256i rowS =
        _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(s, a), round), Set16(0x8889)), 3);
    __m256i rowD =
        _mm256_srli_epi16(_mm256_mulhi_epu16(_mm256_add_epi16(_mm256_mullo_epi16(d, a), round), Set16(0x8889)), 3);
    return _mm256_sub_epi16(_mm256_add_epi16(d, rowS), rowD);
}

IMG_AVX2 void BlendEight(uint8_t* dest, const uint8_t* source) {
    __m256i zero = _mm256_setzero_si256();
    __m256i s = _mm256_loadu_si256((const __m256i*)source), d = _mm256_loadu_si256((const __m256i*)dest);
    __m256i lo = BlendTwoPairs(_mm256_unpacklo_epi8(s, zero), _mm256_unpacklo_epi8(d, zero));
    __m256i hi = BlendTwoPairs(_mm256_unpackhi_epi8(s, zero), _mm256_unpackhi_epi8(d, zero));
    __m256i color = _mm256_packus_epi16(lo, hi);
    // The alpha byte of each pixel is the larger of the two.
    __m256i alphaBytes = _mm256_set1_epi32((int)0xFF000000);
    __m256i larger = _mm256_max_epu8(s, d);
    _mm256_storeu_si256((__m256i*)dest, _mm256_or_si256(_mm256_andnot_si256(alphaBytes, color),
                                                        _mm256_and_si256(alphaBytes, larger)));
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
    Avx2Rows<4, 8, BlendEight>(destBits, destPitch, sourceBits, sourcePitch, dims, BlendOne);
}
