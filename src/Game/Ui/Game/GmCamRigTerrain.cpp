#include "Game/Ui/Game/GmCamRigTerrain.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Log.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapPath.h"

// The rig against the ground. The sight line to the camera is lifted over the terrain's
// profile between the look-at point and the camera; the camera itself is kept out of the
// terrain by a sphere dropped onto the cells around it.

namespace {

constexpr float GM_CAM_PROFILE_CLEARANCE = 40.0f;  // over the terrain at the camera's distance
constexpr float GM_CAM_PROFILE_NEAR = 25.0f;       // nearer terrain does not steepen the line
constexpr float GM_CAM_DROP = 10000.0f;            // the sphere starts this far above the camera

bool s_profileLogged;  // a missing profile is logged once until a profile comes again

MathVec3 Sub(const MathVec3& a, const MathVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MathVec3 Add(const MathVec3& a, const MathVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MathVec3 Scale(const MathVec3& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float Dot(const MathVec3& a, const MathVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The slope the sight line needs where it first reaches the camera's sphere, given the points
// (horizontal distance, -, height over the look-at point less the clearance) before it.
float SlopeAtStop(const Array<MathVec3>& points, uint32_t i, float m, float distance) {
    while (i < points.Count() && points[i].x == points[i - 1].x) ++i;
    if (i >= points.Count()) return m;
    const MathVec3& prev = points[i - 1];
    const MathVec3& curr = points[i];
    if (!(curr.x > prev.x)) {
        LogMsgA(LOG_ERROR, "GmCam: terrain profile goes back (%g after %g); sight line kept", curr.x, prev.x);
        return m;
    }
    if (!(curr.z < curr.x * m)) return m;
    const float k = (curr.z - prev.z) / (curr.x - prev.x);
    const float b = curr.z - curr.x * k;
    const float xi = k != m ? b / (m - k) : curr.x;
    if (xi * xi + (xi * m) * (xi * m) >= distance * distance) return m;
    // Where the terrain's line meets the camera's sphere.
    const float a2 = k * k + 1.0f, b2 = 2.0f * k * b;
    const float disc = b2 * b2 - 4.0f * a2 * (b * b - distance * distance);
    if (!(disc >= 0.0f)) return m;
    const float x = (std::sqrt(disc) - b2) / (2.0f * a2);
    if (!(x > 0.0f)) return m;
    return (k * x + b) / x;
}

float ProfileSlope(GmCamState& state, const MathVec2& d, float m0, float distance, const MathVec3& target) {
    if (distance == 0.0f) return m0;
    Array<MathVec3>& points = state.m_lineList;
    points.SetCount(0);
    MathRect rect;
    MapGetRect(&rect);
    if (rect.x0 < rect.x1)
        MapQueryTerrainLine({target.x, target.y}, {target.x - distance * d.x, target.y - distance * d.y}, &points);
    // Map data: a segment off the terrain gives no profile, which leaves the sight line as it is.
    if (points.Count() < 2) {
        if (!s_profileLogged)
            LogMsgA(LOG_ERROR, "GmCam: terrain profile of %u points at (%g, %g); pitch kept", points.Count(),
                    target.x, target.y);
        s_profileLogged = true;
        return m0;
    }
    s_profileLogged = false;
    for (uint32_t i = 0; i < points.Count(); ++i) {
        MathVec3& p = points[i];
        const float x = std::sqrt((p.x - target.x) * (p.x - target.x) + (p.y - target.y) * (p.y - target.y));
        p = {x, 0.0f, p.z - GM_CAM_PROFILE_CLEARANCE * x / distance - target.z};
    }
    float m = m0;
    for (uint32_t i = 1; i < points.Count(); ++i) {
        const float x = points[i].x, z = points[i].z;
        const float zc = std::fmin(x * m, z);
        if (zc * zc + x * x >= distance * distance) return SlopeAtStop(points, i, m, distance);
        if (x >= GM_CAM_PROFILE_NEAR) m = std::fmin(m, z / x);
    }
    return m;
}

// The two triangles of a cell, corners (x, y) at the cell's north-west.
void CellTriangles(const GmCamTerrainGrid& grid, uint32_t column, uint32_t row, MathVec3 tris[2][3]) {
    const float x = grid.rect.x0 + GM_CAM_CELL * (float)column, y = grid.rect.y1 - GM_CAM_CELL * (float)row;
    const MathVec3 v00 = {x, y, grid.height(grid.user, column, row)};
    const MathVec3 v01 = {x + GM_CAM_CELL, y, grid.height(grid.user, column + 1, row)};
    const MathVec3 v10 = {x, y - GM_CAM_CELL, grid.height(grid.user, column, row + 1)};
    const MathVec3 v11 = {x + GM_CAM_CELL, y - GM_CAM_CELL, grid.height(grid.user, column + 1, row + 1)};
    tris[0][0] = v00, tris[0][1] = v01, tris[0][2] = v10;
    tris[1][0] = v10, tris[1][1] = v01, tris[1][2] = v11;
}

// The nearest point to p on the segment a..b.
MathVec3 ClosestOnSegment(const MathVec3& p, const MathVec3& a, const MathVec3& b) {
    const MathVec3 ab = Sub(b, a);
    const float len = Dot(ab, ab);
    float t = len > 0.0f ? Dot(Sub(p, a), ab) / len : 0.0f;
    t = std::fmin(std::fmax(t, 0.0f), 1.0f);
    return Add(a, Scale(ab, t));
}

// A current map's height at a cell corner (the grid's user is null).
float MapCornerHeight(const void*, uint32_t column, uint32_t row) {
    TrnSampleIter<float> iter;
    MapGetTerrainHeightIter(&iter, {column, row, column + 1, row + 1});
    return iter.Get();
}

// A cell index, whole and not negative, capped at the count.
uint32_t CellIndex(float cells, uint32_t count) { return cells >= (float)count ? count : (uint32_t)cells; }

}  // namespace

float GmCamTerrainLift(GmCamState& state, const MathVec2& direction, float pitch, float distance,
                       const MathVec3& target) {
    if ((direction.x == 0.0f && direction.y == 0.0f) || (state.flags & GM_CAM_FLAG_NO_TERRAIN)) return pitch;
    const float m0 = -std::tan(pitch);
    const float m = ProfileSlope(state, direction, m0, distance, target);
    return m != m0 ? -std::atan(m) : pitch;
}

bool GmCamSegmentBlocked(const MathVec3& from, const MathVec3& to, uint32_t flags, float* fraction) {
    const float p[3] = {from.x, from.y, from.z}, q[3] = {to.x, to.y, to.z};
    return MapQueryLine(p, q, flags, fraction, 0.0f) != 0;
}

float GmCamSweepSphere(const MathVec3& centre, float radius, const MathVec3& direction, float limit,
                       const MathVec3 triangle[3]) {
    MathVec3 n = Cross(Sub(triangle[1], triangle[0]), Sub(triangle[2], triangle[0]));
    const float length = std::sqrt(Dot(n, n));
    if (!(length > 0.0f)) return limit;
    n = Scale(n, 1.0f / length);
    const float offset = -Dot(n, triangle[0]);
    const float above = Dot(n, centre) + offset;
    if (above < radius) return limit;
    const float approach = Dot(n, direction);
    const float signedDistance = above - radius;  // of the sphere's nearest point to the plane
    if (!(approach < 0.0f) || signedDistance / limit > -approach) return limit;
    float t = -signedDistance / approach;
    const MathVec3 contact = Add(Sub(centre, Scale(n, radius)), Scale(direction, t));
    // Barycentric coordinates of the contact in the triangle.
    const MathVec3 e0 = Sub(triangle[1], triangle[0]), e1 = Sub(triangle[2], triangle[0]), w = Sub(contact, triangle[0]);
    const float d00 = Dot(e0, e0), d01 = Dot(e0, e1), d11 = Dot(e1, e1), d20 = Dot(w, e0), d21 = Dot(w, e1);
    const float denom = d00 * d11 - d01 * d01;
    const float u = (d11 * d20 - d01 * d21) / denom, v = (d00 * d21 - d01 * d20) / denom;
    if (!(u >= 0.0f && v >= 0.0f && u + v <= 1.0f)) {
        // Outside: the sphere meets the triangle's rim first, near the nearest edge point.
        MathVec3 edge = ClosestOnSegment(contact, triangle[0], triangle[1]);
        float best = Dot(Sub(contact, edge), Sub(contact, edge));
        for (int i = 1; i < 3; ++i) {
            const MathVec3 e = ClosestOnSegment(contact, triangle[i], triangle[(i + 1) % 3]);
            const float dist = Dot(Sub(contact, e), Sub(contact, e));
            if (dist < best) best = dist, edge = e;
        }
        const MathVec3 m = Sub(centre, edge);
        const float b = Dot(m, direction), c = Dot(m, m) - radius * radius;
        if (c > 0.0f && b > 0.0f) return limit;
        const float disc = b * b - c;
        if (disc < 0.0f) return limit;
        t = std::fmax(-b - std::sqrt(disc), 0.0f);
    }
    return t < limit ? t : limit;
}

MathVec3 GmCamTerrainClearanceOn(const GmCamTerrainGrid& grid, const MathVec3& point, float radius) {
    const MathRect& r = grid.rect;
    if (!(point.x >= r.x0 && point.x < r.x1 && point.y >= r.y0 && point.y < r.y1)) return point;
    if (!grid.columns || !grid.rows) return point;
    const uint32_t c0 = CellIndex(std::floor(std::fmax(0.0f, point.x - r.x0 - radius) / GM_CAM_CELL), grid.columns);
    const uint32_t c1 = std::min(CellIndex(std::ceil(std::fmax(0.0f, point.x - r.x0 + radius) / GM_CAM_CELL), grid.columns),
                                 grid.columns - 1);
    const uint32_t r0 = CellIndex(std::floor(std::fmax(0.0f, r.y1 - point.y - radius) / GM_CAM_CELL), grid.rows);
    const uint32_t r1 = std::min(CellIndex(std::ceil(std::fmax(0.0f, r.y1 - point.y + radius) / GM_CAM_CELL), grid.rows),
                                 grid.rows - 1);
    if (c0 > c1 || r0 > r1) return point;
    const MathVec3 start = {point.x, point.y, point.z - GM_CAM_DROP};
    const MathVec3 down = {0.0f, 0.0f, 1.0f};
    float best = GM_CAM_DROP;
    for (uint32_t row = r0; row <= r1; ++row) {
        for (uint32_t column = c0; column <= c1; ++column) {
            MathVec3 tris[2][3];
            CellTriangles(grid, column, row, tris);
            for (const auto& tri : tris) best = std::fmin(best, GmCamSweepSphere(start, radius, down, best, tri));
        }
    }
    if (!(best < GM_CAM_DROP)) return point;
    return {point.x, point.y, point.z - GM_CAM_DROP + best};
}

MathVec3 GmCamTerrainClearance(const MathVec3& point, float radius) {
    GmCamTerrainGrid grid = {};
    MapGetRect(&grid.rect);
    // An empty rectangle: no current map.
    if (!(grid.rect.x0 < grid.rect.x1)) return point;
    TrnSampleRect samples;
    MapGetVertexRect(&samples);
    if (samples.x1 < 2 || samples.y1 < 2) return point;
    grid.columns = samples.x1 - 1;
    grid.rows = samples.y1 - 1;
    grid.height = MapCornerHeight;
    return GmCamTerrainClearanceOn(grid, point, radius);
}
