// Animated model effects, run after the pose: submodel colours and animated material
// constants from keyed tracks, visibility tracks that switch objects on and off, particle
// clouds, cloths, lightning, streaks and light tracks, and the remaining life of a model's
// emitters. Track records sit at any alignment in their tables, so they are read bytewise.
//
// Graphics calls named otherwise elsewhere: a cloth's step is GrClothUpdate and its reduced
// mode GrClothSetLod (level 1); a streak's colour GrStreakSetEmitterColor and its commit
// GrStreakUpdateBounds; a cloud's remaining life is read from its particles.

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrCloud.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlAnimKeys.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"
#include "Engine/Model/Model.h"

namespace {

// Advances a model's animated effects: the update functions sample key tracks at the sequence time
// or on a looping model clock and hand the results to graphics objects. They share one submodel
// numbering: geosets, emitter groups, cloths, lightning systems, streak systems.
// ModelUpdateVisibility writes flags that the emitter and lightning updates read, so running it
// later delays a switch by one update. The placing functions work from the current world
// transform, which the caller must have set. Streak directions stored by ModelPlaceStreak are used
// by ModelUpdateStreaks.
constexpr int32_t MODEL_EMITTER_TICKS = 500;  // clouds step at most once per 5 ms of model time
constexpr float MODEL_CLOTH_GRAVITY = 980.0f;
constexpr float MODEL_TICK_SECONDS = 0.00001f;

// --- Byte tracks: {hash, n, n times, n values} -------------------------------------------------

struct Keys {
    // Both pointers borrow from the track's own record and may be unaligned, so multi-byte entries
    // go through the byte loaders.
    const uint8_t* times;
    const uint8_t* values;
    uint32_t count;
};

// The values start right behind the times: with 3 keys the times lie at byte 8 and the values at
// byte 20. No value size is stored, so the caller must know it.
Keys TrackOf(const uint8_t* record) {
    const uint32_t n = ByteLoadLe32(record + 4);
    return {record + 8, record + 8 + 4ull * n, n};
}

int32_t TimeAt(const uint8_t* times, uint32_t i) { return (int32_t)ByteLoadLe32(times + 4ull * i); }

// The last key at or before t, by bisection between the first and the last key.
uint32_t Bisect(const uint8_t* times, uint32_t n, int32_t t) {
    // Narrows until l and h are neighbours. For times 0, 100, 200, 300 and t = 250 it moves l to
    // 1, then to 2, and stops. A t before the first key yields 0. Both callers make sure there are
    // at least two keys, as n = 0 would wrap h.
    uint32_t l = 0, h = n - 1;
    while (h - l >= 2) {
        const uint32_t mid = l + (h - l) / 2;
        if (TimeAt(times, mid) > t)
            h = mid;
        else
            l = mid;
    }
    return l;
}

// The key pair around t (the rules of AnimKeyFind).
void Find(const uint8_t* times, uint32_t n, int32_t t, uint32_t* lo, float* f) {
    // Samplers read key lo + 1 as well, so a track with a single key cannot be used here.
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    if (t <= TimeAt(times, 0)) {
        *lo = 0, *f = 0;
        return;
    }
    // At or past the end, the last pair with factor 1 gives the last value while lo + 1 stays
    // inside the track.
    if (t >= TimeAt(times, n - 1)) {
        *lo = n - 2, *f = 1;
        return;
    }
    // Times 0, 100, 200 with t = 150 give lo = 1 and a factor of 0.5. The differences are taken in
    // 64 bits so that distant times cannot overflow.
    const uint32_t l = Bisect(times, n, t);
    *lo = l;
    *f = (float)((int64_t)t - TimeAt(times, l)) / (float)((int64_t)TimeAt(times, l + 1) - TimeAt(times, l));
}

uint32_t FindStep(const uint8_t* times, uint32_t n, int32_t t) {
    ASSERT_TEXT(n >= 2, "keyCount >= 2");
    // Unlike Find, this may return the last key itself, since a step track holds one value and
    // needs no neighbour.
    if (t >= TimeAt(times, n - 1)) return n - 1;
    return Bisect(times, n, t);
}

// A track on the model clock loops over its own span.
int32_t ClockTime(const Keys& k) {
    const int64_t span = (int64_t)TimeAt(k.times, k.count - 1) - TimeAt(k.times, 0);
    // A span of zero would divide by zero below, so such a track stays at time 0.
    if (span <= 0) return 0;
    // Adding the span before the second remainder keeps a negative clock in range: for a span of
    // 300, a clock of 650 gives 50 and -50 gives 250.
    return (int32_t)((((int64_t)g_modelTime % span) + span) % span);
}

uint32_t SampleColor(const Keys& k, int32_t t, float alphaScale) {
    uint32_t lo;
    float f;
    Find(k.times, k.count, t, &lo, &f);
    uint8_t out[4];
    // The two neighbouring colours are 4 bytes each. The result comes back as bytes and is loaded
    // as one colour word.
    AnimKeySampleColor(k.values + 4ull * lo, k.values + 4ull * lo + 4, f, alphaScale, out);
    return ByteLoadLe32(out);
}

void SampleFloats(const Keys& k, int32_t t, uint32_t width, float* out) {
    uint32_t lo;
    float f;
    Find(k.times, k.count, t, &lo, &f);
    for (uint32_t c = 0; c < width; ++c) {
        // Components of a key lie together: for width 3, key 2 and component 1 this is float 7,
        // and its partner in the next key is float 10.
        const float a = ByteLoadLeF32(k.values + 4ull * (width * lo + c));
        const float b = ByteLoadLeF32(k.values + 4ull * (width * (lo + 1) + c));
        out[c] = a + f * (b - a);
    }
}

// The result stays on the 0..255 scale of the stored bytes; ConstValue divides it.
float SampleByte(const Keys& k, int32_t t) {
    uint32_t lo;
    float f;
    Find(k.times, k.count, t, &lo, &f);
    const float a = k.values[lo], b = k.values[lo + 1];
    return a + f * (b - a);
}

// A 1-based reference into a table, or null.
const uint8_t* Track(const uint8_t* const* table, uint32_t count, uint32_t ref) {
    // Reference 1 is table[0]. Zero and references past the count both give null, so callers need
    // a single test.
    return ref && ref <= count ? table[ref - 1] : nullptr;
}

// --- Colours -----------------------------------------------------------------------------------

struct MtlColor {
    uint32_t stageFlags;
    uint32_t track;  // 1-based colour track, 0 none
};

// Material indices run through the layered materials first and then the binary ones: with 5
// layered materials, index 7 is binary material 2. An index past both yields no flags and no
// track.
MtlColor ColorOf(const ModelGeom* geom, uint32_t mtlIndex) {
    const MdlLayeredMtls& l = geom->m_layeredMtls;
    if (mtlIndex < l.mtlCount) {
        const MdlLayeredMtl& m = l.mtls[mtlIndex];
        // A layered material with a pixel shader reports no colour track and therefore gets the
        // base colour.
        return {m.stageFlags, m.pixelShaderId ? 0 : m.animIndex};
    }
    const uint32_t b = mtlIndex - l.mtlCount;
    if (b >= geom->m_binaryMtls.mtlCount) return {0, 0};
    return {geom->m_binaryMtls.mtls[b].stageFlags, geom->m_binaryMtls.mtls[b].animIndex};
}

// The inputs that stay the same for the submodels of one colour update. With applyBase unset,
// submodels without a track keep the colour they have.
struct ColorPass {
    CModel* model;
    const ModelSkel* skel;  // the colour tracks: the skeleton of the playing sequence's file
    float alphaScale;
    uint32_t base;
    bool applyBase;
};

void ColorSubmodel(const ColorPass& p, uint32_t submodel, uint32_t mtlIndex, bool baseWhenFlagged) {
    const MtlColor m = ColorOf(p.model->m_geom, mtlIndex);
    uint32_t color;
    // For emitters and lightning the caller passes baseWhenFlagged, and stage bit 0x1 then makes
    // the material ignore its track.
    if (m.track && !(baseWhenFlagged && (m.stageFlags & 0x1))) {
        const uint8_t* record = Track(p.skel->m_mtlAnims, p.skel->m_mtlAnimCount, m.track);
        if (!p.skel->m_mtlAnimCount) {
            // A skeleton with no colour tracks at all gives white with the opacity as alpha: a
            // scale of 0.5 makes 0x7FFFFFFF.
            color = 0x00FFFFFF | (uint32_t)(255 * p.alphaScale) << 24;
        } else if (record && TrackOf(record).count) {
            const Keys k = TrackOf(record);
            // Stage bit 0x4 ties the track to the playing sequence; otherwise it loops on the
            // model clock.
            color = SampleColor(k, (m.stageFlags & 0x4) ? p.model->m_seq.time : ClockTime(k), p.alphaScale);
        } else {
            // The reference leads to no track or to one without keys, so the submodel keeps its
            // last colour.
            return;
        }
    } else if (p.applyBase) {
        color = p.base;
    } else {
        return;
    }
    GrModelSetSubmodelColor(p.model->m_grModel, submodel, &color);
}

// --- Material constants ---------------------------------------------------------------------------

void ConstValue(const CModel* model, const MdlMtlConst& c, float out[4]) {
    const ModelSkel* skel = model->m_skel;
    // These zeros are the result when the track is missing or has no keys.
    out[0] = out[1] = out[2] = out[3] = 0;
    const uint8_t* record;
    // Two bits choose the table: 0x2 with 0x4 means bytes, 0x2 alone scalars, 0x4 alone colours,
    // and neither means four-float vectors. The sampling below must branch the same way, because
    // the record does not tell its value size.
    if (c.flags & 0x2) {
        record = (c.flags & 0x4) ? Track(skel->m_byteAnims, skel->m_byteAnimCount, c.animIndex)
                                 : Track(skel->m_scalarAnims, skel->m_scalarAnimCount, c.animIndex);
    } else if (c.flags & 0x4) {
        record = Track(skel->m_mtlAnims, skel->m_mtlAnimCount, c.animIndex);
    } else {
        record = Track(skel->m_vectorAnims, skel->m_vectorAnimCount, c.animIndex);
    }
    if (!record) return;
    const Keys k = TrackOf(record);
    if (!k.count) return;
    const int32_t t = (c.flags & 0x1) ? model->m_seq.time : ClockTime(k);
    if (c.flags & 0x2) {
        float v;
        if (c.flags & 0x4)
            v = SampleByte(k, t) / 255;
        else
            SampleFloats(k, t, 1, &v);
        // A single value fills the four components, so it does not matter which of them the shader
        // reads.
        out[0] = out[1] = out[2] = out[3] = v;
    } else if (c.flags & 0x4) {
        // The colour word is ARGB but the constant is red, green, blue, alpha: 0x80FF0000 becomes
        // (1, 0, 0, 0.502).
        const uint32_t argb = SampleColor(k, t, 1);
        out[0] = (float)(argb >> 16 & 0xFF) / 255;
        out[1] = (float)(argb >> 8 & 0xFF) / 255;
        out[2] = (float)(argb & 0xFF) / 255;
        out[3] = (float)(argb >> 24) / 255;
    } else {
        SampleFloats(k, t, 4, out);
    }
}

// Takes off the count of one kind after another until the index falls inside a kind. With 3
// geosets and 2 emitter groups, submodel 4 is group 1. The streak case at the end has no bound of
// its own, so the number must be below the sum of the five counts.
uint32_t SubmodelMaterial(const ModelGeom* geom, uint32_t submodel) {
    uint32_t i = submodel;
    if (i < geom->m_geoCount) return geom->m_geoHdrs[i].materialIndex;
    i -= geom->m_geoCount;
    if (i < geom->m_emitterGroupCount) return IMdlU32(geom->m_sClouds + (size_t)MDL_GROUP_BYTES * i + MDL_GROUP_MATERIAL);
    i -= geom->m_emitterGroupCount;
    if (i < geom->m_clothCount) return IMdlU32(geom->m_clothHdrs[i] + MDL_CLOTH_MATERIAL);
    i -= geom->m_clothCount;
    if (i < geom->m_lightningSystemCount)
        return IMdlU32(geom->m_lightningSystems + (size_t)MDL_LIGHTNING_BYTES * i + MDL_LIGHTNING_MATERIAL);
    i -= geom->m_lightningSystemCount;
    return IMdlU32(geom->m_streakSystems + (size_t)MDL_STREAK_SYSTEM_BYTES * i + MDL_STREAK_SYSTEM_MATERIAL);
}

// --- Visibility --------------------------------------------------------------------------------------

void SwitchObject(CModel* model, uint32_t type, uint32_t index, bool on) {
    const ModelGeom* geom = model->m_geom;
    const uint32_t submodels = IGrModelGetSubmodelCount(IGrModelFromHandle(model->m_grModel));
    // Repeats the switch on the effect model once that has been posed and if it has such a
    // submodel, so the two stay alike. Numbers out of range are ignored.
    auto show = [&](uint32_t submodel) {
        if (submodel >= submodels) return;
        GrModelSetSubmodelVisible(model->m_grModel, submodel, on);
        if (model->m_grEffectModel && (model->m_flags & MODEL_FLAG_EFFECT_MODEL_POSED) &&
            submodel < IGrModelGetSubmodelCount(IGrModelFromHandle(model->m_grEffectModel)))
            GrModelSetSubmodelVisible(model->m_grEffectModel, submodel, on);
    };
    switch (type) {
        case 1:
            if (index < model->m_lights.Count()) {
                if (on)
                    GrLightEnable(model->m_lights[index]);
                else
                    GrLightDisable(model->m_lights[index]);
            }
            break;
        case 2:
            // This sets a flag and calls no graphics function; ModelUpdateEmitters turns it into
            // the emitter mask at its next step.
            if (index < model->m_emitters.Count()) model->m_emitters[index].active = on;
            break;
        case 3:
            // PointVisible reads this flag, so the switch reaches the emitters and lightning ends
            // attached to the point.
            if (index < model->m_actionPoints.Count()) model->m_actionPoints[index].visible = on;
            break;
        // Type 4 counts cloths, whose submodels come after the geosets and emitter groups. Types 0
        // and 5 already hold a submodel number.
        case 4: show(geom->m_geoCount + geom->m_emitterGroupCount + index); break;
        case 0:
        case 5: show(index); break;
        default: ASSERT_TEXT(false, "No valid case for switch variable 'vo->type'");  // refused by the loader
    }
}

// The world matrix of a component's model transform (an index, or the root when negative).
void LoadComponentTransform(CModel* model, int32_t index) {
    const uint32_t t = index < 0 ? ModelRootTransform(model->m_geom) : (uint32_t)index;
    // An index past the model's transforms leaves the current world matrix as it is.
    if (t < ModelTransformCount(model->m_grModel)) GrModelLoadTransform(model->m_grModel, t);
}

const float* PointPosition(const CModel* model, uint32_t point) {
    static const float s_origin[3] = {0, 0, 0};
    // A missing point stands at the origin, and PointVisible counts it as visible, so a part
    // without an action point still works.
    return point < model->m_actionPoints.Count() ? model->m_actionPoints[point].position : s_origin;
}

uint32_t PointVisible(const CModel* model, uint32_t point) {
    return point < model->m_actionPoints.Count() ? model->m_actionPoints[point].visible : 1;
}

float CloudLife(HGrCloud cloud) {
    const CIGrCloud* c = IGrCloudFromHandle(cloud);
    float left = 0;
    for (uint32_t i = 0; i < c->m_particleArray.Count(); ++i) {
        const GrCloudParticle& p = c->m_particleArray[i];
        // The particle with the most time left decides; an empty cloud or one with only expired
        // particles gives 0.
        if (p.lifetime - p.age > left) left = p.lifetime - p.age;
    }
    return left;
}

}  // namespace

