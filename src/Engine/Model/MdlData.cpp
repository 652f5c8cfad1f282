// The lifetime of shared model data: holders, the unused list where an object waits 1000 ms
// after its last holder went, the purge, private skeleton copies and their reset, and the
// clearing of an object's loaded data.

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Engine/Model/Intern/MdlData.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlPreload.h"
#include "Engine/Model/Model.h"

namespace {

constexpr uint32_t MDL_UNUSED_MS = 1000;  // how long unused data waits for a new holder

List<ModelData>& Unused() {
    static List<ModelData> s_unused(LINK_OFFSET(ModelData, m_unusedLink));
    return s_unused;
}

// Live instances, counted by the added and removed calls below. When the last one goes, unused
// data is destroyed at once unless s_keepUnused is set.
uint32_t s_liveInstances;
uint32_t s_keepUnused;

// Accepts a null array and null entries, and frees the array as well as closing the handles.
void CloseHandles(HGrGeoset* handles, uint32_t count) {
    if (!handles) return;
    for (uint32_t i = 0; i < count; ++i)
        if (handles[i]) HandleClose(HandleOf(handles[i]));
    MemFree(handles);
}

}  // namespace

ModelData::ModelData(uint32_t kind, const char16_t* name) : m_kind(kind), m_name(StrDup(name ? name : u"")) {
    m_keyKind = kind;
    // Starts as an alias of m_name, not a second copy, so the destructor frees only m_name.
    m_keyName = m_name;
}

ModelData::~ModelData() {
    ASSERT_TEXT(!m_instanceCount, "!m_instanceCount");
    MemFree(m_name);
}

ModelGeom::~ModelGeom() { ModelGeomClear(this); }
ModelSkel::~ModelSkel() { ModelSkelClear(this); }

ModelGeom* ModelGeomCreate(const char16_t* name) { return new ModelGeom(name); }

ModelSkel* ModelSkelCreate(const char16_t* name) { return new ModelSkel(name); }

void ModelGeomClear(ModelGeom* geom) {
    ModelGeomDestroyMtls(geom);
    // Three handles per geoset. The counts are read before the description is reset at the end,
    // which zeroes them.
    CloseHandles(geom->m_geosets, 3 * geom->m_geoCount);
    CloseHandles(geom->m_collisionMeshes, geom->m_collisionCount);
    if (geom->m_baseTexs) {
        for (uint32_t i = 0; i < geom->m_texPathCount; ++i)
            if (geom->m_baseTexs[i]) HandleClose(HandleOf(geom->m_baseTexs[i]));
        MemFree(geom->m_baseTexs);
    }
    if (geom->m_mipViewTexs) {
        for (uint32_t i = 0; i < geom->m_texPathCount; ++i)
            if (geom->m_mipViewTexs[i]) HandleClose(HandleOf(geom->m_mipViewTexs[i]));
        MemFree(geom->m_mipViewTexs);
    }
    for (uint32_t i = 0; i < 6; ++i) {
        if (geom->m_blitSrcTexs[i]) HandleClose(HandleOf(geom->m_blitSrcTexs[i]));
        if (geom->m_blitSrcTexs2[i]) HandleClose(HandleOf(geom->m_blitSrcTexs2[i]));
    }
    for (void* block : geom->m_blocks) MemFree(block);
    // Only the description part is reset, so the name and holder count survive and the object can
    // be filled again. The pointers that led into the freed blocks go with it.
    static_cast<MdlGeomDesc&>(*geom) = MdlGeomDesc{};
}

void ModelSkelClear(ModelSkel* skel) {
    const ModelSkel* parent = skel->m_parent;
    // Blocks still shared with the parent are left to it. This must happen before the parent is
    // released below, as that could end its life.
    for (uint32_t i = 0; i < MdlSkelDesc::BLOCKS; ++i)
        if (!parent || parent->m_blocks[i] != skel->m_blocks[i]) MemFree(skel->m_blocks[i]);
    for (uint32_t i = 0; i < skel->m_lineageCount; ++i)
        if (skel->m_lineage[i]) ModelDataRelease(skel->m_lineage[i], false);
    MemFree(skel->m_lineage);
    skel->m_lineage = nullptr;
    skel->m_lineageCount = 0;
    if (skel->m_parent) ModelDataRelease(skel->m_parent, false);
    skel->m_parent = nullptr;
    static_cast<MdlSkelDesc&>(*skel) = MdlSkelDesc{};
}

// A new empty skeleton named as `of` that copies of's description and holds it as parent.
static ModelSkel* CopyOf(ModelSkel* of) {
    // Copies are one level deep. The ownership test compares with the direct parent only and would
    // miss a block belonging to a grandparent.
    ASSERT_TEXT(!of->m_parent, "!m_parent");
    ModelSkel* copy = ModelSkelCreate(of->m_name);
    copy->m_parent = of;
    // The copy shares the parent's blocks by pointer, so it has to hold the parent for as long as
    // it lives.
    ModelDataAcquire(of);
    static_cast<MdlSkelDesc&>(*copy) = static_cast<const MdlSkelDesc&>(*of);
    return copy;
}

