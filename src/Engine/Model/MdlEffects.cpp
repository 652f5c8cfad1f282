// Animated model effects: their least form. Colour and material constant tracks, visibility
// tracks, emitters, cloth, lightning, streaks and light tracks do not run yet; only the base
// colour of every submodel follows the applied opacity when it changes.

#include "Engine/Model/Intern/MdlObject.h"

void ModelUpdateColors(CModel* model) {
    if (!(model->m_flags & MODEL_FLAG_COLORS_DIRTY)) return;
    model->m_flags &= ~MODEL_FLAG_COLORS_DIRTY;
    const uint32_t color = ModelComponentColor(model);
    const uint32_t count = IGrModelGetSubmodelCount(IGrModelFromHandle(model->m_grModel));
    for (uint32_t i = 0; i < count; ++i) GrModelSetSubmodelColor(model->m_grModel, i, &color);
}

void ModelUpdateMtlConstants(CModel*) {}
void ModelUpdateVisibility(CModel*) {}
uint32_t ModelUpdateEmitters(CModel*, int32_t) { return 0; }
void ModelStepCloths(CModel*, int32_t, bool) {}
void ModelUpdateLightning(CModel*, int32_t) {}
void ModelUpdateStreaks(CModel*, int32_t) {}
void ModelUpdateLightTracks(CModel*, int32_t) {}
void ModelPlaceLight(CModel*, uint32_t) {}
void ModelPlaceEmitter(CModel*, uint32_t) {}
void ModelPlaceStreak(CModel*, uint32_t, const MdlActionPoint*) {}
float ModelGetEmitterLifeObject(CModel*, bool) { return 0; }
