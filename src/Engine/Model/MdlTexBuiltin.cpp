// The model code's built-in textures and materials (colours for missing textures, views and
// errors), its vertex program, the lighting mode, the force counter and the texture rule
// every material builder resolves layers with.

#include "Base/Rtl/Err.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/ModelBuiltin.h"

namespace {

// The process-wide textures, materials and vertex program are created together on first use by the
// accessors, or earlier by an explicit call, and stay until shutdown. Tables of constants describe
// them, and their position in a table is the index callers ask for. The plain accessors lend the
// shared handle, so whoever wants to close one has to take a duplicate first. ModelMtlTexture
// turns a material's reference words into a texture and relies on the geometry's textures being
// loaded before.
constexpr uint32_t BUILTIN_COLORS[MODEL_BUILTIN_TEXTURES] = {
    0x00000000, MODEL_TEX_MISSING_COLOR, 0xFFFFFFFF, 0xFFA0A0A0, 0xFFC8C8C8, 0xFF003000,
    0xFFFF0000, 0xFF00FF00, 0x99000000,  0x60FF0000, 0x6000FF00, 0x600000FF};

struct BuiltinMtl {
    uint32_t texture, texOp, layerFlags, flags;
};
// Rows are found by position, so reordering them changes what ModelBuiltinMtl returns for an
// index.
constexpr BuiltinMtl BUILTIN_MTLS[MODEL_BUILTIN_MTLS] = {
    {MODEL_TEX_RED, 0, 0, 0x80},         {MODEL_TEX_GREEN, 0, 0, 0x80},       {MODEL_TEX_WHITE, 0, 0, 0x80},
    {MODEL_TEX_WHITE, 0, 0x400000, 0x80}, {MODEL_TEX_WHITE, 0, 0x400062, 0x80}, {MODEL_TEX_TRANS_RED, 7, 0, 0x80},
    {MODEL_TEX_TRANS_GREEN, 7, 0, 0x80}, {MODEL_TEX_TRANS_BLUE, 7, 0, 0x80},  {MODEL_TEX_WHITE, 7, 0x1A, 0},
};

bool s_texInitialized;
HGrTexture s_textures[MODEL_BUILTIN_TEXTURES];
HGrMaterial s_mtls[MODEL_BUILTIN_MTLS];
HGrMaterialProgram s_program;
uint32_t s_quality;
uint32_t s_forceCount;

}  // namespace

void ModelTexInitialize() {
    ASSERT_TEXT(!s_texInitialized, "!s_texInitialized");
    for (uint32_t i = 0; i < MODEL_BUILTIN_TEXTURES; ++i) s_textures[i] = GrTextureCreateColor(&BUILTIN_COLORS[i]);
    for (uint32_t i = 0; i < MODEL_BUILTIN_MTLS; ++i) {
        const BuiltinMtl& b = BUILTIN_MTLS[i];
        ModelMtlLayers layers;
        layers.count = 1;
        // Reads the array directly: ModelBuiltinTex would start the initialization again, as the
        // flag is not set until the end. For the same reason the textures must be made before this
        // loop.
        layers.textures[0] = s_textures[b.texture];
        layers.texOp[0] = b.texOp;
        layers.texFlags[0] = b.layerFlags;
        // The built-ins are the same in both lighting modes.
        s_mtls[i] = GrMaterialCreate(1, layers.textures, layers.texOp, layers.texFlags, layers.texArray,
                                     layers.texParam, b.flags, 0);
    }
    uint32_t tokens = 0;
    const uint32_t* program = ModelBuiltinVertexProgram(&tokens);
    // The program's size is given in bytes, four for each 32-bit token.
    s_program = GrMaterialProgramCreate(0, 4 * tokens, program, MODEL_VERTEX_PROGRAM_CONSTANT_COUNT,
                                        MODEL_VERTEX_PROGRAM_CONSTANTS);
    s_texInitialized = true;
}

bool ModelTexIsInitialized() { return s_texInitialized; }

HGrTexture ModelBuiltinTex(uint32_t which) {
    ASSERT(which < MODEL_BUILTIN_TEXTURES);
    if (!s_texInitialized) ModelTexInitialize();
    return s_textures[which];
}

HGrMaterial ModelBuiltinMtl(uint32_t which) {
    ASSERT(which < MODEL_BUILTIN_MTLS);
    if (!s_texInitialized) ModelTexInitialize();
    return s_mtls[which];
}

HGrMaterial ModelBuiltinMtlNew(uint32_t which) { return (HGrMaterial)HandleDup(HandleOf(ModelBuiltinMtl(which))); }

HGrMaterialProgram ModelBuiltinProgram() {
    if (!s_texInitialized) ModelTexInitialize();
    return s_program;
}

// Effect tables and cached materials go even when the built-ins were never made. Clearing the flag
// at the end lets a later request create them anew.
void ModelTexShutdown() {
    for (uint32_t i = 0; i < MODEL_EFFECT_TABLES; ++i) ModelEffectTableFree(ModelEffectTableGet(i));
    ModelMtlsPurgeAll();
    if (!s_texInitialized) return;
    for (HGrMaterial& m : s_mtls) {
        HandleClose(HandleOf(m));
        m = nullptr;
    }
    for (HGrTexture& t : s_textures) {
        HandleClose(HandleOf(t));
        t = nullptr;
    }
    HandleClose(HandleOf(s_program));
    s_program = nullptr;
    s_texInitialized = false;
}

uint32_t ModelGetTextureQuality() { return s_quality; }

void ModelSetTextureQuality(uint32_t value) {
    if (value == s_quality) return;
    // Cached materials are purged only on a real change of value, so setting the same value again
    // costs nothing.
    ModelMtlsPurgeAll();
    s_quality = value;
}

// Calls nest: a nonzero push adds one and 0 takes one back, so two pushes need two releases before
// the count is 0 again.
void ModelForceSyncTextures(int push) {
    if (push) {
        ++s_forceCount;
    } else {
        ASSERT(s_forceCount);
        --s_forceCount;
    }
}

uint32_t ModelForceSyncCount() { return s_forceCount; }

// Uses the same bit layout as LoadReference and returns a borrowed handle: the missing texture for
// a bad path, else a filled blit slot, else the base texture. A reference loaded into a blit slot
// fills no base entry, so pass the same slots here as when loading.
HGrTexture ModelMtlTexture(const ModelGeom* geom, const HGrTexture* blitTexs, uint32_t pathWord, uint32_t slotWord) {
    const uint32_t path = pathWord & 0x7F, slot = slotWord & 0x1F;
    if (path >= geom->m_texPathCount) return ModelBuiltinTex(MODEL_TEX_MISSING);
    if (blitTexs && slot < MODEL_NUM_TEX_BLITIDS && blitTexs[slot]) return blitTexs[slot];
    ASSERT_TEXT(geom->m_baseTexs && geom->m_baseTexs[path], "baseTexs[texPathIndex]");
    return geom->m_baseTexs[path];
}
