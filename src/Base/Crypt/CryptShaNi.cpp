// The block functions on the processor's SHA instructions. Their message and state
// registers hold words in the order the instructions define: SHA-1 keeps the first word in
// the highest lane, SHA-256 splits its state into the lanes A B E F and C D G H.
#include "Base/Crypt/CryptInternal.h"

#if defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

#define CRYPT_SHA_TARGET __attribute__((target("sha,sse4.1,ssse3")))

bool ICrypt::ShaNiAvailable() {
    static const bool has = [] {
        unsigned a, b, c, d;
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
        return ((b >> 29) & 1) && __builtin_cpu_supports("sse4.1") && __builtin_cpu_supports("ssse3");
    }();
    return has;
}

namespace {

// Four SHA-1 rounds of function group F. `prev` is the state before the previous four
// rounds: its A, rotated, is this group's E.
template <int F>
CRYPT_SHA_TARGET inline void Sha1Four(__m128i& abcd, __m128i& prev, __m128i msg) {
    __m128i e = _mm_sha1nexte_epu32(prev, msg);
    prev = abcd;
    abcd = _mm_sha1rnds4_epu32(abcd, e, F);
}

// W[t..t+3] from the four message vectors before them.
CRYPT_SHA_TARGET inline __m128i Sha1Next(__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
    return _mm_sha1msg2_epu32(_mm_xor_si128(_mm_sha1msg1_epu32(m0, m1), m2), m3);
}

CRYPT_SHA_TARGET inline __m128i Sha256Next(__m128i m0, __m128i m1, __m128i m2, __m128i m3) {
    __m128i x = _mm_sha256msg1_epu32(m0, m1);
    x = _mm_add_epi32(x, _mm_alignr_epi8(m3, m2, 4));  // W[t-7..t-4]
    return _mm_sha256msg2_epu32(x, m3);
}

}  // namespace

CRYPT_SHA_TARGET void ICrypt::Sha1BlocksNi(uint32_t state[5], const uint8_t* data, size_t blocks) {
    // Reverses all 16 bytes: big-endian words, the first one in the highest lane.
    const __m128i order = _mm_set_epi64x(0x0001020304050607LL, 0x08090A0B0C0D0E0FLL);
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128((const __m128i*)state), 0x1B);
    __m128i e0 = _mm_set_epi32((int)state[4], 0, 0, 0);
    for (; blocks; --blocks, data += SHA_BLOCK_BYTES) {
        __m128i abcdSave = abcd, eSave = e0;
        __m128i m0 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)data), order);
        __m128i m1 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 16)), order);
        __m128i m2 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 32)), order);
        __m128i m3 = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 48)), order);
        __m128i prev = abcd;
        abcd = _mm_sha1rnds4_epu32(abcd, _mm_add_epi32(e0, m0), 0);
        Sha1Four<0>(abcd, prev, m1);
        Sha1Four<0>(abcd, prev, m2);
        Sha1Four<0>(abcd, prev, m3);
        m0 = Sha1Next(m0, m1, m2, m3);
        Sha1Four<0>(abcd, prev, m0);
        m1 = Sha1Next(m1, m2, m3, m0);
        Sha1Four<1>(abcd, prev, m1);
        m2 = Sha1Next(m2, m3, m0, m1);
        Sha1Four<1>(abcd, prev, m2);
        m3 = Sha1Next(m3, m0, m1, m2);
        Sha1Four<1>(abcd, prev, m3);
        m0 = Sha1Next(m0, m1, m2, m3);
        Sha1Four<1>(abcd, prev, m0);
        m1 = Sha1Next(m1, m2, m3, m0);
        Sha1Four<1>(abcd, prev, m1);
        m2 = Sha1Next(m2, m3, m0, m1);
        Sha1Four<2>(abcd, prev, m2);
        m3 = Sha1Next(m3, m0, m1, m2);
        Sha1Four<2>(abcd, prev, m3);
        m0 = Sha1Next(m0, m1, m2, m3);
        Sha1Four<2>(abcd, prev, m0);
        m1 = Sha1Next(m1, m2, m3, m0);
        Sha1Four<2>(abcd, prev, m1);
        m2 = Sha1Next(m2, m3, m0, m1);
        Sha1Four<2>(abcd, prev, m2);
        m3 = Sha1Next(m3, m0, m1, m2);
        Sha1Four<3>(abcd, prev, m3);
        m0 = Sha1Next(m0, m1, m2, m3);
        Sha1Four<3>(abcd, prev, m0);
        m1 = Sha1Next(m1, m2, m3, m0);
        Sha1Four<3>(abcd, prev, m1);
        m2 = Sha1Next(m2, m3, m0, m1);
        Sha1Four<3>(abcd, prev, m2);
        m3 = Sha1Next(m3, m0, m1, m2);
        Sha1Four<3>(abcd, prev, m3);
        // The last group's E, plus the saved E, in the high lane.
        e0 = _mm_sha1nexte_epu32(prev, eSave);
        abcd = _mm_add_epi32(abcd, abcdSave);
    }
    _mm_storeu_si128((__m128i*)state, _mm_shuffle_epi32(abcd, 0x1B));
    state[4] = (uint32_t)_mm_extract_epi32(e0, 3);
}

