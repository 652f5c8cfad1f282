// The texture task's last phase: a chunk's light map (and for a simple chunk its blended
// colour texture) made into textures, and the material the device can draw them with.
// Game thread.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Map/Terrain/TrnServices.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnTexBuiltin.h"

namespace {

constexpr uint32_t TRN_SHINY_DETAILED = 0xff0000ff, TRN_SHINY_SIMPLE = 0xff8080ff;
// Layer ops: 0 loads, 7 lays a layer over by its alpha, 13 modulates.
constexpr uint32_t OP_LOAD = 0, OP_BLEND = 7, OP_MODULATE = 13;

// The textures must come in the slot order of the recipe. The assert catches a set whose length
// differs from the count the image was built with.
HGrMaterial FromBuiltin(TrnBuiltinMaterial which, uint32_t count, const HGrTexture* textures) {
    uint32_t bytes = 0;
    const uint8_t* data = TrnBuiltinMaterialData(which, &bytes);
    ASSERT(count == TrnBuiltinTextureCount(which));
    return GrMaterialCreateFromData(bytes, data, count, textures, 0, nullptr, 0);
}

// Program and multipass materials are checked on the device the first time; one it
// rejects is released.
HGrMaterial Validated(CTrnTex* tex, uint32_t slot, HGrMaterial material) {
    // Bit 0 means the slot still awaits its check. A pass stores 2, which clears that bit, so
    // later materials of the slot skip the device call.
    if (!(tex->programFlags[slot] & 1)) return material;
    if (GrDeviceValidateMaterial(nullptr, material)) {
        tex->programFlags[slot] = 2;
        return material;
    }
    // The material is closed here because the caller gets null, which tells TrnTexCompose to
    // choose again.
    HandleClose(HandleOf(material));
    TrnTexRejectProgram(tex, slot);
    return nullptr;
}

}  // namespace