void ModelUpdateColors(CModel* model) {
    if (!(model->m_flags & (MODEL_FLAG_COLORS_DIRTY | MODEL_FLAG_COLOR_ANIM))) return;
    // The playing sequence may come from another file with its own colour tracks. Without a
    // skeleton for it, the model's own is used.
    const ModelSkel* skel = ModelSeqSkeleton(model, model->m_seq.seq);
    ColorPass p = {model, skel ? skel : model->m_skel, (float)model->m_appliedOpacity / 255, ModelComponentColor(model),
                   (model->m_flags & MODEL_FLAG_COLORS_DIRTY) != 0};
    // Cleared after the pass has copied it and before the early returns, so a request is used up
    // even if the model keeps its opaque look.
    model->m_flags &= ~MODEL_FLAG_COLORS_DIRTY;
    if (model->m_flags & MODEL_FLAG_KEEP_OPAQUE) return;
    if (!(model->m_flags & MODEL_FLAG_READY)) {
        // Without ready submodels the base colour goes to the model as a whole.
        if (p.applyBase) GrModelSetColor(model->m_grModel, &p.base);
        return;
    }
    const ModelGeom* geom = model->m_geom;
    // Runs on through the four loops, so their order must match SubmodelMaterial. Streaks are left
    // out because ModelUpdateStreaks colours them per emitter.
    uint32_t submodel = 0;
    for (uint32_t i = 0; i < geom->m_geoCount; ++i, ++submodel) ColorSubmodel(p, submodel, SubmodelMaterial(geom, submodel), false);
    for (uint32_t i = 0; i < model->m_emitters.Count(); ++i, ++submodel)
        ColorSubmodel(p, submodel, SubmodelMaterial(geom, submodel), true);
    for (uint32_t i = 0; i < model->m_iCloths.Count(); ++i, ++submodel)
        ColorSubmodel(p, submodel, SubmodelMaterial(geom, submodel), false);
    for (uint32_t i = 0; i < model->m_iLightnings.Count(); ++i, ++submodel)
        ColorSubmodel(p, submodel, SubmodelMaterial(geom, submodel), true);
}

