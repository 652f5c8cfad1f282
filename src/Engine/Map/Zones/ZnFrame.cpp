#include "Engine/Map/Zones/ZnFrame.h"

namespace {

float s_scale = 1.0f;
const ZnZones* s_paused = nullptr;  // one map at a time

}  // namespace

void ZnSetActive(ZnZones* zones, uint32_t active) {
    if (!active) s_paused = zones;
    else if (s_paused == zones) s_paused = nullptr;
}
uint32_t ZnIsActive(const ZnZones* zones) { return s_paused != zones; }
void ZnSetScale(float scale) { s_scale = scale == 0.0f ? 1.0f : scale; }
float ZnGetScale() { return s_scale; }
void ZnUpdate(ZnZones*, const MathVec3&, const MathVec3&) {}
void ZnRender(ZnZones*, uint32_t, float, float, uint32_t, Array<HGrModel>*) {}