// Makes one material for the given choice and returns it for the caller to close. The textures
// passed in remain the caller's. A null result can mean that Validated rejected the material, and
// is not fatal.
HGrMaterial TrnTexMakeMaterial(TrnTerrain* terrain, const TrnMaterialChoice& choice, bool detailed, HGrTexture colour,
                               HGrTexture lightMap, HHandle cubeMap) {
    CTrnTex& tex = terrain->tex;
    const HGrTexture atlas = tex.atlas.texture;
    // The atlas fills three slots because a cell has up to three tile layers, each read at its own
    // place. The trailing nulls are not passed on: the calls below give counts of 3 or 4.
    const HGrTexture detailedSet[] = {atlas, atlas, atlas, lightMap, nullptr, nullptr};
    const HGrTexture simpleSet[] = {colour, lightMap, nullptr, nullptr};
    switch (choice.kind) {
        case TRN_MATERIAL_FILE:
        case TRN_MATERIAL_PROGRAM: {
            // tex.mode selects variant 0 or 1. The counts 4 and 2 leave out the null entries of
            // the sets.
            HGrMaterial m = detailed ? FromBuiltin(TrnBuiltinPlain(true, tex.mode), 4, detailedSet)
                                     : FromBuiltin(TrnBuiltinPlain(false, tex.mode), 2, simpleSet);
            if (choice.kind == TRN_MATERIAL_FILE) return m;
            return Validated(&tex, detailed ? TRN_PROGRAM_DETAILED : TRN_PROGRAM_SIMPLE, m);
        }
        case TRN_MATERIAL_MULTIPASS:
        case TRN_MATERIAL_LAYERED: {
            // A simple chunk's layers are already blended into its colour texture, so one loaded
            // stage is enough. It needs no extra pass and therefore no validation, even for the
            // multipass choice.
            if (!detailed) {
                const uint32_t op = OP_LOAD;
                const int32_t array = 0;
                return GrMaterialCreate(1, &colour, &op, nullptr, &array, nullptr, 0, 0);
            }
            const uint32_t ops[] = {OP_LOAD, OP_BLEND, OP_BLEND};
            const int32_t arrays[] = {0, 1, 2};
            // Multipass: each layer its own pass, for devices with too few stages a pass.
            const uint32_t passes[] = {0, GR_TEXFLAG_NEW_PASS, GR_TEXFLAG_NEW_PASS};
            const bool multipass = choice.kind == TRN_MATERIAL_MULTIPASS;
            // Only the first three entries of detailedSet are used, so the light map takes no part
            // in this material.
            HGrMaterial m = GrMaterialCreate(3, detailedSet, ops, multipass ? passes : nullptr, arrays, nullptr, 0, 0);
            return multipass ? Validated(&tex, TRN_PROGRAM_MULTIPASS, m) : m;
        }
        case TRN_MATERIAL_SHINY:
        case TRN_MATERIAL_SHINY_HIGH: {
            const bool high = choice.kind == TRN_MATERIAL_SHINY_HIGH;
            if (high && !tex.shinyTexture) {
                const uint32_t c = detailed ? TRN_SHINY_DETAILED : TRN_SHINY_SIMPLE;
                tex.shinyTexture = GrTextureCreateColor(&c);
            }
            // Six is the largest case: four textures of a detailed chunk, the shiny texture and
            // the cube map. The cube map must go last, since the built-in image marks its last
            // slot as the cube type. A simple chunk without the shiny texture ends with n = 3.
            HGrTexture set[6];
            uint32_t n = 0;
            const HGrTexture* own = detailed ? detailedSet : simpleSet;
            for (uint32_t i = 0; i < (detailed ? 4u : 2u); ++i) set[n++] = own[i];
            if (high) set[n++] = tex.shinyTexture;
            set[n++] = (HGrTexture)cubeMap;
            return FromBuiltin(TrnBuiltinShiny(detailed, high), n, set);
        }
        case TRN_MATERIAL_OVERLAY: {
            // The overlay laid over the whole terrain through each model's texture matrix.
            ASSERT_TEXT(terrain->front.overlay, "m_overlayTexture");
            const HGrTexture overlay = (HGrTexture)terrain->front.overlay;
            // One entry per layer of the detailed form: the atlas layers take no texture matrix
            // and the fourth, the overlay, uses matrix 0. The simple form passes transform + 2,
            // which reads as no matrix for the colour and matrix 0 for the overlay.
            const int32_t transform[] = {GR_STAGE_NO_ARRAY, GR_STAGE_NO_ARRAY, GR_STAGE_NO_ARRAY, 0};
            if (detailed) {
                const HGrTexture set[] = {atlas, atlas, atlas, overlay};
                const uint32_t ops[] = {OP_LOAD, OP_BLEND, OP_BLEND, OP_MODULATE};
                const int32_t arrays[] = {0, 1, 2, 3};
                return GrMaterialCreate(4, set, ops, nullptr, arrays, transform, 0, 0);
            }
            const HGrTexture set[] = {colour, overlay};
            const uint32_t ops[] = {OP_LOAD, OP_MODULATE};
            const int32_t arrays[] = {0, 0};
            return GrMaterialCreate(2, set, ops, nullptr, arrays, transform + 2, 0, 0);
        }
        default: FATAL_SWITCH(choice.kind);
    }
    return nullptr;
}