CRYPT_SHA_TARGET void ICrypt::Sha256BlocksNi(uint32_t state[8], const uint8_t* data, size_t blocks) {
    // Reverses the bytes of each word: big-endian words in natural lane order.
    const __m128i order = _mm_set_epi64x(0x0C0D0E0F08090A0BLL, 0x0405060700010203LL);
    __m128i abef = _mm_set_epi32((int)state[0], (int)state[1], (int)state[4], (int)state[5]);
    __m128i cdgh = _mm_set_epi32((int)state[2], (int)state[3], (int)state[6], (int)state[7]);
    for (; blocks; --blocks, data += SHA_BLOCK_BYTES) {
        __m128i abefSave = abef, cdghSave = cdgh;
        __m128i m[4];
        for (int k = 0; k < 4; ++k) m[k] = _mm_shuffle_epi8(_mm_loadu_si128((const __m128i*)(data + 16 * k)), order);
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            if (g >= 4) m[g & 3] = Sha256Next(m[g & 3], m[(g + 1) & 3], m[(g + 2) & 3], m[(g + 3) & 3]);
            __m128i wk = _mm_add_epi32(m[g & 3], _mm_loadu_si128((const __m128i*)(SHA256_K + 4 * g)));
            // Two rounds each; the new C D G H are the old A B E F, so the registers swap roles.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
        }
        abef = _mm_add_epi32(abef, abefSave);
        cdgh = _mm_add_epi32(cdgh, cdghSave);
    }
    state[0] = (uint32_t)_mm_extract_epi32(abef, 3);
    state[1] = (uint32_t)_mm_extract_epi32(abef, 2);
    state[4] = (uint32_t)_mm_extract_epi32(abef, 1);
    state[5] = (uint32_t)_mm_extract_epi32(abef, 0);
    state[2] = (uint32_t)_mm_extract_epi32(cdgh, 3);
    state[3] = (uint32_t)_mm_extract_epi32(cdgh, 2);
    state[6] = (uint32_t)_mm_extract_epi32(cdgh, 1);
    state[7] = (uint32_t)_mm_extract_epi32(cdgh, 0);
}

#else

bool ICrypt::ShaNiAvailable() { return false; }
void ICrypt::Sha1BlocksNi(uint32_t state[5], const uint8_t* data, size_t blocks) {
    Sha1BlocksScalar(state, data, blocks);
}
void ICrypt::Sha256BlocksNi(uint32_t state[8], const uint8_t* data, size_t blocks) {
    Sha256BlocksScalar(state, data, blocks);
}

#endif
