// The effect components of an instance: one cloud per emitter group with its emitters, one
// cloth, lightning object and streak object per record. The records were checked when the
// geometry was read, so every call here takes what the graphics engine accepts.
//
// Graphics calls named otherwise elsewhere: a cloud's planes are GrCloudSetObstacles and its
// surface model GrCloudSetEmitterModel; a cloth's constraints are GrClothSetSprings, its
// transitions GrClothAddLod, its springs GrClothAddCollider (type, then transform) and its soft
// locks GrClothSetSoftLock.

#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"

namespace {

// Turns the effect records of a loaded geometry into graphics objects for one instance. The
// creators size their output to the record count and fill it by index, so entry i belongs to
// record i. Emitters refer to clouds and streaks to systems by index, so the owners are created in
// a first pass and filled in a second. Obstacle codes and lightning ends are packed end to end
// with only a count in the owning record, so running cursors walk them in stored order.
// ModelBindChildEmitters works on clouds that already exist.
constexpr float MDL_TICK_SECONDS = 0.00001f;
constexpr uint32_t GR_CAPS_NORMALIZES = 0x80;  // capability bit: the back end normalises normals

// The emitter kinds of a file and the cloud shapes they are.
constexpr uint32_t EMITTER_SHAPES[] = {GR_CLOUD_SHAPE_RING, GR_CLOUD_SHAPE_LINE, GR_CLOUD_SHAPE_SURFACE,
                                       GR_CLOUD_SHAPE_SPHERE, GR_CLOUD_SHAPE_RECTANGLE};

GrCloudMinMax Range(const uint8_t* p) { return {IMdlF32(p), IMdlF32(p + 4)}; }
MathVec3 Vec3(const uint8_t* p) { return {IMdlF32(p), IMdlF32(p + 4), IMdlF32(p + 8)}; }

// The keys of an animation record {hash, n, n times in ticks, n 4-byte values} in seconds.
struct Keys {
    std::vector<float> times;
    // Kept as raw bits because the meaning depends on the user: colour ramps pass them on
    // unchanged, the scale ramp reinterprets them as floats.
    std::vector<uint32_t> values;
};
// Both lists come back with n entries. A record with n = 0 gives two empty lists, which the
// callers test for before they set a ramp.
Keys ReadKeys(const uint8_t* record) {
    Keys k;
    const uint32_t n = ByteLoadLe32(record + 4);
    for (uint32_t i = 0; i < n; ++i) {
        // Times are signed, so a negative key time stays negative. 50000 ticks become 0.5 seconds.
        k.times.push_back((float)(int32_t)ByteLoadLe32(record + 8 + 4 * i) * MDL_TICK_SECONDS);
        // The values start after the whole block of times: with n = 3 they begin at byte 8 + 12 =
        // 20.
        k.values.push_back(ByteLoadLe32(record + 8 + 4ull * n + 4 * i));
    }
    return k;
}

// The colour animation of a component's material: its stage flags must say it has one.
const uint8_t* ColorAnim(const ModelGeom* geom, const ModelSkel* skel, uint32_t mtlIndex) {
    const MdlLayeredMtls& l = geom->m_layeredMtls;
    uint32_t stageFlags, anim;
    // One index runs over both material lists, the layered ones first. With 3 layered materials,
    // index 4 is binary material 1.
    if (mtlIndex < l.mtlCount) {
        stageFlags = l.mtls[mtlIndex].stageFlags;
        anim = l.mtls[mtlIndex].animIndex;
    } else {
        const MdlBinaryMtl& b = geom->m_binaryMtls.mtls[mtlIndex - l.mtlCount];
        stageFlags = b.stageFlags;
        anim = b.animIndex;
    }
    // The animation index counts from one and 0 means none, hence the - 1 below. An index past the
    // skeleton's animations also yields null, so a geometry paired with a smaller skeleton just
    // gets no ramp.
    if (!(stageFlags & 0x1) || !anim || anim > skel->m_mtlAnimCount) return nullptr;
    return skel->m_mtlAnims[anim - 1];
}

// A negative index stands for the model's root transform.
int32_t TransformOf(const ModelGeom* geom, int32_t index) {
    return index < 0 ? (int32_t)ModelRootTransform(geom) : index;
}

// Copies a packed little-endian list into a typed, aligned vector. The lists follow each other
// without padding, so an odd number of 16-bit indices can leave the next 4-byte list off its
// alignment, and a plain pointer cast would not do.
template <typename T>
std::vector<T> Column(const uint8_t* p, uint64_t count) {
    std::vector<T> out(count);
    for (uint64_t i = 0; i < count; ++i) {
        // Two-byte types are loaded as 16 bits. Anything else goes through a 32-bit load, and
        // bit_cast refuses to compile for a type that is not four bytes.
        if constexpr (sizeof(T) == 2)
            out[i] = (T)ByteLoadLe16(p + 2 * i);
        else
            out[i] = std::bit_cast<T>(ByteLoadLe32(p + 4 * i));
    }
    return out;
}

// The record must be one that IMdlClothCounts accepts: its result is not tested here, and on a
// refusal it leaves n unwritten. The counts come first because IMdlClothParts needs them to find
// the lists.
HGrCloth CreateCloth(const uint8_t* c) {
    MdlClothCounts n;
    IMdlClothCounts(c, &n);
    MdlClothParts p;
    IMdlClothParts(c, n, &p);
    // A vertex is 12 bytes plus 8 for each texture set, 28 with two sets. This must agree with the
    // size IMdlClothParts steps over.
    const uint32_t stride = 12 + 8 * n.texSets;
    const std::vector<uint8_t> vertices(p.vertices, p.vertices + (size_t)stride * n.vertices);
    const auto indices0 = Column<uint16_t>(p.indices0, n.indices0);
    // Holds one entry per vertex for a soft lock cloth, otherwise one per locked vertex;
    // IMdlClothCounts makes that choice.
    const auto lockGroups = Column<uint32_t>(p.lockWeights, n.lockWeights);
    const auto listA = Column<uint32_t>(p.listA, n.a), listB = Column<uint32_t>(p.listB, n.b);
    uint32_t flags = 0;
    if (n.flags & MDL_CLOTH_DOUBLE_SIDED) flags |= GR_CLOTH_DOUBLE_SIDED;
    if (n.flags & MDL_CLOTH_SOFT_LOCK) flags |= GR_CLOTH_SOFT_LOCK;
    if (!(GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & GR_CAPS_NORMALIZES)) flags |= GR_CLOTH_NORMALIZE_NORMALS;
    HGrCloth cloth = GrClothCreate(n.texSets, n.vertices, vertices.data(), n.indices0, indices0.data(), n.locked,
                                   lockGroups.data(), n.a, n.a ? listA.data() : nullptr, n.b,
                                   n.b ? listB.data() : nullptr, flags);
    ASSERT_TEXT(cloth, "iCloths[i]");
    // The columns are temporaries, so these pointers are good only until the end of the statement.
    // A constraint has two vertex indices and one rest value, hence twice as many indices.
    GrClothSetSprings(cloth, 0, n.constraints0, Column<uint16_t>(p.constraints0, 2ull * n.constraints0).data(),
                      Column<float>(p.rest0, n.constraints0).data());
    // The level is added before its springs, which are addressed to level 1. A transition takes
    // three weights and three indices: 100 vertices reduced to 40 make 60 transitions and 180
    // entries in either list.
    if (n.level1) {
        GrClothAddLod(cloth, n.vertices1, n.indices1, Column<uint16_t>(p.indices1, n.indices1).data(),
                      Column<float>(p.bary, 3ull * n.transitions).data(),
                      Column<uint16_t>(p.baryIndices, 3ull * n.transitions).data());
        GrClothSetSprings(cloth, 1, n.constraints1, Column<uint16_t>(p.constraints1, 2ull * n.constraints1).data(),
                          Column<float>(p.rest1, n.constraints1).data());
    }
    // A collider is 36 bytes: transform, type, position, direction and one last float.
    for (uint32_t k = 0; k < n.colliders; ++k) {
        const uint8_t* s = p.colliders + 36ull * k;
        const float position[3] = {IMdlF32(s + 8), IMdlF32(s + 12), IMdlF32(s + 16)};
        const float direction[3] = {IMdlF32(s + 20), IMdlF32(s + 24), IMdlF32(s + 28)};
        // The record stores the transform before the type, while the call takes the type first.
        GrClothAddCollider(cloth, IMdlU32(s + 4), IMdlU32(s), position, direction, IMdlF32(s + 32));
    }
    // The weights are used only when the flag is set too; a count without the flag is ignored.
    if (n.softLocks && (n.flags & MDL_CLOTH_SOFT_LOCK))
        GrClothSetSoftLock(cloth, n.softLocks, Column<float>(p.softLockWeights, n.softLocks).data());
    return cloth;
}

// Kinds outside the known shapes become a ring, so no out-of-range kind reaches the graphics
// engine.
uint32_t LightningKind(uint32_t kind) { return kind < GR_LIGHTNING_SHAPES ? kind : GR_LIGHTNING_SHAPE_RING; }

}  // namespace

