#include "Engine/Gr/GrCull.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransform.h"

namespace {

constexpr float GR_CULL_TOLERANCE = 0.1f;

// The x extent, within the band [y0, y1], of the segment a-b; false when it misses.
bool SegmentInBand(const MathVec3& a, const MathVec3& b, float y0, float y1, float* xa, float* xb) {
    float ya = a.y, yb = b.y;
    if (std::max(ya, yb) < y0 || std::min(ya, yb) > y1) return false;
    auto xAt = [&](float y) {
        if (ya == yb) return a.x;
        float t = (y - ya) / (yb - ya);
        return a.x + (b.x - a.x) * std::clamp(t, 0.0f, 1.0f);
    };
    // The part of the segment inside the band runs between these two y values.
    float lo = std::max(std::min(ya, yb), y0);
    float hi = std::min(std::max(ya, yb), y1);
    float p = ya == yb ? std::min(a.x, b.x) : xAt(lo);
    float q = ya == yb ? std::max(a.x, b.x) : xAt(hi);
    *xa = std::min(p, q);
    *xb = std::max(p, q);
    return true;
}

}  // namespace

void GrCullGridFootprintOf(const MathVec3* points, uint32_t count, const MathVec2& gridStep, int32_t rowMin,
                           int32_t rowMax, GrGridSpan* spans, GrGridBounds* bounds) {
    ASSERT_TEXT(gridStep.x > 0, "gridStep.x > 0");
    ASSERT_TEXT(gridStep.y > 0, "gridStep.y > 0");
    ASSERT_TEXT(spans || rowMin == rowMax, "horzLineData || (horzLineRange.min == horzLineRange.max)");
    ASSERT_TEXT(spans || bounds, "horzLineData || overallBounds");
    // The hull's extent in a band is reached on its boundary, whose edges are among the
    // segments between the points; the other segments lie inside it and change nothing.
    for (int32_t i = rowMin; i < rowMax && spans; ++i) {
        float y0 = (float)i * gridStep.y, y1 = (float)(i + 1) * gridStep.y;
        float x0 = INFINITY, x1 = -INFINITY;
        for (uint32_t a = 0; a < count; ++a) {
            for (uint32_t b = a; b < count; ++b) {
                float xa, xb;
                if (!SegmentInBand(points[a], points[b], y0, y1, &xa, &xb)) continue;
                x0 = std::min(x0, xa);
                x1 = std::max(x1, xb);
            }
        }
        if (x0 > x1) {
            spans[i - rowMin] = {0, 0};
            continue;
        }
        ASSERT_TEXT(x1 + GR_CULL_TOLERANCE >= x0, "x1 + TOLERANCE >= x0");
        spans[i - rowMin] = {(int32_t)std::floor(x0 / gridStep.x), (int32_t)std::ceil(x1 / gridStep.x)};
    }
    if (bounds) {
        float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (uint32_t a = 0; a < count; ++a) {
            x0 = std::min(x0, points[a].x);
            x1 = std::max(x1, points[a].x);
            y0 = std::min(y0, points[a].y);
            y1 = std::max(y1, points[a].y);
        }
        *bounds = {(int32_t)std::floor(x0 / gridStep.x), (int32_t)std::floor(y0 / gridStep.y),
                   (int32_t)std::ceil(x1 / gridStep.x), (int32_t)std::ceil(y1 / gridStep.y)};
    }
}

void GrCullGridFootprint(const MathVec2& gridStep, int32_t rowMin, int32_t rowMax, GrGridSpan* spans,
                         GrGridBounds* bounds) {
    const MathPlane* planes;
    const MathVec3* points;
    GrFrustumGetPlanes(GrTransformGetFrustum(), &planes, &points);
    GrCullGridFootprintOf(points, 5, gridStep, rowMin, rowMax, spans, bounds);
}