// Copies the skeleton and each of its animation files' skeletons, all sharing blocks until
// something replaces them. The copy holds its lineage entries, but the returned skeleton itself is
// not acquired, which is left to the caller.
ModelSkel* ModelSkelCreatePrivate(ModelSkel* shared) {
    ModelSkel* copy = CopyOf(shared);
    if (shared->m_lineageCount) {
        copy->m_lineage = (ModelSkel**)MEM_ALLOC_ZERO(sizeof(ModelSkel*) * shared->m_lineageCount);
        copy->m_lineageCount = shared->m_lineageCount;
        for (uint32_t i = 0; i < shared->m_lineageCount; ++i) {
            ModelSkel* entry = shared->m_lineage[i];
            ASSERT_TEXT(entry, "m_lineage[i]");
            copy->m_lineage[i] = CopyOf(entry);
            ModelDataAcquire(copy->m_lineage[i]);
        }
    }
    return copy;
}

void ModelSkelResetToParent(ModelSkel* skel) {
    ModelSkel* parent = skel->m_parent;
    ASSERT_TEXT(parent, "m_parent");
    // ModelSkelClear below releases the parent once. This extra hold keeps the count from reaching
    // zero and then serves as the reset skeleton's own hold.
    ModelDataAcquire(parent);
    ModelSkel** lineage = nullptr;
    const uint32_t count = skel->m_lineageCount;
    if (count) lineage = (ModelSkel**)MEM_ALLOC_ZERO(sizeof(ModelSkel*) * count);
    for (uint32_t i = 0; i < count; ++i) {
        ASSERT_TEXT(i < parent->m_lineageCount && !parent->m_lineage[i]->m_parent, "!parent->m_lineage[i]->m_parent");
        ModelSkel* entry = skel->m_lineage[i];
        ASSERT_TEXT(entry && entry->m_parent, "m_lineage[i]->m_parent");
        ModelSkel* of = entry->m_parent;
        // The same balancing for the entry and its parent: an entry held once goes to 2 here and
        // back to 1 when clearing `skel` releases the old lineage. The entry objects therefore
        // stay the same.
        ModelDataAcquire(entry);
        ModelDataAcquire(of);
        ModelSkelClear(entry);
        static_cast<MdlSkelDesc&>(*entry) = static_cast<const MdlSkelDesc&>(*of);
        entry->m_parent = of;
        lineage[i] = entry;
    }
    ModelSkelClear(skel);
    static_cast<MdlSkelDesc&>(*skel) = static_cast<const MdlSkelDesc&>(*parent);
    skel->m_parent = parent;
    skel->m_lineage = lineage;
    skel->m_lineageCount = count;
}

// Takes the object off the unused list before counting, so data waiting to expire can be picked up
// again.
void ModelDataAcquire(ModelData* data) {
    data->m_unusedLink.Unlink();
    ++data->m_instanceCount;
}

void ModelDataRelease(ModelData* data, bool immediate) {
    ASSERT_TEXT(data->m_instanceCount, "prevCount");
    ASSERT_TEXT(!data->m_unusedLink.IsLinked(), "!s_unused.IsLinked(this)");
    if (--data->m_instanceCount) return;
    if (immediate) {
        delete data;
        return;
    }
    data->m_expiry = TimeGetMs() + MDL_UNUSED_MS;
    // Added at the end with a constant delay, which keeps the list in order of expiry as
    // ModelPurgeUnused expects.
    Unused().Link(data, LIST_LINK_BEFORE, nullptr);
}

void ModelDataDestroyUnused() {
    // Destroying a skeleton releases its lineage and parent, which may join the list's end.
    while (ModelData* data = Unused().Head()) delete data;
}

void ModelPurgeUnused() {
    const uint32_t now = TimeGetMs();
    // Released in order, so the first one not yet expired ends the walk.
    while (ModelData* data = Unused().Head()) {
        // The signed difference stays right when the clock wraps: now = 5 and expiry = 0xFFFFFFF0
        // give 21, so the data has expired. An equal time still waits.
        if ((int32_t)(now - data->m_expiry) <= 0) break;
        delete data;
    }
}

void ModelDataInstanceAdded() { ++s_liveInstances; }

void ModelDataInstanceRemoved() {
    ASSERT(s_liveInstances);
    if (--s_liveInstances || s_keepUnused) return;
    // Data goes before the textures, since destroying a ModelGeom closes its texture handles.
    ModelDataDestroyUnused();
    ModelTexShutdown();
}

void ModelSetKeepUnused(uint32_t keep) { s_keepUnused = keep; }

// Drops unused data regardless of expiry, live instances or the keep setting. Data that still has
// holders is not on the list and stays.
void ModelReleaseUnused() {
    ModelPreloadShutdown();
    ModelDataDestroyUnused();
    ModelTexShutdown();
}
