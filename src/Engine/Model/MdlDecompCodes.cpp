// The key codecs of stored skeletons: key times as unsigned delta-delta codes, Euler angles
// as signed delta codes, and the rotation keys they make.

#include <cmath>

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

}  // namespace

bool ExpandUnsignedDeltaDeltaVLEToDword(MdlCursor* cursor, uint32_t* out, uint32_t count) {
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
    constexpr double PI = 3.14159265358979323846;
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
