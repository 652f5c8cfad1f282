// Key tracks: the key search and the interpolation of vectors, quaternions and colours.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Model/Intern/MdlAnimKeys.h"

// The last key at or before t of those before the last, t lying after the first key.
static uint32_t Bisect(const int32_t* times, uint32_t n, int32_t t) {
    // Keeps times[hi] > t, and times[l] <= t once l has moved. For times 0, 10, 20, 30 and t = 20,
    // l goes 0, 1, 2 and 2 is returned; the last key is never returned.
    uint32_t l = 0, hi = n - 1;
    while (hi - l >= 2) {
        const uint32_t mid = l + (hi - l) / 2;
        if (times[mid] > t)
            hi = mid;
        else
            l = mid;
    }
    return l;
}

void AnimKeyFind(const int32_t* times, uint32_t n, int32_t t, uint32_t* lo, float* fraction) {
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    if (t <= times[0]) {
        *lo = 0;
        *fraction = 0;
        return;
    }
    // Names the last pair with fraction 1, not the last key, so callers can always read key lo +
    // 1.
    if (t >= times[n - 1]) {
        *lo = n - 2;
        *fraction = 1;
        return;
    }
    const uint32_t l = Bisect(times, n, t);
    // Equal neighbouring times would divide by zero below; the differences are taken in 64 bits so
    // that distant keys cannot overflow.
    ASSERT_TEXT(times[l + 1] > times[l], "keyTimes[lo+1]>keyTimes[lo]");
    *lo = l;
    *fraction = (float)((int64_t)t - times[l]) / (float)((int64_t)times[l + 1] - times[l]);
}

// Unlike AnimKeyFind this can return the last key, as nothing is interpolated. A time before the
// first key gives 0.
uint32_t AnimKeyFindStep(const int32_t* times, uint32_t n, int32_t t) {
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    if (t >= times[n - 1]) return n - 1;
    return Bisect(times, n, t);
}

void AnimKeyLerpVec3(const MdlKeyTrack& track, int32_t t, float out[3]) {
    uint32_t lo;
    float f;
    AnimKeyFind(track.times, track.count, t, &lo, &f);
    const float* a = track.values + 3 * lo;
    for (int i = 0; i < 3; ++i) out[i] = a[i] + f * (a[3 + i] - a[i]);
}

void AnimKeySampleQuat(const MdlKeyTrack& track, int32_t t, float out[4]) {
    uint32_t lo;
    float f;
    AnimKeyFind(track.times, track.count, t, &lo, &f);
    QuatNlerp(track.values + 4 * lo, track.values + 4 * lo + 4, f, out);
}

// Differences are signed so that channels can fall: 200 to 100 at f = 0.25 gives 175. Results are
// truncated, and f and alphaScale must keep them within 0 to 255.
void AnimKeySampleColor(const uint8_t a[4], const uint8_t b[4], float f, float alphaScale, uint8_t out[4]) {
    for (int i = 0; i < 3; ++i) out[i] = (uint8_t)(int32_t)(f * (float)((int32_t)b[i] - a[i]) + (float)a[i]);
    out[3] = (uint8_t)(int32_t)(alphaScale * (f * (float)((int32_t)b[3] - a[3]) + (float)a[3]));
}

void QuatNlerp(const float a[4], const float b[4], float t, float out[4]) {
    const float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation, so a negative dot product flips b to blend along the shorter
    // arc.
    const float s = d < 0 ? -1.0f : 1.0f;
    const float ta = 1 - t, tb = t * s;
    float m = 0;
    for (int i = 0; i < 4; ++i) {
        out[i] = a[i] * ta + b[i] * tb;
        m += out[i] * out[i];
    }
    if (m > 1.1f || m < 0.9f) {
        // Leaves out all zero, which is not a rotation.
        if (m == 0) return;  // nothing to normalise: the keys cancel out
        const float root = std::sqrt(m);
        for (int i = 0; i < 4; ++i) out[i] /= root;
        return;
    }
    // Two Newton steps towards 1 / sqrt(m) from a guess of 1, close enough only near m = 1. At m =
    // 0.9, k is about 1.05407 against the exact 1.05409.
    const float e = 3 - m;
    const float k = e * (12 - m * e * e) * 0.0625f;
    for (int i = 0; i < 4; ++i) out[i] *= k;
}

// Expects a unit quaternion, as nothing is normalised here; other lengths distort the matrix.
void QuatToMatrix(const float q[4], const float translation[3], float rows[3][4]) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    rows[0][0] = 1 - 2 * (y * y + z * z);
    rows[0][1] = 2 * (x * y + z * w);
    rows[0][2] = 2 * (x * z - y * w);
    rows[0][3] = translation[0];
    rows[1][0] = 2 * (x * y - z * w);
    rows[1][1] = 1 - 2 * (x * x + z * z);
    rows[1][2] = 2 * (y * z + x * w);
    rows[1][3] = translation[1];
    rows[2][0] = 2 * (x * z + y * w);
    rows[2][1] = 2 * (y * z - x * w);
    rows[2][2] = 1 - 2 * (x * x + y * y);
    rows[2][3] = translation[2];
}

void QuatNlerpToMatrix(const float a[4], const float b[4], float t, const float translation[3], float rows[3][4]) {
    float q[4];
    QuatNlerp(a, b, t, q);
    QuatToMatrix(q, translation, rows);
}
