#include "Engine/Map/Props/PropsFrame.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Props/Props.h"

namespace {

float s_scale = 1.0f;
// Props pause as a set; the set record has no room for it, and there is one map.
const PropsSet* s_paused = nullptr;
// The effect a prop's state switches on; the game registers it (its team texture).
PropsEffectProc s_stateEffect = nullptr;

}  // namespace

int32_t PrFindById(const PropsSet* props, uint32_t id) { return PropsFindByKey(props, id); }
int PrIntersectRay(PropsSet* props, const MathVec3& start, const MathVec3& direction, float* distance,
                   int32_t* propIndex, int32_t* layer) {
    return PropsPick(props, &start, &direction, distance, propIndex, layer);
}
int PrQueryAltitude(PropsSet* props, int32_t propIndex, int32_t layer, float x, float y, float start, float radius,
                    float* altitude) {
    if (propIndex < 0 || layer < 0) return 0;
    const MathVec3 point = {x, y, start};
    return PropsQueryAltitude(props, (uint32_t)propIndex, (uint32_t)layer, &point, radius, altitude);
}
HModel PrGetModel(PropsSet* props, int32_t propIndex) {
    return propIndex < 0 ? nullptr : PropsGetModel(props, (uint32_t)propIndex);
}
void PrSetStateEffect(PropsEffectProc effect) { s_stateEffect = effect; }
void PrSetPropState(PropsSet* props, int32_t propIndex, uint32_t value) {
    if (propIndex < 0) return;
    IProps::Prop* prop = PropsGetProp(props, (uint32_t)propIndex);
    if (!prop) return;
    const bool had = prop->effect != 0;
    // Without a registered effect there is nothing to switch on; an entry made now would keep
    // its null callback for that value for good.
    PropsSetEffect(props, (uint32_t)propIndex, s_stateEffect ? value : 0, s_stateEffect);
    // Switched off, the texture loses what the effect painted on it.
    if (had && !prop->effect) PropsRestoreLook(props, prop);
}
void PrSetPropAnimation(PropsSet* props, int32_t propIndex, uint32_t value, uint32_t flags) {
    if (propIndex >= 0) PropsPlaySequence(props, (uint32_t)propIndex, value, flags);
}
void PrSetPropColor(PropsSet* props, int32_t propIndex, const uint32_t* record) {
    ASSERT(record);
    if (propIndex < 0) return;
    float values[5];
    static_assert(sizeof(values) == 5 * sizeof(*record));
    std::memcpy(values, record, sizeof(values));
    PropsSetColour(props, (uint32_t)propIndex, values);
}
void PrSetPropValue(PropsSet* props, int32_t propIndex, uint32_t layer, uint32_t value) {
    // Only clearing a tint layer (1 or 2) to 0 is known: the layer's texture is blitted afresh
    // from its source and the prop keeps its effect, if it has one.
    if (propIndex < 0 || value != 0 || (layer != 1 && layer != 2)) return;
    IProps::Prop* prop = PropsGetProp(props, (uint32_t)propIndex);
    if (!prop) return;
    prop->colour = 0;
    PropsUpdateBlitTexture(props, (uint32_t)propIndex, layer);
    PropsApplyLook(props, prop);
}
void PrSetActive(PropsSet* props, uint32_t active) {
    ASSERT(props);
    if (!active) s_paused = props;
    else if (s_paused == props) s_paused = nullptr;
}
uint32_t PrIsActive(const PropsSet* props) { return s_paused != props; }
void PrSetScale(float scale) { s_scale = scale; }
float PrGetScale() { return s_scale; }
void PrUpdate(PropsSet* props, const MathVec3& eye, const MathVec3& target, float viewDistance,
              const uint32_t* mask, const uint32_t* reflectionMask) {
    const float e[3] = {eye.x, eye.y, eye.z}, t[3] = {target.x, target.y, target.z};
    PropsUpdateView(props, e, t, viewDistance, mask, reflectionMask);
}
uint32_t PrGetVisLevel(const PropsSet* props) {
    ASSERT(props);
    return props->partition.m_level;
}
void PrRender(PropsSet* props, uint32_t pass, float time, uint32_t frameCount, Array<HGrModel>* models,
              Array<HGrModel>* extra) {
    // A paused set keeps drawing its props where they stand.
    PropsAnimate(props, pass, PrIsActive(props) ? time : 0.0f, frameCount, models, extra);
}