void ModelUpdateMtlConstants(CModel* model) {
    if (!(model->m_flags & MODEL_FLAG_MTL_CONST_ANIM) || !(model->m_flags & MODEL_FLAG_READY)) return;
    const ModelGeom* geom = model->m_geom;
    const MdlBinaryMtls& b = geom->m_binaryMtls;
    if (!b.constCount) return;
    Array<float> values;
    values.SetCountExact(4 * b.constCount);
    // Constants are sampled once here and shared by the submodels that use them, four floats
    // apiece.
    for (uint32_t c = 0; c < b.constCount; ++c) ConstValue(model, b.consts[c], &values[4 * c]);
    // Below full opacity the model draws with its translucent materials, whose lists of animated
    // constants are the ones to follow, unless it is kept opaque.
    const ModelMtls* set = (!(model->m_flags & MODEL_FLAG_KEEP_OPAQUE) && model->m_appliedOpacity < 255)
                               ? model->m_iTranslucentMtls
                               : model->m_iOpaqueMtls;
    if (!set) return;
    const uint32_t submodels = geom->m_geoCount + geom->m_emitterGroupCount + geom->m_clothCount +
                               geom->m_lightningSystemCount + geom->m_streakSystemCount;
    for (uint32_t s = 0; s < submodels; ++s) {
        const uint32_t m = SubmodelMaterial(geom, s);
        if (m >= set->mtlCount) continue;
        // The range is half open: first 2 and last 5 visit entries 2, 3 and 4. It is also held to
        // the list's length.
        for (uint32_t a = set->animFirst[m]; a < set->animLast[m] && a < set->animIndices.Count(); ++a) {
            const uint32_t c = set->animIndices[a];
            if (c < b.constCount) GrModelSetSubmodelConstant(model->m_grModel, s, b.consts[c].regIndex, &values[4 * c]);
        }
    }
}

