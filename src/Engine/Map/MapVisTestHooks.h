// Test knobs of the map visibility (MapVis.cpp): fixed frustum spans instead of the
// graphics device's, and read access to the state the rays work on.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrCull.h"
#include "Engine/Map/MapVisData.h"
#include "Engine/Map/MapVisInternal.h"

// With spans (400 of them, global block columns of global rows U - 400 .. U - 1 in the
// order the frustum clip writes them), the update clips to them; null goes back to the
// device's frustum.
void MapVisTestSetSpans(const GrGridSpan* spans);
// The ray bits of a type (400 rows of 13 words), the height grid (400 rows of 416 blocks),
// the camera's block and the window origin in terrain cells.
const uint32_t* MapVisTestRayBits(uint32_t visType);
const MapVisBlock* MapVisTestGrid();
void MapVisTestCamera(int32_t cameraBlock[2], int32_t origin[2]);
// How many ray casts and grid builds ran since the program started.
uint32_t MapVisTestCasts();
uint32_t MapVisTestBuilds();

// The debug view's last build: the 256 x 256 RGB565 picture, and the line ends (x, y, z,
// two a line, 12 lines a box) of one colour (MAP_VIS_DEBUG_SEEN ...).
const uint16_t* MapVisTestDebugImage();
const std::vector<float>& MapVisTestDebugLines(uint32_t colour);
