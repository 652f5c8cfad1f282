// The occluders of a map: flat polygons that hide what lies behind them, read from the
// map's Occluders chunk. Each frame the map asks for those near the eye and hands them to
// the graphics engine's occlusion culling. A distance tree over the occluders' centres,
// rebuilt on the first query after a change, answers. The set owns its occluders. Game
// thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"

struct OccluderSet;

// --- Lifetime ----------------------------------------------------------------------------
OccluderSet* OccludersCreate();  // an empty set; never null
// The chunk's bytes (the Stripped layout, which the map's Bloated stage copies): null when
// a signature, a tag or an occluder does not fit.
OccluderSet* OccludersImport(uint32_t bytes, const void* data);
// Frees every occluder (releasing its handle), the tree and the set. Null does nothing.
void OccludersDestroy(OccluderSet* occluders);

// --- Contents ----------------------------------------------------------------------------
// A new occluder holding a copy of the points, centred on their mean; its index. The tree
// is rebuilt by the next query.
uint32_t OccludersAdd(OccluderSet* occluders, const MathVec3* points, uint32_t count, uint32_t id);

// --- Queries -----------------------------------------------------------------------------
// The occluders whose centres lie within OCCLUDERS_QUERY_RADIUS of the point: *count is how
// many; their points are appended to `points`, occluder after occluder in the order the
// tree finds them, and, when `pointCounts` is given, each one's point count to it, so a
// caller can tell one occluder's points from the next.
void OccludersQuery(OccluderSet* occluders, const MathVec3& point, Array<MathVec3>* points, uint32_t* count,
                    Array<uint32_t>* pointCounts = nullptr);
// The occluders' debug models, appended only while rendering them is on, which this
// program never turns on.
void OccludersGetHandles(const OccluderSet* occluders, Array<HHandle>* handles);
// "Occlusion plane rendering is only enabled for Dev. build versions." (Debug): the answer
// to asking for the occluders to be drawn.
void OccludersRenderNotice();

// --- Layout ------------------------------------------------------------------------------

constexpr uint32_t OCCLUDERS_SIGNATURE = 0x46554342;  // "BCUF"
constexpr uint32_t OCCLUDERS_VERSION = 1;
constexpr float OCCLUDERS_QUERY_RADIUS = 20000.0f;  // world units around the eye
constexpr uint32_t OCCLUDERS_POINT_CHUNK = 21;
constexpr uint32_t OCCLUDERS_ARRAY_CHUNK = 64;

struct Occluder {
    uint32_t id;
    Array<MathVec3> points{OCCLUDERS_POINT_CHUNK};
    MathVec3 centre;
    HHandle handle = nullptr;  // never made here; released with the occluder
};

// A node of the distance tree: two pivots, and below each the occluders nearer to it,
// none farther from its centre than its radius. Children are indices into the set's node
// pool (0: none; the root is node 0 and nobody's child).
struct OccluderNode {
    Occluder* m_planes[2];
    float radius[2];
    uint32_t child[2];
};

struct OccluderSet {
    Array<Occluder*> occluders{OCCLUDERS_ARRAY_CHUNK};
    Array<OccluderNode> nodes;  // the tree; empty until the first query
    Array<uint32_t> walk;       // the query's stack, kept for its storage
    uint32_t dirty = 1;         // the tree misses occluders added since it was built
    uint32_t render = 0;        // debug drawing of the occluders; never switched on
};