void ModelGeomCreateClouds(ModelGeom* geom, ModelSkel* skel, Array<ModelEmitterState>* out) {
    out->SetCountExact(geom->m_emitterGroupCount);
    // First unused entry of the code lists shared by all groups. A group stores only its count, so
    // after groups with 2 and 3 codes the next one starts at entry 5.
    uint32_t code = 0;
    for (uint32_t i = 0; i < geom->m_emitterGroupCount; ++i) {
        const uint8_t* g = geom->m_sClouds + (size_t)MDL_GROUP_BYTES * i;
        const MathVec3 force = Vec3(g + MDL_GROUP_FORCE), gravity = Vec3(g + MDL_GROUP_GRAVITY);
        // The cast matters: a stored 0xFFFFFFFF becomes -1, which TransformOf maps to the root.
        HGrCloud cloud = GrCloudCreate(TransformOf(geom, (int32_t)IMdlU32(g + MDL_GROUP_TRANSFORM)),
                                       IMdlF32(g + MDL_GROUP_SCALE), &force, &gravity, IMdlF32(g + MDL_GROUP_DRAG),
                                       Range(g + MDL_GROUP_LIFETIME), 0, nullptr, IMdlU32(g + MDL_GROUP_FLAGS));
        (*out)[i] = {1, cloud};
        // Hash 0 means the group has no scale animation, so nothing is searched or logged.
        if (const uint32_t hash = IMdlU32(g + MDL_GROUP_SCALE_HASH)) {
            // The first word of an animation record is its hash. The result counts from one to
            // leave 0 for not found.
            const uint32_t found = [&] {
                for (uint32_t k = 0; k < skel->m_scaleAnimCount; ++k)
                    if (ByteLoadLe32(skel->m_scaleAnims[k]) == hash) return k + 1;
                return 0u;
            }();
            // A missing animation is not fatal: the cloud stays, without a scale ramp.
            if (!found) {
                char16_t name[MDL_PATH_CHARS];
                IMdlLoadPrintableName(skel->m_name, name, MDL_PATH_CHARS);
                LOG_ONCE(LOG_ERROR, u"%s: missing cloud scale anim", name);
            } else if (const Keys k = ReadKeys(skel->m_scaleAnims[found - 1]); !k.times.empty()) {
                std::vector<float> scales(k.values.size());
                for (size_t v = 0; v < scales.size(); ++v) scales[v] = std::bit_cast<float>(k.values[v]);
                GrCloudSetScaleRamp(cloud, (uint32_t)k.times.size(), k.times.data(), scales.data());
            }
        }
        // The group's code entries: planes, drags and types, consecutive in group order.
        const uint32_t planes = IMdlU32(g + MDL_GROUP_CODES);
        std::vector<float> plane(4ull * planes), drag(planes);
        std::vector<uint32_t> type(planes);
        for (uint32_t k = 0; k < planes; ++k) {
            // Planes are four floats each, laid flat here so that the cast below can view them as
            // rows of four.
            for (int c = 0; c < 4; ++c) plane[4 * k + c] = IMdlF32(geom->m_emitterPlanes + 16ull * (code + k) + 4 * c);
            drag[k] = IMdlF32(geom->m_emitterDrags + 4ull * (code + k));
            type[k] = IMdlU32(geom->m_emitterTypes + 4ull * (code + k));
        }
        // Must advance by this group's count before the next group, or the later groups would read
        // the wrong planes, drags and types.
        code += planes;
        GrCloudSetObstacles(cloud, planes, (const float(*)[4])plane.data(), type.data(), drag.data());
        // A zero across count means the group has no flipbook.
        if (const uint32_t across = IMdlU32(g + MDL_GROUP_FLIP_ACROSS))
            GrCloudSetFlipbook(cloud, across, IMdlU32(g + MDL_GROUP_FLIP_DOWN), IMdlU32(g + MDL_GROUP_FLIP_START),
                               IMdlU32(g + MDL_GROUP_FLIP_COUNT), IMdlF32(g + MDL_GROUP_FLIP_FPS));
        if (const uint8_t* anim = ColorAnim(geom, skel, IMdlU32(g + MDL_GROUP_MATERIAL))) {
            const Keys k = ReadKeys(anim);
            if (!k.times.empty()) GrCloudSetColorRamp(cloud, (uint32_t)k.times.size(), k.times.data(), k.values.data());
        }
    }
    // A cloud numbers its emitters as they are added: the ordinals of the stored order.
    for (uint32_t i = 0; i < geom->m_emitterCount; ++i) {
        const uint8_t* e = geom->m_emitters + (size_t)MDL_EMITTER_BYTES * i;
        // Kind 2 is the surface shape, the same number ModelBindChildEmitters tests for. Kinds
        // beyond the table become spheres.
        const uint32_t kind = IMdlU32(e + MDL_EMITTER_KIND);
        const MathVec3 velocity = Vec3(e + MDL_EMITTER_VELOCITY);
        // The order of these calls must stay the stored one, because ModelBindChildEmitters later
        // names an emitter by its ordinal within the cloud.
        GrCloudAddEmitter((*out)[geom->m_emitterGroupIndex[i]].cloud,
                          kind < arrsize(EMITTER_SHAPES) ? EMITTER_SHAPES[kind] : GR_CLOUD_SHAPE_SPHERE,
                          IMdlF32(e + MDL_EMITTER_PERIOD), Range(e + MDL_EMITTER_SPREAD), &velocity,
                          Range(e + MDL_EMITTER_INHERIT), Range(e + MDL_EMITTER_OUTWARD), Range(e + MDL_EMITTER_JITTER),
                          Range(e + MDL_EMITTER_MASS));
    }
}

