/*
 * Fills a map's start lists and loading camera, either with defaults or from a chunk, and hands
 * them out by list and index. MapMissionRead overwrites the camera but appends to the lists. Its
 * lists lie one after another in the chunk, so a single read pointer passes through them in order.
 */
#include "Engine/Map/MapMission.h"

#include <cstring>
#include <numbers>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"

namespace {

constexpr uint32_t MAP_START_BYTES = 13;  // i32 x, i32 y, i8 angle, u32 value
constexpr uint32_t MAP_START2_BYTES = 8;  // f32 x, f32 y
// The float pi, widened: the start angles keep the rounding they have always had.
constexpr double MAP_ANGLE_STEP = double(std::numbers::pi_v<float>) / 127.0;

// One list of 13-byte starts; nothing when its count or records run past the end.
void MapMissionReadList(Array<MapMissionStart>* list, const uint8_t*& p, const uint8_t* end) {
    if (end - p < 2) return;
    uint32_t count = ByteLoadLe16(p);
    // The pointer moves only once the list is known to fit; a refused list leaves it on the count,
    // where the next list is then tried.
    if ((uint64_t)(end - p - 2) < (uint64_t)count * MAP_START_BYTES) return;
    p += 2;
    for (uint32_t i = 0; i < count; ++i, p += MAP_START_BYTES) {
        MapMissionStart start;
        start.x = (float)(int32_t)ByteLoadLe32(p);
        start.y = (float)(int32_t)ByteLoadLe32(p + 4);
        // 127 gives pi and -127 gives -pi; -128 lands just beyond -pi.
        start.angle = (float)((int8_t)p[8] * MAP_ANGLE_STEP);
        start.value = ByteLoadLe32(p + 9);
        list->Add(start);
    }
}

}  // namespace

void MapMissionCreate(MapMission* mission) {
    // Appends, so the lists should be empty beforehand; a second call would give each another
    // start.
    for (Array<MapMissionStart>& list : mission->starts) list.Add({0.0f, 0.0f, 0.0f, 0});
    const float eye[3] = {0.0f, 0.0f, -7000.0f}, target[3] = {0.0f, 1.0f, 0.0f};
    std::memcpy(mission->eye, eye, sizeof(eye));
    std::memcpy(mission->target, target, sizeof(target));
}

bool MapMissionRead(MapMission* mission, uint32_t bytes, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    if (!p || bytes < MAP_MISSION_HEADER_BYTES || ByteLoadLe32(p) != MAP_MISSION_SIGNATURE ||
        p[4] != MAP_MISSION_VERSION)
        return false;
    // Eye at bytes 5 to 16, target at 17 to 28, which ends the 29-byte header.
    for (uint32_t i = 0; i < 3; ++i) {
        mission->eye[i] = ByteLoadLeF32(p + 5 + 4 * i);
        mission->target[i] = ByteLoadLeF32(p + 17 + 4 * i);
    }
    const uint8_t* end = p + bytes;
    p += MAP_MISSION_HEADER_BYTES;
    MapMissionReadList(&mission->starts[0], p, end);
    MapMissionReadList(&mission->starts[1], p, end);
    if (end - p >= 2) {
        uint32_t count = ByteLoadLe16(p);
        // The third list has its own 8-byte records without angle or value, so both are stored as
        // zero.
        if (count && (uint64_t)(end - p - 2) >= (uint64_t)count * MAP_START2_BYTES) {
            p += 2;
            for (uint32_t i = 0; i < count; ++i, p += MAP_START2_BYTES)
                mission->starts[2].Add({ByteLoadLeF32(p), ByteLoadLeF32(p + 4), 0.0f, 0});
        }
    }
    return true;
}

const MapMissionStart* MapMissionGetStart(const MapMission* mission, uint32_t type, uint32_t index) {
    ASSERT(type < MAP_MISSION_START_TYPES);
    // Points at the list's own element, not at a copy.
    return index < mission->starts[type].Count() ? &mission->starts[type][index] : nullptr;
}

uint32_t MapMissionGetStartCount(const MapMission* mission, uint32_t type) {
    ASSERT(type < MAP_MISSION_START_TYPES);
    return mission->starts[type].Count();
}

void MapMissionGetCamera(const MapMission* mission, float eye[3], float target[3]) {
    // Sized by the members: the array parameters are pointers here, and their sizeof would be a
    // pointer's.
    std::memcpy(eye, mission->eye, sizeof(mission->eye));
    std::memcpy(target, mission->target, sizeof(mission->target));
}
