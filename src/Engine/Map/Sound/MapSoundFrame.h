// The map's ambient sounds as the map's per-frame update and suspension call them. The set
// plays nothing yet; it keeps where it was told the camera looks and whether it is paused.
// Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct MapSoundSet;

void MapSoundSetTarget(MapSoundSet* sound, const MathVec3& point);
// 0 pauses, 1 resumes, each of the two sound groups.
void MapSoundSetActive(MapSoundSet* sound, uint32_t first, uint32_t second);
uint32_t MapSoundIsActive(const MapSoundSet* sound);
