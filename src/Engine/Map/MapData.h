// The map record and the procedures that make it: read from a Bloated map chunk file,
// bloated from a Stripped one, created empty, destroyed. Each chunk kind's component is
// built through the kind's operations (MapKinds.cpp), in the order of the map type's kind
// list. Game thread; bloating runs on any one thread at a time (it builds no graphics).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/MapMission.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/Services/MsMap.h"
#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Model/Model.h"

struct Locations;
struct PathState;
struct PeHolder;
struct SightSet;
struct CubeMapSet;
struct Environment;
struct MapLights;
struct OccluderSet;
struct ShrShore;
struct MapSoundSet;
struct MapVisData;
struct MapWaterSurface;

struct MapData {
    uint32_t type;
    MapParams params;
    Locations* locations;
    MapMission mission;
    PathState* path;
    PeHolder* pathEngine;
    PropsSet* props;
    SightSet* sight;
    TrnTerrain* terrain;
    CollData* collision;
    uint32_t mapId;
    uint32_t frameCount;
    float camera[9];  // eye, target, up of the last per-frame update
    uint32_t suspended;
    uint32_t cinematic;  // a cut-scene runs: props do not fade, zones are not seen through
    uint32_t updateFlags;
    CubeMapSet* cubeMap;
    uint32_t terrainOverlayShown;
    Environment* environment;
    MapLights* light;
    MapOverlayList overlays;
    uint32_t renderFlags;
    Array<HGrModel> renderModels{64};  // empty between draws
    OccluderSet* occluders;
    ShrShore* shore;
    MapSoundSet* sound;
    MapVisData* visData;
    MapWaterSurface* water;
    ZnZones* zones;
};

// updateFlags: a per-frame update ran since the record was made or a view drawn; the
// once-per-map scene end was issued. renderFlags (all set at first): draw the overlays; the
// last update found water in view.
constexpr uint32_t MAP_UPDATE_RAN = 0x1;
constexpr uint32_t MAP_UPDATE_SCENE_ENDED = 0x2;
constexpr uint32_t MAP_RENDER_OVERLAYS = 0x1;
constexpr uint32_t MAP_RENDER_WATER = 0x2;

// A new record of the type: no components, empty starts, renderFlags all set. Free frees
// only the record and its own arrays: its components go through MapDestroy.
MapData* MapDataInit(uint32_t type);
void MapDataFree(MapData* map);

// Opens a map by file name: "(null)" gives the 6144 x 6144 empty map; an archive id path
// reads stream 1 and, when that fails, bloats stream 0 into stream 1 once and reads again;
// another path reads that file. Null when nothing could be read ("Map '%s' failed to load").
MapData* MapFileOpen(const char16_t* name, uint32_t type, MsProgress* progress);
// A map from a chunk file in memory (read in place); null, with one "corrupt" or "missing"
// line and everything built so far destroyed, when a chunk fails.
MapData* MapFileRead(uint32_t type, const char16_t* name, uint32_t bytes, const void* data, MsProgress* progress);
// The chunk file of `stage`, bloated from the stage before, appended to out. False, with
// one line for the chunk that failed, when a chunk cannot be bloated.
bool MapFileBloat(const char16_t* name, uint32_t bytes, const void* data, uint32_t type, uint32_t stage,
                  MsProgress* progress, Array<uint8_t>* out);
// Bloats to the Bloated stage and writes the result (out) into stream 1 of archive file id.
bool MapFileBloatStore(uint32_t fileId, uint32_t type, uint32_t bytes, const void* data, Array<uint8_t>* out,
                       MsProgress* progress);
MapData* MapCreateEmpty(uint32_t type, const MathVec2* dims, MsProgress* progress);
void MapDestroy(MapData* map);  // fatal: null ("map")

constexpr float MAP_DEFAULT_DIMS = 6144.0f;
