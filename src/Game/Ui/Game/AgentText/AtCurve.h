// The motion curves of the rising models: three fixed sets of (time, value) keys for scale,
// opacity and vertical offset, evaluated linearly or by a uniform Catmull-Rom spline. Built
// into the program (constant tables); any thread.
#pragma once

#include <cstdint>

constexpr uint32_t FLOATER_SPLINES = 3;
enum EAtCurve : uint32_t { AT_CURVE_SCALE, AT_CURVE_OPACITY, AT_CURVE_OFFSET, AT_CURVES };

struct AtCurveKey {
    float time;
    float value;
};

struct AtCurve {
    bool smooth;
    uint32_t count;
    const AtCurveKey* keys;  // sorted by time
};

// The curve of a set (fatal "m_spline < FLOATER_SPLINES" past the last set).
const AtCurve* AtCurveGet(uint32_t spline, EAtCurve curve);
// The largest last key time of the set's curves: how long a model of that set lives.
float AtCurveDuration(uint32_t spline);
// The curve's value at t seconds: 0 without keys; the first value before the first key, the
// last one past the last key.
float AtCurveEvaluate(const AtCurve* curve, float t);
