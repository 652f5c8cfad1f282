// What every map component shares with the map record: the stages and types of a map
// file, the map parameters record and the scratch state of one bloat run. The map record
// itself (Engine/Map) sits above the components; they see only these declarations.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

// Processing stages of a chunk: the editor's form, the compact delivered form and the
// expanded form the client loads. Stored in bits 28-31 of a chunk id.
enum MapStage : uint32_t { MAP_STAGE_RAW = 0, MAP_STAGE_STRIP = 1, MAP_STAGE_BLOAT = 2, MAP_STAGES = 3 };

// Map types, each with its ordered list of chunk kinds (Engine/Map/MapKinds.cpp).
enum MapType : uint32_t {
    MAP_TYPE_CLIENT = 0,
    MAP_TYPE_EDIT = 1,
    MAP_TYPE_SERVER = 2,
    MAP_TYPE_EDIT_BLOATED = 3,
    MAP_TYPES = 4
};

// The map parameters in memory: the stored chunk without its signature and version.
struct MapParams {
    MathRect rect;         // world units: x0, y0, x1, y1
    uint32_t flags;        // bits 24-31 the level; bit 5 set from level 3 on
    uint32_t navWords[4];  // un-keyed with the map's file name when read
};
constexpr uint32_t MAP_PARAMS_LEVEL_SHIFT = 24;
constexpr uint32_t MAP_PARAMS_FLAG_LEVEL3 = 0x20;

// The map's level: the top byte of its flags.
inline uint32_t MapParamsGetLevel(const MapParams& params) { return params.flags >> MAP_PARAMS_LEVEL_SHIFT; }

struct TrnTerrain;
struct PropsSet;
struct ZnZones;
struct CollData;

// Scratch state of one bloat run: the parameters parsed from the fresh chunk (under the
// name "FILT") and the components built from the chunks bloated so far, which later kinds
// read. The run frees the components at its end.
struct MapBloatState {
    MapParams params;
    PropsSet* props;
    ZnZones* zones;
    TrnTerrain* terrain;
    CollData* collision;
};
