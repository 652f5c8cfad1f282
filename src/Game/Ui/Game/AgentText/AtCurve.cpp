/*
 * Looks up and evaluates keyed curves held in constant tables. AtCurveGet returns a pointer into
 * CURVES, valid for the whole run; AtCurveEvaluate finds the two keys around a time and blends
 * them, and AtCurveDuration takes the longest curve of a set. Nothing here changes at run time, so
 * the calls need no order.
 */
#include "Game/Ui/Game/AgentText/AtCurve.h"

#include "Base/Rtl/Err.h"

namespace {

// Set 0: numbers above 0 (healing); set 1: numbers of 0 and below (damage); set 2: texts.
constexpr AtCurveKey SCALE_0[] = {{0.0f, 0.757401f}};
// The first value is not 0 because AtModelFloat::Tick destroys a frame whose opacity is exactly 0.
constexpr AtCurveKey OPACITY_0[] = {{0.0f, 0.001f},      {0.200865f, 0.37137f}, {0.424039f, 1.0f},
                                    {0.837391f, 1.0f},   {1.080876f, 0.37137f}, {1.25f, 0.0f}};
constexpr AtCurveKey OFFSET_0[] = {{0.0f, 42.102146f}, {1.25f, 150.0f}};
constexpr AtCurveKey SCALE_1[] = {{0.0f, 0.757401f}, {0.07879f, 1.230104f}, {0.248886f, 0.88414f}};
constexpr AtCurveKey OPACITY_1[] = {{0.0f, 1.0f}, {1.12f, 1.0f}, {1.25f, 0.0f}};
constexpr AtCurveKey OFFSET_1[] = {{0.0f, 42.102146f}, {1.25f, 150.0f}};
constexpr AtCurveKey SCALE_2[] = {{0.0f, 0.432134f}, {0.218691f, 0.757401f}};
constexpr AtCurveKey OPACITY_2[] = {{0.0f, 1.0f}, {1.12f, 1.0f}, {1.25f, 0.0f}};
constexpr AtCurveKey OFFSET_2[] = {{0.0f, 22.102146f}};

template <uint32_t N>
constexpr AtCurve Curve(bool smooth, const AtCurveKey (&keys)[N]) {
    return {smooth, N, keys};
}

// Each row must follow the order of EAtCurve, which AtCurveGet uses as the column index.
constexpr AtCurve CURVES[FLOATER_SPLINES][AT_CURVES] = {
    {Curve(true, SCALE_0), Curve(true, OPACITY_0), Curve(false, OFFSET_0)},
    {Curve(true, SCALE_1), Curve(true, OPACITY_1), Curve(true, OFFSET_1)},
    {Curve(false, SCALE_2), Curve(false, OPACITY_2), Curve(false, OFFSET_2)},
};

// Gives p1 at f 0 and p2 at f 1 but can overshoot between them, so a caller has to clamp where a
// range matters.
float CatmullRom(float p0, float p1, float p2, float p3, float f) {
    const float f2 = f * f, f3 = f2 * f;
    return 0.5f * (2.0f * p1 + (p2 - p0) * f + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * f2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * f3);
}

}  // namespace

const AtCurve* AtCurveGet(uint32_t spline, EAtCurve curve) {
    ASSERT_TEXT(spline < FLOATER_SPLINES, "m_spline < FLOATER_SPLINES");
    ASSERT_TEXT(curve < AT_CURVES, "curve < AT_CURVES");
    return &CURVES[spline][curve];
}

float AtCurveDuration(uint32_t spline) {
    float duration = 0.0f;
    for (uint32_t c = 0; c < AT_CURVES; ++c) {
        const AtCurve* curve = AtCurveGet(spline, (EAtCurve)c);
        // Keys are sorted, so the last is the latest; set 2 ends at 0.218691, 1.25 and 0, giving
        // 1.25.
        if (curve->count && curve->keys[curve->count - 1].time > duration) duration = curve->keys[curve->count - 1].time;
    }
    return duration;
}

float AtCurveEvaluate(const AtCurve* curve, float t) {
    const uint32_t n = curve->count;
    if (!n) return 0.0f;
    const AtCurveKey* k = curve->keys;
    uint32_t end = 0;
    while (end < n && k[end].time < t) ++end;
    if (end == n || n == 1) return k[n - 1].value;
    const uint32_t start = end ? end - 1 : 0;
    if (t < k[start].time) return k[start].value;
    const float span = k[end].time - k[start].time;
    const float f = span != 0.0f ? (t - k[start].time) / span : 0.0f;
    // Set 2's opacity at 1.185 s lies halfway between the keys at 1.12 and 1.25, so 1 and 0 blend
    // to 0.5.
    if (!curve->smooth) return k[start].value + f * (k[end].value - k[start].value);
    // The neighbours outside the keys repeat the end values.
    const float before = start ? k[start - 1].value : k[start].value;
    const float after = end + 1 < n ? k[end + 1].value : k[end].value;
    return CatmullRom(before, k[start].value, k[end].value, after, f);
}
