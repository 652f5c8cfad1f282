// Constants of the map's visibility grid that the spatial partition's cell sizes follow.
#pragma once

#include <cstdint>

constexpr uint32_t MAP_VIS_TILES_PER_BIT_XY_LOG2 = 1;
constexpr uint32_t MAP_VIS_TILES_PER_BIT_XY = 1u << MAP_VIS_TILES_PER_BIT_XY_LOG2;  // tiles per side of one bit
constexpr uint32_t MAP_VIS_MIP_LEVELS = 5;