void ModelUpdateVisibility(CModel* model) {
    if (!model->m_skel->m_visTrackCount || !(model->m_flags & MODEL_FLAG_READY)) return;
    const ModelSkel* skel = ModelSeqSkeleton(model, model->m_seq.seq);
    if (!skel) return;
    const ModelGeom* geom = model->m_geom;
    const int32_t t = model->m_seq.time;
    // The visibility mask has 32 bits, one per track, so later tracks are not evaluated.
    for (uint32_t i = 0; i < skel->m_visTrackCount && i < 32; ++i) {
        const uint8_t* track = skel->m_visTracks[i];
        // The first word names the mask bit this track depends on. If that bit belongs to an
        // earlier track, its change is seen in this same pass; a later one is seen at the next
        // call.
        const uint32_t enable = 1u << (ByteLoadLe32(track) & 31), n = ByteLoadLe32(track + 4);
        const uint32_t parity = ByteLoadLe32(track + 8);
        // The state flips at each key. With parity 0 the track is hidden from key 0, visible from
        // key 1 and hidden again from key 2. A cleared parent bit or an empty track means hidden.
        const bool visible =
            (model->m_visTrackMask & enable) && n && (FindStep(track + 12, n, t) % 2) != (parity % 2);
        const bool shown = (model->m_visTrackMask >> i) & 1;
        // Objects are switched on a change of state alone, so a steady track costs no calls.
        if (visible == shown) continue;
        if (visible)
            model->m_visTrackMask |= 1u << i;
        else
            model->m_visTrackMask &= ~(1u << i);
        // The mask is updated before this test because other tracks may depend on the bit even
        // when this one has no object list.
        if (i >= geom->m_visObjectListCount) continue;
        const uint8_t* list = geom->m_visObjectLists[i];
        // The list is a count followed by 8-byte pairs of type and index, so the second pair is
        // read at bytes 12 and 16.
        const uint32_t objects = ByteLoadLe32(list);
        for (uint32_t k = 0; k < objects; ++k)
            SwitchObject(model, ByteLoadLe32(list + 4 + 8ull * k), ByteLoadLe32(list + 8 + 8ull * k), visible);
    }
}

