// Ground normals from the full-resolution height grid, independent of the level of detail.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// Normals here are (slope x, slope y, -1) scaled by this area: a height difference over one cell
// times TRN_XY_DIST then gives x or y without a division.
constexpr float TRN_CELL_AREA = TRN_XY_DIST * TRN_XY_DIST;  // 9216
// Flat ground's normal; up is negative z.
const MathVec3 TRN_UP = {0.0f, 0.0f, -1.0f};

void TrnCheckClient(const TrnTerrain* terrainPtr) {
    ASSERT(terrainPtr);
    ASSERT(terrainPtr->type == TERRAIN_TYPE_CLIENT);
}

// Scales by the fast reciprocal square root; a zero vector has no direction and gives the
// flat ground's normal.
void TrnNormalizeOrUp(const MathVec3& n, MathVec3* out) {
    float lengthSq = n.x * n.x + n.y * n.y + n.z * n.z;
    // Written as a negation so that a NaN length also ends with the flat normal.
    if (!(lengthSq > 0.0f)) {
        *out = TRN_UP;
        return;
    }
    // Replaces lengthSq in place by the reciprocal length, which then scales each component.
    MathFastRecipSqrt(&lengthSq);
    *out = {n.x * lengthSq, n.y * lengthSq, n.z * lengthSq};
}

}  // namespace

// Finds the chunk, then the cell within it, and takes the normal from differences between that
// cell's corner heights.
void TrnQueryNormalAtPoint(const TrnTerrain* terrainPtr, const MathVec2& point, MathVec3* normal) {
    TrnCheckClient(terrainPtr);
    const TrnTerrain& t = *terrainPtr;
    // Without cells there is no height to read, and dims - 1 below would wrap round.
    if (!t.dims[0] || !t.dims[1]) {
        *normal = TRN_UP;
        return;
    }
    const float chunkCol = std::floor((point.x - t.rect.x0) / TRN_CHUNK_WORLD);
    const float chunkRow = std::floor((t.rect.y1 - point.y) / TRN_CHUNK_WORLD);
    const float chunkLeft = t.rect.x0 + TRN_CHUNK_WORLD * chunkCol;
    const float chunkTop = t.rect.y1 - TRN_CHUNK_WORLD * chunkRow;
    // Rounding can put the computed chunk corner slightly past the point; moving it back to the
    // point keeps the cell column and row from becoming -1.
    const float left = std::min(chunkLeft, point.x), top = std::max(chunkTop, point.y);
    const float c = std::floor((point.x - left) / TRN_XY_DIST), r = std::floor((top - point.y) / TRN_XY_DIST);
    const float fx = point.x - (left + TRN_XY_DIST * c), fy = (top - TRN_XY_DIST * r) - point.y;
    // The cell's north-west vertex; a point off the terrain (positions can come from the
    // server) reads the nearest cell instead of memory past the grid.
    const float vx = (float)TRN_CHUNK_CELLS * chunkCol + c, vy = (float)TRN_CHUNK_CELLS * chunkRow + r;
    // Clamped as a float, because converting a negative value to unsigned is undefined. The limit
    // is dims - 1 so that x + 1 still names a vertex: with 64 columns, 70 becomes 63 and the east
    // corner reads vertex 64.
    const uint32_t x = (uint32_t)std::clamp(vx, 0.0f, (float)(t.dims[0] - 1));
    const uint32_t y = (uint32_t)std::clamp(vy, 0.0f, (float)(t.dims[1] - 1));
    TrnSampleMap<float>& heights = const_cast<TrnTerrain&>(t).mapMgr.heights;
    const float h00 = heights.At(x, y), h10 = heights.At(x + 1, y);
    const float h01 = heights.At(x, y + 1), h11 = heights.At(x + 1, y + 1);
    MathVec3 n;
    if (fy < fx) n = {TRN_XY_DIST * (h11 - h01), TRN_XY_DIST * (h10 - h11), -TRN_CELL_AREA};
    else n = {TRN_XY_DIST * (h10 - h00), TRN_XY_DIST * (h00 - h01), -TRN_CELL_AREA};
    TrnNormalizeOrUp(n, normal);
}

