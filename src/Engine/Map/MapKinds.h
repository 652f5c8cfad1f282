// The table of map chunk kinds with their create, destroy, load and bloat operations, and
// the kind lists of the map types. Used by the map record's procedures only.
//
// The components' operations go by the names their own modules give them; some are also
// known by a second name, listed here so either can be found:
//   TrnImport       TrnLoad            PropsCreate     PrCreate
//   ZnFree          ZnDestroy          PropsImport     PrLoad
//   PathFree        PathDestroy        PropsBloat      PrBloat
//   ShrFree         ShrDestroy         PropsDestroy    PrDestroy
//   CubeMapImport   CubeMapLoad        SightCreate     StCreate
//   MapSoundFree    MapSoundDestroy    SightImport     StLoad
//   OccludersCreate OccCreate          SightBloat      StBloat
//   OccludersImport OccLoad            SightDestroy    StDestroy
//   OccludersDestroy OccDestroy
// and of the shared services: MsChunkReadNextTag, MsChunkSkipTag and MsChunkEndTag for
// MsChunkReadNext, MsChunkSkip and MsChunkPatchSize; MsProgressPush and MsProgressPop for
// MsProgressBegin and MsProgressEnd.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Services/MsMap.h"

struct MapData;
struct MsProgress;

typedef bool (*MapKindCreate)(const MathVec2* dims, uint32_t type, uint32_t stage, MsProgress* progress, MapData* map);
typedef void (*MapKindDestroy)(uint32_t stage, MapData* map);
typedef bool (*MapKindLoad)(uint32_t stage, const char16_t* name, uint32_t type, uint32_t bytes, const void* data,
                            const char16_t* names, MsProgress* progress, MapData* map);
typedef bool (*MapKindBloat)(uint32_t stage, uint32_t type, uint32_t bytes, const void* data, const char16_t* names,
                             MapBloatState* state, MsProgress* progress, Array<uint8_t>* out);

struct MapChunkInfo {
    const char* name;
    MapKindCreate create;
    MapKindDestroy destroy;
    MapKindLoad load;
    MapKindBloat bloat;
};
enum MapChunkKind : uint32_t {
    MAP_KIND_HEADER = 0,
    MAP_KIND_TERRAIN = 2,
    MAP_KIND_ZONES = 3,
    MAP_KIND_PROPS = 4,
    MAP_KIND_WATER = 6,
    MAP_KIND_MISSION = 7,
    MAP_KIND_PATH = 8,
    MAP_KIND_ENVIRONMENT = 9,
    MAP_KIND_LOCATIONS = 10,
    MAP_KIND_PARAMS = 12,
    MAP_KIND_COLLISION = 14,
    MAP_KIND_LIGHT = 15,
    MAP_KIND_SHORE = 16,
    MAP_KIND_SIGHT = 17,
    MAP_KIND_SOUND = 18,
    MAP_KIND_CUBEMAP = 19,
    MAP_KIND_VISDATA = 20,
    MAP_KIND_OCCLUDERS = 21,
    MAP_KIND_PATHENGINE = 22,
    MAP_KINDS = 23
};
extern const MapChunkInfo s_chunkInfo[MAP_KINDS];

constexpr uint32_t MAP_KIND_FLAG_NO_DEPENDENCIES = 0x1;  // bloating does not read its names
struct MapKindEntry {
    uint32_t kind;
    uint32_t flags;
};
struct MapTypeInfo {
    const MapKindEntry* kinds;
    uint32_t count;
    uint32_t loadStage;
    uint32_t riffType;
};
extern const MapTypeInfo s_mapTypeInfo[MAP_TYPES];