void ModelGeomCreateCloths(ModelGeom* geom, Array<HGrCloth>* out) {
    out->SetCountExact(geom->m_clothCount);
    for (uint32_t i = 0; i < geom->m_clothCount; ++i) (*out)[i] = CreateCloth(geom->m_clothHdrs[i]);
}

void ModelGeomCreateLightnings(ModelGeom* geom, ModelSkel* skel, Array<HGrLightning>* out) {
    out->SetCountExact(geom->m_lightningSystemCount);
    // The two cursors are not reset between systems. If system 0 has 2 sources, system 1 begins at
    // the third source record.
    const uint8_t* source = geom->m_lightningSources;
    const uint8_t* target = geom->m_lightningTargets;
    // The ends are not read from the file: sources and targets start at fixed points 200 units
    // apart on the x axis.
    static const float SOURCE_AT[3] = {-100, 0, 0}, TARGET_AT[3] = {100, 0, 0};
    for (uint32_t i = 0; i < geom->m_lightningSystemCount; ++i) {
        const uint8_t* s = geom->m_lightningSystems + (size_t)MDL_LIGHTNING_BYTES * i;
        const float lifetime[2] = {IMdlF32(s + MDL_LIGHTNING_LIFETIME), IMdlF32(s + MDL_LIGHTNING_LIFETIME + 4)};
        HGrLightning l = GrLightningCreate(
            (int32_t)ModelRootTransform(geom), lifetime, IMdlF32(s + MDL_LIGHTNING_RESTRIKE),
            IMdlU32(s + MDL_LIGHTNING_SEGMENTS), IMdlF32(s + MDL_LIGHTNING_SCROLL),
            IMdlF32(s + MDL_LIGHTNING_TEXTURE_LENGTH), IMdlF32(s + MDL_LIGHTNING_HALF_WIDTH),
            IMdlF32(s + MDL_LIGHTNING_JITTER),
            (s[MDL_LIGHTNING_FLAGS] & MDL_LIGHTNING_PHASE_OFFSET) ? GR_LIGHTNING_PHASE_OFFSET : 0);
        ASSERT_TEXT(l, "iLightnings[i]");
        (*out)[i] = l;
        // The cursor moves in the loop header, so a system with no sources leaves it where it is.
        for (uint32_t k = IMdlU32(s + MDL_LIGHTNING_SOURCES); k; --k, source += MDL_LIGHTNING_SOURCE_BYTES) {
            const float range[2] = {IMdlF32(source + MDL_SOURCE_RANGE), IMdlF32(source + MDL_SOURCE_RANGE + 4)};
            GrLightningAddSource(l, LightningKind(IMdlU32(source + MDL_SOURCE_KIND)), IMdlF32(source + MDL_SOURCE_PERIOD),
                                 range, SOURCE_AT, IMdlU32(source + MDL_SOURCE_TARGET_MASK));
        }
        for (uint32_t k = IMdlU32(s + MDL_LIGHTNING_TARGETS); k; --k, target += MDL_LIGHTNING_TARGET_BYTES) {
            const float range[2] = {IMdlF32(target + MDL_TARGET_RANGE), IMdlF32(target + MDL_TARGET_RANGE + 4)};
            GrLightningAddTarget(l, LightningKind(IMdlU32(target + MDL_TARGET_KIND)), range, TARGET_AT);
        }
        if (const uint8_t* anim = ColorAnim(geom, skel, IMdlU32(s + MDL_LIGHTNING_MATERIAL))) {
            const Keys k = ReadKeys(anim);
            if (!k.times.empty())
                GrLightningSetColorRamp(l, (uint32_t)k.times.size(), k.times.data(), k.values.data());
        }
    }
}