uint32_t ModelUpdateEmitters(CModel* model, int32_t ticks) {
    const ModelGeom* geom = model->m_geom;
    if (!model->m_emitters.Count()) return 0;
    model->m_emitterTime += ticks;
    // Short frames are saved up, and 1 reports the clouds as still busy. Three frames of 200 ticks
    // reach 600 on the third, which then steps the clouds by 0.006 seconds.
    if (model->m_emitterTime < MODEL_EMITTER_TICKS) return 1;
    const float dt = (float)model->m_emitterTime * MODEL_TICK_SECONDS;
    // The emitter counter is not reset per group, because the records of the groups follow one
    // another in a single table.
    uint32_t result = 0, emitter = 0;
    Array<uint32_t> active;
    for (uint32_t g = 0; g < model->m_emitters.Count(); ++g) {
        const uint32_t count = IMdlU32(geom->m_sClouds + (size_t)MDL_GROUP_BYTES * g + MDL_GROUP_EMITTERS);
        active.SetCount(0);
        for (uint32_t k = 0; k < count && emitter < geom->m_emitterCount; ++k, ++emitter) {
            const uint32_t point = IMdlU32(geom->m_emitters + (size_t)MDL_EMITTER_BYTES * emitter + MDL_EMITTER_ACTION_POINT);
            // An emitter runs while its group is switched on and its action point is visible.
            const uint32_t on = model->m_emitters[g].active && PointVisible(model, point) ? 1 : 0;
            active.Add(on);
            result |= on;
        }
        // The cloud is stepped even with its emitters off, so existing particles can live on, and
        // its answer is merged into the result.
        result |= GrCloudUpdate(model->m_emitters[g].cloud, dt, ModelGetWind(), active.Count(), active.Ptr());
    }
    model->m_emitterTime = 0;
    return result;
}

void ModelStepCloths(CModel* model, int32_t ticks, bool lodAllowed) {
    const ModelGeom* geom = model->m_geom;
    if (!model->m_iCloths.Count()) return;
    const bool reduced = (model->m_lodFlags & 6) != 0;
    // The stored flag says which mode the cloths are in, so they are told of a change once. If
    // changes are not allowed now, the difference remains and is found by a later call.
    const bool changed = lodAllowed && reduced != ((model->m_lodFlags & MODEL_LOD_CLOTHS_REDUCED) != 0);
    const float* wind = ModelGetWind();
    for (uint32_t i = 0; i < model->m_iCloths.Count(); ++i) {
        const uint8_t* cloth = geom->m_clothHdrs[i];
        const uint32_t rigidness = cloth[MDL_CLOTH_RIGIDNESS];
        ASSERT_TEXT(rigidness > 0 && rigidness < 32, "pCloth->rigidness > 0 && pCloth->rigidness < 32");
        if (changed) GrClothSetLod(model->m_iCloths[i], reduced ? 1 : 0);
        const float w = IMdlF32(cloth + MDL_CLOTH_WEIGHT);
        // Wind is divided by the weight and gravity multiplied by it: weight 2 with wind (10, 0,
        // 0) gives (5, 0, 1960). The weight must not be zero.
        const float force[3] = {wind[0] / w, wind[1] / w, wind[2] / w + w * MODEL_CLOTH_GRAVITY};
        GrClothUpdate(model->m_iCloths[i], (float)ticks * MODEL_TICK_SECONDS, rigidness, model->m_grModel,
                      geom->m_geoCount + geom->m_emitterGroupCount + i, force, w);
    }
    // The flag changes after the loop, when the cloths have been set to the new mode.
    if (changed) {
        if (reduced)
            model->m_lodFlags |= MODEL_LOD_CLOTHS_REDUCED;
        else
            model->m_lodFlags &= ~MODEL_LOD_CLOTHS_REDUCED;
    }
}

