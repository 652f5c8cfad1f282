// Material sets of a geometry and the textures and materials they are built from. A set
// holds one graphics material per material index of a geometry (layered first, then
// binary), built for one look of an instance: an effect key, six blit textures and the
// build flags. Instances of one geometry with the same look share a set; a released set
// waits ten seconds of material clock for a taker before it is destroyed, unless one of its
// blit textures is named by nothing but released sets (no taker can come). Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Model/Intern/MdlData.h"

class CModel;

// Effect keys with a meaning of their own; every other positive key names up to four effects.
constexpr uint32_t MODEL_MTL_KEY_PLAIN = 0;
constexpr uint32_t MODEL_MTL_KEY_TRANSLUCENT = 1;
constexpr uint32_t MODEL_MTL_KEY_IMPOSTOR = 2;
constexpr uint32_t MODEL_MTL_KEY_MIPVIEW = 0xFFFFFFFF;     // -1
constexpr uint32_t MODEL_MTL_KEY_COMPLEXITY = 0xFFFFFFFE;  // -2

// Model flags a set contributes to its holders' flags word.
constexpr uint32_t MODEL_MTLS_FLAG_COLOR = 0x1000;             // an effect draws with the model colour
constexpr uint32_t MODEL_MTLS_FLAG_PROJECTED = 0x800;          // an effect uses the projected matrix
constexpr uint32_t MODEL_MTLS_FLAG_TRANSLUCENT = 0x20000000;   // the translucent set

constexpr uint32_t MDLEXP_MAX_MTL_SHADERS = 16;  // layers of one material, effect layers included
constexpr uint32_t MODEL_MTL_CLOCK_KEEP = 1000000;  // ticks a released set waits (ten seconds)

// One set, owned by the geometry that built it.
struct ModelMtls {
    CLink geomLink;     // in the geometry's list of sets
    CLink releaseLink;  // in the list of unreferenced sets
    uint32_t key;
    // References of the set's own to its blit textures, part of its identity by the texture
    // they show: an instance's handle is closed when the instance goes and its value handed
    // out again, so the value alone could match a later, different texture.
    HGrTexture blitTexs[6];
    uint32_t buildFlags;
    uint32_t modelFlags;
    uint32_t mtlCount;
    HGrMaterial* mtls;
    uint32_t* animFirst;
    uint32_t* animLast;
    const uint8_t** effectEntries;  // binary materials: the effect's binary entry applied
    const uint8_t* effectData;
    Array<uint32_t> animIndices{64};
    uint32_t refCount;
    int32_t releaseTime;
};

// Destroys the geometry's sets when it is cleared; every one must be unreferenced by then.
void ModelGeomDestroyMtls(ModelGeom* geom);

// Makes *slot hold the set of geom for key with these blit textures; matrixBase is the first
// model matrix free for effects. The old set's model flags leave *modelFlags before the new
// set's come.
void ModelMtlsAcquire(ModelGeom* geom, uint32_t key, const HGrTexture* blitTexs, uint32_t matrixBase,
                      ModelMtls** slot, uint32_t* modelFlags);
void ModelMtlsRelease(ModelGeom* geom, ModelMtls* set);
void ModelMtlsDestroy(ModelMtls* set);
// 1 when the model may be drawn without waiting for its textures.
bool ModelMtlsAreReady(CModel* model);
// Advances the material clock (ticks) and destroys sets released ten seconds ago, and the
// released sets with a blit texture that nothing but released sets names; a clock that
// overflows destroys every released set and starts again at 0.
void ModelMtlsPurge(int32_t ticks);
void ModelMtlsPurgeAll();
// The graphics material flags a set is built with, from the model flags.
uint32_t ModelMtlsBuildFlags(uint32_t modelFlags);
// The material clock and the unreferenced sets, for tests.
int32_t ModelMtlsClock();
uint32_t ModelMtlsReleasedCount();

// --- Built-in textures and materials (MdlTexBuiltin.cpp) ------------------------------------

enum ModelBuiltinTexture : uint32_t {
    MODEL_TEX_CLEAR, MODEL_TEX_MISSING, MODEL_TEX_WHITE, MODEL_TEX_GREY160, MODEL_TEX_GREY200,
    MODEL_TEX_DARK_GREEN, MODEL_TEX_RED, MODEL_TEX_GREEN, MODEL_TEX_SHADOW, MODEL_TEX_TRANS_RED,
    MODEL_TEX_TRANS_GREEN, MODEL_TEX_TRANS_BLUE, MODEL_BUILTIN_TEXTURES
};
enum ModelBuiltinMtl : uint32_t {
    MODEL_MTL_RED, MODEL_MTL_GREEN, MODEL_MTL_WHITE, MODEL_MTL_WHITE_400000, MODEL_MTL_ERROR,
    MODEL_MTL_TRANS_RED, MODEL_MTL_TRANS_GREEN, MODEL_MTL_TRANS_BLUE, MODEL_MTL_PLAIN, MODEL_BUILTIN_MTLS
};
constexpr uint32_t MODEL_TEX_MISSING_COLOR = 0xFF300000;

