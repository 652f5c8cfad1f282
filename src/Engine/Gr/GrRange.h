// The randomness and the key-frame tables the particle effects share: a value range sampled
// uniformly, random vectors with a length in a range (also folded into a hemisphere), and
// colour or scale keys resampled into fixed-rate tables. Every draw comes from the calling
// thread's RandCrt, so a seeded thread replays the same effect exactly; the effects run on
// the interactive thread. Pure functions on caller records otherwise.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// {min, extent}: extent = max − min. min and extent both 0 mean "feature off" to the
// effects that use a range.
struct GrRange {
    float m_min;
    float m_extent;
};

// 2/32767 in single precision: r × GR_RANGE_SIGNED_SCALE − 1 maps a draw onto [−1, 1].
const float GR_RANGE_SIGNED_SCALE = 2.0f / 32767.0f;
// Samples per second of particle age in every ramp (before the caller's count limit).
const float GR_RANGE_RAMP_SAMPLES_PER_SECOND = 60.0f;

// --- Ranges ------------------------------------------------------------------------------

// Fatal unless min <= max ("range.min <= range.max").
void GrRangeSet(GrRange* range, float min, float max);
// min when the extent is 0 (no draw), else min + r × extent / 32767 from one draw.
float GrRangeSample(const GrRange* range);
// One draw as r / 32767 in [0, 1], and as r × GR_RANGE_SIGNED_SCALE − 1 in [−1, 1].
float GrRangeRandomUnit();
float GrRangeRandomSigned();

// {0, 0}: the zero vector, no draw. min 0: a point uniform in the ball of radius extent.
// Otherwise a uniform direction scaled by GrRangeSample, so the length is uniform in the
// range (points crowd towards the inner radius). Draws until a candidate is accepted.
MathVec3* GrRangeRandomVector(MathVec3* out, const GrRange* range);
// GrRangeRandomVector negated when it points away from direction (any length); a result
// exactly perpendicular to it is kept.
MathVec3* GrRangeRandomHemisphere(MathVec3* out, const GrRange* range, const MathVec3* direction);

// --- Ramps -------------------------------------------------------------------------------
// A ramp is keyCount >= 2 keys (times in seconds, non-decreasing) resampled every 1/rate
// seconds of age into sampleCount entries: a linear blend through the keys, holding the first
// key before keyTimes[0] and the last after the final time.

// The sample count for the longest lifetime (seconds): min(floor(lifetime × 60) + 1,
// maxSamples); *outRate = (count − 1) / lifetime, 0 for a single sample. Fatal for a
// negative lifetime.
uint32_t GrRangeRampCount(float lifetimeMax, uint32_t maxSamples, float* outRate);
// Colours blend each of the four bytes separately, truncating towards zero.
void GrRangeRampResampleColor(uint32_t* out, uint32_t sampleCount, float rate, uint32_t keyCount,
                              const float* keyTimes, const uint32_t* keyColors);
void GrRangeRampResampleFloat(float* out, uint32_t sampleCount, float rate, uint32_t keyCount,
                              const float* keyTimes, const float* keyValues);
// The entry for an age: age × rate rounded to the nearest integer. Not clamped: callers
// whose ages can pass the longest lifetime clamp it to their count − 1.
uint32_t GrRangeRampIndex(float age, float rate);
