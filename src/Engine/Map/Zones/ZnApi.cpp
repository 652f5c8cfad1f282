// The face of the zones: the object the map keeps for its Zones chunk, its per-frame camera
// update and model requests, the wiring of terrain and path data, the placement export for
// the path and sight builds, and the process-wide zone detail.

#include "Base/Rtl/Err.h"
#include "Engine/Map/Zones/ZnCluster.h"

namespace {

// Never zero, as ZnSetDetail stores 1 in its place. ZnZonesInit copies it into each map it sets
// up, so a later change leaves existing zones objects as they were.
uint32_t s_detail = 1;

ZnZones* ZnNew(const MathRect& rect, uint32_t value) {
    ZnZones* zones = new ZnZones{};
    IZones::ZnZonesInit(zones, rect, value, true);
    return zones;
}

}  // namespace

namespace IZones {

// The set is pointed at its three sibling parts inside the same object, so a zones object must
// stay at its address once set up. The detail is stored before ZnMapInit so that the map is never
// set up with the zero left by value initialisation.
void ZnZonesInit(ZnZones* zones, const MathRect& mapRect, uint32_t mapValue, bool runtime) {
    ZnDefStoreInit(&zones->defs);
    ZnModelStoreInit(&zones->models);
    zones->map.detail = s_detail;
    ZnMapInit(&zones->map, &zones->set, mapRect, mapValue, runtime);
    ZnZoneSetInit(&zones->set, mapRect, runtime);
    zones->set.defs = &zones->defs;
    zones->set.models = &zones->models;
    zones->set.map = &zones->map;
}

// Releases what the parts hold but not the object itself, which the caller deletes. The set goes
// first because it points at the other three.
void ZnZonesDestroy(ZnZones* zones) {
    ZnZoneSetDestroy(&zones->set);
    ZnMapDestroy(&zones->map);
    ZnModelStoreDestroy(&zones->models);
    ZnDefStoreDestroy(&zones->defs);
}

}  // namespace IZones

ZnZones* ZnCreate(const MapParams* params, uint32_t flags) { return ZnNew(params->rect, flags); }

ZnZones* ZnLoad(const MapParams* params, uint32_t flags, uint32_t bytes, const void* data, const char16_t* deps) {
    ASSERT_TEXT(!bytes || data, "!bloatDataLength || bloatData");
    ZnZones* zones = ZnNew(params->rect, flags);
    // A failed import can leave definitions and zones already added, so the half-filled object
    // goes through the same teardown as a complete one.
    if (!IZones::ZnImport(zones, bytes, data, deps)) {
        ZnFree(zones);
        return nullptr;
    }
    // Both steps wait for a successful import: the atlas is packed from the sprites of definitions
    // that zones refer to, and those are known only once both have been read.
    IZones::ZnAtlasBuild(&zones->map);
    IZones::ZnMapRefresh(&zones->map);
    return zones;
}

// Output is appended while the input is read, so a false return can leave a partial chunk at the
// end of out, and the caller must not use those bytes.
bool ZnBloat(MapBloatState* state, uint32_t, uint32_t bytes, const void* data, Array<uint8_t>* out) {
    ASSERT_TEXT(!bytes || data, "!stripDataLength || stripData");
    ASSERT_TEXT(out, "buffer");
    return IZones::ZnBloatData(state->params.rect, bytes, data, out);
}

void ZnFree(ZnZones* zones) {
    ASSERT_TEXT(zones, "zones");
    IZones::ZnZonesDestroy(zones);
    delete zones;
}

void ZnUpdate(ZnZones* zones, const MathVec3& eye, const MathVec3& target, const IZones::VisMaps* vis) {
    ASSERT_TEXT(zones, "zones");
    IZones::ZnMapUpdate(&zones->map, eye, target, vis);
}

void ZnGetModels(ZnZones* zones, uint32_t list, float dt, float second, uint32_t frameStamp,
                 Array<HGrModel>* models) {
    ASSERT_TEXT(zones, "zones");
    ASSERT_TEXT(models, "models");
    IZones::ZnMapGetModels(&zones->map, list, dt, second, frameStamp, models);
}

void ZnGetPlacements(ZnZones* zones, uint32_t minMipLevel, uint32_t flag, Array<ZnPlacement>* placementArray) {
    ASSERT_TEXT(zones, "zones");
    ASSERT_TEXT(minMipLevel < IZones::ZONE_LEVEL_COUNT, "minMipLevel < ZONE_LEVEL_COUNT");
    ASSERT_TEXT(placementArray, "placementArray");
    IZones::ZnMapGetPlacements(&zones->map, minMipLevel, flag, placementArray);
}

// The map keeps the opposite sense: enable 1 stores 0, enable 0 stores 1.
void ZnSetSeeThrough(ZnZones* zones, uint32_t enable) { zones->map.seeThroughDisabled = enable ? 0 : 1; }

// The pointer is kept in two places that must agree; the light-map lookup of the cover reads the
// set's copy and treats null as unlit.
void ZnSetTerrain(ZnZones* zones, TrnTerrain* terrain) {
    zones->terrain = terrain;
    zones->set.terrain = terrain;
}

// Just the pointer is stored, so the path data has to outlive its use by the set, or be replaced
// here first.
void ZnSetPathData(ZnZones* zones, const PathState* pathData) { zones->set.pathData = pathData; }

void ZnSetEnvironment(ZnZones* zones, Environment* environment) { zones->environment = environment; }

void ZnSetDetail(uint32_t detail) { s_detail = detail ? detail : 1; }

uint32_t ZnGetDetail() { return s_detail; }