void ModelGeomCreateStreaks(ModelGeom* geom, ModelSkel* skel, Array<HGrStreak>* out, Array<ModelStreakState>* states) {
    ASSERT_TEXT(out && !out->Count(), "iStreaks&&!*iStreaks");
    // Without streak systems neither array is touched, so states keeps whatever the caller had in
    // it.
    if (!geom->m_streakSystemCount) return;
    out->SetCountExact(geom->m_streakSystemCount);
    for (uint32_t i = 0; i < geom->m_streakSystemCount; ++i) {
        const uint8_t* s = geom->m_streakSystems + (size_t)MDL_STREAK_SYSTEM_BYTES * i;
        (*out)[i] = GrStreakCreate(TransformOf(geom, (int32_t)IMdlU32(s + MDL_STREAK_SYSTEM_TRANSFORM)));
        ASSERT_TEXT((*out)[i], "grStreaks[i]");
    }
    // States are per streak, not per system: several streaks may name the same system.
    states->SetCountExact(geom->m_streakCount);
    for (uint32_t i = 0; i < geom->m_streakCount; ++i) {
        const uint8_t* e = geom->m_streaks + (size_t)MDL_STREAK_BYTES * i;
        GrStreakAddEmitter((*out)[IMdlU32(e + MDL_STREAK_SYSTEM)], IMdlF32(e + MDL_STREAK_LIFETIME),
                           IMdlF32(e + MDL_STREAK_PERIOD), IMdlF32(e + MDL_STREAK_TEXTURE_SCALE),
                           e[MDL_STREAK_FLAGS] & 0x7);
        ModelStreakState state = {};
        const uint32_t hash = IMdlU32(e + MDL_STREAK_COLOR_HASH);
        // Streaks find their animation by hash, not through a material index. The stored number
        // counts from one, the first match ends the search, and 0 remains when nothing matches.
        for (uint32_t k = 0; k < skel->m_mtlAnimCount && !state.colorAnim; ++k)
            if (ByteLoadLe32(skel->m_mtlAnims[k]) == hash) state.colorAnim = k + 1;
        (*states)[i] = state;
    }
}

