#include "Engine/Map/Sound/MapSound.h"

#include "Base/Rtl/Err.h"

MapSoundSet* MapSoundCreate(const MapParams*, Environment*) { return new MapSoundSet{}; }

MapSoundSet* MapSoundLoad(const MapParams*, uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new MapSoundSet{};
}

void MapSoundFree(MapSoundSet* sound) { delete sound; }
