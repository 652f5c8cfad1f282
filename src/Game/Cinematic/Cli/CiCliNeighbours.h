// What the cinematic client asks of the mission client above it; defined there and found at
// link time (see src/CMakeLists.txt).
#pragma once

#include <cstdint>

uint32_t MissionCliGetMissionId();