void ModelUpdateLightning(CModel* model, int32_t ticks) {
    const ModelGeom* geom = model->m_geom;
    // Both counters run on across the systems, since the end records of one system directly follow
    // those of the one before.
    uint32_t source = 0, target = 0;
    for (uint32_t j = 0; j < model->m_iLightnings.Count(); ++j) {
        HGrLightning lightning = model->m_iLightnings[j];
        ASSERT_TEXT(lightning, "m_iLightnings[i]");
        const uint8_t* sys = geom->m_lightningSystems + (size_t)MDL_LIGHTNING_BYTES * j;
        const uint32_t flags = sys[MDL_LIGHTNING_FLAGS];
        const uint32_t sources = IMdlU32(sys + MDL_LIGHTNING_SOURCES), targets = IMdlU32(sys + MDL_LIGHTNING_TARGETS);
        // The model's lightning points (parameters 1 and 2) in model space.
        MathVec3 from = {model->m_params[1][0], model->m_params[1][1], model->m_params[1][2]};
        MathVec3 to = {model->m_params[2][0], model->m_params[2][1], model->m_params[2][2]};
        GrTransformPoints(GR_TRANSFORM_WORLD, true, 1, &from);
        GrTransformPoints(GR_TRANSFORM_WORLD, true, 1, &to);
        uint32_t sourceMask = 0, targetMask = 0;
        for (uint32_t k = 0; k < sources; ++k, ++source) {
            const uint8_t* s = geom->m_lightningSources + (size_t)MDL_LIGHTNING_SOURCE_BYTES * source;
            const uint32_t point = IMdlU32(s + MDL_SOURCE_ACTION_POINT);
            const float* p = PointPosition(model, point);
            float at[3] = {p[0], p[1], p[2]};
            // Flag 0x2 takes the ends from the model's parameters instead of the action points.
            // Visibility still comes from the action point.
            if (flags & 0x2) at[0] = from.x, at[1] = from.y, at[2] = from.z;
            // The mask has 32 bits; a later source is still set up but gets no bit.
            if (k < 32 && PointVisible(model, point)) sourceMask |= 1u << k;
            const uint32_t kind = IMdlU32(s + MDL_SOURCE_KIND);
            const float range[2] = {IMdlF32(s + MDL_SOURCE_RANGE), IMdlF32(s + MDL_SOURCE_RANGE + 4)};
            // A kind above 2 is passed on as 0.
            GrLightningSetSource(lightning, k, kind <= 2 ? kind : 0, IMdlF32(s + MDL_SOURCE_PERIOD), range, at,
                                 IMdlU32(s + MDL_SOURCE_TARGET_MASK));
        }
        for (uint32_t k = 0; k < targets; ++k, ++target) {
            const uint8_t* t = geom->m_lightningTargets + (size_t)MDL_LIGHTNING_TARGET_BYTES * target;
            const uint32_t point = IMdlU32(t + MDL_TARGET_ACTION_POINT);
            const float* p = PointPosition(model, point);
            float at[3] = {p[0], p[1], p[2]};
            if (flags & 0x2) at[0] = to.x, at[1] = to.y, at[2] = to.z;
            // Flag 0x1 alone replaces just the z value: a target at (1, 2, 3) with parameter point
            // (9, 9, 50) ends up at (1, 2, 50).
            if (flags & 0x1) at[2] = to.z;
            if (k < 32 && PointVisible(model, point)) targetMask |= 1u << k;
            const uint32_t kind = IMdlU32(t + MDL_TARGET_KIND);
            const float range[2] = {IMdlF32(t + MDL_TARGET_RANGE), IMdlF32(t + MDL_TARGET_RANGE + 4)};
            GrLightningSetTarget(lightning, k, kind <= 2 ? kind : 0, range, at);
        }
        // Comes after the ends are set, so the bolt is stepped with this frame's positions.
        GrLightningUpdate(lightning, (float)ticks * MODEL_TICK_SECONDS, sourceMask, targetMask);
    }
}

void ModelUpdateStreaks(CModel* model, int32_t ticks) {
    const ModelGeom* geom = model->m_geom;
    if (!model->m_streaks.Count()) return;
    for (uint32_t i = 0; i < geom->m_streakCount && i < model->m_streakStates.Count(); ++i) {
        const uint8_t* e = geom->m_streaks + (size_t)MDL_STREAK_BYTES * i;
        const uint32_t system = IMdlU32(e + MDL_STREAK_SYSTEM), index = IMdlU32(e + MDL_STREAK_INDEX);
        if (system >= model->m_streaks.Count()) continue;
        const uint8_t* sys = geom->m_streakSystems + (size_t)MDL_STREAK_SYSTEM_BYTES * system;
        const ModelStreakState& state = model->m_streakStates[i];
        // The component transform replaces the world matrix, so it is saved here and restored by
        // the pop below.
        GrTransformPush(GR_TRANSFORM_WORLD);
        LoadComponentTransform(model, (int32_t)IMdlU32(sys + MDL_STREAK_SYSTEM_TRANSFORM));
        const float* a = PointPosition(model, IMdlU32(e + MDL_STREAK_POINT_A));
        const float* b = PointPosition(model, IMdlU32(e + MDL_STREAK_POINT_B));
        MathVec3 points[2] = {{a[0], a[1], a[2]}, {b[0], b[1], b[2]}};
        MathVec3 dirs[2] = {{state.directions[0][0], state.directions[0][1], state.directions[0][2]},
                            {state.directions[1][0], state.directions[1][1], state.directions[1][2]}};
        GrTransformPoints(GR_TRANSFORM_WORLD, true, 2, points);
        // The directions come from the last ModelPlaceStreak. They are transformed as vectors,
        // because a position offset must not bend them.
        GrTransformVectors(GR_TRANSFORM_WORLD, true, 2, dirs);
        GrStreakUpdateEmitter(model->m_streaks[system], index, (float)ticks * MODEL_TICK_SECONDS, &points[0], &dirs[0],
                              &points[1], &dirs[1]);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        // The colour track is taken from the model's own skeleton, not from that of the playing
        // sequence as in ModelUpdateColors.
        if (const uint8_t* record = Track(model->m_skel->m_mtlAnims, model->m_skel->m_mtlAnimCount, state.colorAnim)) {
            const Keys k = TrackOf(record);
            if (k.count) {
                // Streak flag 0x8 selects the sequence time, otherwise the track loops on the
                // model clock.
                const int32_t t = (e[MDL_STREAK_FLAGS] & 0x8) ? model->m_seq.time : ClockTime(k);
                GrStreakSetEmitterColor(model->m_streaks[system], index,
                                        SampleColor(k, t, (float)model->m_appliedOpacity / 255));
            }
        }
    }
    // Done after the emitter loop, because several emitters can feed the same streak system.
    for (uint32_t s = 0; s < model->m_streaks.Count(); ++s) GrStreakUpdateBounds(model->m_streaks[s]);
}