// Fills the chunk's pending handles from the images of the earlier phases. The chunk's current
// handles are left as they are until TrnTexInstallChunk moves the new ones over.
void TrnTexCompose(TrnTerrain* terrain, TrnChunk* chunk) {
    CTrnTex& tex = terrain->tex;
    const bool detailed = chunk->FlagTest(CHUNK_FLAG_DETAILED);
    if (detailed) ASSERT_TEXT(chunk->texLevel == 0, "level == 0");
    if (tex.displayMode == 1) ASSERT_TEXT(terrain->front.overlay, "m_overlayTexture");
    chunk->pendingMaterial = 1;
    // Records which form the pending material is made for, since CHUNK_FLAG_DETAILED itself is a
    // separate flag.
    if (detailed) chunk->flags |= CHUNK_FLAG_MATERIAL_DETAILED;
    else chunk->flags &= ~CHUNK_FLAG_MATERIAL_DETAILED;
    // Cleared before the early return below, so a chunk without a device or tile set keeps no
    // pending handles from an earlier run.
    TrnChunkSetHandle(chunk, TRN_CHUNK_PENDING_MATERIAL, nullptr);
    TrnChunkSetHandle(chunk, TRN_CHUNK_PENDING_LIGHT_MAP, nullptr);
    TrnChunkSetHandle(chunk, TRN_CHUNK_PENDING_COLOUR, nullptr);
    // Without a device the terrain has no tile set: the model shows its class colour.
    if (!GrDeviceIsCreated() || !tex.byType.Count()) {
        TrnTexCancelChunk(&tex);
        return;
    }

    // The light map made by the light phase; the texture takes its storage.
    ASSERT(tex.lightMapImage);
    const Coord2u lightDims = {tex.lightMapSide, tex.lightMapSide};
    HGrTexture lightMap = GrTextureCreate(tex.lightMapImage, GR_FORMAT_DXT5, lightDims, tex.lightMapLevels, 3);
    // The texture now has the storage, so the task must drop its pointer. For loResImage below,
    // the null also meets the assert in TrnTexLoResStep when the next simple chunk begins.
    tex.lightMapImage = nullptr;
    HGrTexture colour = nullptr;
    if (!detailed) {
        ASSERT(tex.loResImage);
        const Coord2u colourDims = {tex.loResSide, tex.loResSide};
        colour = GrTextureCreate(tex.loResImage, GR_FORMAT_DXT1, colourDims, tex.loResLevels, 3);
        tex.loResImage = nullptr;
    }
    HHandle cube = nullptr;
    // A null cube rules out the shiny forms in the choice below. With maxHeight 100, a specular
    // height of -100 still gets a cube map and -101 does not.
    if (tex.displayMode == 0 && tex.specular.strength != 0.0f && !(tex.specular.height < -chunk->maxHeight)) {
        const MathVec3 corner = {chunk->origin.x, chunk->origin.y, chunk->maxHeight};
        cube = TrnMapNearestCubeMap(corner);
    }
    const uint32_t caps = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    // Validated switches a rejected slot off, so each try sees a different set of choices. The
    // limit of four ends the loop even if nothing is accepted; material then stays null and so
    // does the pending handle.
    HGrMaterial material = nullptr;
    // A rejected program or multipass material is switched off: the next choice follows.
    for (uint32_t tries = 0; !material && tries < 4; ++tries)
        material = TrnTexMakeMaterial(terrain, TrnTexChooseMaterial(&tex, caps, detailed, cube != nullptr), detailed,
                                      colour, lightMap, cube);
    TrnChunkSetHandle(chunk, TRN_CHUNK_PENDING_MATERIAL, HandleOf(material));
    TrnChunkSetHandle(chunk, TRN_CHUNK_PENDING_LIGHT_MAP, HandleOf(lightMap));
    TrnChunkSetHandle(chunk, TRN_CHUNK_PENDING_COLOUR, HandleOf(colour));
    // The pending slots keep the objects alive from here on; these calls give up the local
    // handles. Colour is null for a detailed chunk.
    if (material) HandleClose(HandleOf(material));
    HandleClose(HandleOf(lightMap));
    if (colour) HandleClose(HandleOf(colour));
}

// Moves the three pending handles into the current slots. Ownership moves with them, so no handle
// is duplicated or closed on the way. A pending slot that is null empties the current one, so a
// second call without a new TrnTexCompose would drop what the first installed.
void TrnTexInstallChunk(TrnChunk* chunk) {
    static const uint32_t s_moves[][2] = {{TRN_CHUNK_PENDING_MATERIAL, TRN_CHUNK_MATERIAL},
                                          {TRN_CHUNK_PENDING_LIGHT_MAP, TRN_CHUNK_LIGHT_MAP},
                                          {TRN_CHUNK_PENDING_COLOUR, TRN_CHUNK_COLOUR}};
    for (const auto& move : s_moves) {
        HandleRelease(chunk->handles[move[1]]);
        chunk->handles[move[1]] = chunk->handles[move[0]];
        // Without this, two slots would hold one reference and the next install would release it
        // twice.
        chunk->handles[move[0]] = nullptr;
    }
}

