// The instance build: a valid instance becomes one graphics model of its components
// (geosets, clouds, cloths, lightning, streaks) with materials and colours, texture
// matrices, lights and ambient sounds; an invalid one the white placeholder. What is
// resolved once per geometry (animation references, geoset handles) is kept in it.
//
// Graphics calls named otherwise elsewhere: the placeholder sphere (an upright cylinder) is
// GrModelCreateCylinder, a level sharing its geoset's vertices GrGeosetCreateReindexed;
// clouds, cloths, lightning and streaks are in MdlBuildEffects.cpp, the bone walk in
// MdlAnimPose.cpp.

#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"
#include "Engine/Model/Model.h"

namespace {

constexpr uint32_t MODEL_SOUND_FLAGS = 0x811;
constexpr uint32_t MODEL_TAG_GEOMETRY = 0xF0000000;  // tag of a model with a named geometry
constexpr uint32_t MODEL_TAG_COMBINED = 0xE0000000;  // and of one whose geometry was combined
// The largest int32_t, so in a table sorted by ascending time such an event comes last; ModelBuild
// looks for it only there.
constexpr int32_t MODEL_EVENT_PERMANENT = 0x7FFFFFFF;

void Placeholder(CModel* model) {
    // An instance that was READY before may fall back to the placeholder, so the flags a
    // successful build sets are taken away here.
    model->m_flags &= ~(MODEL_FLAG_READY | MODEL_FLAG_ANIMATED | MODEL_FLAG_COLOR_ANIM | MODEL_FLAG_MTL_CONST_ANIM);
    const uint32_t white = 0xFFFFFFFF;
    HGrMaterial material = GrMaterialCreateColorSimple(&white);
    const float heights[2] = {-72.0f, 0.0f};
    model->m_grModel = GrModelCreateCylinder(0, 0, 36, heights, 4, material);
    HandleClose(HandleOf(material));
}

// The 1-based index of the record of a {hash, ...} table with that hash, 0 when none has it.
uint32_t FindHash(const uint8_t* const* table, uint32_t count, uint32_t hash) {
    for (uint32_t i = 0; i < count; ++i)
        if (ByteLoadLe32(table[i]) == hash) return i + 1;
    return 0;
}

// The result is 0-based, unlike that of FindHash, and an unknown hash also gives 0: the first
// track, or, when the skeleton has no tracks, an index not below m_dualTrackCount, which is what
// Resolve tests for.
uint32_t FindTexAnim(const ModelSkel* skel, uint32_t hash) {
    for (uint32_t i = 0; i < skel->m_dualTrackCount; ++i)
        if (skel->m_dualTracks[i].hash == hash) return i;
    return 0;
}

// The table of an animated material constant, by its flags: 0x2 and 0x4 bytes, 0x2 scalars,
// 0x4 colours, neither vectors.
uint32_t FindConstAnim(const ModelSkel* skel, uint32_t flags, uint32_t hash) {
    // Other bits are ignored: flags 0x7 mask to 0x6 and search the byte table. Whichever table is
    // searched, the index is 1-based and 0 means no animation.
    switch (flags & 0x6) {
        case 0x6: return FindHash(skel->m_byteAnims, skel->m_byteAnimCount, hash);
        case 0x2: return FindHash(skel->m_scalarAnims, skel->m_scalarAnimCount, hash);
        case 0x4: return FindHash(skel->m_mtlAnims, skel->m_mtlAnimCount, hash);
        default: return FindHash(skel->m_vectorAnims, skel->m_vectorAnimCount, hash);
    }
}

// Once per geometry: animation references resolved against the skeleton of its first build.
void Resolve(ModelGeom* geom, ModelSkel* skel) {
    // Must not run twice on one geometry: the layer loop sets 0x800 on layers that lacked it, and
    // a second pass would take those for animated ones.
    ASSERT_TEXT(!geom->m_baseTexs, "!m_geom->m_baseTexs");
    // The extra element keeps the allocation non-empty for a geometry without texture paths.
    geom->m_baseTexs = (HGrTexture*)MEM_ALLOC_ZERO(sizeof(HGrTexture) * (geom->m_texPathCount + 1));
    MdlLayeredMtls& l = geom->m_layeredMtls;
    MdlBinaryMtls& b = geom->m_binaryMtls;
    for (uint32_t i = 0; i < l.mtlCount; ++i)
        if (l.mtls[i].animHash) l.mtls[i].animIndex = FindHash(skel->m_mtlAnims, skel->m_mtlAnimCount, l.mtls[i].animHash);
    for (uint32_t i = 0; i < b.mtlCount; ++i)
        if (b.mtls[i].animHash) b.mtls[i].animIndex = FindHash(skel->m_mtlAnims, skel->m_mtlAnimCount, b.mtls[i].animHash);
    const uint32_t t = skel->m_dualTrackCount;
    // Matrix numbering: the t animation matrices come first, then the identity if reserved, then
    // the projection. With t = 3 and both reserved, identity is 3 and projection 4; without the
    // identity, projection is 3. SetReservedMatrices has to number them the same way.
    const uint32_t identity = (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) ? 1 : 0;
    for (uint32_t k = 0; k < l.texCount; ++k) {
        // A layer without a hash keeps the texParam it already has.
        if (l.texTransformHash[k]) l.texParam[k] = FindTexAnim(skel, l.texTransformHash[k]);
        if (l.texArray[k] >= 0) continue;
        if (l.texFlags[k] & 0x800) {
            // Generated coordinates through an animation: one the skeleton lacks gets no
            // projection flag (it has no matrix of its own to mark).
            if (l.texParam[k] < t)
                skel->m_dualTracks[l.texParam[k]].flags |= MDL_TEX_ANIM_PROJECTED;
            else
                LOG_ONCE(LOG_ERROR, u"Model: layer %u of '%s' names a texture animation its skeleton lacks", k,
                         geom->m_name);
        } else {
            // This replaces whatever the hash lookup above stored: a layer without 0x800 uses the
            // reserved projection matrix, and from here on carries the flag like the animated
            // ones.
            l.texParam[k] = t + identity;
            l.texFlags[k] |= 0x800;
        }
    }
    for (uint32_t k = 0; k < b.constCount; ++k)
        b.consts[k].animIndex = FindConstAnim(skel, b.consts[k].flags, b.consts[k].hash);
    for (uint32_t k = 0; k < b.transformCount; ++k) {
        MdlTexTransform& x = b.transforms[k];
        if (x.hash)
            x.animIndex = FindTexAnim(skel, x.hash);
        else
            x.animIndex = (x.flags & 0x1) ? t + identity : t;  // the load made sure both are reserved
    }
    // Set last, once every reference is filled in; ModelBuild skips this step for later instances
    // of the same geometry.
    geom->m_resolved = true;
}

// Truncates, so 0.5 gives 127 and not 128. The range is tested before the cast because converting
// a negative or too large float to uint32_t is undefined; NaN fails the first test and gives 0.
uint32_t Clamp255(float v) {
    const float scaled = 255.0f * v;
    return scaled > 0 ? (scaled < 255.0f ? (uint32_t)scaled : 255u) : 0u;
}

// Texture matrices after the animations' (transform slot 3): the identity and the
// projection the geometry reserves.
}  // namespace

