/*
 * Finds the highest ground under a circle and, on request, the combined normal of the triangles it
 * meets. Up is negative z, so the highest point is the smallest value. Both public queries clip
 * the circle to the terrain, gather into one Query while walking the chunks under it, and let
 * Finish turn that into the answer. TrnQueryAltitude reads the full-resolution cells;
 * TrnQueryAltitudeLod descends the box tree of each chunk's drawn mesh and falls back to the cells
 * where a chunk has no finished mesh.
 */
#include <cmath>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

namespace {

// Start value of a search for the smallest z: the first finite height found replaces it.
constexpr float INF = std::numeric_limits<float>::infinity();

// The centre, radius and wishes stay fixed during a walk; altitude, normalSum and contact gather
// the result.
struct Query {
    float x, y, r, r2;
    bool wantAltitude, wantNormal;
    float altitude;
    MathVec3 normalSum;
    bool contact;
};

struct QueryRects {
    TrnSampleRect cells;   // cells, x1 and y1 exclusive
    TrnSampleRect chunks;  // chunks, x1 and y1 exclusive
};

// Clips the circle's bounding square to the terrain; false when nothing is left. Rows count south
// from the rectangle's y1, so the square's north side gives y0. With 96-unit cells, a span from 99
// to 101 units past the west edge gives floor 1 and ceil 2: column 1 alone.
bool CircleRects(const TrnTerrain* terrain, const Query& q, QueryRects* out) {
    ASSERT_TEXT(q.r != 0.0f, "circle.radius");
    const MathRect& w = terrain->rect;
    const float xa = q.x - q.r > w.x0 ? q.x - q.r : w.x0, xb = q.x + q.r < w.x1 ? q.x + q.r : w.x1;
    const float ya = q.y - q.r > w.y0 ? q.y - q.r : w.y0, yb = q.y + q.r < w.y1 ? q.y + q.r : w.y1;
    if (!(xa <= xb) || !(ya <= yb)) return false;
    // Clamps before converting, since a negative or oversized double has no defined uint32_t
    // value.
    auto cell = [](double v, uint32_t dim) {
        if (!(v > 0.0)) return 0u;
        return v > (double)dim ? dim : (uint32_t)v;
    };
    TrnSampleRect& c = out->cells;
    c.x0 = cell(std::floor((xa - w.x0) / TRN_XY_DIST), terrain->dims[0]);
    c.y0 = cell(std::floor((w.y1 - yb) / TRN_XY_DIST), terrain->dims[1]);
    c.x1 = cell(std::ceil((xb - w.x0) / TRN_XY_DIST), terrain->dims[0]);
    c.y1 = cell(std::ceil((w.y1 - ya) / TRN_XY_DIST), terrain->dims[1]);
    // A circle touching the rectangle's edge still tests the cell along it.
    if (c.x1 == c.x0) c.x0 ? --c.x0 : ++c.x1;
    if (c.y1 == c.y0) c.y0 ? --c.y0 : ++c.y1;
    // Exclusive ends round up to whole chunks: cell end 32 gives 63 / 32 = 1, cell end 33 gives 64
    // / 32 = 2.
    out->chunks = {c.x0 / TRN_CHUNK_CELLS, c.y0 / TRN_CHUNK_CELLS, (c.x1 + 31) / TRN_CHUNK_CELLS,
                   (c.y1 + 31) / TRN_CHUNK_CELLS};
    return true;
}

// Positive when b points to the left of a, with x east and y north.
float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Whether point (px, py), relative to the circle's centre, lies inside the triangle.
bool InsideTriangle(const MathVec3 v[3], float px, float py) {
    // The corners must run clockwise with x east and y north: a point left of one edge is then
    // outside. A point on an edge gives 0 and counts as inside.
    for (uint32_t i = 0; i < 3; ++i) {
        const MathVec3& a = v[i];
        const MathVec3& b = v[(i + 1) % 3];
        if (Cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) > 0.0f) return false;
    }
    return true;
}

