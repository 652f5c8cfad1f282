// A chunk's level of detail: its distance class (full-resolution and detailed geometry
// near the camera, coarser textures further out), its box tree chosen from the camera
// distance and the ground's roughness, and the triangles of its leaf boxes refined across
// box and chunk borders so that neighbouring meshes share every edge vertex, written as a
// 16-bit index buffer over the chunk's 33 x 33 vertices. Game thread; the scratch lists
// make these routines non-reentrant.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Terrain/TrnBox.h"

struct TrnChunk;
struct TrnTerrain;

struct TrnChunkCoord {
    uint32_t x, y;
};
struct TrnSplitRecord {
    uint32_t x, y, direction;
};
using TrnCoordList = Array<TrnChunkCoord>;
using TrnSplitList = Array<TrnSplitRecord>;

// Edge codes of a box side.
constexpr uint32_t EDGE_VERTICAL = 0x10, EDGE_HORIZONTAL = 0x20;
constexpr uint32_t EDGE_LEFT = 17, EDGE_RIGHT = 18, EDGE_TOP = 36, EDGE_BOTTOM = 40;

// Camera distance (world units) below which each texture quality keeps the textures of
// distance class 0.
extern const float TRN_TEX_QUALITY_DISTANCE[5];

// The answer of the distance class: what must be redone.
enum TrnLodAnswer : uint32_t { TRN_LOD_NOTHING = 0, TRN_LOD_REBUILD = 1, TRN_LOD_RETEXTURE = 2 };

// The process-wide level-of-detail factor, 1 / max(scale, 0.1); with a terrain (which must be
// a client terrain) its update re-evaluates every chunk's level of detail.
float TrnLodFactor();
// The chunk's distance, class and detail flags for a camera position.
uint32_t TrnChunkDistanceClass(TrnChunk* chunk, const TrnTerrain* terrain, const MathVec3& camera);
float TrnLodMetric(const MathVec3& camera, const MathVec3& point);
// Chooses the box tree; a changed chunk, and the built neighbours whose shared edge
// changed, are flagged and listed for triangulation.
void TrnChunkEvaluateLod(TrnChunk* chunk, const MathVec3& camera, TrnCoordList* triangulation);
// The box-tree choice alone: true when the tree differs from the previous one; edgeBits the
// chunk sides (1 west, 2 east, 4 north, 8 south) whose boxes changed.
bool TrnChunkEvaluateBoxes(TrnChunk* chunk, const MathVec3& camera, uint32_t* edgeBits);

// The three decimation phases of a chunk. Triangulate: its leaf boxes cut into triangles,
// refined where a neighbouring box is finer, splits for neighbours recorded in its chains.
// Apply: the sender's chain for the direction forced into the receiver. Index buffer: the
// triangles of the leaf boxes as 16-bit indices.
void TrnChunkTriangulate(TrnChunk* chunk, const uint32_t gridDims[2], TrnCoordList* triangulation,
                         TrnSplitList* splits);
void TrnApplySplitChain(TrnChunk* sender, const uint32_t gridDims[2], TrnChunk* receiver, uint32_t direction,
                        TrnSplitList* splits);
void TrnChunkBuildIndexBuffer(TrnChunk* chunk);
// Returns the scratch chains and lists (terrain destruction).
void TrnChainsShutdown();

// The grid point (0..32 each way) of a vertex of box `box`'s triangle tree node.
void TrnBoxNodeVertex(uint32_t box, uint32_t vertex, uint32_t point[2]);
// Whether node `node` of leaf box `box` is present in a box state's triangle bits.
bool TrnBoxNodePresent(const uint8_t* triangleBits, uint32_t box, uint32_t node);
bool TrnBoxNodeSplit(const uint8_t* triangleBits, uint32_t box, uint32_t node);
uint32_t TrnBoxNodeCount(uint32_t box);
// Walks the present triangles of leaf box `box` depth first, node 0 then 1, first child
// before second: visit(node, split, points) gets each node's apex and base ends as grid
// points; for a split node it answers whether to go into its children.
template <typename Visit>
void TrnBoxWalk(const uint8_t* triangleBits, uint32_t box, Visit&& visit) {
    uint16_t stack[24];  // two a level, eleven levels
    uint32_t depth = 0;
    stack[depth++] = 1;
    stack[depth++] = 0;
    while (depth) {
        const uint32_t t = stack[--depth];
        if (!TrnBoxNodePresent(triangleBits, box, t)) continue;
        const TrnTriangle& tri = TrnTriTable.tri[t];
        uint32_t points[3][2];
        TrnBoxNodeVertex(box, tri.a, points[0]);
        TrnBoxNodeVertex(box, tri.b, points[1]);
        TrnBoxNodeVertex(box, tri.c, points[2]);
        const bool split = TrnBoxNodeSplit(triangleBits, box, t);
        if (visit(t, split, points) && split) {
            stack[depth++] = (uint16_t)(2 * t + 3);
            stack[depth++] = (uint16_t)(2 * t + 2);
        }
    }
}
