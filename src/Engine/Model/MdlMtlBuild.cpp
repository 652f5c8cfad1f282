// Layered materials: the opaque form with effect layers, the translucent, impostor-pass and
// mip-view variants, and the shader forms chosen by the device's capability word. A form
// the device refuses falls through to the next one; the last is always the plain layers.

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelBuiltin.h"

namespace {

// Stage op that follows the texture quality setting: 14 for a nonzero quality, 13 for zero.
uint32_t ModeOp() { return ModelGetTextureQuality() ? 14 : 13; }
// Gives 0 only for an opaque build at sort order 2 and 7 otherwise. CreateShaded also reads a zero
// result as the sign to pick the opaque built-in.
uint32_t FrameBlend(uint32_t sortOrder, bool translucent) { return sortOrder == 2 && !translucent ? 0 : 7; }
uint32_t StageOp(uint32_t texOp) { return texOp == 7 ? 21 : 16; }
uint32_t BufferOp(uint32_t texOp) { return texOp == 3 ? 4 : texOp; }

// The whole chain of tests selects 15. Sort order 2 with op 0 gives 11, the same order with op 7
// gives 15, and a record already at 11 moves to 15 whatever its op.
uint32_t SortOrderTranslucent(uint32_t sortOrder, uint32_t op) {
    return sortOrder == 11 || op == 1 || op == 2 || op == 7 || op == 8 ? 15 : 11;
}

// Copies the record's run of layers from the geometry's parallel arrays into slots 0 to count - 1.
// With textures false the texture slots are left unset and the caller must fill them before
// creating a material.
void ResolveLayers(const ModelGeom* geom, const MdlLayeredMtl& record, const HGrTexture* blitTexs,
                   ModelMtlLayers* out, bool textures = true) {
    const MdlLayeredMtls& l = geom->m_layeredMtls;
    // The bound is strict so that one slot stays free: ModelMtlBuildImpostor appends a layer of
    // its own after these.
    ASSERT_TEXT(record.shaderCount < MDLEXP_MAX_MTL_SHADERS, "layerCount < MDLEXP_MAX_MTL_SHADERS");
    out->count = record.shaderCount;
    for (uint32_t k = 0; k < record.shaderCount; ++k) {
        const uint32_t i = record.firstLayer + k;
        if (textures) out->textures[k] = ModelMtlTexture(geom, blitTexs, l.texPath[i], l.texSlot[i]);
        out->texOp[k] = l.texOp[i];
        out->texFlags[k] = ModelMtlLayerFlags(l.texFlags[i]);
        out->texArray[k] = l.texArray[i];
        out->texParam[k] = (int32_t)l.texParam[i];
    }
}

// Explicit stages: {layer, stage word, colour op, alpha op} each, over the layers.
struct Stage {
    uint32_t layer, word, colorOp, alphaOp;
};

// Expands the stage list into the parallel arrays the engine call takes; several stages may name
// the same layer. Returns null when the coordinate sets or the device rule the form out. The local
// arrays hold five stages, which is the most CreateMultipass produces, so a longer form needs them
// enlarged.
HGrMaterial Multipass(const ModelMtlLayers& layers, uint32_t passCount, const uint32_t* bufferOp,
                      const uint32_t* stageCount, uint32_t stageTotal, const Stage* stages, uint32_t dropFlags,
                      uint32_t laterFlags, uint32_t flags, uint32_t sortOrder) {
    uint32_t words[5], colorOps[5], alphaOps[5], texFlags[5];
    HGrTexture textures[5];
    int32_t arrays[5], params[5];
    // The stages' texture coordinate sets come from the file: a set of stages that leaves a
    // gap among them (or names one past 31) is no material the graphics engine makes, so
    // none is built and the caller falls back.
    uint32_t arrayBits = 0;
    for (uint32_t s = 0; s < stageTotal; ++s) {
        const int32_t a = layers.texArray[stages[s].layer];
        // Tested before the shift, which is undefined for 32 and above. Negative values claim no
        // coordinate set.
        if (a >= 32) return nullptr;
        if (a >= 0) arrayBits |= 1u << a;
    }
    // Zero only when the used sets run from 0 without a gap. Sets 0 and 1 give 3, and 3 & 4 is 0;
    // sets 0 and 2 give 5, and 5 & 6 is 4, so that material is refused.
    if (arrayBits & (arrayBits + 1)) return nullptr;
    for (uint32_t s = 0; s < stageTotal; ++s) {
        const uint32_t k = stages[s].layer;
        words[s] = stages[s].word;
        colorOps[s] = stages[s].colorOp;
        alphaOps[s] = stages[s].alphaOp;
        textures[s] = layers.textures[k];
        // dropFlags are cleared on every stage, while laterFlags are added to all but the first.
        texFlags[s] = (layers.texFlags[k] & ~dropFlags) | (s ? laterFlags : 0);
        arrays[s] = layers.texArray[k];
        params[s] = layers.texParam[k];
    }
    return ModelMtlValidated(GrMaterialCreateMultipass(passCount, bufferOp, stageCount, stageTotal, words, textures,
                                                       colorOps, alphaOps, texFlags, arrays, params, flags, sortOrder));
}

// The fixed-function form of a shader material: layer 0 is not drawn, layers past 3 neither.
HGrMaterial CreateMultipass(const ModelMtlLayers& layers, uint32_t flags, uint32_t sortOrder, const uint8_t* entry,
                            bool translucent) {
    if (layers.count < 2) return nullptr;
    const bool effect = entry && (AmetU32(entry + AMET_LAYER_FLAGS) & 1);
    const uint32_t blend = FrameBlend(sortOrder, translucent), mode = ModeOp();
    Stage stages[5];
    uint32_t bufferOp[3], stageCount[3], passes = 1, total = 1;
    // The first pass is layer 1 alone; its stage word and colour op depend on whether further
    // layers follow.
    stages[0] = {1, layers.count == 2 ? 0x603u : 0xC03u, layers.count == 2 ? 14u : mode, 14};
    bufferOp[0] = blend;
    stageCount[0] = 1;
    // Layers 2 and 3 each add a pass: the layer, then layer 1 again.
    for (uint32_t k = 2; k < layers.count && k <= 3; ++k, ++passes) {
        // Four layers end with the stage layers 1, 2, 1, 3, 1 in three passes of 1, 2 and 2
        // stages, which fills the five stage slots. Raising the limit on k would overrun the
        // arrays here and in Multipass.
        stages[total++] = {k, 3, 0, StageOp(layers.texOp[k])};
        stages[total++] = {1, 2, 16, 14};
        bufferOp[passes] = BufferOp(layers.texOp[k]);
        stageCount[passes] = 2;
    }
    // The effect's stage is the last layer's.
    if (effect && total > 1) {
        // Each added pass ends with layer 1, so the last added layer sits two from the end: index
        // 1 of 3 stages, or 3 of 5.
        stages[total - 2].word = 0x303;
        stages[total - 2].colorOp = 13;
    }
    return Multipass(layers, passes, bufferOp, stageCount, total, stages, 0, 0x80000, flags, sortOrder);
}

// Picks the form by capability: no shaders gives the multipass form, shaders without programs a
// built-in material, and programs a two-layer program or else multipass. Null means no form fits,
// and the callers go on to their next one.
HGrMaterial CreateShaded(const ModelMtlLayers& layers, uint32_t flags, uint32_t sortOrder, const uint8_t* entry,
                         bool translucent) {
    const uint32_t caps = ModelMtlDeviceCaps();
    if (!(caps & MODEL_CAPS_SHADERS)) return CreateMultipass(layers, flags, sortOrder, entry, translucent);
    const uint32_t mode = ModelGetTextureQuality() ? 1 : 0;
    if (!(caps & MODEL_CAPS_PROGRAMS)) {
        uint32_t which;
        if (layers.count == 2) {
            which = FrameBlend(sortOrder, translucent) ? MODEL_BUILTIN_TWO_LAYER_BLEND_MODE0
                                                       : MODEL_BUILTIN_TWO_LAYER_OPAQUE_MODE0;
            // Relies on the mode 1 built-in having the id right after its mode 0 counterpart.
            which += mode;
        } else if (layers.count == 3 && layers.texOp[2] == 14 && mode == 1) {
            which = MODEL_BUILTIN_THREE_LAYER_MODE1;
        } else {
            // No built-in matches this layer count and op, so the caller falls back to its other
            // forms.
            return nullptr;
        }
        uint32_t bytes = 0;
        const uint8_t* data = ModelBuiltinMaterialData(which, &bytes);
        return GrMaterialCreateFromData(bytes, data, layers.count, layers.textures, 0, nullptr, flags);
    }
    if (layers.count == 2) {
        const HGrMaterialProgram program = ModelBuiltinProgram();
        const uint32_t textureCount = 2, blend = FrameBlend(sortOrder, translucent);
        return GrMaterialCreateWithProgram(1, &program, nullptr, &textureCount, layers.textures, layers.texFlags,
                                           layers.texArray, layers.texParam, &blend, flags | 0x1800000, sortOrder);
    }
    return CreateMultipass(layers, flags, sortOrder, entry, translucent);
}

// Single-pass form for a base layer with op 0, 1, 2, 7 or 8 under layers that all use op 13 or 14;
// other combinations give null. The limit of four layers matches the stage array.
HGrMaterial CreateBlended(const ModelMtlLayers& layers, uint32_t flags, uint32_t sortOrder) {
    if (!layers.count || layers.count > 4) return nullptr;
    const uint32_t op0 = layers.texOp[0];
    if (op0 != 0 && op0 != 1 && op0 != 2 && op0 != 7 && op0 != 8) return nullptr;
    bool specular = false;
    for (uint32_t k = 0; k < layers.count; ++k) {
        if (k && layers.texOp[k] != 13 && layers.texOp[k] != 14) return nullptr;
        // Both bits must be set, on whichever layer; one such layer changes the base stage's word
        // and colour op.
        if ((layers.texFlags[k] & 0x22) == 0x22) specular = true;
    }
    Stage stages[4];
    uint32_t total = 0;
    // The word is built from two choices: op 0 without specular gives 0x221, op 7 with it gives
    // 0x603.
    stages[total++] = {0, (specular ? 0x601u : 0x201u) + (op0 == 0 ? 0x20u : 2u), specular ? ModeOp() : 0, 13};
    // Layers with all three of these bits get no stage, so total can be smaller than the layer
    // count.
    for (uint32_t k = 1; k < layers.count; ++k)
        if ((layers.texFlags[k] & 0x200022) != 0x200022) stages[total++] = {k, 1, layers.texOp[k], 16};
    const uint32_t bufferOp = 7;
    return Multipass(layers, 1, &bufferOp, &total, total, stages, 0x4007B, 0, flags,
                     SortOrderTranslucent(sortOrder, op0));
}

// Takes only materials whose layers all have op 3 and none of the low three flag bits. Works on a
// copy, because the caller still needs the unchanged layers if this form gives null.
HGrMaterial CreateAdditive(const ModelMtlLayers& layers, uint32_t flags, uint32_t sortOrder) {
    if (!layers.count) return nullptr;
    ModelMtlLayers additive = layers;
    for (uint32_t k = 0; k < layers.count; ++k) {
        if (layers.texOp[k] != 3 || (layers.texFlags[k] & 0x7)) return nullptr;
        additive.texOp[k] = 4;
        additive.texFlags[k] |= 0x12;
    }
    return GrMaterialCreate(additive.count, additive.textures, additive.texOp, additive.texFlags, additive.texArray,
                            additive.texParam, flags, SortOrderTranslucent(sortOrder, 3));
}

bool ShaderMaterial(const MdlLayeredMtl& record) { return record.pixelShaderId == 1 || record.pixelShaderId == 2; }

}  // namespace