void ModelUpdateLightTracks(CModel* model, int32_t time) {
    const ModelGeom* geom = model->m_geom;
    for (uint32_t i = 0; i < geom->m_lightAnimCount; ++i) {
        const uint8_t* anim = geom->m_lightAnims[i];
        const uint32_t id = ByteLoadLe32(anim);
        ASSERT_TEXT(id, "anim->lightId");
        ASSERT_TEXT(id - 1 < geom->m_lightCount, "lightIndex<m_geom->m_lightCount");
        // The model may hold fewer lights than the geometry has records; tracks for the others are
        // skipped.
        if (id - 1 >= model->m_lights.Count()) continue;
        const uint8_t* light = geom->m_lights + 28ull * (id - 1);
        // The light's fixed colour and scalars are the starting values, and they stay where a
        // track has no keys.
        uint8_t rgb[3] = {light[1], light[2], light[3]};
        float scalars[3] = {IMdlF32(light + MDL_LIGHT_INTENSITY), IMdlF32(light + MDL_LIGHT_NEAR),
                            IMdlF32(light + MDL_LIGHT_FAR)};
        uint32_t n[4];
        // The counts belong to colour, intensity, near and far, in that order. They end at byte
        // 24, where the first track starts.
        for (int k = 0; k < 4; ++k) n[k] = ByteLoadLe32(anim + 8 + 4 * k);
        const uint8_t* at = anim + 24;
        if (n[0]) {
            uint32_t lo;
            float f;
            Find(at, n[0], time, &lo, &f);
            const uint8_t* values = at + 4ull * n[0];
            for (int c = 0; c < 3; ++c) {
                const float a = values[3 * lo + c], b = values[3 * (lo + 1) + c];
                // Blending is done in float and cut to a byte: from 100 to 200 at factor 0.25
                // gives 125.
                rgb[c] = (uint8_t)(int32_t)(f * (b - a) + a);
            }
        }
        // A colour key takes 4 bytes of time and 3 of colour, so two keys move on by 14 bytes and
        // leave the next track unaligned. The step is made even when the track is empty.
        at += 7ull * n[0];
        for (int k = 0; k < 3; ++k) {
            if (n[k + 1]) SampleFloats({at, at + 4ull * n[k + 1], n[k + 1]}, time, 1, &scalars[k]);
            // A scalar key takes 8 bytes, 4 for the time and 4 for the value.
            at += 8ull * n[k + 1];
        }
        // The light record keeps red, green, blue; the colour word is ARGB.
        const uint32_t color = 0xFF000000u | (uint32_t)rgb[0] << 16 | (uint32_t)rgb[1] << 8 | rgb[2];
        GrLightSetColor(model->m_lights[id - 1], &color, scalars[0]);
        // Type 1 lights are directional, as ModelPlaceLight shows, and take no range. A far
        // distance of 0 leaves the present range alone.
        if (scalars[2] != 0 && light[MDL_LIGHT_TYPE] != 1) GrLightSetRange(model->m_lights[id - 1], scalars[1], scalars[2]);
    }
}

void ModelPlaceLight(CModel* model, uint32_t index) {
    const uint8_t* r = model->m_geom->m_lights + 28ull * index;
    const MathVec3 v = {IMdlF32(r + MDL_LIGHT_PLACE), IMdlF32(r + MDL_LIGHT_PLACE + 4), IMdlF32(r + MDL_LIGHT_PLACE + 8)};
    // The same three floats are a direction for type 1 and a position for other types.
    if (r[MDL_LIGHT_TYPE] == 1)
        GrLightSetDirection(model->m_lights[index], &v, true);
    else
        GrLightSetPosition(model->m_lights[index], &v, true);
}

