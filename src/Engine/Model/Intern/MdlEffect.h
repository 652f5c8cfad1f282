// Model effects: two process-wide tables read from effects files (0 the archive's, 1 the
// art folder's), the effect key of an instance (up to four effect ids in descending order,
// read as one little-endian word) and what an effect does to a set's materials. Game
// thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Amet/Amet.h"
#include "Engine/Model/Intern/MdlMtls.h"

struct ModelEffectTable {
    Array<uint8_t> buffer;        // the whole file
    const uint8_t* data = nullptr;  // into buffer once the file was accepted
    Array<HGrTexture> textures;   // one per texture reference
    Array<HGrTexture> colors;     // 4x4 textures of the colours
};
constexpr uint32_t MODEL_EFFECT_TABLES = 2;
ModelEffectTable* ModelEffectTableGet(uint32_t index);

void ModelEffectsInitialize(ModelEffectTable* table, const char16_t* path);
void ModelEffectTableFree(ModelEffectTable* table);
// The art folder of loose files, ending in '/'; empty when "ArtRoot" is not set.
const char16_t* ModelArtRoot();

// Adds or removes an effect id (at most 255) of a ready model and rebuilds its opaque set.
void ModelEffectInsert(CModel* model, uint32_t id);
void ModelEffectErase(CModel* model, uint32_t id);

// Appends the key's effect layers (while the material has at most 15); false when the
// table has no effect for the key. *entry: the layered entry.
bool ModelEffectApplyLayers(const ModelEffectTable* table, uint32_t key, ModelMtlLayers* layers, uint32_t matrixBase,
                            uint32_t* modelFlags, const uint8_t** entry);
// The binary entry of an effect for a binary material, and the material file it names
// (written to path); false (logged) when there is none.
bool ModelEffectFindBinary(const ModelEffectTable* table, const ModelGeom* geom, const MdlBinaryMtl& record,
                           uint32_t key, const uint8_t** entry, char16_t* path, uint32_t pathChars);
void ModelEffectSetConsts(CModel* model, const ModelMtls* set);
void ModelSetParamInternal(CModel* model, uint32_t index, const float value[4]);
void ModelApplyColorParam(CModel* model);
