// Picking against an instance: a ray (or thin cone) against the graphics models it draws as
// last posed, and those of the children linked to its visible action points.

#include "Engine/Gr/GrModel.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

uint32_t Intersect(CModel* model, const MathVec3* origin, const MathVec3* direction, float slope, float* distance) {
    // What is not drawn cannot be picked: a model still loading or faded out entirely.
    if (!(model->m_flags & MODEL_FLAG_READY) || !model->m_appliedOpacity || !model->m_grModel) return 0;
    uint32_t hit =
        GrModelIntersectRay(model->m_grModel, origin, direction, slope, distance, GR_MODEL_PICK_SKIP_MARKED);
    for (uint32_t i = 0; i < model->m_actionPoints.Count(); ++i) {
        const ModelActionPointState& point = model->m_actionPoints[i];
        if (!point.visible || !point.children) continue;
        for (uint32_t k = 0; k < point.children->Count(); ++k)
            hit |= Intersect((*point.children)[k], origin, direction, slope, distance);
    }
    return hit;
}

}  // namespace

uint32_t ModelIntersectRay(HModel handle, const float origin[3], const float direction[3], float slope,
                           float* distance) {
    const MathVec3 from = {origin[0], origin[1], origin[2]};
    const MathVec3 along = {direction[0], direction[1], direction[2]};
    return Intersect(ModelFromHandle(HandleOf(handle)), &from, &along, slope, distance) ? 1u : 0u;
}