// Makes the parent's model the surface from which the child's surface emitters emit; with bind
// false the emitters are given a null model instead.
void ModelBindChildEmitters(CModel* parent, CModel* child, bool bind) {
    const ModelGeom* geom = child->m_geom;
    const uint32_t geosets = parent->m_geom->m_geoCount;
    // The group index is used to subscript the child's clouds, so their number must match the
    // geometry's groups; a child whose clouds are not created yet is left alone.
    if (!geosets || child->m_emitters.Count() != geom->m_emitterGroupCount) return;
    std::vector<uint32_t> list(geosets);
    // Names the parent's geosets 0 to geosets - 1, so the whole model serves as the surface.
    for (uint32_t i = 0; i < geosets; ++i) list[i] = i;
    for (uint32_t i = 0; i < geom->m_emitterCount; ++i) {
        const uint8_t* e = geom->m_emitters + (size_t)MDL_EMITTER_BYTES * i;
        if (IMdlU32(e + MDL_EMITTER_KIND) != 2) continue;
        // The group index picks the cloud and the ordinal picks the emitter inside it, as numbered
        // when ModelGeomCreateClouds added them.
        GrCloudSetEmitterModel(child->m_emitters[geom->m_emitterGroupIndex[i]].cloud, geom->m_emitterGroupOrdinal[i],
                               bind ? parent->m_grModel : nullptr, geosets, list.data());
    }
}
