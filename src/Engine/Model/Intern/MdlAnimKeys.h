// Key tracks and their sampling: the key search, linear and normalised-linear
// interpolation, colour keys and the rotation matrix of a quaternion. The loader makes sure
// every sampled track has at least two keys at strictly increasing times, so the checks here
// are the engine's own invariants. No state: any thread.
#pragma once

#include <cstdint>

#include "Engine/Model/Intern/MdlData.h"

// The key pair around t: lo and the fraction between key lo and lo + 1. At or before the
// first key: 0 and 0; at or after the last: n - 2 and 1; a time equal to a key time makes
// that key lo with fraction 0.
void AnimKeyFind(const int32_t* times, uint32_t n, int32_t t, uint32_t* lo, float* fraction);
// The last key at or before t (0 before the first): the step tracks' toggle count.
uint32_t AnimKeyFindStep(const int32_t* times, uint32_t n, int32_t t);
// A 3-float track at t (keys required).
void AnimKeyLerpVec3(const MdlKeyTrack& track, int32_t t, float out[3]);
// A quaternion track at t (keys required).
void AnimKeySampleQuat(const MdlKeyTrack& track, int32_t t, float out[4]);
// A colour key pair (bytes: three channels, then alpha) at fraction f: channels truncated
// from their signed difference, alpha scaled by alphaScale. The bytes come back in order.
void AnimKeySampleColor(const uint8_t a[4], const uint8_t b[4], float f, float alphaScale, uint8_t out[4]);

// Normalised linear interpolation along the shorter arc; the length is restored by two
// Newton steps near 1, by a square root farther off.
void QuatNlerp(const float a[4], const float b[4], float t, float out[4]);
// The three rows (translation last) of the rotation of q = (x, y, z, w) and translation.
void QuatToMatrix(const float q[4], const float translation[3], float rows[3][4]);
void QuatNlerpToMatrix(const float a[4], const float b[4], float t, const float translation[3], float rows[3][4]);
