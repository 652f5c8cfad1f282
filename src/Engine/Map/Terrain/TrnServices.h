// What the terrain asks of the map above it: the visibility rows that say which chunks can
// be seen, and the cube map nearest to a point for the shiny ground. The map front end sets
// them when it starts; until then (and in tests that leave them) every chunk is seen and
// no cube map exists. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Math.h"

constexpr uint32_t TRN_VIS_ROWS = 25;    // chunk rows of the visibility window
constexpr uint32_t TRN_VIS_CENTRE = 12;  // the camera's chunk's row and bit

struct TrnMapServices {
    // 25 words of one bit a chunk: row r for chunk row cy = camera row + r - 12, bit c for
    // column camera column + c - 12; view 0 the main pass, 1 the reflection. Null: all seen.
    const uint32_t* (*visRows)(uint32_t view);
    // A handle the map keeps, or null.
    HHandle (*nearestCubeMap)(const MathVec3& point);
};

// Copies the table; null clears it.
void TrnSetMapServices(const TrnMapServices* services);
const uint32_t* TrnMapVisRows(uint32_t view);
HHandle TrnMapNearestCubeMap(const MathVec3& point);
