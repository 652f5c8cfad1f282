#include "Engine/Map/Sound/MapSoundFrame.h"

namespace {

const MapSoundSet* s_paused = nullptr;  // one map at a time

}  // namespace

void MapSoundSetTarget(MapSoundSet*, const MathVec3&) {}
void MapSoundSetActive(MapSoundSet* sound, uint32_t first, uint32_t) {
    if (!first) s_paused = sound;
    else if (s_paused == sound) s_paused = nullptr;
}
uint32_t MapSoundIsActive(const MapSoundSet* sound) { return s_paused != sound; }
