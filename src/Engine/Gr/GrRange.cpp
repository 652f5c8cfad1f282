/*
 * Turns RandCrt draws into numbers and vectors within a range, and turns key lists into evenly
 * spaced tables. For a ramp, GrRangeRampCount comes first; its count and rate go to a resample
 * function, and the same rate must later go to GrRangeRampIndex. The number and order of draws are
 * part of the behaviour, since changing either shifts what a seeded thread produces next.
 */
#include "Engine/Gr/GrRange.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/RandCrt.h"

void GrRangeSet(GrRange* range, float min, float max) {
    ASSERT_TEXT(min <= max, "range.min <= range.max");
    range->m_min = min;
    range->m_extent = max - min;
}

float GrRangeSample(const GrRange* range) {
    // Returns without a draw, so a fixed range leaves the random sequence where it was.
    if (range->m_extent == 0.0f) return range->m_min;
    double r = (double)RandCrt();
    // Both ends can occur: with min 2 and extent 6, a draw of 0 gives 2 and a draw of 32767 gives
    // 8.
    return range->m_min + (float)(r * (double)range->m_extent / (double)RAND_CRT_MAX);
}

float GrRangeRandomUnit() { return (float)RandCrt() / (float)RAND_CRT_MAX; }

float GrRangeRandomSigned() { return (float)RandCrt() * GR_RANGE_SIGNED_SCALE - 1.0f; }

MathVec3* GrRangeRandomVector(MathVec3* out, const GrRange* range) {
    if (range->m_min == 0.0f) {
        float radius = range->m_extent;
        if (radius == 0.0f) {
            *out = MathVec3{0.0f, 0.0f, 0.0f};
            return out;
        }
        // Rejection from the enclosing cube keeps the ball uniformly filled.
        float factor = 2.0f * radius / (float)RAND_CRT_MAX;
        float radiusSq = radius * radius;
        for (;;) {
            // Each try takes three draws, and about half the cube lies outside the ball, so the
            // number of draws varies.
            float x = (float)RandCrt() * factor - radius;
            float y = (float)RandCrt() * factor - radius;
            float z = (float)RandCrt() * factor - radius;
            if (x * x + y * y + z * z <= radiusSq) {
                *out = MathVec3{x, y, z};
                return out;
            }
        }
    }
    for (;;) {
        float x = GrRangeRandomSigned();
        float y = GrRangeRandomSigned();
        float z = GrRangeRandomSigned();
        float lengthSq = x * x + y * y + z * z;
        // Outside the unit ball the directions would crowd towards the cube's corners.
        if (lengthSq == 0.0f || lengthSq > 1.0f) continue;
        float length = lengthSq;
        MathSqrt(&length);
        // The length is drawn only once a direction is accepted, so rejected tries take no draw
        // for it.
        float scale = GrRangeSample(range);
        *out = MathVec3{x / length * scale, y / length * scale, z / length * scale};
        return out;
    }
}

MathVec3* GrRangeRandomHemisphere(MathVec3* out, const GrRange* range, const MathVec3* direction) {
    GrRangeRandomVector(out, range);
    // Only the sign of the dot product matters. Negating all three parts keeps the length.
    if (out->x * direction->x + out->y * direction->y + out->z * direction->z < 0.0f) {
        out->x = -out->x;
        out->y = -out->y;
        out->z = -out->z;
    }
    return out;
}

uint32_t GrRangeRampCount(float lifetimeMax, uint32_t maxSamples, float* outRate) {
    // The extra sample covers both ends: 1 second gives 61 samples at rate 60, so the last one
    // falls at the full lifetime. A limit of 32 gives rate 31 over the same second.
    uint32_t count = MathFloorToUnsigned(lifetimeMax * GR_RANGE_RAMP_SAMPLES_PER_SECOND) + 1;
    if (count > maxSamples) count = maxSamples;
    *outRate = count > 1 ? (float)(count - 1) / lifetimeMax : 0.0f;
    return count;
}

namespace {

// Walks the keys as the sample time grows; `Blend` mixes (prev, next, u).
template <typename Value, typename Blend>
void GrRangeRampResample(Value* out, uint32_t sampleCount, float rate, uint32_t keyCount, const float* keyTimes,
                         const Value* keyValues, Blend blend) {
    ASSERT(keyCount >= 2);
    // The time adds the single-precision step once per sample (not j × step) and keeps the
    // sum in double: summed in single precision, 60 steps of 1/60 s fall short of 1 s and a
    // one-second ramp would never reach its last key.
    float step = rate > 0.0f ? 1.0f / rate : 0.0f;
    double time = 0.0;
    float prevTime = 0.0f;
    // Both values start as the first key, so any blend before its time yields that key.
    Value prevValue = keyValues[0];
    float nextTime = keyTimes[0];
    Value nextValue = keyValues[0];
    uint32_t key = 0;
    for (uint32_t sample = 0; sample < sampleCount; ++sample, time += step) {
        // A loop, because one step may pass several keys. Past the last key, prev and next become
        // the same key and its value holds. With keys 10 at 0 s and 20 at 1 s and rate 2, the
        // samples are 10, 15 and 20.
        while (time > nextTime && key < keyCount) {
            prevTime = nextTime;
            prevValue = nextValue;
            ++key;
            if (key < keyCount) {
                nextTime = keyTimes[key];
                nextValue = keyValues[key];
            }
        }
        float u = 0.0f;
        // Keys with equal times leave u at 0 instead of dividing by zero.
        if (prevTime < nextTime) u = time < nextTime ? (float)((time - prevTime) / (nextTime - prevTime)) : 1.0f;
        out[sample] = blend(prevValue, nextValue, u);
    }
}

}  // namespace

void GrRangeRampResampleColor(uint32_t* out, uint32_t sampleCount, float rate, uint32_t keyCount,
                              const float* keyTimes, const uint32_t* keyColors) {
    GrRangeRampResample(out, sampleCount, rate, keyCount, keyTimes, keyColors,
                        [](uint32_t prev, uint32_t next, float u) {
                            uint32_t color = 0;
                            for (uint32_t shift = 0; shift < 32; shift += 8) {
                                float a = (float)((prev >> shift) & 0xFF);
                                float b = (float)((next >> shift) & 0xFF);
                                // Halfway from 0 to 255 is 127.5, stored as 127.
                                color |= (uint32_t)(b * u + a * (1.0f - u)) << shift;
                            }
                            return color;
                        });
}

void GrRangeRampResampleFloat(float* out, uint32_t sampleCount, float rate, uint32_t keyCount,
                              const float* keyTimes, const float* keyValues) {
    // Weighting both ends gives exactly next at u = 1, which prev + (next - prev) * u may miss by
    // rounding.
    GrRangeRampResample(out, sampleCount, rate, keyCount, keyTimes, keyValues,
                        [](float prev, float next, float u) { return prev * (1.0f - u) + next * u; });
}

// At rate 60 an age of 0.51 s gives 30.6, so entry 31. A rate of 0 gives entry 0.
uint32_t GrRangeRampIndex(float age, float rate) { return MathRoundToUnsigned(age * rate); }
