#include "Engine/Map/Occluders/Occluders.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Map/Services/MsChunk.h"
#include "Engine/Map/Services/MsMap.h"

namespace {

// The chunk's sub-chunks carry only their tag: the stored layout fixes every length.
constexpr uint32_t OCCLUDERS_TAG_LIST = 0;
constexpr uint32_t OCCLUDER_HEADER = 5;  // point count (8-bit), id
constexpr uint32_t OCCLUDER_POINT = 12;

float Distance2(const MathVec3& a, const MathVec3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

constexpr double OCCLUDERS_PRUNE_MARGIN = 1.01;  // far above the table roots' error

float Root(float value) {
    MathSqrt(&value);
    return value;
}

uint32_t NewNode(OccluderSet* set) {
    *set->nodes.New() = {};
    return set->nodes.Count() - 1;
}

void TreeInsert(OccluderSet* set, Occluder* occluder) {
    uint32_t at = 0;
    for (;;) {
        OccluderNode* node = set->nodes.At(at);
        if (!node->m_planes[0]) {
            ASSERT_TEXT(!node->m_planes[1], "m_planes[0]");
            node->m_planes[0] = occluder;
            return;
        }
        if (!node->m_planes[1]) {
            node->m_planes[1] = occluder;
            return;
        }
        const float d0 = Distance2(occluder->centre, node->m_planes[0]->centre);
        const float d1 = Distance2(occluder->centre, node->m_planes[1]->centre);
        const uint32_t side = d1 > d0 ? 0 : 1;
        const float reach = Root(side == 0 ? d0 : d1);
        if (reach > node->radius[side]) node->radius[side] = reach;
        if (!node->child[side]) {
            const uint32_t child = NewNode(set);  // may move the pool
            set->nodes[at].child[side] = child;
        }
        at = set->nodes[at].child[side];
    }
}

void TreeRebuild(OccluderSet* set) {
    set->nodes.SetCount(0);
    set->dirty = 0;
    if (!set->occluders.Count()) return;
    NewNode(set);
    for (uint32_t i = 0; i < set->occluders.Count(); ++i) TreeInsert(set, set->occluders[i]);
}

void Collect(const Occluder* occluder, Array<MathVec3>* points, uint32_t* count, Array<uint32_t>* pointCounts) {
    ++*count;
    if (occluder->points.Count()) points->AddN(occluder->points.Ptr(), occluder->points.Count());
    if (pointCounts) pointCounts->Add(occluder->points.Count());
}

// Depth first: a node's pivot 0, then everything below it, then pivot 1 and below it. The
// walk keeps its own stack (a tree of occluders placed along a line is as deep as it is
// long) in the set, so a query allocates nothing once it has run.
void TreeCollect(OccluderSet* set, const MathVec3& point, Array<MathVec3>* points, uint32_t* count,
                 Array<uint32_t>* pointCounts) {
    const float r = OCCLUDERS_QUERY_RADIUS;
    Array<uint32_t>& walk = set->walk;  // node << 2 | the side to look at next
    walk.SetCount(0);
    walk.Add(0);
    while (walk.Count()) {
        uint32_t& step = *walk.Top();
        const uint32_t side = step & 3;
        if (side == 2) {
            walk.SetCount(walk.Count() - 1);
            continue;
        }
        ++step;
        const OccluderNode& node = set->nodes[step >> 2];
        const Occluder* pivot = node.m_planes[side];
        if (!pivot) continue;
        const float d2 = Distance2(point, pivot->centre);
        if (r * r >= d2) Collect(pivot, points, count, pointCounts);
        // The child is skipped only when all below it is surely out of reach: the radii are
        // the runtime's table square roots, whose error could otherwise prune an occluder at
        // the edge of reach. Compared in squares with a margin, a child searched in vain
        // costs a look and finds nothing, so what is found stays the same everywhere else.
        const double reach = (double)r + node.radius[side];
        if (node.child[side] && (double)d2 <= reach * reach * OCCLUDERS_PRUNE_MARGIN) walk.Add(node.child[side] << 2);
    }
}

bool ReadOccluders(OccluderSet* set, const uint8_t*& at, const uint8_t* end) {
    if (!MsChunkReadTag(MAP_STAGE_STRIP, at, end, OCCLUDERS_TAG_LIST, nullptr)) return false;
    if (end - at < 2) return false;
    const uint32_t count = ByteLoadLe16(at);
    at += 2;
    MathVec3 points[255];
    for (uint32_t i = 0; i < count; ++i) {
        if ((size_t)(end - at) < OCCLUDER_HEADER) return false;
        const uint32_t g = at[0];
        const uint32_t id = ByteLoadLe32(at + 1);
        at += OCCLUDER_HEADER;
        if ((size_t)(end - at) < (size_t)g * OCCLUDER_POINT) return false;
        for (uint32_t k = 0; k < g; ++k, at += OCCLUDER_POINT)
            points[k] = {ByteLoadLeF32(at), ByteLoadLeF32(at + 4), ByteLoadLeF32(at + 8)};
        OccludersAdd(set, points, g, id);
    }
    return true;
}

}  // namespace

OccluderSet* OccludersCreate() { return new OccluderSet{}; }

OccluderSet* OccludersImport(uint32_t bytes, const void* data) {
    ASSERT(!bytes || data);
    OccluderSet* set = OccludersCreate();
    const uint8_t* at = (const uint8_t*)data;
    const uint8_t* end = at + bytes;
    bool ok = bytes >= 8 && ByteLoadLe32(at) == OCCLUDERS_SIGNATURE && ByteLoadLe32(at + 4) == OCCLUDERS_VERSION;
    if (ok) at += 8;
    ok = ok && ReadOccluders(set, at, end) && MsChunkReadTag(MAP_STAGE_STRIP, at, end, MS_CHUNK_TAG_END, nullptr);
    if (ok) return set;
    OccludersDestroy(set);
    return nullptr;
}

void OccludersDestroy(OccluderSet* occluders) {
    if (!occluders) return;
    for (uint32_t i = 0; i < occluders->occluders.Count(); ++i) {
        Occluder* occluder = occluders->occluders[i];
        HandleRelease(occluder->handle);
        delete occluder;
    }
    delete occluders;
}

uint32_t OccludersAdd(OccluderSet* occluders, const MathVec3* points, uint32_t count, uint32_t id) {
    ASSERT(occluders && (points || !count));
    Occluder* occluder = new Occluder{};
    occluder->id = id;
    occluder->centre = {0.0f, 0.0f, 0.0f};
    if (count) {
        occluder->points.Copy(points, count);
        MathVec3 sum = {0.0f, 0.0f, 0.0f};
        for (uint32_t i = 0; i < count; ++i) sum = {sum.x + points[i].x, sum.y + points[i].y, sum.z + points[i].z};
        // An occluder without points keeps the origin as its centre rather than 0 / 0.
        occluder->centre = {sum.x / (float)count, sum.y / (float)count, sum.z / (float)count};
    }
    occluders->dirty = 1;
    return occluders->occluders.Add(occluder);
}

void OccludersQuery(OccluderSet* occluders, const MathVec3& point, Array<MathVec3>* points, uint32_t* count,
                    Array<uint32_t>* pointCounts) {
    ASSERT(occluders && points && count);
    if (occluders->dirty) TreeRebuild(occluders);
    *count = 0;
    if (occluders->nodes.Count()) TreeCollect(occluders, point, points, count, pointCounts);
}

void OccludersGetHandles(const OccluderSet* occluders, Array<HHandle>* handles) {
    ASSERT(occluders && handles);
    if (!occluders->render) return;
    for (uint32_t i = 0; i < occluders->occluders.Count(); ++i) handles->Add(occluders->occluders[i]->handle);
}

void OccludersRenderNotice() {
    LogMsgA(LOG_DEBUG, "Occlusion plane rendering is only enabled for Dev. build versions.");
}
