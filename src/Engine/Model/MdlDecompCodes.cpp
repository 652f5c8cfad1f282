// The key codecs of stored skeletons: key times as unsigned delta-delta codes, Euler angles
// as signed delta codes, and the rotation keys they make.

#include <cmath>
#include <cstring>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlDecomp.h"

namespace {

void DeltaDeltaError(int level) {
    LogMsgA(LOG_ERROR, "ExpandUnsignedDeltaDeltaVLEToDword() parse error lvl(%d)", level);
}

void SignedDeltaError(int level) { LogMsgA(LOG_ERROR, "ExpandSignedDeltaVLEToWord() parse error lvl(%d)", level); }

using Mat3 = float[3][3];

void Mul(const Mat3 a, const Mat3 b, Mat3 r) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
}

void MatrixToQuat(const Mat3 m, float q[4]) {
    float& x = q[0];
    float& y = q[1];
    float& z = q[2];
    float& w = q[3];
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const float s = std::sqrt(trace + 1), k = 0.5f / s;
        w = s / 2;
        x = (m[1][2] - m[2][1]) * k;
        y = (m[2][0] - m[0][2]) * k;
        z = (m[0][1] - m[1][0]) * k;
    } else if (m[1][1] < m[0][0] && m[2][2] < m[0][0]) {
        const float s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1), k = s == 0 ? 0 : 0.5f / s;
        x = s / 2;
        w = (m[1][2] - m[2][1]) * k;
        y = (m[1][0] + m[0][1]) * k;
        z = (m[2][0] + m[0][2]) * k;
    } else if (m[1][1] <= m[2][2]) {
        const float s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1), k = s == 0 ? 0 : 0.5f / s;
        z = s / 2;
        w = (m[0][1] - m[1][0]) * k;
        x = (m[2][0] + m[0][2]) * k;
        y = (m[2][1] + m[1][2]) * k;
    } else {
        const float s = std::sqrt(m[1][1] - m[2][2] - m[0][0] + 1), k = s == 0 ? 0 : 0.5f / s;
        y = s / 2;
        w = (m[2][0] - m[0][2]) * k;
        z = (m[2][1] + m[1][2]) * k;
        x = (m[1][0] + m[0][1]) * k;
    }
}

// The code read one value at a time, logging the exact failure; the fast path below hands
// over to it whenever a stream is not plainly valid.
bool DeltaDeltaDecodeStepwise(MdlCursor* cursor, uint32_t* out, uint32_t count) {
    uint32_t last = 0, prior = 0;
    const uint8_t* p = cursor->at;
    const uint8_t* end = cursor->end;
    for (uint32_t i = 0; i < count; ++i) {
        if (p == end) return false;
        const uint32_t b0 = *p++;
        uint32_t magnitude = b0 & 0x3F;
        if (b0 & 0x80) {
            // Bytes 1 to 3 carry 7 bits each and a continuation bit; byte 4 the last 5 bits.
            uint32_t shift = 6, more = 1;
            for (int level = 0; more; ++level) {
                if (p == end) {
                    DeltaDeltaError(level);
                    return false;
                }
                const uint32_t b = *p++;
                if (level == 3) {
                    if (b > 31) {
                        DeltaDeltaError(4);
                        return false;
                    }
                    magnitude |= b << 27;
                    break;
                }
                magnitude |= (b & 0x7F) << shift;
                shift += 7;
                more = b & 0x80;
            }
        }
        const uint32_t value = (b0 & 0x40) ? 2 * last - prior + magnitude : 2 * last - prior - magnitude;
        if (value < last) {
            LogMsgA(LOG_ERROR, "ExpandUnsignedDeltaDeltaVLEToDword() decomp error %u %u %u %u", value, last, prior,
                    magnitude);
            DeltaDeltaError(5);
            return false;
        }
        out[i] = value;
        prior = last;
        last = value;
    }
    cursor->at = p;
    return true;
}

uint64_t DeltaDeltaLoad64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof(w));
    return w;  // the bytes little-endian: byte k in bits 8k to 8k + 7
}