// Drops the identity bit when no op argument bit accompanies it; other flag words pass unchanged.
uint32_t ModelMtlLayerFlags(uint32_t flags) {
    return (flags & GR_TEXFLAG_TEXTURE_IDENTITY) && !(flags & GR_TEXFLAG_OP_ARG_MASK) ? flags & ~GR_TEXFLAG_TEXTURE_IDENTITY
                                                                                       : flags;
}

// Zero without a device, which sends CreateShaded to the multipass form.
uint32_t ModelMtlDeviceCaps() { return GrDeviceIsCreated() ? GrDeviceGetMetric(nullptr, 19) : 0; }

// Takes over the candidate: a refused one is closed here, so callers must use only the returned
// handle. Null passes through, and without a device the candidate is returned untested.
HGrMaterial ModelMtlValidated(HGrMaterial candidate) {
    if (!candidate || !GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, candidate)) return candidate;
    HandleClose(HandleOf(candidate));
    return nullptr;
}

HGrMaterial ModelMtlCreateLayers(const ModelMtlLayers& layers, uint32_t flags, uint32_t sortOrder) {
    uint32_t texFlags[MDLEXP_MAX_MTL_SHADERS];
    for (uint32_t k = 0; k < layers.count; ++k) texFlags[k] = layers.texFlags[k];
    if (ModelGetTextureQuality() == 1) {
        // At quality 1, layers with both bits of 0x22 trade bit 0x2 for 0x4, so 0x22 becomes 0x24.
        // The change is made in a local copy, leaving the caller's layers as they were.
        for (uint32_t k = 0; k < layers.count; ++k)
            if ((texFlags[k] & 0x22) == 0x22) texFlags[k] = (texFlags[k] & ~0x2u) | 0x4;
        flags |= 0x2000;
    }
    return GrMaterialCreate(layers.count, layers.textures, layers.texOp, texFlags, layers.texArray, layers.texParam,
                            flags, sortOrder);
}

