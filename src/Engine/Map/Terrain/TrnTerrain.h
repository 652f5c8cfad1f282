// The terrain of a map and its component operations: made flat for a new map or from its
// chunk, bloated and destroyed with the map. The flat terrain is what exists so far: its
// stored chunk is not read yet. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Services/MsMap.h"
#include "Engine/Map/Terrain/TrnMap.h"

struct MsProgress;

// A flat terrain over the map rectangle: cell dims round(extent / 96), raised to a multiple
// of 32 (0 becomes 64), at most 4096 ("adjDims->x <= 4096"); heights -100, one tile, the
// default shadow. Fatal: an inverted rectangle ("mapRect.x1 - mapRect.x0 >= 0").
TrnTerrain* TrnCreate(const MathRect* mapRect, uint32_t flags);
// From a Bloated Terrain chunk; null when it cannot be used ("Terrain: Failed to import
// data." is logged). Fatal: no bytes ("bloatDataLength"), data, names or progress.
TrnTerrain* TrnImport(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, const char16_t* deps,
                      MsProgress* progress);
void TrnDestroy(TrnTerrain* terrain);
// Stripped to Bloated, appended to out: nothing appended so far, so the chunk is copied.
bool TrnBloat(MapBloatState* state, uint32_t bytes, const void* data, MsProgress* progress, Array<uint8_t>* out);

constexpr uint32_t TERRAIN_TYPE_CLIENT = 0;
constexpr float TRN_XY_DIST = 96.0f;      // world units between samples
constexpr uint32_t TRN_CHUNK_CELLS = 32;  // cells per chunk side
constexpr uint32_t TRN_MAX_DIMS = 4096;   // cells per side
constexpr uint32_t TRN_FLAG_CLAMP_ZERO = 0x1;
constexpr uint32_t TRN_FLAG_MATERIAL_VARIANT = 0x20;

struct TrnTerrain {
    uint32_t type;
    uint32_t dims[2];       // cells
    uint32_t chunkDims[2];  // dims / 32
    uint32_t flags;
    MathRect rect;  // world: x0 and y1 from the map, x1 and y0 from the dims
    CTrnMapMgr mapMgr;
    uint32_t debug;       // the map front end's debug display switch
    uint32_t texQuality;  // the texturing state's quality (the preference it last applied)
};