// Vertices relative to the circle's centre in x and y. Whether the triangle meets the
// disc; with altitudes asked, its highest point inside the disc lowers q.altitude.
bool TriangleInCircle(Query& q, const MathVec3 v[3], bool altitudes) {
    bool met = false;
    float best = INF;
    for (uint32_t i = 0; i < 3; ++i) {
        const MathVec3& p = v[i];
        const MathVec3& e = v[(i + 1) % 3];
        const float dx = e.x - p.x, dy = e.y - p.y, dz = e.z - p.z;
        const bool pIn = p.x * p.x + p.y * p.y < q.r2, eIn = e.x * e.x + e.y * e.y < q.r2;
        // An end inside the disc counts by itself: a peak vertex inside the circle is the
        // highest point there even when both its edges leave the disc.
        if (pIn) {
            met = true;
            if (p.z < best) best = p.z;
        }
        if (eIn) {
            met = true;
            if (e.z < best) best = e.z;
        }
        // Height is linear along an edge, so with both ends inside the disc no point between them
        // is higher.
        if (pIn && eIn) continue;
        // Solves |p + t * (e - p)|^2 = r2 for t, the places where the edge's line crosses the rim;
        // only t from 0 to 1 lies on the edge itself.
        const float a = dx * dx + dy * dy, b = 2.0f * (p.x * dx + p.y * dy), c = p.x * p.x + p.y * p.y - q.r2;
        const float disc = b * b - 4.0f * a * c;
        if (a == 0.0f || disc < 0.0f) continue;
        const float root = std::sqrt(disc);
        for (float t : {(-b - root) / (2.0f * a), (-b + root) / (2.0f * a)}) {
            if (t < 0.0f || t > 1.0f) continue;
            met = true;
            const float z = p.z + t * dz;
            if (z < best) best = z;
        }
    }
    // No edge reaches the disc, so the disc is either wholly within the triangle or wholly apart
    // from it; testing the centre tells which.
    const bool inside = !met;
    if (inside && !InsideTriangle(v, 0.0f, 0.0f)) return false;
    if (!altitudes) return true;
    // The edges are done, but a tilted plane can peak on the rim between them. (a, b, c) is the
    // plane's normal, and its x and y part gives the direction of steepest slope, so only two
    // opposite rim points can be the extremes.
    if (q.wantAltitude) {
        const MathVec3 u = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
        const MathVec3 w = {v[2].x - v[0].x, v[2].y - v[0].y, v[2].z - v[0].z};
        const float a = u.y * w.z - u.z * w.y, b = u.z * w.x - u.x * w.z, c = u.x * w.y - u.y * w.x;
        if (a != 0.0f || b != 0.0f) {
            ASSERT_TEXT(c != 0.0f, "plane.z");
            const float d = -(a * v[0].x + b * v[0].y + c * v[0].z);
            const float len = std::sqrt(a * a + b * b);
            const float rx = q.r * a / len, ry = q.r * b / len;
            // Solves a * x + b * y + c * z + d = 0 for z at both rim points; the smaller z is the
            // higher one.
            const float z1 = -(a * rx + b * ry + d) / c, z2 = -(-a * rx - b * ry + d) / c;
            const float px = z1 < z2 ? rx : -rx, py = z1 < z2 ? ry : -ry, z = z1 < z2 ? z1 : z2;
            // The plane runs on past the triangle, so the rim point counts only if it lies over
            // the triangle. When the disc is wholly within, it must.
            if (inside || InsideTriangle(v, px, py))
                if (z < best) best = z;
        } else if (v[0].z < best) {
            best = v[0].z;
        }
        if (best < q.altitude) q.altitude = best;
    }
    if (q.wantNormal) {
        MathVec3 n;
        TrnTriangleNormal(&n, v[0], v[1], v[2]);
        q.normalSum.x += n.x;
        q.normalSum.y += n.y;
        q.normalSum.z += n.z;
    }
    q.contact = true;
    return true;
}

// x and y are relative to the circle's centre, as the triangle tests expect; z stays the terrain's
// own height.
MathVec3 Sample(TrnTerrain* terrain, const Query& q, uint32_t x, uint32_t y) {
    return {terrain->rect.x0 + TRN_XY_DIST * (float)x - q.x, terrain->rect.y1 - TRN_XY_DIST * (float)y - q.y,
            terrain->mapMgr.heights.At(x, y)};
}

// The two triangles of every cell of `cells` cut along the north-east to south-west diagonal.
void CellsInCircle(TrnTerrain* terrain, Query& q, const TrnSampleRect& cells) {
    for (uint32_t j = cells.y0; j < cells.y1; ++j)
        for (uint32_t i = cells.x0; i < cells.x1; ++i) {
            const MathVec3 nw = Sample(terrain, q, i, j), ne = Sample(terrain, q, i + 1, j);
            const MathVec3 sw = Sample(terrain, q, i, j + 1), se = Sample(terrain, q, i + 1, j + 1);
            const MathVec3 first[3] = {nw, ne, sw}, second[3] = {ne, se, sw};
            TriangleInCircle(q, first, true);
            TriangleInCircle(q, second, true);
        }
}

