// Material sets of a geometry and its textures: what each material index of a geometry
// draws with, for one look of an instance (key 0 opaque, 1 translucent). Instances of one
// geometry with the same look share a set. Game thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrMat.h"
#include "Engine/Model/Intern/MdlData.h"

class CModel;

// One material per material index of the geometry (layered first, then binary).
struct ModelMtls {
    uint32_t mtlCount;
    HGrMaterial* mtls;
};

// Makes *slot hold the set of geom for key with these blit textures; matrixBase is the first
// model matrix free for effects. Model flags the set asks for are merged into *modelFlags.
void ModelMtlsAcquire(ModelGeom* geom, uint32_t key, const HGrTexture* blitTexs, uint32_t matrixBase,
                      ModelMtls** slot, uint32_t* modelFlags);
void ModelMtlsRelease(ModelGeom* geom, ModelMtls* set);
// 1 when the model may be drawn without waiting for its textures.
bool ModelMtlsAreReady(CModel* model);
// Advances the material clock (ticks) and destroys sets released ten seconds ago.
void ModelMtlsPurge(int32_t ticks);
// Loads what the geometry's materials reference and fills the instance's empty blit slots.
void ModelGeomLoadTextures(ModelGeom* geom, uint32_t modelFlag80, HGrTexture* blitTexs, uint32_t modelFlags);
// The built-in textures and every texture table, at quit.
void ModelTexShutdown();