void ModelTexInitialize();
bool ModelTexIsInitialized();
// The built-in objects (no reference added); they are made on first use.
HGrTexture ModelBuiltinTex(uint32_t which);
HGrMaterial ModelBuiltinMtl(uint32_t which);
HGrMaterialProgram ModelBuiltinProgram();
// A new handle the caller closes.
HGrMaterial ModelBuiltinMtlNew(uint32_t which);
// The built-in objects, the effect tables and every released set, at quit.
void ModelTexShutdown();
// The force counter of ModelForceSyncTextures (Model.h).
uint32_t ModelForceSyncCount();

// The texture of a layer or texture reference: the missing texture for a path index past
// the geometry's paths, else the model's blit texture of the slot, else the base texture.
HGrTexture ModelMtlTexture(const ModelGeom* geom, const HGrTexture* blitTexs, uint32_t pathWord, uint32_t slotWord);

// --- Material construction (MdlMtlBuild.cpp, MdlMtlBinary.cpp) ---------------------------

struct ModelEffectTable;

// The layers a builder works on: up to 16, with the arrays GrMaterialCreate takes.
struct ModelMtlLayers {
    uint32_t count = 0;
    HGrTexture textures[MDLEXP_MAX_MTL_SHADERS] = {};
    uint32_t texOp[MDLEXP_MAX_MTL_SHADERS] = {};
    uint32_t texFlags[MDLEXP_MAX_MTL_SHADERS] = {};
    int32_t texArray[MDLEXP_MAX_MTL_SHADERS] = {};
    int32_t texParam[MDLEXP_MAX_MTL_SHADERS] = {};
};

HGrMaterial ModelMtlBuildLayered(const ModelGeom* geom, const MdlLayeredMtl& record, uint32_t key,
                                 const HGrTexture* blitTexs, uint32_t matrixBase, uint32_t buildFlags,
                                 const ModelEffectTable* table, uint32_t* modelFlags);
HGrMaterial ModelMtlBuildTranslucent(const ModelGeom* geom, const MdlLayeredMtl& record, const HGrTexture* blitTexs,
                                     uint32_t matrixBase, uint32_t buildFlags, const ModelEffectTable* table,
                                     uint32_t* modelFlags);
HGrMaterial ModelMtlBuildImpostor(const ModelGeom* geom, const MdlLayeredMtl& record, const HGrTexture* blitTexs,
                                  uint32_t buildFlags);
HGrMaterial ModelMtlBuildMipView(const ModelGeom* geom, const MdlLayeredMtl& record);
HGrMaterial ModelMtlBuildBinary(const ModelGeom* geom, const MdlBinaryMtl& record, const HGrTexture* blitTexs,
                                uint32_t buildFlags, uint32_t key, const ModelEffectTable* table,
                                const uint8_t** entry);
HGrMaterial ModelMtlBuildBinaryMipView(const ModelGeom* geom, const MdlBinaryMtl& record);
// A material file: relative paths against the base file's folder, confined below it.
HGrMaterial ModelMtlCreateFromFile(const char16_t* baseFile, const char16_t* path, uint32_t texCount,
                                   const HGrTexture* textures, uint32_t transformCount, const int32_t* transforms,
                                   uint32_t flags);
HGrMaterial ModelMtlCreateLayers(const ModelMtlLayers& layers, uint32_t flags, uint32_t sortOrder);
// Layer flags from a file as the graphics engine takes them: a layer marked as having no
// texture of its own must combine an argument, so one that combines none draws its texture.
uint32_t ModelMtlLayerFlags(uint32_t flags);
// The device's capability word (0 without a device) and its verdict on a candidate:
// refused candidates are closed and give null. Without a device nothing refuses.
uint32_t ModelMtlDeviceCaps();
HGrMaterial ModelMtlValidated(HGrMaterial candidate);
constexpr uint32_t MODEL_CAPS_SHADERS = 0x8000;
constexpr uint32_t MODEL_CAPS_PROGRAMS = 0x200;

// --- Textures (MdlTex.cpp) ------------------------------------------------------------------

// Loads what the geometry's materials reference and fills the instance's empty blit slots.
void ModelGeomLoadTextures(ModelGeom* geom, uint32_t modelFlag80, HGrTexture* blitTexs, uint32_t modelFlags);
// A texture named by a model file: an archive id path, or a relative path confined below
// the base file's folder. Null for any other name (logged once by the caller).
HGrTexture ModelTexLoad(const char16_t* baseFile, const char16_t* path, bool cube, uint32_t flags);
HGrTexture ModelTexLoadMipView(const char16_t* baseFile, const char16_t* path);
void ModelGeomLoadMipViewTextures(ModelGeom* geom);
// Paints the levels after the first of a DXT image red, green, then blue, as far as both
// sides halve and no further than the levels it holds; returns the levels kept.
uint32_t ModelTexPaintMipLevels(uint8_t** bits, uint32_t format, Coord2u dims, uint32_t levels);
constexpr uint32_t MODEL_FORMAT_DXT1 = 15, MODEL_FORMAT_DXT3 = 17, MODEL_FORMAT_DXT5 = 19;
// A new handle on the built-in white texture.
HGrTexture ModelTexWhite();
void ModelSetBlitTextureInternal(CModel* model, uint32_t blitTexId, HGrTexture texture);
// Material views: 0 normal, 1 mip levels, 2 complexity. ModelMtlViewApply returns false
// for an unknown mode.
bool ModelMtlViewApply(CModel* model, uint32_t mode);
void ModelSetMtlView(CModel* model, uint32_t mode);
// The complexity colour of a geometry with n submodels (ARGB).
uint32_t ModelComplexityColor(uint32_t n);
