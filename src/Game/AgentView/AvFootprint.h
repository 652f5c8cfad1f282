// Footprints: where characters step, a textured quad along the walker's heading is cut by
// the terrain grid into pieces that each lie in one terrain triangle and set onto the
// ground. Footprints gather in 3072 x 3072 world cells of at most 512 vertices each, one
// dynamic geometry set and one graphics model per cell; a full cell overwrites its oldest
// footprints and at most 256 cells exist, the least recently drawn going first. Footprints
// never fade. Game thread only; the module lives from map start to map end.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Gr.h"

struct MapPoint;

constexpr float AV_FOOTPRINT_CELL = 3072.0f;
constexpr uint32_t AV_FOOTPRINT_CELL_VERTICES = 512;
constexpr uint32_t AV_FOOTPRINT_MAX_CELLS = 256;

// Also makes the explored trail's grid, which lives and dies with the footprints.
void AvFootprintInit();
void AvFootprintDestroy();
// One footstep: the walker's map point, the foot at (x, y, z), the walker's heading (x, y),
// the model's scale and the foot's kind (0 to 3; 1 and 3 mirror 0 and 2).
void AvFootprintAdd(const MapPoint& walker, const float* foot, const float* heading, float size, uint32_t kind);
// Appends the models of the cells among the 3 x 3 around the camera and makes them the
// most recently used.
void AvFootprintCollect(Array<HGrModel>* models);
