// The geometry's effect blocks: cloths, lightning systems, streaks and the emitter block.
// Each record is checked against what the graphics engine asserts on when the build hands
// it over (ranges, periods, counts, indices), so file data fails its block's code here and
// the instance shows the placeholder instead of stopping the program. The record layouts
// are in MdlRecords.h.

#include <algorithm>
#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrCloth.h"
#include "Engine/Gr/GrLightning.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlRecords.h"

namespace {

// Bounds on what the graphics engine sizes its buffers and counts by: a particle lives at
// most this long and is released at most this often, a flip-book has at most this many
// cells, a streak holds at most this many drops of one lifetime, a bolt at most this many
// segments. No effect in a model file comes near them.
constexpr float MDL_MAX_LIFETIME = 1e4f;   // seconds
constexpr float MDL_MIN_PERIOD = 1e-4f;    // seconds
constexpr uint32_t MDL_MAX_FLIPBOOK = 4096;
constexpr float MDL_MAX_STREAK_DROPS = 4096;
constexpr uint32_t MDL_MAX_BOLT_SEGMENTS = 256;

// --- Cloths ---------------------------------------------------------------------------------

bool ClothSize(const uint8_t* c, uint64_t* bytes) {
    MdlClothCounts n;
    if (!IMdlClothCounts(c, &n)) return false;
    *bytes = n.variableBytes;
    return true;
}

// A group list as the geosets have it: groups of 1 to 4 transforms taken from the index list.
bool GroupsValid(const uint8_t* groupCounts, uint32_t groups, const uint8_t* indices, uint32_t entries) {
    uint64_t listed = 0;
    for (uint32_t k = 0; k < groups; ++k) {
        const uint32_t n = ByteLoadLe32(groupCounts + 4 * k);
        if (n == 0 || n > GR_GEOSET_MAX_GROUP_TRANSFORMS) return false;
        listed += n;
    }
    if (listed > std::max(groups, entries) || (groups && entries < groups)) return false;
    for (uint32_t k = 0; k < entries; ++k)
        if (ByteLoadLe32(indices + 4 * k) > GR_GEOSET_MAX_TRANSFORM_INDEX) return false;
    return true;
}

bool IndicesBelow(const uint8_t* p, uint64_t count, uint32_t limit) {
    for (uint64_t k = 0; k < count; ++k)
        if (ByteLoadLe16(p + 2 * k) >= limit) return false;
    return true;
}

bool ClothValid(const ModelGeom* geom, const uint8_t* c) {
    MdlClothCounts n;
    IMdlClothCounts(c, &n);
    MdlClothParts p;
    IMdlClothParts(c, n, &p);
    if (IMdlU32(c + MDL_CLOTH_MATERIAL) >= IMdlMaterialCount(geom)) return false;
    const uint32_t rigidness = c[MDL_CLOTH_RIGIDNESS];
    if (rigidness == 0 || rigidness >= 32) return false;
    // The cloth's forces are divided by its weight.
    const float weight = IMdlF32(c + MDL_CLOTH_WEIGHT);
    if (!(weight > 0 && weight <= MDL_MAX_COORD)) return false;
    if (!GroupsValid(p.listA, n.a, p.listB, n.b)) return false;
    // A locked vertex follows one of the cloth's groups (list A counts them; none is one).
    const uint32_t groups = n.a ? n.a : 1;
    for (uint32_t k = 0; k < n.lockWeights; ++k)
        if (ByteLoadLe32(p.lockWeights + 4 * k) >= groups) return false;
    if (!IndicesBelow(p.indices0, n.indices0, n.vertices)) return false;
    if (!IMdlLoadFloatsValid(p.vertices, n.vertices, 3, 12ull + 8 * n.texSets, MDL_MAX_COORD)) return false;
    if (n.softLocks && n.softLocks != n.vertices - n.locked) return false;
    if (!IndicesBelow(p.constraints0, 2ull * n.constraints0, n.vertices)) return false;
    for (uint32_t k = 0; k < n.colliders; ++k)
        if (ByteLoadLe32(p.colliders + 36ull * k + 4) >= GR_CLOTH_COLLIDER_TYPES) return false;
    if (!n.level1) return true;
    return n.vertices1 >= n.locked && n.vertices1 >= 1 && IndicesBelow(p.indices1, n.indices1, n.vertices1) &&
           IndicesBelow(p.constraints1, 2ull * n.constraints1, n.vertices1) &&
           IndicesBelow(p.baryIndices, 3ull * n.transitions, n.vertices1);
}

// --- Emitters -------------------------------------------------------------------------------

bool GroupValid(const ModelGeom* geom, const uint8_t* g) {
    const float scale = IMdlF32(g + MDL_GROUP_SCALE);
    if (!(scale >= 0) || scale > MDL_MAX_COORD) return false;
    if (IMdlU32(g + MDL_GROUP_MATERIAL) >= IMdlMaterialCount(geom)) return false;
    if (!IMdlRangeValid(g + MDL_GROUP_LIFETIME, true) || !(IMdlF32(g + MDL_GROUP_LIFETIME + 4) <= MDL_MAX_LIFETIME))
        return false;
    if (!IMdlLoadFloatsValid(g + MDL_GROUP_DRAG, 1, 7, 28, MDL_MAX_COORD)) return false;  // drag, force, gravity
    // A flip-book needs its cells; without one every flip-book word is 0.
    const uint32_t across = IMdlU32(g + MDL_GROUP_FLIP_ACROSS), down = IMdlU32(g + MDL_GROUP_FLIP_DOWN),
                   start = IMdlU32(g + MDL_GROUP_FLIP_START), count = IMdlU32(g + MDL_GROUP_FLIP_COUNT);
    const float fps = IMdlF32(g + MDL_GROUP_FLIP_FPS);
    if (across) return down && count && across <= MDL_MAX_FLIPBOOK && down <= MDL_MAX_FLIPBOOK && count <= MDL_MAX_FLIPBOOK;
    return !down && !start && !count && fps == 0;
}

bool EmitterValid(const uint8_t* e) {
    if (!(IMdlF32(e + MDL_EMITTER_PERIOD) >= MDL_MIN_PERIOD)) return false;
    // Spread, velocity and the ranges after them.
    if (!IMdlLoadFloatsValid(e + MDL_EMITTER_SPREAD, 1, 13, 52, MDL_MAX_COORD)) return false;
    return IMdlRangeValid(e + MDL_EMITTER_SPREAD, false) && IMdlRangeValid(e + MDL_EMITTER_INHERIT, false) &&
           IMdlRangeValid(e + MDL_EMITTER_OUTWARD, false) && IMdlRangeValid(e + MDL_EMITTER_JITTER, false) &&
           IMdlRangeValid(e + MDL_EMITTER_MASS, true);
}

// An emitter marks its group's material: stage flag 0x8, and a layered material of sort
// order 0 or 11 draws among the sorted translucent ones (15).
void MarkEmitterMaterial(ModelGeom* geom, uint32_t index) {
    MdlLayeredMtls& l = geom->m_layeredMtls;
    if (index < l.mtlCount) {
        l.mtls[index].stageFlags |= 0x8;
        if (l.mtls[index].sortOrder == 0 || l.mtls[index].sortOrder == 11) l.mtls[index].sortOrder = 15;
    } else {
        geom->m_binaryMtls.mtls[index - l.mtlCount].stageFlags |= 0x8;
    }
}

}  // namespace

