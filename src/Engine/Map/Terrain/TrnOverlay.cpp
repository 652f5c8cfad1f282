// The terrain triangles under a ground overlay (a circle or a convex quadrilateral), exactly
// as the chunks are triangulated on screen, handed back as a geoset the overlay draws just
// above the ground. A digest of the triangles lets the caller keep its geoset while nothing
// changed. Chunks without a chunk record (geometry not built) give their whole cells. Game
// thread; the shared triangle buffer makes the queries non-reentrant.
#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/HashData.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

// The geoset's index list is 16-bit: at most 16383 vertices, 5461 whole triangles.
constexpr uint32_t TRN_GEO_MAX_INDICES = 16 * 1024;
constexpr uint32_t TRN_GEO_MAX_TRIANGLES = (TRN_GEO_MAX_INDICES - 1) / 3;

Array<MathVec3> s_triVerts{1024};

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// Whether (px, py) lies inside the triangle, whichever way it winds; `edges` counts points on
// an edge as inside.
bool InTriangle(const MathVec3 v[3], float px, float py, bool edges) {
    const float area = Cross(v[1].x - v[0].x, v[1].y - v[0].y, v[2].x - v[0].x, v[2].y - v[0].y);
    if (area == 0.0f) return false;
    for (uint32_t i = 0; i < 3; ++i) {
        const MathVec3& a = v[i];
        const MathVec3& b = v[(i + 1) % 3];
        const float side = Cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) * (area > 0.0f ? 1.0f : -1.0f);
        if (edges ? side < 0.0f : side <= 0.0f) return false;
    }
    return true;
}

struct CircleShape {
    float x, y, r, r2;

    // The box square and the circle's bounding square overlap with positive area.
    bool Box(float left, float top, float size) const {
        const float l = left - x, t = top - y;
        return MathMax(l, -r) < MathMin(l + size, r) && MathMax(t - size, -r) < MathMin(t, r);
    }
    bool Triangle(const MathVec3 v[3]) const {
        for (uint32_t i = 0; i < 3; ++i) {
            const float dx = v[i].x - x, dy = v[i].y - y;
            if (dx * dx + dy * dy < r2) return true;
        }
        if (InTriangle(v, x, y, true)) return true;
        for (uint32_t i = 0; i < 3; ++i) {
            const MathVec3& p = v[i];
            const MathVec3& e = v[(i + 1) % 3];
            const float ax = p.x - x, ay = p.y - y, dx = e.x - p.x, dy = e.y - p.y;
            const float a = dx * dx + dy * dy, b = 2.0f * (ax * dx + ay * dy), c = ax * ax + ay * ay - r2;
            const float disc = b * b - 4.0f * a * c;
            if (a == 0.0f || disc < 0.0f) continue;
            const float root = std::sqrt(disc);
            const float t0 = (-b - root) / (2.0f * a), t1 = (-b + root) / (2.0f * a);
            if ((t0 >= 0.0f && t0 <= 1.0f) || (t1 >= 0.0f && t1 <= 1.0f)) return true;
        }
        return false;
    }
};

struct QuadShape {
    MathVec2 p[4];  // clockwise

