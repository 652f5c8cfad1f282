#include "Base/Rtl/Crc.h"

#include <atomic>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/CrcTestHooks.h"
#include "Base/Rtl/Err.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Eight tables: table k gives the CRC of a byte followed by k zero bytes, so eight bytes
// fold in one round.
struct CrcTables {
    uint32_t t[8][256];
    constexpr CrcTables() : t() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320 ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
};

constexpr CrcTables CRC_TABLES;

}  // namespace

static uint32_t CrcSlice8(uint32_t seed, const uint8_t* p, size_t bytes) {
    const auto& t = CRC_TABLES.t;
    uint32_t crc = ~seed;
    while (bytes >= 8) {
        // Little-endian loads: the reflected CRC consumes the lowest byte first.
        uint32_t lo = ByteLoadLe32(p);
        uint32_t hi = ByteLoadLe32(p + 4);
        lo ^= crc;
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
              t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
        p += 8;
        bytes -= 8;
    }
    while (bytes--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

#if defined(__x86_64__)

namespace {

// x^n mod P for the CRC polynomial in its normal (unreflected) form, degree below 32.
constexpr uint32_t CrcXPowMod(uint32_t n) {
    uint32_t r = 1;  // x^0
    for (uint32_t i = 0; i < n; ++i) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
    return r;
}

constexpr uint64_t CrcReverse64(uint64_t v) {
    uint64_t r = 0;
    for (int i = 0; i < 64; ++i) r |= ((v >> i) & 1) << (63 - i);
    return r;
}

// Fold constants over a distance of d bits. A 128-bit block of the reflected stream holds
// the polynomial's x^127 in bit 0; its low half H stands x^64 above its high half L, so
// moving the block d bits on multiplies H by x^(d+64) and L by x^d. A carry-less product
// of two reflected 64-bit values comes out one degree short, hence the -1.
struct CrcFold {
    uint64_t h, l;
};
constexpr CrcFold CrcFoldBy(uint32_t d) { return {CrcReverse64(CrcXPowMod(d + 63)), CrcReverse64(CrcXPowMod(d - 1))}; }

constexpr CrcFold CRC_FOLD_512 = CrcFoldBy(512);
constexpr CrcFold CRC_FOLD_128 = CrcFoldBy(128);

__attribute__((target("pclmul,sse2"))) inline __m128i CrcFoldBlock(__m128i acc, __m128i k, __m128i next) {
    __m128i h = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i l = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(h, l), next);
}

// Folds the stream with carry-less multiplication down to its last 16 to 31 bytes, which
// have the same remainder as the whole, and finishes those with the tables. Folding keeps
// the remainder because each step only replaces a block by a congruent polynomial at the
// same place. Needs at least 64 bytes.
__attribute__((target("pclmul,sse2"))) uint32_t CrcFoldClmul(uint32_t seed, const uint8_t* p, size_t bytes) {
    const __m128i k512 = _mm_set_epi64x((long long)CRC_FOLD_512.l, (long long)CRC_FOLD_512.h);
    const __m128i k128 = _mm_set_epi64x((long long)CRC_FOLD_128.l, (long long)CRC_FOLD_128.h);
    __m128i a0 = _mm_loadu_si128((const __m128i*)p);
    __m128i a1 = _mm_loadu_si128((const __m128i*)(p + 16));
    __m128i a2 = _mm_loadu_si128((const __m128i*)(p + 32));
    __m128i a3 = _mm_loadu_si128((const __m128i*)(p + 48));
    a0 = _mm_xor_si128(a0, _mm_cvtsi32_si128((int)~seed));  // the initial register
    p += 64;
    bytes -= 64;
    while (bytes >= 64) {
        a0 = CrcFoldBlock(a0, k512, _mm_loadu_si128((const __m128i*)p));
        a1 = CrcFoldBlock(a1, k512, _mm_loadu_si128((const __m128i*)(p + 16)));
        a2 = CrcFoldBlock(a2, k512, _mm_loadu_si128((const __m128i*)(p + 32)));
        a3 = CrcFoldBlock(a3, k512, _mm_loadu_si128((const __m128i*)(p + 48)));
        p += 64;
        bytes -= 64;
    }
    __m128i acc = CrcFoldBlock(a0, k128, a1);
    acc = CrcFoldBlock(acc, k128, a2);
    acc = CrcFoldBlock(acc, k128, a3);
    while (bytes >= 16) {
        acc = CrcFoldBlock(acc, k128, _mm_loadu_si128((const __m128i*)p));
        p += 16;
        bytes -= 16;
    }
    uint8_t last[16];
    _mm_storeu_si128((__m128i*)last, acc);
    // Register 0 (seed ~0) over the folded block, then on through the tail.
    uint32_t crc = CrcSlice8(0xFFFFFFFF, last, sizeof(last));
    return CrcSlice8(crc, p, bytes);
}

// The same fold on 512-bit registers: four lanes of 128 bits each move by the same
// distance with one instruction pair. Four accumulators of 64 bytes keep the multiplier
// busy while each one waits for its previous product. Needs at least 256 bytes.
#define CRC_TARGET_512 __attribute__((target("avx512f,avx512vl,avx512dq,vpclmulqdq,pclmul,sse4.1")))

CRC_TARGET_512 inline __m512i CrcFold512(__m512i acc, __m512i k, __m512i next) {
    __m512i h = _mm512_clmulepi64_epi128(acc, k, 0x00);
    __m512i l = _mm512_clmulepi64_epi128(acc, k, 0x11);
    return _mm512_ternarylogic_epi64(h, l, next, 0x96);  // h ^ l ^ next
}

CRC_TARGET_512 inline __m512i CrcBroadcast(CrcFold k) {
    return _mm512_set4_epi64((long long)k.l, (long long)k.h, (long long)k.l, (long long)k.h);
}

constexpr CrcFold CRC_FOLD_2048 = CrcFoldBy(2048);
constexpr CrcFold CRC_FOLD_384 = CrcFoldBy(384);
constexpr CrcFold CRC_FOLD_256 = CrcFoldBy(256);

CRC_TARGET_512 uint32_t CrcFoldVpclmul(uint32_t seed, const uint8_t* p, size_t bytes) {
    const __m512i k2048 = CrcBroadcast(CRC_FOLD_2048);
    const __m512i k512 = CrcBroadcast(CRC_FOLD_512);
    __m512i a0 = _mm512_loadu_si512(p);
    __m512i a1 = _mm512_loadu_si512(p + 64);
    __m512i a2 = _mm512_loadu_si512(p + 128);
    __m512i a3 = _mm512_loadu_si512(p + 192);
    a0 = _mm512_xor_si512(a0, _mm512_zextsi128_si512(_mm_cvtsi32_si128((int)~seed)));  // the initial register
    p += 256;
    bytes -= 256;
    while (bytes >= 256) {
        a0 = CrcFold512(a0, k2048, _mm512_loadu_si512(p));
        a1 = CrcFold512(a1, k2048, _mm512_loadu_si512(p + 64));
        a2 = CrcFold512(a2, k2048, _mm512_loadu_si512(p + 128));
        a3 = CrcFold512(a3, k2048, _mm512_loadu_si512(p + 192));
        p += 256;
        bytes -= 256;
    }
    __m512i acc = CrcFold512(a0, k512, a1);
    acc = CrcFold512(acc, k512, a2);
    acc = CrcFold512(acc, k512, a3);
    while (bytes >= 64) {
        acc = CrcFold512(acc, k512, _mm512_loadu_si512(p));
        p += 64;
        bytes -= 64;
    }
    // The four lanes onto the last: lane i moves (3 - i) x 128 bits; lane 3 stays (its
    // constant 0 makes its products vanish, and it comes back in as the added block).
    const __m512i kLanes = _mm512_set_epi64(0, 0, (long long)CRC_FOLD_128.l, (long long)CRC_FOLD_128.h,
                                            (long long)CRC_FOLD_256.l, (long long)CRC_FOLD_256.h,
                                            (long long)CRC_FOLD_384.l, (long long)CRC_FOLD_384.h);
    // (The masked forms below: GCC 12 warns about the undefined fill of the plain ones.)
    __m512i moved = CrcFold512(acc, kLanes, _mm512_maskz_mov_epi64(0xC0, acc));
    __m256i half = _mm256_xor_si256(_mm512_maskz_extracti64x4_epi64(0xF, moved, 0),
                                   _mm512_maskz_extracti64x4_epi64(0xF, moved, 1));
    __m128i last = _mm_xor_si128(_mm256_castsi256_si128(half), _mm256_extracti128_si256(half, 1));
    while (bytes >= 16) {
        last = CrcFoldBlock(last, _mm_set_epi64x((long long)CRC_FOLD_128.l, (long long)CRC_FOLD_128.h),
                            _mm_loadu_si128((const __m128i*)p));
        p += 16;
        bytes -= 16;
    }
    uint8_t block[16];
    _mm_storeu_si128((__m128i*)block, last);
    uint32_t crc = CrcSlice8(0xFFFFFFFF, block, sizeof(block));
    return CrcSlice8(crc, p, bytes);
}

// The widest fold this processor has, found once; the test knob may narrow it.
uint32_t CrcWidestFold() {
    static const uint32_t widest = [] {
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("vpclmulqdq") &&
            __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1"))
            return 512u;
        return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2") ? 128u : 0u;
    }();
    return widest;
}

}  // namespace

#endif

namespace {
std::atomic<uint32_t> s_foldLimit{512};
}  // namespace

void CrcTestLimitFold(uint32_t bits) { s_foldLimit.store(bits, std::memory_order_relaxed); }

uint32_t Crc32(uint32_t seed, const void* data, size_t bytes) {
    ASSERT(data || !bytes);
#if defined(__x86_64__)
    if (bytes >= 128) {
        uint32_t fold = CrcWidestFold();
        uint32_t limit = s_foldLimit.load(std::memory_order_relaxed);
        if (limit < fold) fold = limit;
        if (fold == 512 && bytes >= 256) return CrcFoldVpclmul(seed, (const uint8_t*)data, bytes);
        if (fold >= 128) return CrcFoldClmul(seed, (const uint8_t*)data, bytes);
    }
#endif
    return CrcSlice8(seed, (const uint8_t*)data, bytes);
}
