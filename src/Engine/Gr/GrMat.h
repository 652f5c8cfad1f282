// Materials: how the pixels of a piece of geometry are computed and blended. A material is
// a texture set (its collage), a stage program (its shader, GrMatShader.h), a word of
// public flags and a sort order that places it among a frame's draw groups. Every part is
// interned: equal creations share one material, one collage, one shader, so the back ends
// mirror and compile each distinct description once. Materials from material files are
// bound to the file's data the first time they are drawn or asked about (GrMatFile.cpp).
// Interactive thread only (every creator checks it); reference counts are atomic.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrStage.h"
#include "Engine/Gr/GrTexture.h"

HANDLE_TYPE(HGrMaterial);         // access key 'grmt'
HANDLE_TYPE(HGrMaterialProgram);  // access key 'grmp'

// --- Creation ---------------------------------------------------------------------------------
// Argument errors (missing arrays, ops out of range, broken flag rules, null textures) are
// fatal. Optional arrays (null) read as zeros. The caller closes the handle (HandleClose).

// From texture layers. Layers before the last GR_TEXOP_LOAD layer (layer 0 is never
// examined) are dropped: nothing shows through a load.
HGrMaterial GrMaterialCreate(uint32_t layerCount, const HGrTexture* texture, const uint32_t* texOp,
                             const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                             uint32_t flags, uint32_t sortOrder);
// From explicit passes of stages; a stage's texture may be null (it samples none).
HGrMaterial GrMaterialCreateMultipass(uint32_t passCount, const uint32_t* bufferOp, const uint32_t* stageCount,
                                      uint32_t stageTotalCount, const uint32_t* stageArg, const HGrTexture* texture,
                                      const uint32_t* texColorOp, const uint32_t* texAlphaOp, const uint32_t* texFlags,
                                      const int32_t* texArray, const int32_t* texTransform, uint32_t flags,
                                      uint32_t sortOrder);
// From pixel programs (and optional second programs, null entries for none), with
// textureCount[p] textures for pass p, all passes' textures in one array.
HGrMaterial GrMaterialCreateWithProgram(uint32_t passCount, const HGrMaterialProgram* pixelProgram,
                                        const HGrMaterialProgram* secondProgram, const uint32_t* textureCount,
                                        const HGrTexture* texture, const uint32_t* texFlags, const int32_t* texArray,
                                        const int32_t* texTransform, const uint32_t* frameBlend, uint32_t flags,
                                        uint32_t sortOrder);
// From a material file, named by a path or an archive file id path. Never fails: the file
// loads over later frames; a missing or broken one makes the material invalid (never drawn)
// when it is bound.
HGrMaterial GrMaterialCreateFromFile(const char16_t* filename, uint32_t textureCount, const HGrTexture* texture,
                                     uint32_t texTransformCount, const int32_t* texTransform, uint32_t flags);
// From material file bytes held in memory (copied); bound at once.
HGrMaterial GrMaterialCreateFromData(uint32_t bytes, const void* data, uint32_t textureCount, const HGrTexture* texture,
                                     uint32_t texTransformCount, const int32_t* texTransform, uint32_t flags);
// One colour: a material of one layer (op 0 when opaque, else blending op 7) on a 4x4
// texture of that ARGB colour made with textureFlags; the material chooses its sort order.
HGrMaterial GrMaterialCreateColor(const uint32_t* color, uint32_t flags, uint32_t textureFlags);
HGrMaterial GrMaterialCreateColorSimple(const uint32_t* color);  // both flag words 0
// Program data of a kind (0: pixel program), with the names of the material constants it
// reads. Programs are equal by kind and bytes; the first one keeps its constant list.
HGrMaterialProgram GrMaterialProgramCreate(uint32_t kind, uint32_t size, const void* data, uint32_t constantCount,
                                           const char* const* constants);

// --- Queries ---------------------------------------------------------------------------------

// False when the material is invalid, or waits for its textures (GR_MATERIAL_WAIT_FOR_TEXTURES)
// and some are still loading; once all have loaded the answer stays true.
bool GrMaterialIsReady(HGrMaterial material);
// Advances the loads of material files; the device's end of frame calls it.
void GrMaterialPollFiles();

// --- Engine side (models, fonts, the device) ------------------------------------------------------

class GrMaterial;
GrMaterial* IGrMaterialFromHandle(HGrMaterial material);  // fatal ("ptr") for none
// The layered path for callers that hold texture objects: no layer trimming, no op check;
// one reference added, no handle.
GrMaterial* GrMaterialCreateObject(uint32_t layerCount, CIGrTexture* const* textures, const uint32_t* texOp,
                                   const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                                   uint32_t flags, uint32_t sortOrder);
void GrMaterialAddRef(GrMaterial* material);
void GrMaterialRelease(GrMaterial* material);
bool GrMaterialIsDrawable(GrMaterial* material);
// What drawing needs; binds a file material first. The collage id is the material key.
void GrMaterialGetDrawInfo(GrMaterial* material, uint32_t* shaderId, uint32_t* shaderTraits, uint32_t* collageId,
                           uint32_t* flags, uint32_t* sortOrder);
uint32_t GrMaterialGetTexArrayRange(GrMaterial* material);
uint32_t GrMaterialGetTexTransformRange(GrMaterial* material);
bool GrMaterialIsValid(GrMaterial* material);
// Marks the material's textures wanted by the device at a detail level and distance (the
// shader's texture mask of that level).
void GrMaterialMarkTextures(GrMaterial* material, uint32_t deviceId, uint32_t detailLevel, float distance);

// --- Query slots (GrDdi.h) ------------------------------------------------------------------------

// 0: the collage's texture ids, refreshed when a texture's data has been replaced.
void DdiMaterialGetTextures(uint32_t collageId, uint32_t* count, const uint32_t** ids);
// 27, 28: a program's bytes and its constant names (0 and null without).
void DdiProgramGetPixelData(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                            const char* const** constantNames);
void DdiProgramGetVertexData(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                             const char* const** constantNames);

// --- Constants ------------------------------------------------------------------------------------

constexpr uint32_t GR_MATERIAL_KEY = HandleKey('g', 'r', 'm', 't');
constexpr uint32_t GR_MATERIAL_PROGRAM_KEY = HandleKey('g', 'r', 'm', 'p');

// Sort orders. 1, 2, 3, 12, 13 and 14 are opaque; 11 is the default translucent one; 16
// is drawn in a pass of its own.
constexpr uint32_t GR_SORT_DEFAULT = 0;  // the material chooses
constexpr uint32_t GR_SORTS = 17;

// Public material flags (the flags argument of every creator).
constexpr uint32_t GR_MATERIAL_WAIT_FOR_TEXTURES = 0x2;  // not drawn until every texture has loaded
constexpr uint32_t GR_MATERIAL_DISABLE_CULLING = 0x80;