bool IMdlLoadCloths(ModelGeom* geom, MdlCursor* cursor) {
    const uint8_t* header = cursor->Take(8);
    if (!header) return false;
    const uint32_t count = ByteLoadLe32(header + 4);
    if (!count) return true;
    const uint8_t** cloths = IMdlLoadRecords(cursor, count, MDL_CLOTH_FIXED_BYTES, ClothSize);
    if (!cloths) return false;
    geom->m_blocks[ModelGeom::BLOCK_CLOTHS] = cloths;
    geom->m_clothHdrs = cloths;
    geom->m_clothCount = count;
    for (uint32_t i = 0; i < count; ++i)
        if (!ClothValid(geom, cloths[i])) return false;
    return true;
}

bool IMdlLoadLightning(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    const uint32_t count = h.lightningCount;
    MdlCursor walk = *cursor;
    const uint8_t* systems = count ? walk.Take((uint64_t)MDL_LIGHTNING_BYTES * count) : nullptr;
    if (!systems) return false;
    uint64_t sources = 0, targets = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* s = systems + (size_t)MDL_LIGHTNING_BYTES * i;
        const uint32_t t = IMdlU32(s + MDL_LIGHTNING_TARGETS);
        const uint32_t segments = IMdlU32(s + MDL_LIGHTNING_SEGMENTS);
        if (segments == 0 || segments > MDL_MAX_BOLT_SEGMENTS || t > GR_LIGHTNING_MAX_TARGETS ||
            !IMdlRangeValid(s + MDL_LIGHTNING_LIFETIME, false) ||
            IMdlU32(s + MDL_LIGHTNING_MATERIAL) >= IMdlMaterialCount(geom))
            return false;
        sources += IMdlU32(s + MDL_LIGHTNING_SOURCES);
        targets += t;
    }
    if (!sources || !targets) return false;
    const uint8_t* src = walk.Take(sources * MDL_LIGHTNING_SOURCE_BYTES);
    const uint8_t* tgt = src ? walk.Take(targets * MDL_LIGHTNING_TARGET_BYTES) : nullptr;
    if (!tgt) return false;
    for (uint64_t k = 0; k < sources; ++k)
        if (!IMdlRangeValid(src + k * MDL_LIGHTNING_SOURCE_BYTES + MDL_SOURCE_RANGE, false)) return false;
    for (uint64_t k = 0; k < targets; ++k)
        if (!IMdlRangeValid(tgt + k * MDL_LIGHTNING_TARGET_BYTES + MDL_TARGET_RANGE, false)) return false;
    const uint64_t bytes = (uint64_t)(walk.at - cursor->at);
    uint8_t* block = IMdlLoadBlock(cursor, bytes);
    geom->m_blocks[ModelGeom::BLOCK_LIGHTNING] = block;
    geom->m_lightningSystems = block;
    geom->m_lightningSources = block + (size_t)MDL_LIGHTNING_BYTES * count;
    geom->m_lightningTargets = geom->m_lightningSources + sources * MDL_LIGHTNING_SOURCE_BYTES;
    geom->m_lightningSystemCount = count;
    geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM;
    if (geom->m_transformCount < 1) geom->m_transformCount = 1;
    return true;
}

