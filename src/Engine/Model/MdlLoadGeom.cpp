// The geometry chunk (4000): its header, lights and light animations, geosets, collision
// meshes and visibility object lists; the material tables and the effect blocks have files
// of their own. Geosets are checked against everything the graphics engine would refuse or
// assert on, so the build never meets a geoset it cannot make.

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlLoad.h"

namespace {

// Walks one geometry chunk front to back with a single cursor that the block loaders share, so
// each must consume exactly its own bytes for the next to start in the right place.
// IMdlLoadGeometry reads the header, calls the loaders in stored order and names the first failing
// block by its error code. Lights and materials come early because later checks count against
// them: light animations against the lights, geosets against the materials. Loaded blocks are
// recorded in the ModelGeom as they are made, and geosets and effect blocks together raise its
// transform count to cover the highest index seen.
constexpr uint32_t MDL_MAX_GEOSETS = 254;
constexpr uint32_t MDL_MAX_LIGHTS = 4;
constexpr uint32_t MDL_LIGHT_BYTES = 28;
constexpr uint32_t MDL_VIS_OBJECT_TYPES = 6;  // 0 and 5 submodel, 1 light, 2 emitter group, 3 action point, 4 cloth

// Block flags the reader itself tests; the other blocks follow their header counts.
constexpr uint32_t MDL_BLOCK_CLOTHS = 0x20;
constexpr uint32_t MDL_BLOCK_LIGHTNING = 0x80;

// Needs MDL_GEOM_HEADER_BYTES readable bytes at p, which the caller checks first. Counts are
// copied as stored; their limits are tested later, by the code that uses them.
MdlGeomHeader ReadHeader(const uint8_t* p) {
    MdlGeomHeader h = {};
    h.blockFlags = ByteLoadLe32(p + 0x08);
    h.layeredCount = p[0x18];
    h.binaryCount = p[0x19];
    h.binaryConstCount = ByteLoadLe16(p + 0x1A);
    h.layeredTexCount = p[0x1C];
    h.binaryTexCount = p[0x1D];
    h.binaryTransformCount = ByteLoadLe16(p + 0x1E);
    h.optionWord = ByteLoadLe32(p + 0x20);
    h.classFlags = ByteLoadLe32(p + 0x24);
    h.lightCount = p[0x30];
    h.streakSystemCount = p[0x31];
    h.streakCount = p[0x32];
    h.emitterBlockBytes = ByteLoadLe32(p + 0x34);
    h.emitterGroupCount = ByteLoadLe32(p + 0x38);
    h.emitterCount = ByteLoadLe32(p + 0x3C);
    h.emitterCodeCount = ByteLoadLe32(p + 0x40);
    h.geosetCount = ByteLoadLe32(p + 0x44);
    h.visListCount = ByteLoadLe32(p + 0x48);
    h.collisionCount = ByteLoadLe16(p + 0x4C);
    h.block400Count = ByteLoadLe16(p + 0x4E);
    h.lightAnimCount = ByteLoadLe16(p + 0x50);
    h.lightningCount = ByteLoadLe16(p + 0x52);
    return h;
}

// Light animation: {light id, u32, p, q, r, s} then colour (p f32 times, p x 3 bytes),
// intensity, near and far (times, then floats).
bool LightAnimSize(const uint8_t* fixed, uint64_t* bytes) {
    // Widened to 64 bits before multiplying, so huge counts cannot wrap into a small size that
    // would fit the chunk. A colour key takes 4 + 3 bytes, a key of the other tracks 4 + 4: p = 2,
    // q = 3, r = s = 0 gives 14 + 24 = 38 bytes after the fixed 24.
    const uint64_t p = ByteLoadLe32(fixed + 8), q = ByteLoadLe32(fixed + 12), r = ByteLoadLe32(fixed + 16),
                   s = ByteLoadLe32(fixed + 20);
    *bytes = 7 * p + 8 * (q + r + s);
    return true;
}

// Turns a track's stored f32 seconds into ticks in the copy and checks them.
bool TrackToTicks(uint8_t* times, uint32_t n) {
    // Times are overwritten in place, 0.5 s becoming 50000. The order check runs on ticks because
    // distinct seconds can fall on one tick: 0.000001 and 0.000002 both truncate to 0 and are
    // refused.
    for (uint32_t i = 0; i < n; ++i) {
        int32_t ticks;
        if (!IMdlLoadTicks(ByteLoadLeF32(times + 4 * i), &ticks)) return false;
        ByteStoreLe32(times + 4 * i, (uint32_t)ticks);
    }
    return IMdlLoadTimesValid(times, n, 4);
}

// Lights must be in place before the animations, whose ids are checked against m_lightCount. With
// no lights stored, every animation id fails.
bool LoadLights(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    if (h.lightCount > MDL_MAX_LIGHTS) return false;
    if (h.lightCount) {
        uint8_t* lights = IMdlLoadBlock(cursor, (uint64_t)MDL_LIGHT_BYTES * h.lightCount);
        if (!lights) return false;
        geom->m_blocks[ModelGeom::BLOCK_LIGHTS] = lights;
        geom->m_lights = lights;
        geom->m_lightCount = h.lightCount;
    }
    if (!h.lightAnimCount) return true;
    const uint8_t** anims = IMdlLoadRecords(cursor, h.lightAnimCount, 24, LightAnimSize);
    if (!anims) return false;
    geom->m_blocks[ModelGeom::BLOCK_LIGHT_ANIMS] = anims;
    geom->m_lightAnims = anims;
    geom->m_lightAnimCount = h.lightAnimCount;
    for (uint32_t i = 0; i < h.lightAnimCount; ++i) {
        // The records are a private copy made by IMdlLoadRecords, not the chunk itself, so casting
        // away const to rewrite the times is legitimate. This must happen once per record, since
        // ticks read again as floats would be nonsense.
        uint8_t* a = const_cast<uint8_t*>(anims[i]);
        const uint32_t id = ByteLoadLe32(a);
        // Ids count from 1: with two lights, 1 and 2 pass while 0 and 3 fail.
        if (!id || id - 1 >= geom->m_lightCount) return false;
        uint32_t n[4];
        for (int k = 0; k < 4; ++k) n[k] = ByteLoadLe32(a + 8 + 4 * k);
        uint8_t* at = a + 24;
        const uint32_t valueBytes[4] = {3, 4, 4, 4};
        // The four tracks lie back to back, so the step past each one must use the same key sizes
        // as LightAnimSize. Each track is either empty or has at least two keys in rising time.
        for (int k = 0; k < 4; ++k) {
            if (!TrackToTicks(at, n[k])) return false;
            at += (size_t)n[k] * (4 + valueBytes[k]);
        }
    }
    return true;
}

// One geoset: the descriptor and its variable part, checked; in the second pass (pack with
// a block) copied into place.
bool ParseGeoset(MdlCursor* cursor, CMdlPack* pack, uint32_t materials, MdlGeoset* out, uint32_t* highestTransform) {
    // Runs once to measure and once to copy, and must ask the pack for the same sizes in the same
    // order both times. All checks run in both passes; out is null in the first and is written
    // only when the pack has a block.
    const uint8_t* d = cursor->Take(36);
    if (!d) return false;
    MdlGeoset g = {};
    g.materialIndex = ByteLoadLe16(d);
    g.marked = ByteLoadLe16(d + 2);
    for (int i = 0; i < 3; ++i) g.indexCount[i] = ByteLoadLe32(d + 4 + 4 * i);
    g.vertexCount = ByteLoadLe32(d + 16);
    const uint32_t code = ByteLoadLe32(d + 20);
    g.groupCount = ByteLoadLe32(d + 24);
    g.groupTransformCount = ByteLoadLe32(d + 28);
    g.seamCount = ByteLoadLe32(d + 32);
    // The second and third index counts and the seam count may be zero; the other counts and the
    // vertex code may not.
    if (!g.indexCount[0] || !g.vertexCount || !code || !g.groupCount || !g.groupTransformCount) return false;
    if (g.materialIndex >= materials) return false;
    // The stored code is translated first, because both the checks below and the vertex stride
    // depend on the graphics engine's format.
    g.fvf = ModelFvfFromMdl(code);
    // What the graphics engine asserts on: a position in every vertex, a group in each when
    // there are several groups.
    if (!(g.fvf & GR_FVF_POSITION) || (g.groupCount > 1 && !(g.fvf & GR_FVF_GROUP))) return false;

    const uint8_t* lists[3] = {};
    for (int i = 0; i < 3; ++i) {
        // Equal neighbouring counts mean one shared list. Counts 300, 300, 120 store two lists, of
        // 300 and 120 indices, and the second entry later borrows the first.
        if (i && g.indexCount[i] == g.indexCount[i - 1]) continue;  // not stored again
        lists[i] = cursor->Take(2ull * g.indexCount[i]);
        if (!lists[i]) return false;
    }
    const uint64_t stride = GrFvfGetVertexSize(g.fvf);
    // Once one Take fails the rest are skipped and null runs down the chain, so the single test of
    // seams covers all four arrays.
    const uint8_t* vertices = cursor->Take(stride * g.vertexCount);
    const uint8_t* groupCounts = vertices ? cursor->Take(4ull * g.groupCount) : nullptr;
    const uint8_t* groupTransforms = groupCounts ? cursor->Take(4ull * g.groupTransformCount) : nullptr;
    const uint8_t* seams = groupTransforms ? cursor->Take(12ull * g.seamCount) : nullptr;
    if (!seams) return false;

    // A group blends one to four transforms, taken in turn from the list.
    uint64_t listed = 0;
    for (uint32_t k = 0; k < g.groupCount; ++k) {
        // Group counts 1 and 2 with transforms {0, 3, 4} make group 0 use transform 0 and group 1
        // blend 3 and 4. The sum must not pass the end of the list, though entries may be left
        // over.
        const uint32_t n = ByteLoadLe32(groupCounts + 4 * k);
        if (n == 0 || n > GR_GEOSET_MAX_GROUP_TRANSFORMS) return false;
        listed += n;
    }
    if (listed > g.groupTransformCount) return false;
    for (uint32_t k = 0; k < g.groupTransformCount; ++k) {
        const uint32_t index = ByteLoadLe32(groupTransforms + 4 * k);
        if (index > GR_GEOSET_MAX_TRANSFORM_INDEX) return false;
        // Every listed transform counts, including leftovers no group uses. The maximum runs
        // across all geosets and sizes the model's transform table.
        if (index > *highestTransform) *highestTransform = index;
    }
    // Only the three position floats at the start of each vertex are range checked; the stride
    // skips the rest.
    if (!IMdlLoadFloatsValid(vertices, g.vertexCount, 3, stride, MDL_MAX_COORD)) return false;
    // The group number sits at byte 12, straight after the position, and must name an existing
    // group.
    if (g.fvf & GR_FVF_GROUP)
        for (uint32_t v = 0; v < g.vertexCount; ++v)
            if (ByteLoadLe32(vertices + v * stride + 12) >= g.groupCount) return false;

    for (int i = 0; i < 3; ++i) {
        if (!lists[i]) continue;
        // In the measuring pass Take only advances the size and returns null, so nothing is
        // copied. A list that was not stored takes no space in either pass.
        uint16_t* copy = (uint16_t*)pack->Take(2ull * g.indexCount[i]);
        if (copy)
            for (uint32_t k = 0; k < g.indexCount[i]; ++k) copy[k] = ByteLoadLe16(lists[i] + 2 * k);
        g.indices[i] = copy;
    }
    // Runs upwards so sharing can chain: when all three counts are equal, entry 1 takes entry 0's
    // pointer and entry 2 then takes it from entry 1.
    for (int i = 1; i < 3; ++i)
        if (!lists[i]) g.indices[i] = g.indices[i - 1];
    uint8_t* vertexCopy = (uint8_t*)pack->Take(stride * g.vertexCount);
    uint32_t* countCopy = (uint32_t*)pack->Take(4ull * g.groupCount);
    uint32_t* transformCopy = (uint32_t*)pack->Take(4ull * g.groupTransformCount);
    uint8_t* seamCopy = (uint8_t*)pack->Take(12ull * g.seamCount);
    if (pack->Block()) {
        memcpy(vertexCopy, vertices, stride * g.vertexCount);
        for (uint32_t k = 0; k < g.groupCount; ++k) countCopy[k] = ByteLoadLe32(groupCounts + 4 * k);
        for (uint32_t k = 0; k < g.groupTransformCount; ++k) transformCopy[k] = ByteLoadLe32(groupTransforms + 4 * k);
        if (g.seamCount) memcpy(seamCopy, seams, 12ull * g.seamCount);
        g.vertices = vertexCopy;
        g.groupCounts = countCopy;
        g.groupTransforms = transformCopy;
        g.seams = seamCopy;
        *out = g;
    }
    return true;
}

// Puts the descriptors and all their arrays in one block: pass 0 adds up the sizes, Allocate makes
// the block, pass 1 fills it. The cursor is rewound before each pass and ends behind the last
// geoset.
bool LoadGeosets(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    if (h.geosetCount > MDL_MAX_GEOSETS) return false;
    if (!h.geosetCount) return true;
    CMdlPack pack;
    MdlCursor start = *cursor;
    uint32_t highest = 0;
    MdlGeoset* geosets = nullptr;
    for (int pass = 0; pass < 2; ++pass) {
        *cursor = start;
        // Null in pass 0. In pass 1 it is the start of the block, which the descriptors share with
        // the arrays they point into.
        geosets = (MdlGeoset*)pack.Take(sizeof(MdlGeoset) * h.geosetCount);
        for (uint32_t i = 0; i < h.geosetCount; ++i)
            if (!ParseGeoset(cursor, &pack, IMdlMaterialCount(geom), geosets ? geosets + i : nullptr, &highest))
                return false;
        if (pass == 0 && !pack.Allocate()) return false;
    }
    geom->m_blocks[ModelGeom::BLOCK_GEOSETS] = pack.Block();
    geom->m_geoHdrs = geosets;
    geom->m_geoCount = h.geosetCount;
    // Raised, never lowered, since cloths and lightning loaded earlier may already need more. A
    // highest index of 4 needs 5 transforms.
    if (highest + 1 > geom->m_transformCount) geom->m_transformCount = highest + 1;
    return true;
}

bool CollisionMeshSize(const uint8_t* fixed, uint64_t* bytes) {
    const uint64_t indices = ByteLoadLe32(fixed), vertices = ByteLoadLe32(fixed + 4);
    *bytes = 2 * indices + 12 * vertices;
    // A mesh without indices or without vertices fails the whole table. Six indices and four
    // vertices give 12 + 48 = 60 bytes after the two counts.
    return indices && vertices;
}

bool CollisionMeshValid(const uint8_t* mesh) {
    const uint64_t indices = ByteLoadLe32(mesh), vertices = ByteLoadLe32(mesh + 4);
    return IMdlLoadFloatsValid(mesh + 8 + 2 * indices, vertices, 3, 12, MDL_MAX_COORD);
}

bool LoadCollisionMeshes(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    if (!h.collisionCount) return true;
    const uint8_t** meshes = IMdlLoadRecords(cursor, h.collisionCount, 8, CollisionMeshSize);
    if (!meshes) return false;
    geom->m_blocks[ModelGeom::BLOCK_COLLISION] = meshes;
    geom->m_collisionData = (const uint8_t*)meshes;
    // Zeroed, so handles not yet created are null when a later mesh fails and the geometry is left
    // half filled.
    geom->m_collisionMeshes = (HGrGeoset*)MEM_ALLOC_ZERO(sizeof(HGrGeoset) * h.collisionCount);
    geom->m_collisionCount = h.collisionCount;
    for (uint32_t i = 0; i < h.collisionCount; ++i) {
        if (!CollisionMeshValid(meshes[i])) return false;
        // Vertices follow the indices: with six of them, they begin at byte 8 + 12 = 20 of the
        // record.
        const uint32_t indices = ByteLoadLe32(meshes[i]), vertices = ByteLoadLe32(meshes[i] + 4);
        geom->m_collisionMeshes[i] = GrGeosetCreate(vertices, GR_FVF_POSITION, meshes[i] + 8 + 2 * indices, indices,
                                                    (const uint16_t*)(meshes[i] + 8), 0);
        if (!geom->m_collisionMeshes[i]) return false;
    }
    return true;
}

bool VisListSize(const uint8_t* fixed, uint64_t* bytes) {
    *bytes = 8ull * ByteLoadLe32(fixed);
    return true;
}

bool LoadVisLists(ModelGeom* geom, const MdlGeomHeader& h, MdlCursor* cursor) {
    if (!h.visListCount) return true;
    const uint8_t** lists = IMdlLoadRecords(cursor, h.visListCount, 4, VisListSize);
    if (!lists) return false;
    geom->m_blocks[ModelGeom::BLOCK_VIS_LISTS] = lists;
    geom->m_visObjectLists = lists;
    geom->m_visObjectListCount = h.visListCount;
    for (uint32_t i = 0; i < h.visListCount; ++i) {
        // Each entry is a type word and a second word. Only the type is checked here; the second
        // word is left as stored.
        const uint32_t n = ByteLoadLe32(lists[i]);
        for (uint32_t k = 0; k < n; ++k)
            if (ByteLoadLe32(lists[i] + 4 + 8 * k) >= MDL_VIS_OBJECT_TYPES) return false;
    }
    return true;
}

// A binary material's texture transform without an animation either takes the reserved
// identity matrix (always there: such a transform reserves it) or, with flag 0x1, the
// projection matrix, which only class flag 0x10000 or a projected layer reserves.
bool ProjectionReserved(const ModelGeom* geom) {
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) return true;
    const MdlBinaryMtls& b = geom->m_binaryMtls;
    // A transform with a hash, or without flag 0x1, does not need the projection matrix and
    // passes.
    for (uint32_t i = 0; i < b.transformCount; ++i)
        if (!b.transforms[i].hash && (b.transforms[i].flags & 0x1)) return false;
    return true;
}

}  // namespace

