// The zones of a map: polygons on the ground whose definitions scatter models and ground
// cover over them. The map keeps one zones object for its Zones chunk (kind 3): made empty
// or from the chunk, fed the terrain and path data, moved with the camera each frame; the
// path and sight builds collect every placement of the map from it. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Services/MsMap.h"
#include "Engine/Map/Zones/ZnRecords.h"

struct Environment;

// One exported placement: the model name (owned by the zones object), position, forward and
// up vectors, collision radius (scale x the model's radius) and scale.
struct ZnPlacement {
    const char16_t* modelName;
    float position[3];
    float forward[3];
    float up[3];
    float radius;
    float scale;
};

// Create never fails. Load reads the Bloated chunk: null (logged) when the chunk is bad,
// with nothing of it left allocated ("!bloatDataLength || bloatData"). deps: the chunk's
// dependency names, packed terminated strings ended by an empty one; every model of every
// definition takes the next name. Bloat appends the Bloated form of a Stripped chunk to out,
// false when the chunk is bad ("!stripDataLength || stripData", "buffer").
ZnZones* ZnCreate(const MapParams* params, uint32_t flags);
ZnZones* ZnLoad(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, const char16_t* deps);
bool ZnBloat(MapBloatState* state, uint32_t flags, uint32_t bytes, const void* data, Array<uint8_t>* out);
void ZnFree(ZnZones* zones);  // fatal: null ("zones")

// The camera's eye and the point it looks at: the windows of populated cells follow the eye,
// and what is drawn is chosen from the map's visibility bitmaps (null: the last ones).
void ZnUpdate(ZnZones* zones, const MathVec3& eye, const MathVec3& target, const IZones::VisMaps* vis = nullptr);
// Appends the models to draw for list 0 (normal) or 1 (reflection): the visible props and
// ground-cover clusters, faded. Fatal: null zones or list ("zones", "models"), or no update
// since the props changed ("!m_propsInvalid").
void ZnGetModels(ZnZones* zones, uint32_t list, float dt, float second, uint32_t frameStamp, Array<HGrModel>* models);
// Every placement of the map from level minMipLevel up, the zone map's windows left as they
// were; flag non-zero skips placements of zero radius. Fatal: null zones or array, a level
// of 5 or more ("minMipLevel < ZONE_LEVEL_COUNT").
void ZnGetPlacements(ZnZones* zones, uint32_t minMipLevel, uint32_t flag, Array<ZnPlacement>* placementArray);
void ZnSetSeeThrough(ZnZones* zones, uint32_t enable);
void ZnSetTerrain(ZnZones* zones, TrnTerrain* terrain);
void ZnSetPathData(ZnZones* zones, const PathState* pathData);
void ZnSetEnvironment(ZnZones* zones, Environment* environment);
// The zone detail of maps made from now on; 0 sets 1.
void ZnSetDetail(uint32_t detail);
uint32_t ZnGetDetail();

// The zones object of a map: its four parts, built in this order and destroyed in reverse.
struct ZnZones {
    IZones::DefStore defs;
    IZones::ModelStore models;
    IZones::ZoneMap map;
    IZones::ZoneSet set;
    TrnTerrain* terrain;
    Environment* environment;
};
