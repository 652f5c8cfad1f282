#include "Engine/Map/Zones/ZnFrame.h"

namespace {

const ZnZones* s_paused = nullptr;  // one map at a time

}  // namespace

void ZnSetActive(ZnZones* zones, uint32_t active) {
    if (!active) s_paused = zones;
    else if (s_paused == zones) s_paused = nullptr;
}
uint32_t ZnIsActive(const ZnZones* zones) { return s_paused != zones; }