// Index -1 asks for the root transform, which sets a geometry flag and needs at least one
// transform. Any other index must be within the graphics engine's limit, and index 5 raises the
// count to at least 6.
bool IMdlLoadEffectTransform(ModelGeom* geom, int32_t index) {
    if (index == -1) {
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM;
        if (geom->m_transformCount < 1) geom->m_transformCount = 1;
        return true;
    }
    if (index < 0 || (uint32_t)index > GR_GEOSET_MAX_TRANSFORM_INDEX) return false;
    if ((uint32_t)index + 1 > geom->m_transformCount) geom->m_transformCount = (uint32_t)index + 1;
    return true;
}

uint32_t IMdlLoadGeometry(ModelGeom* geom, const uint8_t* data, uint32_t bytes) {
    if (bytes < MDL_GEOM_HEADER_BYTES) return MDL_ERR_SHORT;
    const MdlGeomHeader h = ReadHeader(data);
    MdlCursor cursor = {data + MDL_GEOM_HEADER_BYTES, data + bytes};
    if (!LoadLights(geom, h, &cursor)) return MDL_ERR_LIGHTS;
    // These limits are tested before any material column is read. A nonzero optionWord also adds a
    // slot column to both material blocks, so it affects how many bytes they consume.
    if (h.layeredCount == 255 || h.binaryCount == 255 || h.layeredTexCount >= 128 || h.optionWord > 7)
        return MDL_ERR_MATERIALS;
    if (!IMdlLoadMaterials(geom, h, &cursor)) return MDL_ERR_MATERIALS;
    // The cloth loader is not given the header, so this bit alone decides whether a cloth block is
    // expected.
    if ((h.blockFlags & MDL_BLOCK_CLOTHS) && !IMdlLoadCloths(geom, &cursor)) return MDL_ERR_CLOTHS;
    if ((h.blockFlags & MDL_BLOCK_LIGHTNING) && !IMdlLoadLightning(geom, h, &cursor)) return MDL_ERR_LIGHTNING;
    if (!LoadGeosets(geom, h, &cursor) || !LoadCollisionMeshes(geom, h, &cursor)) return MDL_ERR_GEOSETS;
    if (h.streakSystemCount && !IMdlLoadStreaks(geom, h, &cursor)) return MDL_ERR_STREAKS;
    if (!LoadVisLists(geom, h, &cursor)) return MDL_ERR_VIS_LISTS;
    if (!IMdlLoadEmitters(geom, h, &cursor)) return MDL_ERR_EMITTERS;
    // The blocks must use up the chunk exactly; a leftover byte means that a count and its data
    // disagree.
    if (cursor.Left()) return MDL_ERR_TRAILING;

    if (geom->m_emitterGroupCount || geom->m_clothCount || geom->m_lightningSystemCount)
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_EFFECTS;
    if (h.classFlags & 0x1000) geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_CLASS_1000;
    // Must come before ProjectionReserved, which tests this flag. A projected layer may already
    // have set it while the materials were loaded.
    if (h.classFlags & 0x10000) geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
    if (h.classFlags & 0x8000) geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    if (!ProjectionReserved(geom)) return MDL_ERR_MATERIALS;
    geom->m_modelSignature = ByteLoadLe32(data + 0x0C);
    geom->m_visSignature = ByteLoadLe32(data + 0x10);
    geom->m_classFlags = h.classFlags;
    return MDL_LOAD_OK;
}
