// Where a ray or a segment first meets the ground, for picking a ground point under the
// pointer and for lines of sight the terrain may block. Tested against the full-resolution
// surface: every cell two triangles split along its north-east to south-west diagonal.
// Chunks are visited along the segment's path, and inside a chunk its cells, so a hit ends
// the search early. Game thread; reads the terrain only.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Services/GridWalk.h"

namespace {

constexpr float TRN_RAY_LIMIT = 40000.0f;
// z = 0 seen from the sky (z grows downwards): where the sea-level rule holds the ground.
constexpr MathPlane TRN_GROUND_PLANE = {0.0f, 0.0f, -1.0f, 0.0f};

struct Segment {
    MathVec3 start, end, delta, unit;
};

float Dot(const MathPlane& p, const MathVec3& v) { return p.nx * v.x + p.ny * v.y + p.nz * v.z; }

// The parameter where the segment crosses the plane from its front; false when it meets
// only the back or stays on one side.
bool PlaneHit(const MathPlane& plane, const Segment& s, float tMin, float* t) {
    if (Dot(plane, s.unit) > 0.0f) return false;
    const float e = plane.d + Dot(plane, s.start), f = plane.d + Dot(plane, s.end);
    if ((e > 0.0f && f > 0.0f) || (e < 0.0f && f < 0.0f)) return false;
    const float hit = e == f ? 0.0f : e / (e - f);
    if (hit < tMin) return false;
    *t = hit;
    return true;
}

// Both intervals closed: touching counts.
bool Overlaps(float a, float b, float lo, float hi) { return MathMax(a, b) >= lo && MathMin(a, b) <= hi; }

MathVec3 Vertex(TrnTerrain* terrain, uint32_t column, uint32_t row) {
    return {terrain->rect.x0 + TRN_XY_DIST * (float)column, terrain->rect.y1 - TRN_XY_DIST * (float)row,
            terrain->mapMgr.heights.At(column, row)};
}

// The first counted hit in the cell: the north-west triangle's whenever it counts, even
// when the south-east one lies nearer along the segment.
bool CellHit(TrnTerrain* terrain, uint32_t column, uint32_t row, const MathRect& cell, const Segment& s, float tMin,
             float* t) {
    const MathVec3 nw = Vertex(terrain, column, row), ne = Vertex(terrain, column + 1, row);
    const MathVec3 sw = Vertex(terrain, column, row + 1), se = Vertex(terrain, column + 1, row + 1);
    MathPlane plane;
    float hit;
    GrPlaneFromPoints(&plane, &nw, &ne, &sw);
    if (PlaneHit(plane, s, tMin, &hit)) {
        const float x = s.start.x + s.delta.x * hit, y = s.start.y + s.delta.y * hit;
        if (x >= cell.x0 && y <= cell.y1 && y - cell.y1 >= x - cell.x1) {
            *t = hit;
            return true;
        }
    }
    GrPlaneFromPoints(&plane, &ne, &se, &sw);
    if (PlaneHit(plane, s, tMin, &hit)) {
        const float x = s.start.x + s.delta.x * hit, y = s.start.y + s.delta.y * hit;
        if (x <= cell.x1 && y >= cell.y0 && y - cell.y0 <= x - cell.x0) {
            *t = hit;
            return true;
        }
    }
    return false;
}

bool ChunkHit(TrnTerrain* terrain, uint32_t cx, uint32_t cy, const Segment& s, float tMin, float* t) {
    float box[6];
    TrnMapGetChunkBounds(&terrain->mapMgr, terrain->rect, cx, cy, box);
    if (!Overlaps(s.start.x, s.end.x, box[0], box[2]) || !Overlaps(s.start.y, s.end.y, box[1], box[3]) ||
        !Overlaps(s.start.z, s.end.z, box[4], box[5]))
        return false;
    const MathRect bounds = {box[0], box[1], box[2], box[3]};
    const GridWalkCounts cells = {TRN_CHUNK_CELLS, TRN_CHUNK_CELLS};
    GridWalk walk;
    GridWalkInit(&walk, &bounds, &cells);
    const MathVec2 from = {s.start.x, s.start.y}, to = {s.end.x, s.end.y};
    if (!GridWalkSetDirection(&walk, &from, &to)) return false;
    do {
        MathRect cell;
        GridWalkGetCell(&walk, &cell);
        if (CellHit(terrain, TRN_CHUNK_CELLS * cx + walk.m_column, TRN_CHUNK_CELLS * cy + walk.m_row, cell, s, tMin, t))
            return true;
    } while (GridWalkStep(&walk));
    return false;
}

bool SegmentHit(TrnTerrain* terrain, const MathVec3& start, const MathVec3& end, float tMin, float* t) {
    *t = 0.0f;
    const MathRect& map = terrain->rect;
    const GridWalkCounts chunks = {terrain->chunkDims[0], terrain->chunkDims[1]};
    GridWalk walk;
    GridWalkInit(&walk, &map, &chunks);
    const MathVec2 from = {start.x, start.y}, to = {end.x, end.y};
    if (!GridWalkSetDirection(&walk, &from, &to)) return false;
    Segment s = {start, end, {end.x - start.x, end.y - start.y, end.z - start.z}, {}};
    float scale = s.delta.x * s.delta.x + s.delta.y * s.delta.y + s.delta.z * s.delta.z;
    MathFastRecipSqrt(&scale);
    s.unit = {s.delta.x * scale, s.delta.y * scale, s.delta.z * scale};
    float ground = 0.0f;
    bool groundHit = false;
    if ((terrain->flags & TRN_FLAG_CLAMP_ZERO) && PlaneHit(TRN_GROUND_PLANE, s, tMin, &ground)) {
        const float x = start.x + s.delta.x * ground, y = start.y + s.delta.y * ground;
        groundHit = x >= map.x0 && x < map.x1 && y >= map.y0 && y < map.y1;
    }
    do {
        float hit;
        if (ChunkHit(terrain, walk.m_column, walk.m_row, s, tMin, &hit)) {
            *t = groundHit ? MathMin(hit, ground) : hit;
            return true;
        }
    } while (GridWalkStep(&walk));
    if (!groundHit) return false;
    *t = ground;
    return true;
}

}  // namespace

int TrnQueryIntersectRay(TrnTerrain* terrain, const MathVec3& start, const MathVec3& direction, float* distance) {
    ASSERT_TEXT(terrain, "terrain");
    const float length = MathMin(*distance, TRN_RAY_LIMIT);
    const MathVec3 end = {start.x + direction.x * length, start.y + direction.y * length,
                          start.z + direction.z * length};
    float t;
    if (!SegmentHit(terrain, start, end, 0.0f, &t)) return 0;
    *distance = t * length;
    return 1;
}

int TrnQueryIntersectSegment(TrnTerrain* terrain, const MathVec3& start, const MathVec3& end, float* t) {
    ASSERT_TEXT(terrain, "terrain");
    return SegmentHit(terrain, start, end, 0.0f, t) ? 1 : 0;
}