    bool Inside(float px, float py) const {
        for (uint32_t i = 0; i < 4; ++i) {
            const MathVec2& a = p[i];
            const MathVec2& b = p[(i + 1) % 4];
            if (!(Cross(b.x - a.x, b.y - a.y, px - a.x, py - a.y) < 0.0f)) return false;
        }
        return true;
    }
    // Some edge meets the square (edges included: an edge wholly inside counts), or the
    // square's north-east corner lies inside the quad.
    bool Box(float left, float top, float size) const {
        const float lo[2] = {left, top - size}, hi[2] = {left + size, top};
        for (uint32_t i = 0; i < 4; ++i) {
            const MathVec2& a = p[i];
            const MathVec2& b = p[(i + 1) % 4];
            const float start[2] = {a.x, a.y}, delta[2] = {b.x - a.x, b.y - a.y};
            float t0 = 0.0f, t1 = 1.0f;
            bool meets = true;
            for (uint32_t k = 0; k < 2 && meets; ++k) {
                if (delta[k] == 0.0f) {
                    meets = start[k] >= lo[k] && start[k] <= hi[k];
                    continue;
                }
                float ta = (lo[k] - start[k]) / delta[k], tb = (hi[k] - start[k]) / delta[k];
                if (ta > tb) std::swap(ta, tb);
                t0 = MathMax(t0, ta);
                t1 = MathMin(t1, tb);
                meets = t0 <= t1;
            }
            if (meets) return true;
        }
        return Inside(left + size, top);
    }
    bool Triangle(const MathVec3 v[3]) const {
        for (uint32_t i = 0; i < 4; ++i) {
            const MathVec2 d0 = {p[(i + 1) % 4].x - p[i].x, p[(i + 1) % 4].y - p[i].y};
            for (uint32_t k = 0; k < 3; ++k) {
                const MathVec2 p1 = {v[k].x, v[k].y}, d1 = {v[(k + 1) % 3].x - v[k].x, v[(k + 1) % 3].y - v[k].y};
                if (MathSegmentsIntersect2(&p[i], &d0, &p1, &d1)) return true;
            }
        }
        return InTriangle(v, p[0].x, p[0].y, false) || Inside(v[0].x, v[0].y);
    }
};

// Grid point (col, row) of chunk (cx, cy) in world units with its height.
MathVec3 Vertex(TrnTerrain* terrain, uint32_t cx, uint32_t cy, uint32_t col, uint32_t row) {
    return {terrain->rect.x0 + TRN_CHUNK_WORLD * (float)cx + TRN_XY_DIST * (float)col,
            terrain->rect.y1 - TRN_CHUNK_WORLD * (float)cy - TRN_XY_DIST * (float)row,
            terrain->mapMgr.heights.At(TRN_CHUNK_CELLS * cx + col, TRN_CHUNK_CELLS * cy + row)};
}

template <typename Shape>
bool BoxPasses(const Shape& shape, const TrnTerrain* terrain, uint32_t cx, uint32_t cy, uint32_t box) {
    const float left = terrain->rect.x0 + TRN_CHUNK_WORLD * (float)cx + TRN_XY_DIST * TrnBoxTable.pos[box][0];
    const float top = terrain->rect.y1 - TRN_CHUNK_WORLD * (float)cy - TRN_XY_DIST * TrnBoxTable.pos[box][1];
    return shape.Box(left, top, TRN_XY_DIST * TrnBoxTable.size[box]);
}

// The drawn triangulation: leaf boxes that pass the box test, then the bintree triangles
// inside them that pass the triangle test.
template <typename Shape>
void ChunkMesh(TrnTerrain* terrain, const TrnChunk* chunk, const Shape& shape) {
    const TrnBoxSet* set = chunk->drawnBoxSet;
    const uint32_t cx = chunk->coord[0], cy = chunk->coord[1];
    uint16_t leaves[TRN_BOX_ENTRIES], stack[TRN_BOX_ENTRIES];
    uint32_t leafCount = 0, depth = 0;
    if (!TrnBoxIsSplit(set, 0)) {
        leaves[leafCount++] = 0;
    } else {
        for (uint32_t b = 4; b >= 1; --b) stack[depth++] = (uint16_t)b;
        while (depth) {
            const uint32_t box = stack[--depth];
            if (!BoxPasses(shape, terrain, cx, cy, box)) continue;
            if (TrnBoxIsSplit(set, box)) {
                for (uint32_t c = 4 * box + 4; c >= 4 * box + 1; --c) stack[depth++] = (uint16_t)c;
            } else {
                leaves[leafCount++] = (uint16_t)box;
            }
        }
    }
    for (uint32_t i = 0; i < leafCount; ++i)
        TrnBoxWalk(set->part, leaves[i], [&](uint32_t, bool split, const uint32_t points[3][2]) {
            MathVec3 v[3];
            for (uint32_t k = 0; k < 3; ++k) v[k] = Vertex(terrain, cx, cy, points[k][0], points[k][1]);
            if (!shape.Triangle(v)) return false;
            if (!split) s_triVerts.AddN(v, 3);
            return true;
        });
}

