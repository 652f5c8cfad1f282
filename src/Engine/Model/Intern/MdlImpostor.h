// Impostors: distant models drawn as one quad from images rendered at a set of view angles.
// Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Intern/MdlData.h"

class CModel;

// A new impostor (never 0) of a geometry and skeleton at a placement, with numAngles views.
uint32_t ImpostorCreate(ModelGeom* geom, ModelSkel* skel, const float position[3], float forwardX, float forwardY,
                        float forwardZ, const float up[3], uint32_t numAngles, uint32_t variant);
// 0 is ignored (returns 0); else frees the impostor and returns 1.
uint32_t ImpostorDestroy(uint32_t id);
// The model's new placement (id 0 is ignored).
void ImpostorSetPlacement(uint32_t id, const float position[3], const float forward[3], const float up[3]);
// Once a frame with the model clock before its advance.
void ImpostorFrameUpdate(int32_t now);
// Whether impostors may be drawn at all now.
bool ImpostorsEnabled();
// The fade of an impostor: -1 until its first selection, then 0 (the model) to 150000.
int32_t ImpostorGetFade(uint32_t id);
// The impostor step of the model update: true when the impostor was drawn in the model's
// place (the update then ends).
bool ModelUpdateImpostor(CModel* model, Array<HGrModel>* grModels, uint32_t updateFlags);
