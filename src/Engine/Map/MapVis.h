// Which parts of the land around the camera can be seen: bit maps over a window of 25 x 25
// terrain chunks centred on the camera's chunk, one bit per visibility block (2 x 2 terrain
// cells) at level 0 and coarser levels down to a bit per chunk at level 4, for direct sight
// (type 0) and for what a sight line sees once it has come down to the water (type 1, the
// reflection pass). Worked out by horizon rays over per-block height ranges (the terrain's,
// raised by the map's VisData), then clipped to the frustum's footprint on the ground.
// One process-wide state for the current map. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrModel.h"

constexpr uint32_t MAP_VIS_TYPES = 2;
constexpr uint32_t MAP_VIS_LEVELS = 5;
constexpr uint32_t MAP_CX = 400;  // window blocks per side (25 chunks of 16 blocks)
constexpr uint32_t MAP_CY = 400;
constexpr uint32_t MAP_CX_DWORDS = 13;  // words of a level 0 row
constexpr uint32_t CAMERA_CHUNK_X = 12;
constexpr uint32_t CAMERA_CHUNK_Y = 12;
constexpr uint32_t BLOCKS_PER_CHUNK_X = 16;
constexpr uint32_t BLOCKS_PER_CHUNK_Y = 16;
constexpr float MAP_VIS_BLOCK_WORLD = 192.0f;
constexpr float MAP_VIS_DEFAULT_HEIGHT_OFFSET = 240.0f;

// Before each map load: every cached chunk forgotten, the next update rebuilds and recasts,
// height offset 240.
void MapVisReset();
// Flips the VisData switch, then resets.
void MapVisToggleVisData();
void MapVisSetHeightOffset(float offset);
// The per-frame update with the camera's position (clamped to the map) and the water z:
// *changed when the window moved or the rays were cast again; *waterVisible when a type 1
// bit at level 4 survives the frustum clip. A current map is needed.
void MapVisUpdate(float x, float y, float z, float waterZ, uint32_t* changed, uint32_t* waterVisible);
// Every word of every level of both types all ones.
void MapVisSetAll();
// The first word of a level; *end (when asked) one past its last. Row r of level L starts at
// word r x ceil((400 >> L) / 32); bit c mod 32 of word c / 32 is column c.
const uint32_t* MapVisGetLevel(uint32_t visType, uint32_t level, const uint32_t** end);

// The debug view of the visibility debug preference (MapVisDebug.cpp). Build: a 256 x 256
// picture of the window's first 512 x 512 terrain cells (each pixel a block: the terrain's
// tile colour, water where the ground lies below the water of the last cast, dimmed where
// level 0 or level 4 of type 0 hides it) shown in the screen's lower right corner, and a
// box of lines round every block within 16 of the camera's block from its top to its bottom
// (green when the rays saw it, red when not, blue the camera's). The adders append the line
// model and the picture's model once built; release closes them all (map unload).
void MapVisBuildDebug();
void MapVisAddDebugModels(Array<HGrModel>* models);
void MapVisAddDebugModel2(Array<HGrModel>* models);
void MapVisReleaseDebug();