// The part of the cell range that lies in chunk (cx, cy), so that each cell is visited under one
// chunk only.
TrnSampleRect ChunkCells(const TrnSampleRect& cells, uint32_t cx, uint32_t cy) {
    const uint32_t x0 = cx * TRN_CHUNK_CELLS, y0 = cy * TRN_CHUNK_CELLS;
    return {cells.x0 > x0 ? cells.x0 : x0, cells.y0 > y0 ? cells.y0 : y0,
            cells.x1 < x0 + TRN_CHUNK_CELLS ? cells.x1 : x0 + TRN_CHUNK_CELLS,
            cells.y1 < y0 + TRN_CHUNK_CELLS ? cells.y1 : y0 + TRN_CHUNK_CELLS};
}

int Finish(const TrnTerrain* terrain, Query& q, float* altitude, MathVec3* normal) {
    if (normal) {
        const MathVec3& s = q.normalSum;
        const float len2 = s.x * s.x + s.y * s.y + s.z * s.z;
        if (len2 > 0.0f) {
            const float inv = 1.0f / std::sqrt(len2);
            *normal = {s.x * inv, s.y * inv, s.z * inv};
        } else {
            *normal = {0.0f, 0.0f, 0.0f};
        }
    }
    // Positive z is ground below zero level, which the flag raises to a flat surface at 0. An
    // altitude still at INF passes this test too, so with the flag set a query that met no
    // triangle also answers 0 and returns 1.
    if (altitude && (terrain->flags & TRN_FLAG_CLAMP_ZERO) && q.altitude > 0.0f) {
        *altitude = 0.0f;
        if (normal) *normal = {0.0f, 0.0f, -1.0f};
        return 1;
    }
    if (!q.contact) {
        if (altitude) *altitude = 0.0f;
        return 0;
    }
    if (altitude) *altitude = q.altitude;
    return 1;
}

// Radii below 1 become 1, so a radius of 0 is a valid point query and later divisions and tests
// have a real disc.
Query MakeQuery(const MathCircle& circle, bool altitude, bool normal) {
    const float r = circle.radius < 1.0f ? 1.0f : circle.radius;
    return {circle.x, circle.y, r, r * r, altitude, normal, INF, {0.0f, 0.0f, 0.0f}, false};
}

// Box `box` of a chunk against the disc: 0 apart, 1 overlapping, 2 wholly inside.
uint32_t BoxInCircle(TrnTerrain* terrain, const TrnChunk* chunk, const Query& q, uint32_t box) {
    const float s = TRN_XY_DIST * TrnBoxTable.size[box];
    const float x0 = chunk->origin.x + TRN_XY_DIST * TrnBoxTable.pos[box][0] - q.x;
    const float y1 = chunk->origin.y - TRN_XY_DIST * TrnBoxTable.pos[box][1] - q.y;
    const float x1 = x0 + s, y0 = y1 - s;
    // The box's nearest point to the centre decides overlap, its farthest corner containment. For
    // x 10 to 106 and y -50 to 46 these are (10, 0) and (106, -50), at squared distances 100 and
    // 13736: radius 50 gives 1, radius 120 gives 2.
    const float nx = x0 > 0.0f ? x0 : x1 < 0.0f ? x1 : 0.0f, ny = y0 > 0.0f ? y0 : y1 < 0.0f ? y1 : 0.0f;
    if (nx * nx + ny * ny >= q.r2) return 0;
    const float fx = std::fabs(x0) > std::fabs(x1) ? x0 : x1, fy = std::fabs(y0) > std::fabs(y1) ? y0 : y1;
    (void)terrain;
    return fx * fx + fy * fy < q.r2 ? 2 : 1;
}

// Boxes below TRN_BOXES have a vertex number stored in the chunk, so one height read answers for
// the whole box; the others compare their four corner heights.
float BoxPeak(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t box) {
    const uint32_t gx = TRN_CHUNK_CELLS * chunk->coord[0], gy = TRN_CHUNK_CELLS * chunk->coord[1];
    TrnSampleMap<float>& h = terrain->mapMgr.heights;
    if (box < TRN_BOXES) {
        const uint16_t v = chunk->m_peakField[box];
        return h.At(gx + TrnTriTable.vertex[v][0], gy + TrnTriTable.vertex[v][1]);
    }
    const uint32_t x = gx + TrnBoxTable.pos[box][0], y = gy + TrnBoxTable.pos[box][1];
    float z = h.At(x, y);
    for (float c : {h.At(x + 1, y), h.At(x, y + 1), h.At(x + 1, y + 1)}) z = c < z ? c : z;
    return z;
}

