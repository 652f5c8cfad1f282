#include "Engine/Map/Props/PropsFrame.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/Props/Props.h"

namespace {

float s_scale = 1.0f;
// Props pause as a set; the set record has no room for it, and there is one map.
const PropsSet* s_paused = nullptr;

}  // namespace

int32_t PrFindById(const PropsSet* props, uint32_t id) { return PropsFindByKey(props, id); }
int PrIntersectRay(PropsSet*, const MathVec3&, const MathVec3&, float*, int32_t*, int32_t*) { return 0; }
int PrQueryAltitude(PropsSet*, int32_t, int32_t, float, float, float, float, float*) { return 0; }
HModel PrGetModel(PropsSet*, int32_t) { return nullptr; }
void PrSetPropState(PropsSet*, int32_t, uint32_t) {}
void PrSetPropAnimation(PropsSet*, int32_t, uint32_t, uint32_t) {}
void PrSetPropColor(PropsSet*, int32_t, const uint32_t*) {}
void PrSetPropValue(PropsSet*, int32_t, uint32_t, uint32_t) {}
void PrSetActive(PropsSet* props, uint32_t active) {
    ASSERT(props);
    if (!active) s_paused = props;
    else if (s_paused == props) s_paused = nullptr;
}
uint32_t PrIsActive(const PropsSet* props) { return s_paused != props; }
void PrSetScale(float scale) { s_scale = scale; }
float PrGetScale() { return s_scale; }
void PrUpdate(PropsSet*, const MathVec3&, const MathVec3&, float) {}
void PrRender(PropsSet*, uint32_t, float, uint32_t, Array<HGrModel>*, Array<HGrModel>*) {}
