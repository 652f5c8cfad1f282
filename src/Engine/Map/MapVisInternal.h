// What the visibility debug view (MapVisDebug.cpp) reads of the visibility state
// (MapVis.cpp): the window, the last cast and the height grid. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Map/MapVisData.h"

constexpr uint32_t MAP_VIS_GRID_STRIDE = 416;  // blocks a height-grid row holds

struct MapVisDebugSource {
    int32_t originC, originD;  // the window's north-west corner in terrain cells
    float west, north;         // its world edges
    int32_t cellX0, cellY0, cellX1, cellY1;  // the window within the map, in cells (x1, y1 exclusive)
    int32_t cameraX, cameraY;  // the camera's block at the last cast
    float waterZ;              // of the last cast
    const MapVisBlock* grid;   // 400 rows of MAP_VIS_GRID_STRIDE blocks
    const uint32_t* rayBits;   // type 0: 400 rows of 13 words
};
void IMapVisGetDebugSource(MapVisDebugSource* out);

// The debug view's line colours, a submodel each: green, red, blue.
enum : uint32_t { MAP_VIS_DEBUG_SEEN = 0, MAP_VIS_DEBUG_HIDDEN = 1, MAP_VIS_DEBUG_CAMERA = 2, MAP_VIS_DEBUG_LINE_COLOURS };