// Split triangles are tested for contact only, to prune their children.
void LeafInCircle(TrnTerrain* terrain, const TrnChunk* chunk, const uint8_t* bits, Query& q, uint32_t leaf) {
    const uint32_t gx = TRN_CHUNK_CELLS * chunk->coord[0], gy = TRN_CHUNK_CELLS * chunk->coord[1];
    TrnBoxWalk(bits, leaf, [&](uint32_t, bool split, const uint32_t points[3][2]) {
        MathVec3 v[3];
        for (uint32_t k = 0; k < 3; ++k) v[k] = Sample(terrain, q, gx + points[k][0], gy + points[k][1]);
        return TriangleInCircle(q, v, !split);
    });
}

// Depth-first walk of the box tree from box 0, the whole chunk. Boxes apart from the disc are
// dropped, and only unsplit boxes that the rim cuts are examined by triangle.
void ChunkMeshInCircle(TrnTerrain* terrain, const TrnChunk* chunk, Query& q) {
    const TrnBoxSet* state = chunk->drawnBoxSet;
    uint16_t stack[TRN_BOX_ENTRIES];
    uint32_t depth = 0;
    stack[depth++] = 0;
    while (depth) {
        const uint32_t box = stack[--depth];
        const uint32_t test = BoxInCircle(terrain, chunk, q, box);
        if (!test) continue;
        // A box wholly inside needs only its peak. This adds nothing to normalSum, so the walk
        // serves queries that ask for no normal.
        if (test == 2) {
            const float z = BoxPeak(terrain, chunk, box);
            if (z < q.altitude) q.altitude = z;
            q.contact = true;
            continue;
        }
        if (TrnBoxIsSplit(state, box)) {
            // Box n has children 4n + 1 to 4n + 4; pushed in reverse, the lowest number is taken
            // first.
            for (uint32_t c = 4 * box + 4; c >= 4 * box + 1; --c) stack[depth++] = (uint16_t)c;
            continue;
        }
        LeafInCircle(terrain, chunk, state->part, q, box);
    }
}

}  // namespace

int TrnQueryAltitude(TrnTerrain* terrain, const MathCircle& circle, float* altitude, MathVec3* normal) {
    ASSERT(terrain);
    ASSERT_TEXT(circle.radius >= 0, "circle.radius >= 0");
    Query q = MakeQuery(circle, altitude != nullptr, normal != nullptr);
    QueryRects rects;
    if (!CircleRects(terrain, q, &rects)) {
        if (altitude) *altitude = 0.0f;
        if (normal) *normal = {0.0f, 0.0f, 0.0f};
        return 0;
    }
    for (uint32_t cy = rects.chunks.y0; cy < rects.chunks.y1; ++cy)
        for (uint32_t cx = rects.chunks.x0; cx < rects.chunks.x1; ++cx)
            CellsInCircle(terrain, q, ChunkCells(rects.cells, cx, cy));
    return Finish(terrain, q, altitude, normal);
}

// The altitude of the terrain as drawn. `altitude` must not be null, as a circle off the terrain
// writes to it unchecked.
int TrnQueryAltitudeLod(TrnTerrain* terrainPtr, const MathCircle& circle, float* altitude) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(circle.radius >= 0, "circle.radius >= 0");
    Query q = MakeQuery(circle, true, false);
    QueryRects rects;
    if (!CircleRects(terrainPtr, q, &rects)) {
        *altitude = 0.0f;
        return 0;
    }
    for (uint32_t cy = rects.chunks.y0; cy < rects.chunks.y1; ++cy)
        for (uint32_t cx = rects.chunks.x0; cx < rects.chunks.x1; ++cx) {
            const uint32_t c[2] = {cx, cy};
            TrnChunk* chunk = TrnChunkMgrGet(&terrainPtr->chunkMgr, c);
            if (chunk && chunk->FlagTest(CHUNK_FLAG_NEW)) TrnUpdateWaitChunk(terrainPtr, chunk, 3);
            // Looked up again after the wait instead of trusting the earlier pointer; a null
            // result or a chunk still new is answered from the cells.
            chunk = TrnChunkMgrGet(&terrainPtr->chunkMgr, c);
            if (!chunk || !ChunkIsBuilt(chunk) || chunk->FlagTest(CHUNK_FLAG_NEW))
                CellsInCircle(terrainPtr, q, ChunkCells(rects.cells, cx, cy));
            else
                ChunkMeshInCircle(terrainPtr, chunk, q);
        }
    return Finish(terrainPtr, q, altitude, nullptr);
}
