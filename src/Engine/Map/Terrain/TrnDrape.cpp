// A 2-D line on the map draped over the terrain as it is drawn: the start, a point wherever
// the line enters another triangle of a chunk's level-of-detail mesh, and the end, for lines
// drawn on the ground. Chunks without geometry add nothing. Game thread; the shared raw
// polyline makes it non-reentrant.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnLod.h"
#include "Engine/Map/Terrain/TrnQueryLine.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Services/GridWalk.h"

namespace {

constexpr uint32_t TRN_DRAPE_MAX_STEPS = 1000;  // per chunk; a full-resolution chunk has 2048 triangles
constexpr float TRN_DRAPE_DONE_SQ = 10.0f;      // a remaining direction this short ends the chunk
constexpr float TRN_DRAPE_MERGE = 0.1f;         // points this close in every coordinate are one
constexpr float TRN_DRAPE_COLLINEAR = 0.0001f;

Array<MathVec3> s_lineVerts{64};

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

struct Trace {
    TrnTerrain* terrain;
    const TrnChunk* chunk;
    MathRect rect;  // the chunk's
    MathVec2 pos, dir;
    uint32_t box, tri;
};

MathVec3 GridPoint(const Trace& tr, const uint32_t point[2]) {
    const uint32_t cx = tr.chunk->coord[0], cy = tr.chunk->coord[1];
    return {tr.rect.x0 + TRN_XY_DIST * (float)point[0], tr.rect.y1 - TRN_XY_DIST * (float)point[1],
            tr.terrain->mapMgr.heights.At(TRN_CHUNK_CELLS * cx + point[0], TRN_CHUNK_CELLS * cy + point[1])};
}

void TriangleVertices(const Trace& tr, uint32_t box, uint32_t tri, MathVec3 v[3]) {
    const TrnTriangle& t = TrnTriTable.tri[tri];
    const uint16_t corners[3] = {t.a, t.b, t.c};
    for (uint32_t k = 0; k < 3; ++k) {
        uint32_t point[2];
        TrnBoxNodeVertex(box, corners[k], point);
        v[k] = GridPoint(tr, point);
    }
}

// Edges included, whichever way the triangle winds; with a margin far below a unit, so that
// rounding never leaves a point on a shared edge outside both triangles.
bool Contains(const MathVec3 v[3], float x, float y) {
    const float area = Cross(v[1].x - v[0].x, v[1].y - v[0].y, v[2].x - v[0].x, v[2].y - v[0].y);
    const float sign = area < 0.0f ? -1.0f : 1.0f, margin = -1e-5f * std::fabs(area);
    for (uint32_t i = 0; i < 3; ++i) {
        const MathVec3& a = v[i];
        const MathVec3& b = v[(i + 1) % 3];
        if (Cross(b.x - a.x, b.y - a.y, x - a.x, y - a.y) * sign < margin) return false;
    }
    return true;
}

// The leaf box and leaf triangle under a point, the point held to the chunk's square: boxes
// 4 to 1 and triangles 1 then 0 are tried first, so a point on a shared edge goes to them.
void Locate(const Trace& tr, const MathVec2& p, uint32_t* box, uint32_t* tri) {
    const TrnBoxSet* set = tr.chunk->drawnBoxSet;
    const float lx = MathMin(MathMax(p.x - tr.rect.x0, 0.0f), TRN_CHUNK_WORLD);
    const float ly = MathMin(MathMax(tr.rect.y1 - p.y, 0.0f), TRN_CHUNK_WORLD);
    uint32_t found = 0;
    if (TrnBoxIsSplit(set, 0)) {
        uint16_t stack[TRN_BOX_ENTRIES];
        uint32_t depth = 0;
        for (uint32_t b = 1; b <= 4; ++b) stack[depth++] = (uint16_t)b;
        found = TRN_BOX_ENTRIES;
        while (depth && found == TRN_BOX_ENTRIES) {
            const uint32_t b = stack[--depth];
            const float x0 = TRN_XY_DIST * TrnBoxTable.pos[b][0], y0 = TRN_XY_DIST * TrnBoxTable.pos[b][1];
            const float size = TRN_XY_DIST * TrnBoxTable.size[b];
            if (lx < x0 || ly < y0 || lx > x0 + size || ly > y0 + size) continue;
            if (TrnBoxIsSplit(set, b)) {
                for (uint32_t c = 4 * b + 1; c <= 4 * b + 4; ++c) stack[depth++] = (uint16_t)c;
            } else {
                found = b;
            }
        }
        ASSERT_TEXT(found < TRN_BOX_ENTRIES, "found");
    }
    *box = found;
    const MathVec2 world = {tr.rect.x0 + lx, tr.rect.y1 - ly};
    uint16_t stack[32];
    uint32_t depth = 0;
    stack[depth++] = 0;
    stack[depth++] = 1;
    while (depth) {
        const uint32_t t = stack[--depth];
        if (!TrnBoxNodePresent(set->part, found, t)) continue;
        MathVec3 v[3];
        TriangleVertices(tr, found, t, v);
        if (!Contains(v, world.x, world.y)) continue;
        if (!TrnBoxNodeSplit(set->part, found, t)) {
            *tri = t;
            return;
        }
        stack[depth++] = (uint16_t)(2 * t + 3);
        stack[depth++] = (uint16_t)(2 * t + 2);
    }
    ASSERT_TEXT(false, "found");
}

// Where the remaining segment meets one edge (start s, vector e): its parameters along the
// segment (u) and the edge (t), as ranges for an edge lying along the segment.
struct Crossing {
    bool counted;
    float uLo, tLo, uHi, tHi;
};

Crossing EdgeCrossing(const MathVec2& pos, const MathVec2& d, const MathVec3& s, const MathVec3& e) {
    Crossing c = {false, 0.0f, 0.0f, 0.0f, 0.0f};
    const float sx = s.x - pos.x, sy = s.y - pos.y;
    const float denom = Cross(d.x, d.y, e.x, e.y);
    if (denom != 0.0f) {
        const float u = Cross(sx, sy, e.x, e.y) / denom, t = Cross(sx, sy, d.x, d.y) / denom;
        if (u >= 0.0f && u <= 1.0f && t >= 0.0f && t <= 1.0f) c = {true, u, t, u, t};
        return c;
    }
    const float dd = d.x * d.x + d.y * d.y, ee = e.x * e.x + e.y * e.y;
    if (dd == 0.0f || ee == 0.0f) return c;
    if (std::fabs(Cross(sx, sy, d.x, d.y)) > TRN_DRAPE_COLLINEAR * std::sqrt(dd)) return c;
    const float ua = (sx * d.x + sy * d.y) / dd, ub = ((sx + e.x) * d.x + (sy + e.y) * d.y) / dd;
    const float lo = MathMax(MathMin(ua, ub), 0.0f), hi = MathMin(MathMax(ua, ub), 1.0f);
    if (lo > hi) return c;
    auto along = [&](float u) { return ((pos.x + u * d.x - s.x) * e.x + (pos.y + u * d.y - s.y) * e.y) / ee; };
    return {true, lo, along(lo), hi, along(hi)};
}

// One triangle further; true when the chunk is done.
bool Step(Trace& tr) {
    MathVec3 v[3];
    TriangleVertices(tr, tr.box, tr.tri, v);
    const MathVec3 eA = {v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
    const MathVec3 eB = {v[2].x - v[1].x, v[2].y - v[1].y, v[2].z - v[1].z};
    const MathVec3 eC = {v[0].x - v[2].x, v[0].y - v[2].y, v[0].z - v[2].z};
    const MathVec3* starts[3] = {&v[2], &v[1], &v[0]};
    const MathVec3* edges[3] = {&eC, &eB, &eA};
    int32_t entry = -1, exit = -1;
    Crossing c[3];
    for (int32_t k = 0; k < 3; ++k) {
        c[k] = EdgeCrossing(tr.pos, tr.dir, *starts[k], *edges[k]);
        if (!c[k].counted) continue;
        if (entry < 0 || c[k].uLo < c[entry].uLo) entry = k;
        if (exit < 0 || c[k].uHi > c[exit].uHi) exit = k;
    }
    if (entry < 0) {
        // The line ends inside this triangle: its height from the triangle's plane.
        const float x = tr.pos.x + tr.dir.x, y = tr.pos.y + tr.dir.y;
        MathVec3 n, e1 = eA, e2 = eB;
        Vec3Cross(&n, &e1, &e2);
        MathNormalize3(&n);
        const float z = n.z != 0.0f ? (n.x * v[0].x + n.y * v[0].y + n.z * v[0].z - n.x * x - n.y * y) / n.z : v[0].z;
        s_lineVerts.Add({x, y, z});
        tr.dir = {0.0f, 0.0f};
        return true;
    }
    const MathVec3& s = *starts[entry];
    const MathVec3& e = *edges[entry];
    const float te = c[entry].tLo;
    s_lineVerts.Add({s.x + te * e.x, s.y + te * e.y, s.z + te * e.z});
    const MathVec3& xs = *starts[exit];
    const MathVec3& xe = *edges[exit];
    const float tx = c[exit].tHi, ux = c[exit].uHi;
    tr.pos = {xs.x + tx * xe.x, xs.y + tx * xe.y};
    tr.dir = {tr.dir.x * (1.0f - ux), tr.dir.y * (1.0f - ux)};
    // One unit on, into the next triangle.
    const float len = std::sqrt(tr.dir.x * tr.dir.x + tr.dir.y * tr.dir.y);
    if (len > 0.0f) {
        const MathVec2 unit = {tr.dir.x / len, tr.dir.y / len};
        tr.pos = {tr.pos.x + unit.x, tr.pos.y + unit.y};
        tr.dir = {tr.dir.x - unit.x, tr.dir.y - unit.y};
    }
    const MathRect& r = tr.rect;
    if (!(tr.pos.x >= r.x0 && tr.pos.x <= r.x1 && tr.pos.y >= r.y0 && tr.pos.y <= r.y1)) return true;
    uint32_t box, tri;
    Locate(tr, tr.pos, &box, &tri);
    if (ux >= 0.0f && (box != tr.box || tri != tr.tri)) {
        tr.box = box;
        tr.tri = tri;
        return false;
    }
    tr.pos = {tr.pos.x + tr.dir.x, tr.pos.y + tr.dir.y};
    tr.dir = {0.0f, 0.0f};
    return false;
}

bool TraceLine(TrnTerrain* terrain, const MathVec2& from, const MathVec2& to) {
    const GridWalkCounts chunks = {terrain->chunkDims[0], terrain->chunkDims[1]};
    GridWalk walk;
    GridWalkInit(&walk, &terrain->rect, &chunks);
    if (!GridWalkSetDirection(&walk, &from, &to)) return false;
    s_lineVerts.SetCount(0);
    float z = 0.0f;
    TrnQueryAltitude(terrain, {from.x, from.y, 0.0f}, &z, nullptr);
    s_lineVerts.Add({from.x, from.y, z});
    do {
        const uint32_t coord[2] = {walk.m_column, walk.m_row};
        TrnChunk* chunk = TrnChunkMgrGet(&terrain->chunkMgr, coord);
        if (chunk && chunk->FlagTest(CHUNK_FLAG_NEW)) {
            TrnUpdateWaitChunk(terrain, chunk, 3);
            chunk = TrnChunkMgrGet(&terrain->chunkMgr, coord);
        }
        if (!chunk || !ChunkIsBuilt(chunk) || chunk->FlagTest(CHUNK_FLAG_NEW)) continue;
        Trace tr = {terrain, chunk, {}, walk.m_pos, {}, 0, 0};
        GridWalkGetCell(&walk, &tr.rect);
        // Each chunk starts where the line enters it, so that its first triangle lies on the line.
        tr.dir = {to.x - tr.pos.x, to.y - tr.pos.y};
        Locate(tr, tr.pos, &tr.box, &tr.tri);
        for (uint32_t loop = 0;; ++loop) {
            ASSERT_TEXT(loop < TRN_DRAPE_MAX_STEPS, "loop < 1000");
            if (Step(tr) || tr.dir.x * tr.dir.x + tr.dir.y * tr.dir.y < TRN_DRAPE_DONE_SQ) break;
        }
    } while (GridWalkStep(&walk));
    return true;
}

bool Apart(const MathVec3& a, const MathVec3& b) {
    return std::fabs(a.x - b.x) > TRN_DRAPE_MERGE || std::fabs(a.y - b.y) > TRN_DRAPE_MERGE ||
           std::fabs(a.z - b.z) > TRN_DRAPE_MERGE;
}

}  // namespace

uint32_t TrnQueryLineVertices(TrnTerrain* terrainPtr, const MathVec2& from, const MathVec2& to,
                              Array<MathVec3>* lineVertices) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    ASSERT_TEXT(lineVertices, "lineVertices");
    const bool ran = TraceLine(terrainPtr, from, to);
    if (ran) {
        const uint32_t n = s_lineVerts.Count();
        for (uint32_t i = 0; i < n; ++i)
            if (n <= 2 || i + 1 == n || Apart(s_lineVerts[i], s_lineVerts[i + 1])) lineVertices->Add(s_lineVerts[i]);
    }
    if (lineVertices->Count() < 2) {
        lineVertices->SetCount(0);
        lineVertices->Add({from.x, from.y, 0.0f});
        lineVertices->Add({to.x, to.y, 0.0f});
    }
    return ran ? 1 : 0;
}

void TrnQueryLineShutdown() { s_lineVerts.Free(); }