HGrMaterial ModelMtlBuildLayered(const ModelGeom* geom, const MdlLayeredMtl& record, uint32_t key,
                                 const HGrTexture* blitTexs, uint32_t matrixBase, uint32_t buildFlags,
                                 const ModelEffectTable* table, uint32_t* modelFlags) {
    ModelMtlLayers layers;
    ResolveLayers(geom, record, blitTexs, &layers);
    const uint8_t* entry = nullptr;
    // The effect edits the resolved layers, so it has to run before a form is chosen. Key 0, sort
    // order 11 or a first layer with op 3 skips it and leaves entry null. A failed lookup gives
    // the error material instead of the plain look.
    if (key && record.sortOrder != 11 && layers.texOp[0] != 3 &&
        !ModelEffectApplyLayers(table, key, &layers, matrixBase, modelFlags, &entry)) {
        LogMsgA(LOG_PERF, "no effect found for 0x%x", key);
        return ModelBuiltinMtlNew(MODEL_MTL_ERROR);
    }
    const uint32_t flags = record.flags | buildFlags;
    // Shader ids other than 1 and 2 draw their plain layers (the loader refuses material files).
    if (ShaderMaterial(record))
        if (HGrMaterial m = CreateShaded(layers, flags, record.sortOrder, entry, false)) return m;
    HGrMaterial m = ModelMtlCreateLayers(layers, flags, record.sortOrder);
    ASSERT_TEXT(m, "material");
    return m;
}

