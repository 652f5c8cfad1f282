// The ambient sound of a map: circular regions on the ground, loaded from the map's Sound
// chunk, each naming up to two sounds. As the listener moves, the first sounds of the
// regions in range are blended by distance (the blend mixer) and the second sound of the
// most relevant region plays alone (the nearest mixer); the map's default sounds fill in
// where the regions leave room. Everything plays through the sound system. Game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Map/Services/MsMap.h"
#include "Engine/Sound/SndPlay.h"

struct Environment;

constexpr uint32_t MAP_SOUND_SIGNATURE = 0x6D736E64;
constexpr uint32_t MAP_SOUND_VERSION = 2;
constexpr uint16_t MAP_SOUND_NO_NAME = 0xFFFF;
constexpr uint32_t MAP_SOUND_REGION_BYTES = 24;
constexpr uint32_t MAP_SOUND_MIXER_VOICES = 4;  // entries past these are dropped at apply
constexpr uint32_t MAP_SOUND_DROP_FADE_MS = 1000;
constexpr uint32_t MAP_SOUND_DISABLE_FADE_MS = 500;
constexpr uint32_t MAP_SOUND_BLEND_FLAGS = 0;
constexpr uint32_t MAP_SOUND_NEAREST_FLAGS = 3;
constexpr int32_t MAP_SOUND_DEFAULT_KEY = -1;

// Names are interned (MapSoundIntern) or null; radii are kept squared.
struct MapSoundRegion {
    const char16_t* first;
    const char16_t* second;
    float x, y;
    float inner2, middle2, outer2;
};

struct MapSoundEntry {
    uint32_t failed;  // its start failed: never retried while it stays
    uint32_t frame;
    int32_t key;      // region index, MAP_SOUND_DEFAULT_KEY for a default sound
    const char16_t* name;
    HSound sound;
    float weight;
};

struct MapSoundMixer {
    uint32_t enabled;
    uint32_t frame;
    std::vector<MapSoundEntry> entries;
};

struct MapSoundSet {
    MapSoundRegion defaults;  // only its names count
    std::vector<MapSoundRegion> regions;
    MapSoundMixer blend;
    MapSoundMixer nearest;
};

MapSoundSet* MapSoundCreate(const MapParams* params, Environment* environment);  // never null
// Null when the chunk is refused; deps are the map's dependency names.
MapSoundSet* MapSoundLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps);
void MapSoundFree(MapSoundSet* sound);

// The process-wide table of sound names: one counted copy per name, letter case ignored.
const char16_t* MapSoundIntern(const char16_t* name);  // null stays null
// One reference less on each name given ("obj": not interned; "prevCount": none left).
void MapSoundReleasePair(const char16_t* first, const char16_t* second);
uint32_t MapSoundInternedCount();

void MapSoundMixerInit(MapSoundMixer* mixer);
void MapSoundMixerDestroy(MapSoundMixer* mixer);
void MapSoundMixerAdd(MapSoundMixer* mixer, int32_t key, const char16_t* name, float weight);
// Disabling stops every sound over 500 ms and empties the mixer; enabling sets the flag.
void MapSoundMixerSetEnabled(MapSoundMixer* mixer, uint32_t enabled);
void MapSoundMixerApply(MapSoundMixer* mixer, uint32_t playFlags);