// Averages the normals at the grid vertices inside the circle, weighted towards its centre. Cases
// with no usable vertex range fall back to the normal at the centre point.
void TrnQueryNormalInCircle(const TrnTerrain* terrainPtr, const MathCircle& circle, MathVec3* normal) {
    TrnCheckClient(terrainPtr);
    ASSERT(circle.radius >= 0);
    const MathVec2 centre = {circle.x, circle.y};
    // A circle smaller than a cell may contain no vertex at all.
    if (circle.radius < TRN_XY_DIST) {
        TrnQueryNormalAtPoint(terrainPtr, centre, normal);
        return;
    }
    const TrnTerrain& t = *terrainPtr;
    const float r = circle.radius;
    const MathRect bounds = {std::max(circle.x - r, t.rect.x0), std::max(circle.y - r, t.rect.y0),
                             std::min(circle.x + r, t.rect.x1), std::min(circle.y + r, t.rect.y1)};
    // A circle off the terrain has nothing under it.
    if (!(bounds.x0 < bounds.x1 && bounds.y0 < bounds.y1) || t.dims[0] < 2 || t.dims[1] < 2) {
        TrnQueryNormalAtPoint(terrainPtr, centre, normal);
        return;
    }
    // std::clamp needs lo <= hi, which the test for at least 2 cells each way has ensured.
    auto clampIndex = [](float v, uint32_t lo, uint32_t hi) { return (uint32_t)std::clamp(v, (float)lo, (float)hi); };
    // Every vertex visited needs its four neighbours: columns and rows 1 to dims - 1.
    const uint32_t x0 = clampIndex(std::floor((bounds.x0 - t.rect.x0) / TRN_XY_DIST), 1, t.dims[0] - 1);
    // Exclusive end: the last column visited is at most dims - 2. Unless clamped, the column left
    // out lies on or beyond the circle's edge, where the weight is not positive.
    const uint32_t x1 = clampIndex(std::ceil((bounds.x1 - t.rect.x0) / TRN_XY_DIST), 1, t.dims[0] - 1);
    // Rows count from the north, so the first row comes from the upper bound y1.
    const uint32_t y0 = clampIndex(std::floor((t.rect.y1 - bounds.y1) / TRN_XY_DIST), 1, t.dims[1] - 1);
    const uint32_t y1 = clampIndex(std::ceil((t.rect.y1 - bounds.y0) / TRN_XY_DIST), 1, t.dims[1] - 1);
    // Clamping can empty the range: a circle reaching only 50 units in from the west edge gives
    // columns 0 to 1, clamped to 1 and 1.
    if (x0 >= x1 || y0 >= y1) {
        TrnQueryNormalAtPoint(terrainPtr, centre, normal);
        return;
    }
    TrnSampleMap<float>& heights = const_cast<TrnTerrain&>(t).mapMgr.heights;
    const float rSq = r * r;
    MathVec3 sum = {0.0f, 0.0f, 0.0f};
    for (uint32_t y = y0; y < y1; ++y) {
        for (uint32_t x = x0; x < x1; ++x) {
            const float dx = t.rect.x0 + TRN_XY_DIST * (float)x - circle.x;
            const float dy = t.rect.y1 - TRN_XY_DIST * (float)y - circle.y;
            // The weight falls from 1 at the centre to 0 at the rim: with radius 192, a vertex 96
            // away gets 1 - 9216 / 36864 = 0.75.
            const float w = 1.0f - (dx * dx + dy * dy) / rSq;
            if (w < 0.0f) continue;
            const float up = heights.At(x, y - 1), down = heights.At(x, y + 1);
            const float left = heights.At(x - 1, y), right = heights.At(x + 1, y);
            // The differences span two cells, so all components carry four times the cell area.
            const MathVec3 m = {2 * TRN_XY_DIST * (right - left), 2 * TRN_XY_DIST * (up - down), -4 * TRN_CELL_AREA};
            // The constant is m.z squared, (4 * 9216)^2 = 36864^2, and must change together with
            // TRN_XY_DIST.
            float inv = m.x * m.x + m.y * m.y + 1358954496.0f;
            MathFastRecipSqrt(&inv);
            // Each normal is scaled to unit length before weighting, so steep ground does not
            // count for more than flat ground.
            sum.x += w * m.x * inv;
            sum.y += w * m.y * inv;
            sum.z += w * m.z * inv;
        }
    }
    TrnNormalizeOrUp(sum, normal);
}
