#include "Engine/Map/Terrain/TrnQueryLine.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Clips t in [*t0, *t1] to where a + t d lies within [0, limit]; false when nothing is left.
bool ClipAxis(float a, float d, float limit, float* t0, float* t1) {
    if (d == 0.0f) return a >= 0.0f && a <= limit;
    float lo = (0.0f - a) / d, hi = (limit - a) / d;
    if (lo > hi) std::swap(lo, hi);
    *t0 = std::max(*t0, lo);
    *t1 = std::min(*t1, hi);
    return *t0 <= *t1;
}

// Every t strictly inside (t0, t1) where a + t d is a whole number.
void Crossings(float a, float d, float t0, float t1, std::vector<float>* out) {
    if (d == 0.0f) return;
    const float u0 = a + t0 * d, u1 = a + t1 * d;
    const float lo = std::min(u0, u1), hi = std::max(u0, u1);
    for (float k = std::floor(lo) + 1.0f; k < hi; k += 1.0f) {
        const float t = (k - a) / d;
        if (t > t0 && t < t1) out->push_back(t);
    }
}

// The ground at cell coordinates (u, v): u east and v south from the north-west vertex.
float Altitude(TrnTerrain* terrain, float u, float v) {
    const uint32_t i = std::min((uint32_t)std::max(u, 0.0f), terrain->dims[0] - 1);
    const uint32_t j = std::min((uint32_t)std::max(v, 0.0f), terrain->dims[1] - 1);
    const float fu = std::clamp(u - (float)i, 0.0f, 1.0f), fv = std::clamp(v - (float)j, 0.0f, 1.0f);
    TrnSampleMap<float>& h = terrain->mapMgr.heights;
    const float nw = h.At(i, j), ne = h.At(i + 1, j), sw = h.At(i, j + 1), se = h.At(i + 1, j + 1);
    if (fu + fv <= 1.0f) return nw + fu * (ne - nw) + fv * (sw - nw);
    return se + (1.0f - fu) * (sw - se) + (1.0f - fv) * (ne - se);
}

}  // namespace

uint32_t TrnLineQuery(TrnTerrain* terrain, const MathVec2& from, const MathVec2& to, Array<MathVec3>* points) {
    ASSERT(terrain);
    ASSERT(points);
    const MathRect& r = terrain->rect;
    const float ax = (from.x - r.x0) / TRN_XY_DIST, ay = (r.y1 - from.y) / TRN_XY_DIST;
    const float dx = (to.x - r.x0) / TRN_XY_DIST - ax, dy = (r.y1 - to.y) / TRN_XY_DIST - ay;
    float t0 = 0.0f, t1 = 1.0f;
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(dx) && std::isfinite(dy))) return 0;
    if (!ClipAxis(ax, dx, (float)terrain->dims[0], &t0, &t1) || !ClipAxis(ay, dy, (float)terrain->dims[1], &t0, &t1))
        return 0;
    std::vector<float> ts = {t0};
    if (dx == 0.0f && dy == 0.0f) t1 = t0;  // a point: one answer
    Crossings(ax, dx, t0, t1, &ts);
    Crossings(ay, dy, t0, t1, &ts);
    Crossings(ax + ay, dx + dy, t0, t1, &ts);  // the diagonals u + v = k
    ts.push_back(t1);
    std::sort(ts.begin(), ts.end());
    ts.erase(std::unique(ts.begin(), ts.end()), ts.end());
    for (float t : ts) {
        const float u = ax + t * dx, v = ay + t * dy;
        points->Add({r.x0 + TRN_XY_DIST * u, r.y1 - TRN_XY_DIST * v, Altitude(terrain, u, v)});
    }
    return (uint32_t)ts.size();
}

uint32_t TrnQueryLight(TrnTerrain* terrain, const uint32_t coord[2]) {
    ASSERT(terrain);
    return terrain->mapMgr.intensity.At(std::min(coord[0], terrain->dims[0]), std::min(coord[1], terrain->dims[1]));
}