void ModelPlaceEmitter(CModel* model, uint32_t emitter) {
    const ModelGeom* geom = model->m_geom;
    const uint32_t group = geom->m_emitterGroupIndex[emitter];
    if (group >= model->m_emitters.Count()) return;
    const uint8_t* e = geom->m_emitters + (size_t)MDL_EMITTER_BYTES * emitter;
    const uint32_t point = IMdlU32(e + MDL_EMITTER_ACTION_POINT);
    // Without a valid action point the emitter sits at the transform the caller has set.
    const MdlActionPoint* rec = point < model->m_skel->m_actionPointCount ? &model->m_skel->m_actionPointRecs[point] : nullptr;
    // The steps depend on each other: move to the action point, load the group's transform on top,
    // fold its inverse into the level below, then hand that result to the cloud. The two pushes
    // are matched by the inverted pop and the last pop, so the caller's matrix returns unchanged.
    GrTransformPush(GR_TRANSFORM_WORLD);
    if (rec) {
        const MathVec3 at = {rec->position[0], rec->position[1], rec->position[2]};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    }
    // Relative to the transform the group's cloud was created in.
    GrTransformPush(GR_TRANSFORM_WORLD);
    LoadComponentTransform(model, (int32_t)IMdlU32(geom->m_sClouds + (size_t)MDL_GROUP_BYTES * group + MDL_GROUP_TRANSFORM));
    GrTransformPopInverted(GR_TRANSFORM_WORLD);
    GrCloudSetEmitterTransform(model->m_emitters[group].cloud, geom->m_emitterGroupOrdinal[emitter]);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

void ModelPlaceStreak(CModel* model, uint32_t streak, const MdlActionPoint*) {
    if (streak >= model->m_streakStates.Count()) return;
    const uint8_t* e = model->m_geom->m_streaks + (size_t)MDL_STREAK_BYTES * streak;
    MathVec3 dirs[2];
    for (int k = 0; k < 2; ++k) {
        const uint8_t* d = e + (k ? MDL_STREAK_DIRECTION_B : MDL_STREAK_DIRECTION_A);
        dirs[k] = {IMdlF32(d), IMdlF32(d + 4), IMdlF32(d + 8)};
    }
    // Uses the world matrix in force at the call, so the caller must have set the streak's
    // placement. The results stay in the state until the next placement.
    GrTransformVectors(GR_TRANSFORM_WORLD, false, 2, dirs);
    ModelStreakState& state = model->m_streakStates[streak];
    for (int k = 0; k < 2; ++k) {
        state.directions[k][0] = dirs[k].x;
        state.directions[k][1] = dirs[k].y;
        state.directions[k][2] = dirs[k].z;
    }
}

float ModelGetEmitterLifeObject(CModel* model, bool hide) {
    // Marks this model and, through the recursion, the models attached to its action points.
    // Without hide the call just measures.
    if (hide) model->m_flags |= MODEL_FLAG_DYING;
    float life = 0;
    for (uint32_t g = 0; g < model->m_emitters.Count(); ++g) {
        const float l = CloudLife(model->m_emitters[g].cloud);
        if (l > life) life = l;
    }
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        const Array<CModel*>* children = model->m_actionPoints[i].children;
        for (uint32_t k = 0; children && k < children->Count(); ++k) {
            const float l = ModelGetEmitterLifeObject((*children)[k], hide);
            // The longest life in the tree wins, so a parent is not done before its children's
            // particles are gone.
            if (l > life) life = l;
        }
    }
    return life;
}

float ModelGetEmitterLife(HModel handle, int hide) {
    return ModelGetEmitterLifeObject(ModelFromHandle(HandleOf(handle)), hide != 0);
}

void ModelSampleCamera(CModel* model, const uint8_t* camera, float position[3], float rotation[4], float* value) {
    // The fixed position, rotation and value are read first and remain as the result where a track
    // has no keys.
    for (int k = 0; k < 3; ++k) position[k] = IMdlF32(camera + 4 + 4 * k);
    for (int k = 0; k < 4; ++k) rotation[k] = IMdlF32(camera + 16 + 4 * k);
    *value = IMdlF32(camera + 32);
    // Runs before the sequence time is read, with no time added.
    ModelAdvanceSequences(model, 0);
    const int32_t t = model->m_seq.time;
    // Key counts for position, rotation and value; their tracks follow from byte 48 in that order.
    const uint32_t n[3] = {ByteLoadLe32(camera + 36), ByteLoadLe32(camera + 40), ByteLoadLe32(camera + 44)};
    const uint8_t* at = camera + 48;
    if (n[0]) SampleFloats({at, at + 4ull * n[0], n[0]}, t, 3, position);
    // A position key takes 4 + 12 bytes and a rotation key 4 + 16. With 2 position and 3 rotation
    // keys, the rotation track starts at byte 80 and the value track at 140.
    at += 16ull * n[0];
    if (n[1]) {
        uint32_t lo;
        float f;
        Find(at, n[1], t, &lo, &f);
        float a[4], b[4];
        // Skips the times and the earlier quaternions, so q points at key lo and its successor
        // lies 16 bytes further.
        const uint8_t* q = at + 4ull * n[1] + 16ull * lo;
        for (int k = 0; k < 4; ++k) {
            a[k] = IMdlF32(q + 4 * k);
            b[k] = IMdlF32(q + 16 + 4 * k);
        }
        QuatNlerp(a, b, f, rotation);
    }
    at += 20ull * n[1];
    if (n[2]) SampleFloats({at, at + 4ull * n[2], n[2]}, t, 1, value);
}