// Every cell whose square passes the box test, as its two triangles (split along the
// north-east to south-west diagonal): NW, NE, SW and SE, NE, SW.
template <typename Shape>
void ChunkCells(TrnTerrain* terrain, uint32_t cx, uint32_t cy, const Shape& shape) {
    uint16_t stack[TRN_BOX_ENTRIES];
    uint32_t depth = 0;
    for (uint32_t b = 4; b >= 1; --b) stack[depth++] = (uint16_t)b;
    while (depth) {
        const uint32_t box = stack[--depth];
        if (!BoxPasses(shape, terrain, cx, cy, box)) continue;
        if (box < TRN_BOXES) {
            for (uint32_t c = 4 * box + 4; c >= 4 * box + 1; --c) stack[depth++] = (uint16_t)c;
            continue;
        }
        const uint32_t col = TrnBoxTable.pos[box][0], row = TrnBoxTable.pos[box][1];
        const MathVec3 nw = Vertex(terrain, cx, cy, col, row), ne = Vertex(terrain, cx, cy, col + 1, row);
        const MathVec3 sw = Vertex(terrain, cx, cy, col, row + 1);
        const MathVec3 se = Vertex(terrain, cx, cy, col + 1, row + 1);
        const MathVec3 cell[6] = {nw, ne, sw, se, ne, sw};
        s_triVerts.AddN(cell, 6);
    }
}

// The chunks under the world rectangle, within the chunks the terrain update keeps; false
// when none.
bool ChunkRange(const TrnTerrain* terrain, MathRect r, TrnChunkRect* out) {
    const MathRect& map = terrain->rect;
    r = {MathMax(r.x0, map.x0), MathMax(r.y0, map.y0), MathMin(r.x1, map.x1), MathMin(r.y1, map.y1)};
    if (!(r.x1 > r.x0) || !(r.y1 > r.y0)) return false;
    const TrnChunkRect& w = terrain->update.window;
    *out = {std::max(MathFloorToUnsigned((r.x0 - map.x0) / TRN_CHUNK_WORLD), w.x0),
            std::max(MathFloorToUnsigned((map.y1 - r.y1) / TRN_CHUNK_WORLD), w.y0),
            std::min({MathCeilToUnsigned((r.x1 - map.x0) / TRN_CHUNK_WORLD), w.x1, terrain->chunkDims[0]}),
            std::min({MathCeilToUnsigned((map.y1 - r.y0) / TRN_CHUNK_WORLD), w.y1, terrain->chunkDims[1]})};
    return out->x0 < out->x1 && out->y0 < out->y1;
}

void CheckClient(const TrnTerrain* terrainPtr) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
}

void NoTriangles(HGrGeoset* geoset, uint32_t* digest, uint32_t* changed) {
    HandleRelease(HandleOf(*geoset));
    *geoset = nullptr;
    *digest = 0;
    *changed = 1;
}