// Tries the forms from most to least specific and returns the first that is made: shaded, blended,
// the two-layer case, additive, then the opaque build.
HGrMaterial ModelMtlBuildTranslucent(const ModelGeom* geom, const MdlLayeredMtl& record, const HGrTexture* blitTexs,
                                     uint32_t matrixBase, uint32_t buildFlags, const ModelEffectTable* table,
                                     uint32_t* modelFlags) {
    ModelMtlLayers layers;
    ResolveLayers(geom, record, blitTexs, &layers);
    const uint32_t flags = record.flags | buildFlags;
    if (ShaderMaterial(record))
        if (HGrMaterial m = CreateShaded(layers, flags, 15, nullptr, true)) return m;
    if (HGrMaterial m = CreateBlended(layers, flags, record.sortOrder)) return m;
    // CreateBlended has already turned this pair down, since it accepts only ops 13 and 14 above
    // the base. Layer 1 is staged first here and layer 0 second.
    if (layers.count == 2 && layers.texOp[0] == 0 && layers.texOp[1] == 5 && (layers.texFlags[1] & 0x22) == 0x22) {
        const Stage stages[2] = {{1, 0xC03, ModeOp(), 0}, {0, 9, 19, 0}};
        const uint32_t bufferOp = 7, count = 2;
        if (HGrMaterial m = Multipass(layers, 1, &bufferOp, &count, 2, stages, 0x7B, 0, flags,
                                      SortOrderTranslucent(record.sortOrder, 0)))
            return m;
    }
    if (HGrMaterial m = CreateAdditive(layers, flags, record.sortOrder)) return m;
    // Key 0 keeps the fallback from looking up an effect.
    return ModelMtlBuildLayered(geom, record, 0, blitTexs, matrixBase, buildFlags, table, modelFlags);
}