bool IMdlLoadStreaks(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    const uint32_t systems = h.streakSystemCount, emitters = h.streakCount;
    if (!emitters) return false;
    const uint64_t bytes = (uint64_t)MDL_STREAK_SYSTEM_BYTES * systems + (uint64_t)MDL_STREAK_BYTES * emitters;
    uint8_t* block = IMdlLoadBlock(cursor, bytes);
    if (!block) return false;
    geom->m_blocks[ModelGeom::BLOCK_STREAKS] = block;
    geom->m_streakSystems = block;
    geom->m_streaks = block + (size_t)MDL_STREAK_SYSTEM_BYTES * systems;
    geom->m_streakSystemCount = systems;
    geom->m_streakCount = emitters;
    for (uint32_t i = 0; i < systems; ++i) {
        const uint8_t* s = geom->m_streakSystems + (size_t)MDL_STREAK_SYSTEM_BYTES * i;
        if (IMdlU32(s + MDL_STREAK_SYSTEM_MATERIAL) >= IMdlMaterialCount(geom) ||
            !IMdlLoadEffectTransform(geom, (int32_t)IMdlU32(s + MDL_STREAK_SYSTEM_TRANSFORM)))
            return false;
    }
    // Each system numbers its emitters in the order they are added, which is file order.
    std::vector<uint32_t> added(systems, 0);
    for (uint32_t i = 0; i < emitters; ++i) {
        const uint8_t* e = geom->m_streaks + (size_t)MDL_STREAK_BYTES * i;
        const uint32_t system = IMdlU32(e + MDL_STREAK_SYSTEM);
        if (system >= systems || IMdlU32(e + MDL_STREAK_INDEX) != added[system]++) return false;
        const float lifetime = IMdlF32(e + MDL_STREAK_LIFETIME), period = IMdlF32(e + MDL_STREAK_PERIOD);
        if (!(lifetime > 0) || !(period > 0) || !(lifetime / period <= MDL_MAX_STREAK_DROPS)) return false;
    }
    return true;
}