void ModelSetProjectedMatrix(HGrModel grModel, uint32_t index) {
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    // x and y are halved, y is also negated, and both are offset by one half. Translation and
    // scale do not commute, so the order of the two calls below matters.
    const MathVec3 half = {0.5f, 0.5f, 0}, flip = {0.5f, -0.5f, 1.0f};
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &half);
    GrTransformScaleVector(GR_TRANSFORM_TEXTURE, &flip);
    GrModelSetMatrix(grModel, index);
    // The push and pop pair leaves the caller's texture transform as it was.
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

namespace {

void SetReservedMatrices(CModel* model) {
    const uint32_t flags = model->m_geom->m_geometryFlags;
    // Starts right after the animation matrices and moves on only if the identity is reserved,
    // which gives the projection the index that Resolve wrote into the layers and transforms.
    uint32_t index = model->m_skel->m_dualTrackCount;
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    if (flags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM) {
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrModelSetMatrix(model->m_grModel, index++);
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    if (flags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) ModelSetProjectedMatrix(model->m_grModel, index);
}

void CreateLights(CModel* model) {
    const ModelGeom* geom = model->m_geom;
    model->m_lights.SetCountExact(geom->m_lightCount);
    for (uint32_t i = 0; i < geom->m_lightCount; ++i) {
        // Records are 28 bytes each, and light i of the instance belongs to record i.
        const uint8_t* r = geom->m_lights + 28 * i;
        // File type 0 is an omni light, 1 a directional one.
        const uint32_t type = r[MDL_LIGHT_TYPE] == 1 ? GR_LIGHT_DIRECTIONAL : GR_LIGHT_OMNI;
        // Alpha is forced to full: the bytes 0x10, 0x20, 0x30 give 0xFF102030.
        const uint32_t color = 0xFF000000u | (uint32_t)r[MDL_LIGHT_RGB] << 16 | (uint32_t)r[MDL_LIGHT_RGB + 1] << 8 |
                               r[MDL_LIGHT_RGB + 2];
        model->m_lights[i] = GrLightCreate(type, &color, IMdlF32(r + MDL_LIGHT_INTENSITY));
        // A far distance of 0 means the light gets no explicit range.
        const float farRange = IMdlF32(r + MDL_LIGHT_FAR);
        // Only a light with a position has a range.
        if (farRange != 0 && type == GR_LIGHT_OMNI)
            GrLightSetRange(model->m_lights[i], IMdlF32(r + MDL_LIGHT_NEAR), farRange);
    }
}

// The ambient sound emitters: sound events bound to no sequence.
void StartSounds(CModel* model) {
    const ModelSkel* skel = model->m_skel;
    const uint32_t count = skel->m_soundEventCount;
    const uint8_t* indices = skel->m_soundEvents;
    // The block holds one 4-byte sequence index per event, followed by the 18-byte records. With 3
    // events the records start at byte 12, and the last one at 12 + 36 = 48.
    const uint8_t* records = indices + 4ull * count;
    float rows[3][4];
    ModelPlacementRows(model->m_position, model->m_forward, model->m_up, rows);
    for (uint32_t i = 0; i < count; ++i) {
        // An index below m_seqCount belongs to a real sequence, so that event is left out here.
        if (ByteLoadLe32(indices + 4 * i) < skel->m_seqCount) continue;
        const uint8_t* e = records + 18ull * i;
        const uint32_t pathIndex = ByteLoadLe32(e + 4);
        char16_t name[MDL_PATH_CHARS];
        // Events with a bad path index or an unresolvable path are skipped, so m_sounds can be
        // shorter than the event table and its indices do not match event indices.
        if (pathIndex >= skel->m_soundPathCount ||
            !IMdlLoadDataPath(skel->m_name, skel->m_soundPaths[pathIndex], name, MDL_PATH_CHARS))
            continue;
        ModelSoundEmitter emitter = {};
        // The cast through int16_t restores the sign: 0xFFFE becomes -2, not 65534.
        for (int k = 0; k < 3; ++k) emitter.position[k] = (float)(int16_t)ByteLoadLe16(e + 12 + 2 * k);
        // Only this copy is taken to world space for the start of the sound; the emitter keeps its
        // position in model space.
        MathVec3 world = {emitter.position[0], emitter.position[1], emitter.position[2]};
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformMultiply(GR_TRANSFORM_WORLD, rows[0], rows[1], rows[2]);
        GrTransformPoints(GR_TRANSFORM_WORLD, false, 1, &world);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        const float at[3] = {world.x, world.y, world.z};
        emitter.sound = SndPlay3d(name, MODEL_SOUND_FLAGS, at, IMdlF32(e + 8));
        // The emitter is added even if no sound was started; only the parameters need a live one.
        if (emitter.sound)
            for (uint32_t p = 0; p < model->m_soundParams.Count(); ++p)
                SndScriptSetParam(emitter.sound, model->m_soundParams[p].id, model->m_soundParams[p].value);
        model->m_sounds.Add(emitter);
    }
    // Set even when no event qualified, so it tells that this step ran, not that something is
    // audible.
    model->m_flags |= MODEL_FLAG_SOUNDS_PLAYING;
}

}  // namespace

// Lights or sounds alone do not make a geometry buildable. The answer can change during a build,
// since creating the geosets may set m_unbuildable, so ModelBuild asks again after each step.
bool ModelIsBuildable(const ModelGeom* geom, const ModelSkel* skel) {
    const bool drawable = geom->m_geoCount || geom->m_emitterGroupCount || geom->m_clothCount ||
                          geom->m_lightningSystemCount || geom->m_streakSystemCount;
    return drawable && skel->IsValid() && !geom->m_unbuildable;
}

// Packed as alpha, red, green, blue from the top byte down: opacity 255 with parameters 1, 0.5, 0
// gives 0xFFFF7F00. The opacity is shifted unclamped and has to be within 0 to 255.
uint32_t ModelComponentColor(const CModel* model) {
    return model->m_appliedOpacity << 24 | Clamp255(model->m_params[3][0]) << 16 |
           Clamp255(model->m_params[3][1]) << 8 | Clamp255(model->m_params[3][2]);
}

void ModelGeomCreateGeosets(ModelGeom* geom) {
    const uint32_t g = geom->m_geoCount;
    // One array holds three detail levels of g entries each, level L of geoset i at L * g + i:
    // with g = 5, geoset 2 is at 2, 7 and 12. At least three entries are allocated, so the pointer
    // is non-null even without geosets and marks the step as done.
    geom->m_geosets = (HGrGeoset*)MEM_ALLOC_ZERO(sizeof(HGrGeoset) * 3 * (g ? g : 1));
    for (uint32_t i = 0; i < g; ++i) {
        const MdlGeoset& s = geom->m_geoHdrs[i];
        HGrGeoset level0 = GrGeosetCreateGrouped(s.vertexCount, s.fvf, s.vertices, s.indexCount[0], s.indices[0],
                                                 s.groupCount, s.groupCounts, s.groupTransformCount,
                                                 s.groupTransforms, 0);
        if (!level0) {
            // The load checks what the graphics engine refuses; should a geoset still be
            // refused, the geometry shows the placeholder from now on.
            geom->m_unbuildable = true;
            // Handles made so far stay in the array and the remaining entries are null from the
            // zeroed allocation.
            return;
        }
        // An equal index count is taken to mean the same index list. The duplicate gives each
        // array entry a handle of its own, so entries can be closed independently.
        HGrGeoset level1 = s.indexCount[1] == s.indexCount[0]
                               ? (HGrGeoset)HandleDup(HandleOf(level0))
                               : GrGeosetCreateReindexed(level0, s.indexCount[1], s.indices[1], 0);
        // Compared with level 1 but built on level 0's vertices. Counts of 300, 300 and 120 make
        // level 1 a duplicate and level 2 a new reindexed geoset.
        HGrGeoset level2 = s.indexCount[2] == s.indexCount[1]
                               ? (HGrGeoset)HandleDup(HandleOf(level1))
                               : GrGeosetCreateReindexed(level0, s.indexCount[2], s.indices[2], 0);
        geom->m_geosets[i] = level0;
        geom->m_geosets[g + i] = level1;
        geom->m_geosets[2 * g + i] = level2;
    }
}

// Undoes what a build made for this instance alone; geosets and resolved references stay with the
// geometry for the next build.
void ModelReleaseBuild(CModel* model) {
    for (uint32_t i = model->m_lights.Count(); i-- > 0;) HandleClose(HandleOf(model->m_lights[i]));
    model->m_lights.Free();
    for (uint32_t i = 0; i < model->m_sounds.Count(); ++i) HandleRelease(HandleOf(model->m_sounds[i].sound));
    model->m_sounds.Free();
    model->m_flags &= ~MODEL_FLAG_SOUNDS_PLAYING;
    for (uint32_t i = 0; i < model->m_iCloths.Count(); ++i) HandleClose(HandleOf(model->m_iCloths[i]));
    model->m_iCloths.Free();
    for (uint32_t i = model->m_emitters.Count(); i-- > 0;) HandleClose(HandleOf(model->m_emitters[i].cloud));
    model->m_emitters.Free();
    for (uint32_t i = 0; i < model->m_iLightnings.Count(); ++i) HandleClose(HandleOf(model->m_iLightnings[i]));
    model->m_iLightnings.Free();
    for (uint32_t i = 0; i < model->m_streaks.Count(); ++i) HandleClose(HandleOf(model->m_streaks[i]));
    model->m_streaks.Free();
    model->m_streakStates.Free();
    if (model->m_grModel) HandleClose(HandleOf(model->m_grModel));
    // ModelBuild asserts that this is null, so a rebuild has to come through here first.
    model->m_grModel = nullptr;
}

// Prepares the shared geometry if this is its first build, then gathers components and material
// indices in parallel arrays, turns the indices into materials and creates the graphics model.
// Matrices, lights, sounds and attached models follow because they need the finished model or its
// components.
void ModelBuild(CModel* model) {
    ASSERT_TEXT(!model->m_grModel, "!m_grModel");
    ModelGeom* geom = model->m_geom;
    ModelSkel* skel = model->m_skel;
    if (ModelIsBuildable(geom, skel) && !geom->m_resolved) Resolve(geom, skel);
    if (ModelIsBuildable(geom, skel) && !geom->m_geosets) ModelGeomCreateGeosets(geom);
    // Asked once more because the geoset creation just above can fail. The placeholder path ends
    // here, with no lights, sounds or effect models.
    if (!ModelIsBuildable(geom, skel)) {
        Placeholder(model);
        return;
    }

    model->m_flags |= MODEL_FLAG_READY;
    if (((skel->m_skeletonFlags | geom->m_geometryFlags) & 0x2) || geom->m_lightCount || geom->m_lightAnimCount ||
        geom->m_clothCount || geom->m_streakCount || skel->m_dualTrackCount)
        model->m_flags |= MODEL_FLAG_ANIMATED;
    if (skel->m_mtlAnimCount) model->m_flags |= MODEL_FLAG_ANIMATED | MODEL_FLAG_COLOR_ANIM;
    if (geom->m_binaryMtls.mtlCount) model->m_flags |= MODEL_FLAG_ANIMATED | MODEL_FLAG_MTL_CONST_ANIM;

    // The components in submodel order, with their material indices.
    Array<HGrGeoset> components{64};
    // Grows in step with components: entry i is the material index of component i, so each Add to
    // one needs an Add to the other.
    Array<uint32_t> mtlIndices{64};
    for (uint32_t i = 0; i < geom->m_geoCount; ++i) {
        components.Add(geom->m_geosets[i]);
        mtlIndices.Add(geom->m_geoHdrs[i].materialIndex);
    }
    ModelGeomCreateClouds(geom, skel, &model->m_emitters);
    for (uint32_t i = 0; i < model->m_emitters.Count(); ++i) {
        components.Add((HGrGeoset)model->m_emitters[i].cloud);
        // Emitter i is read against group record i, which relies on ModelGeomCreateClouds making
        // one emitter per group in record order. The cloths, lightning and streaks below pair up
        // the same way.
        mtlIndices.Add(IMdlU32(geom->m_sClouds + (size_t)MDL_GROUP_BYTES * i + MDL_GROUP_MATERIAL));
    }
    ASSERT_TEXT(!model->m_iCloths.Count(), "!m_iCloths");
    ModelGeomCreateCloths(geom, &model->m_iCloths);
    for (uint32_t i = 0; i < model->m_iCloths.Count(); ++i) {
        components.Add((HGrGeoset)model->m_iCloths[i]);
        mtlIndices.Add(IMdlU32(geom->m_clothHdrs[i] + MDL_CLOTH_MATERIAL));
    }
    ModelGeomCreateLightnings(geom, skel, &model->m_iLightnings);
    for (uint32_t i = 0; i < model->m_iLightnings.Count(); ++i) {
        components.Add((HGrGeoset)model->m_iLightnings[i]);
        mtlIndices.Add(IMdlU32(geom->m_lightningSystems + (size_t)MDL_LIGHTNING_BYTES * i + MDL_LIGHTNING_MATERIAL));
    }
    ModelGeomCreateStreaks(geom, skel, &model->m_streaks, &model->m_streakStates);
    for (uint32_t i = 0; i < model->m_streaks.Count(); ++i) {
        components.Add((HGrGeoset)model->m_streaks[i]);
        mtlIndices.Add(IMdlU32(geom->m_streakSystems + (size_t)MDL_STREAK_SYSTEM_BYTES * i + MDL_STREAK_SYSTEM_MATERIAL));
    }

    const uint32_t t = skel->m_dualTrackCount;
    ModelGeomLoadTextures(geom, model->m_flags & 0x80, model->m_blitTexs, model->m_flags);
    ModelMtlsAcquire(geom, ModelEffectKey(model), model->m_blitTexs, t, &model->m_iOpaqueMtls, &model->m_flags);
    // The second material set gets a throwaway copy of the flags, so that acquiring it cannot
    // change the instance's own, which follow the opaque set.
    uint32_t scratch = model->m_flags;
    ModelMtlsAcquire(geom, 1, model->m_blitTexs, t, &model->m_iTranslucentMtls, &scratch);

    const ModelMtls* opaque = model->m_iOpaqueMtls;
    Array<HGrMaterial> materials{64};
    for (uint32_t i = 0; i < mtlIndices.Count(); ++i) {
        // The index comes from file data and is used directly on the material array, so both its
        // range and the presence of the material are asserted.
        ASSERT_TEXT(mtlIndices[i] < opaque->mtlCount, "mtlIndex < mtlCount");
        ASSERT_TEXT(opaque->mtls[mtlIndices[i]], "mtls[mtlIndex]");
        materials.Add(opaque->mtls[mtlIndices[i]]);
    }
    ASSERT_TEXT(materials.Count() == components.Count(), "grCompMtls.Count() == components.Count()");
    Array<uint32_t> colors;
    colors.SetCountExact(components.Count());
    for (uint32_t i = 0; i < colors.Count(); ++i) colors[i] = ModelComponentColor(model);
    model->m_grModel = GrModelCreate(components.Count(), components.Ptr(), materials.Ptr(), nullptr, colors.Ptr());
    // The model was just created with the opaque set, so an instance that is not fully opaque
    // needs its materials applied again, after both sets are acquired.
    if (model->m_appliedOpacity != 255) ModelApplyMtls(model);

    model->m_lodFlags |= 0x1;
    if (model->m_flags & MODEL_FLAG_MTLS_READY_AT_BUILD) model->m_lodFlags |= MODEL_LOD_MTLS_READY;
    uint32_t stream = 0;
    GrModelSetTag(model->m_grModel, ExtractArchiveFileId(skel->m_name, &stream) |
                                        (geom->m_name[0] ? MODEL_TAG_GEOMETRY : MODEL_TAG_COMBINED));
    SetReservedMatrices(model);
    if (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM) {
        // World is made identity for the duration, so the root transform and transform 0 start out
        // neutral whatever the caller had on the stack.
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrModelSetTransform(model->m_grModel, ModelRootTransform(geom));
        GrModelSetTransform(model->m_grModel, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
    }
    CreateLights(model);
    if (!(model->m_flags & MODEL_FLAG_SILENT)) StartSounds(model);
    if (model->m_effectModelType) ModelEffectModelRebuild(model);
    // Attached children outlive a rebuild of this model while its emitters are new, so each child
    // is bound again. An action point may have no child list at all.
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        const Array<CModel*>* children = model->m_actionPoints[i].children;
        for (uint32_t k = 0; children && k < children->Count(); ++k) ModelBindChildEmitters(model, (*children)[k], true);
    }
    // Looking at the last time alone is enough if the times ascend. The count is tested first,
    // since count - 1 would wrap around on an empty table.
    if (skel->m_modelEventCount && skel->m_modelEventTimes[skel->m_modelEventCount - 1] == MODEL_EVENT_PERMANENT)
        ModelCreatePermanentEventModel(model);
}
