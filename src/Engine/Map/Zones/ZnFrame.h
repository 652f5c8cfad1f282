// The zones as the map's suspension calls them: one map's zones paused at a time. Game
// thread.
#pragma once

#include <cstdint>

#include "Engine/Map/Services/MsMap.h"

void ZnSetActive(ZnZones* zones, uint32_t active);  // 0 pauses, 1 resumes
uint32_t ZnIsActive(const ZnZones* zones);