HGrMaterial ModelMtlBuildImpostor(const ModelGeom* geom, const MdlLayeredMtl& record, const HGrTexture* blitTexs,
                                  uint32_t buildFlags) {
    ModelMtlLayers layers;
    ResolveLayers(geom, record, blitTexs, &layers);
    const uint32_t n = layers.count;
    // The clear texture goes in as one more layer after the record's own. A two-layer shader
    // record therefore reaches CreateShaded with three, and takes the multipass form where
    // programs are available.
    layers.textures[n] = ModelBuiltinTex(MODEL_TEX_CLEAR);
    layers.texOp[n] = 1;
    layers.texFlags[n] = 0;
    layers.texArray[n] = -1;
    layers.texParam[n] = 0;
    layers.count = n + 1;
    // The record's own flags are not carried into this pass.
    const uint32_t flags = buildFlags | 0x10;
    if (ShaderMaterial(record))
        if (HGrMaterial m = CreateShaded(layers, flags, record.sortOrder, nullptr, false)) return m;
    // A first layer with a nonzero op keeps its textures and the clear layer. With op 0, a single
    // white layer replaces them all, keeping layer 0's flags and coordinates. A record without
    // layers also gets the white one, with the values just written to slot 0.
    if (n && layers.texOp[0] != 0) return ModelMtlCreateLayers(layers, flags, 0);
    ModelMtlLayers white;
    white.count = 1;
    white.textures[0] = ModelBuiltinTex(MODEL_TEX_WHITE);
    white.texOp[0] = layers.texOp[0];
    white.texFlags[0] = layers.texFlags[0];
    white.texArray[0] = layers.texArray[0];
    white.texParam[0] = layers.texParam[0];
    return ModelMtlCreateLayers(white, flags, 0);
}

HGrMaterial ModelMtlBuildMipView(const ModelGeom* geom, const MdlLayeredMtl& record) {
    ModelMtlLayers layers;
    // Textures are skipped because the loop below fills every slot with a view texture or the
    // missing one.
    ResolveLayers(geom, record, nullptr, &layers, false);
    const MdlLayeredMtls& l = geom->m_layeredMtls;
    for (uint32_t k = 0; k < layers.count; ++k) {
        const uint32_t path = l.texPath[record.firstLayer + k] & 0x7F;
        layers.textures[k] = path < geom->m_texPathCount && geom->m_mipViewTexs && geom->m_mipViewTexs[path]
                                 ? geom->m_mipViewTexs[path]
                                 : ModelBuiltinTex(MODEL_TEX_MISSING);
        layers.texFlags[k] |= 0x10000;
    }
    HGrMaterial m = ModelMtlCreateLayers(layers, record.flags, record.sortOrder);
    ASSERT_TEXT(m, "mtl");
    return m;
}