// The geoset of the buffer's triangles, unless its digest is the caller's.
void GeosetUpdate(HGrGeoset* geoset, uint32_t* digest, uint32_t* changed) {
    uint32_t count = s_triVerts.Count();
    // A shape over that many triangles keeps the first ones whole rather than end the program
    // at the index list's limit.
    if (count >= TRN_GEO_MAX_INDICES) {
        LOG_ONCE_A(LOG_ERROR, "Terrain overlay of %u vertices cut to %u triangles", count, TRN_GEO_MAX_TRIANGLES);
        count = 3 * TRN_GEO_MAX_TRIANGLES;
        s_triVerts.SetCount(count);
    }
    const uint32_t h = HashData(s_triVerts.Ptr(), (size_t)count * sizeof(MathVec3)) ^ count;
    if (h == *digest) {
        *changed = 0;
        return;
    }
    *digest = h;
    HandleRelease(HandleOf(*geoset));
    *geoset = GrGeosetCreate(count, GR_FVF_POSITION, s_triVerts.Ptr(), count, TrnQueryIndexList(count),
                             GR_GEOSET_ADOPT_INDICES);
    *changed = 1;
}

template <typename Shape>
void Query(TrnTerrain* terrain, const MathRect& bounds, const Shape& shape, HGrGeoset* geoset, uint32_t* digest,
           uint32_t* changed) {
    TrnChunkRect chunks;
    if (!ChunkRange(terrain, bounds, &chunks)) {
        NoTriangles(geoset, digest, changed);
        return;
    }
    s_triVerts.SetCount(0);
    for (uint32_t cy = chunks.y0; cy < chunks.y1; ++cy)
        for (uint32_t cx = chunks.x0; cx < chunks.x1; ++cx) {
            const uint32_t coord[2] = {cx, cy};
            TrnChunk* chunk = TrnChunkMgrGet(&terrain->chunkMgr, coord);
            if (chunk && chunk->FlagTest(CHUNK_FLAG_NEW)) {
                TrnUpdateWaitChunk(terrain, chunk, 3);
                chunk = TrnChunkMgrGet(&terrain->chunkMgr, coord);
            }
            // A chunk still without drawn geometry shows its full-resolution cells.
            if (chunk && ChunkIsBuilt(chunk) && !chunk->FlagTest(CHUNK_FLAG_NEW)) ChunkMesh(terrain, chunk, shape);
            else ChunkCells(terrain, cx, cy, shape);
        }
    if (!s_triVerts.Count()) {
        NoTriangles(geoset, digest, changed);
        return;
    }
    GeosetUpdate(geoset, digest, changed);
}

}  // namespace

uint16_t* TrnQueryIndexList(uint32_t count) {
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(count < TRN_GEO_MAX_INDICES, "count < 16 * 1024");
    uint16_t* list = (uint16_t*)MEM_ALLOC((size_t)(count + 1) / 2 * 2 * sizeof(uint16_t));
    for (uint32_t i = 0; i < count; ++i) list[i] = (uint16_t)i;
    return list;
}

void TrnQueryTrianglesInCircle(TrnTerrain* terrainPtr, const MathCircle& circle, HGrGeoset* geoset, uint32_t* digest,
                               uint32_t* changed) {
    CheckClient(terrainPtr);
    const float r = circle.radius;
    if (!(r > 0.0f)) {
        NoTriangles(geoset, digest, changed);
        return;
    }
    const CircleShape shape = {circle.x, circle.y, r, r * r};
    Query(terrainPtr, {circle.x - r, circle.y - r, circle.x + r, circle.y + r}, shape, geoset, digest, changed);
}

void TrnQueryTrianglesInQuad(TrnTerrain* terrainPtr, const MathVec2 quad[4], HGrGeoset* geoset, uint32_t* digest,
                             uint32_t* changed) {
    CheckClient(terrainPtr);
    QuadShape shape;
    MathRect bounds = {quad[0].x, quad[0].y, quad[0].x, quad[0].y};
    for (uint32_t i = 0; i < 4; ++i) {
        shape.p[i] = quad[i];
        bounds = {MathMin(bounds.x0, quad[i].x), MathMin(bounds.y0, quad[i].y), MathMax(bounds.x1, quad[i].x),
                  MathMax(bounds.y1, quad[i].y)};
    }
    Query(terrainPtr, bounds, shape, geoset, digest, changed);
}

void TrnQueryGeoShutdown() { s_triVerts.Free(); }