// Pass one: each value's signed second difference (+/- magnitude, wrapping) into out.
// A value ends at its first byte without bit 7 (a fifth byte, at most 31, has it clear), so
// the ends of every value in 16 bytes come from one mask and the values' bytes are read
// independently of each other. Returns the values read (fewer than count where the bytes
// run short of 24 or a value is not plainly valid: the caller reads the rest stepwise).
uint32_t DeltaDeltaReadDifferences(const uint8_t*& at, const uint8_t* end, uint32_t* out, uint32_t count) {
    const uint8_t* p = at;
    uint32_t i = 0;
    while (i < count && end - p >= 24) {
        uint32_t ends;
#if defined(__SSE2__)
        ends = ~(uint32_t)_mm_movemask_epi8(_mm_loadu_si128((const __m128i*)p)) & 0xFFFF;
#else
        ends = 0;
        for (uint32_t k = 0; k < 16; ++k) ends |= (uint32_t)(~p[k] >> 7 & 1) << k;
#endif
        uint32_t start = 0;
        for (; ends && i < count; ends &= ends - 1) {
            const uint32_t last = (uint32_t)__builtin_ctz(ends);
            const uint32_t length = last - start + 1;
            if (length > 5) break;
            const uint64_t w = DeltaDeltaLoad64(p + start) & ((1ull << (8 * length)) - 1);
            if ((w >> 32) > 31) break;
            const uint32_t magnitude = (uint32_t)((w & 0x3F) | (w >> 2 & 0x7F << 6) | (w >> 3 & 0x7F << 13) |
                                                  (w >> 4 & 0x7F << 20) | (w >> 5 & 0x1Full << 27));
            const uint32_t subtract = (uint32_t)(w >> 6 & 1) - 1;  // all ones when bit 6 is clear
            out[i++] = (magnitude ^ subtract) - subtract;
            start = last + 1;
        }
        p += start;
        if (ends && i < count) break;  // a value the stepwise code must judge
        if (!start) break;             // no value ends in 16 bytes: not a valid stream
    }
    at = p;
    return i;
}

// Pass two: the values are the running sum of the running sum of the differences; false
// when one is below the one before it (compared unsigned).
bool DeltaDeltaSum(uint32_t* values, uint32_t count) {
    uint32_t i = 0, slope = 0, last = 0;
    bool falls = false;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi32((int)0x80000000u);
    __m128i slopes = _mm_setzero_si128(), lasts = _mm_setzero_si128(), bad = _mm_setzero_si128();
    for (; i + 4 <= count; i += 4) {
        __m128i x = _mm_loadu_si128((const __m128i*)(values + i));
        x = _mm_add_epi32(x, _mm_slli_si128(x, 4));
        x = _mm_add_epi32(x, _mm_slli_si128(x, 8));
        x = _mm_add_epi32(x, slopes);
        slopes = _mm_shuffle_epi32(x, 0xFF);
        __m128i y = _mm_add_epi32(x, _mm_slli_si128(x, 4));
        y = _mm_add_epi32(y, _mm_slli_si128(y, 8));
        y = _mm_add_epi32(y, lasts);
        const __m128i before = _mm_or_si128(_mm_slli_si128(y, 4), _mm_srli_si128(lasts, 12));
        bad = _mm_or_si128(bad, _mm_cmpgt_epi32(_mm_xor_si128(before, bias), _mm_xor_si128(y, bias)));
        lasts = _mm_shuffle_epi32(y, 0xFF);
        _mm_storeu_si128((__m128i*)(values + i), y);
    }
    falls = _mm_movemask_epi8(bad) != 0;
    slope = (uint32_t)_mm_cvtsi128_si32(slopes);
    last = (uint32_t)_mm_cvtsi128_si32(lasts);
#endif
    for (; i < count; ++i) {
        slope += values[i];
        const uint32_t value = last + slope;
        falls |= value < last;
        values[i] = last = value;
    }
    return !falls;
}

}  // namespace

