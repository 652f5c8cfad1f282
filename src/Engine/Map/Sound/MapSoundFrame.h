// The map's ambient sounds as the map's per-frame update and its cinematic mode call them.
// Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct MapSoundSet;

// The listener (the point the camera looks at); only x and y count.
void MapSoundUpdate(MapSoundSet* sound, const MathVec3& listener);
// The map calls (0, 1) entering its cinematic mode and (1, 1) leaving it.
void MapSoundSetEnabled(MapSoundSet* sound, uint32_t nearestEnabled, uint32_t blendEnabled);
