// Mission starts and the loading view's camera of a map: three lists of start points and
// the eye and target the loading screen draws the map from. Held by value in the map
// record. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t MAP_MISSION_START_TYPES = 3;

struct MapMissionStart {
    float x, y;
    float angle;  // radians
    uint32_t value;
};
struct MapMission {
    Array<MapMissionStart> starts[MAP_MISSION_START_TYPES] = {Array<MapMissionStart>(16), Array<MapMissionStart>(16),
                                                              Array<MapMissionStart>(16)};
    float eye[3];
    float target[3];
};

// A new map's: one zeroed start per list, eye (0, 0, -7000), target (0, 1, 0).
void MapMissionCreate(MapMission* mission);
// A Mission chunk (29 bytes at least, signature and version 10). Once the header is
// valid, a list whose count or records do not fit adds nothing and the read goes on.
bool MapMissionRead(MapMission* mission, uint32_t bytes, const void* data);
// Fatal: a type of 3 or more ("type < MAP_MISSION_START_TYPES"). Null past the count.
const MapMissionStart* MapMissionGetStart(const MapMission* mission, uint32_t type, uint32_t index);
uint32_t MapMissionGetStartCount(const MapMission* mission, uint32_t type);
void MapMissionGetCamera(const MapMission* mission, float eye[3], float target[3]);

constexpr uint32_t MAP_MISSION_SIGNATURE = 0x40010020;
constexpr uint32_t MAP_MISSION_VERSION = 10;
constexpr uint32_t MAP_MISSION_HEADER_BYTES = 29;