bool IMdlLoadEmitters(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    const uint32_t groups = h.emitterGroupCount, emitters = h.emitterCount, codes = h.emitterCodeCount;
    if (!h.emitterBlockBytes) return !groups && !emitters && !codes;
    if (!groups || !emitters) return false;
    const uint64_t layout = (uint64_t)MDL_GROUP_BYTES * groups + (uint64_t)MDL_EMITTER_BYTES * emitters + 24ull * codes;
    if (layout != h.emitterBlockBytes) return false;
    uint8_t* block = IMdlLoadBlock(cursor, h.emitterBlockBytes);
    if (!block) return false;
    geom->m_blocks[ModelGeom::BLOCK_EMITTERS] = block;
    uint32_t* index = (uint32_t*)MEM_ALLOC(8ull * emitters);
    geom->m_blocks[ModelGeom::BLOCK_EMITTER_INDEX] = index;
    geom->m_sClouds = block;
    uint8_t* emitterBytes = block + (size_t)MDL_GROUP_BYTES * groups;
    geom->m_emitters = emitterBytes;
    geom->m_emitterPlanes = emitterBytes + (size_t)MDL_EMITTER_BYTES * emitters;
    geom->m_emitterDrags = geom->m_emitterPlanes + 16ull * codes;
    geom->m_emitterTypes = geom->m_emitterDrags + 4ull * codes;
    geom->m_emitterGroupIndex = index;
    geom->m_emitterGroupOrdinal = index + emitters;
    geom->m_emitterGroupCount = groups;
    geom->m_emitterCount = emitters;
    geom->m_emitterCodeCount = codes;

    // The groups take the emitters and the code entries in file order, all of them.
    struct Entry {
        uint32_t key, group;
    };
    std::vector<Entry> order;
    order.reserve(emitters);
    uint64_t codeSum = 0;
    for (uint32_t g = 0; g < groups; ++g) {
        const uint8_t* rec = block + (size_t)MDL_GROUP_BYTES * g;
        if (!GroupValid(geom, rec) || !IMdlLoadEffectTransform(geom, (int32_t)IMdlU32(rec + MDL_GROUP_TRANSFORM)))
            return false;
        const uint32_t n = IMdlU32(rec + MDL_GROUP_EMITTERS);
        if (n > emitters - order.size()) return false;
        for (uint32_t k = 0; k < n; ++k) {
            const uint8_t* e = emitterBytes + (size_t)MDL_EMITTER_BYTES * order.size();
            if (!EmitterValid(e)) return false;
            order.push_back({IMdlU32(e + MDL_EMITTER_ACTION_POINT) & 0xFF, g});
        }
        codeSum += IMdlU32(rec + MDL_GROUP_CODES);
    }
    if (order.size() != emitters || codeSum != codes) return false;

    // Emitters by the action point that carries them, as the pose walks them.
    std::vector<uint32_t> sorted(emitters);
    for (uint32_t i = 0; i < emitters; ++i) sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) { return order[a].key < order[b].key; });
    std::vector<uint8_t> copy(emitterBytes, emitterBytes + (size_t)MDL_EMITTER_BYTES * emitters);
    std::vector<uint32_t> seen(groups, 0);
    for (uint32_t i = 0; i < emitters; ++i) {
        memcpy(emitterBytes + (size_t)MDL_EMITTER_BYTES * i, copy.data() + (size_t)MDL_EMITTER_BYTES * sorted[i],
               MDL_EMITTER_BYTES);
        const uint32_t g = order[sorted[i]].group;
        index[i] = g;
        index[emitters + i] = seen[g]++;
    }
    uint8_t* types = const_cast<uint8_t*>(geom->m_emitterTypes);
    for (uint32_t k = 0; k < codes; ++k)
        if (ByteLoadLe32(types + 4 * k) >= 4) ByteStoreLe32(types + 4 * k, 0);
    for (uint32_t g = 0; g < groups; ++g) MarkEmitterMaterial(geom, IMdlU32(block + (size_t)MDL_GROUP_BYTES * g + MDL_GROUP_MATERIAL));
    return true;
}