// Two passes over the same stream: the differences, then their sums four at a time. Any
// stream that is not plainly valid is read again stepwise, which logs what the first bad
// value is and leaves the output as reading value by value does.
bool ExpandUnsignedDeltaDeltaVLEToDword(MdlCursor* cursor, uint32_t* out, uint32_t count) {
    const uint8_t* p = cursor->at;
    uint32_t read = DeltaDeltaReadDifferences(p, cursor->end, out, count);
    // The last few values, where 24 bytes no longer remain, one at a time.
    for (; read < count; ++read) {
        if (p == cursor->end) return DeltaDeltaDecodeStepwise(cursor, out, count);
        const uint32_t b0 = *p++;
        uint32_t magnitude = b0 & 0x3F, shift = 6;
        bool more = b0 & 0x80;
        for (int level = 0; more; ++level) {
            if (p == cursor->end || (level == 3 && *p > 31)) return DeltaDeltaDecodeStepwise(cursor, out, count);
            const uint32_t b = *p++;
            magnitude |= (level == 3 ? b : b & 0x7F) << shift;
            shift += 7;
            more = level < 3 && (b & 0x80);
        }
        out[read] = (b0 & 0x40) ? magnitude : 0u - magnitude;
    }
    if (!DeltaDeltaSum(out, count)) return DeltaDeltaDecodeStepwise(cursor, out, count);
    cursor->at = p;
    return true;
}

bool ExpandSignedDeltaVLEToWord(MdlCursor* cursor, uint16_t* out, uint16_t previous) {
    const uint8_t* p = cursor->at;
    const uint8_t* end = cursor->end;
    if (p == end) {
        SignedDeltaError(0);
        return false;
    }
    const uint32_t b0 = *p++;
    uint32_t magnitude = b0 & 0x3F;
    if (b0 & 0x80) {
        if (p == end) {
            SignedDeltaError(1);
            return false;
        }
        const uint32_t b1 = *p++;
        magnitude |= (b1 & 0x7F) << 6;
        if (b1 & 0x80) {
            if (p == end) {
                SignedDeltaError(2);
                return false;
            }
            const uint32_t b2 = *p++;
            if (b2 > 7) {
                SignedDeltaError(3);
                return false;
            }
            magnitude |= b2 << 13;
        }
    }
    *out = (uint16_t)((b0 & 0x40) ? previous - magnitude : previous + magnitude);
    cursor->at = p;
    return true;
}

void IMdlDecompAnglesToQuat(const uint16_t angles[3], float quat[4]) {
    constexpr double PI = std::numbers::pi;
    float t[3];
    for (int i = 0; i < 3; ++i) t[i] = (float)((double)angles[i] * (2.0 * PI / 65535.0) - PI);
    const float ca = std::cos(t[0]), sa = std::sin(t[0]), cb = std::cos(t[1]), sb = std::sin(t[1]);
    const float cc = std::cos(t[2]), sc = std::sin(t[2]);
    const Mat3 x = {{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}};
    const Mat3 y = {{cb, 0, -sb}, {0, 1, 0}, {sb, 0, cb}};
    const Mat3 z = {{cc, sc, 0}, {-sc, cc, 0}, {0, 0, 1}};
    Mat3 xy, m;
    Mul(x, y, xy);
    Mul(xy, z, m);
    MatrixToQuat(m, quat);
    // Three angles always make a rotation, so this holds for every stored word.
    const float magSq = quat[0] * quat[0] + quat[1] * quat[1] + quat[2] * quat[2] + quat[3] * quat[3];
    ASSERT(std::fabs(1.0f - magSq) <= 0.1f);
}

bool IMdlDecompRotationKeys(Array<uint8_t>* out, MdlCursor* cursor, uint32_t count) {
    if (!count) return true;
    Array<uint32_t> times;
    // Every key takes at least four bytes: a count beyond that is refused before sizing.
    if (!cursor->Fits((uint64_t)count * 4)) return false;
    times.SetCount(count);
    if (!ExpandUnsignedDeltaDeltaVLEToDword(cursor, times.Ptr(), count)) return false;
    for (uint32_t i = 0; i < count; ++i) IMdlPut32(out, times[i]);
    uint16_t angles[3] = {0, 0, 0};
    float previous[4] = {0, 0, 0, 0};
    for (uint32_t i = 0; i < count; ++i) {
        for (int a = 0; a < 3; ++a)
            if (!ExpandSignedDeltaVLEToWord(cursor, &angles[a], angles[a])) return false;
        float q[4];
        IMdlDecompAnglesToQuat(angles, q);
        const bool flip = i == 0 ? q[3] < 0
                                 : q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] +
                                           q[3] * previous[3] < 0;
        for (int c = 0; c < 4; ++c) {
            if (flip) q[c] = -q[c];
            previous[c] = q[c];
            IMdlPutF32(out, q[c]);
        }
    }
    return true;
}
