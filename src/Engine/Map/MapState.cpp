/*
 * Forwards requests about the current map to its parts: terrain, props, zones, sound, environment,
 * water and mission. Only three preference values live here; the rest is kept by the map or the
 * subsystem called. Functions that go through MapGetCurrent skip the map's part or give defaults
 * when no map is current, while those through MapRequireCurrent use its result unchecked and so
 * need one. Props are addressed by id in the setters, but by index in MapGetPropName and
 * MapPickProp.
 */
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/CubeMap/CubeMap.h"
#include "Engine/Map/Environment/EnvFireworks.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/Occluders/Occluders.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Props/Props.h"
#include "Engine/Map/Props/PropsFrame.h"
#include "Engine/Map/Sound/MapSoundFrame.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnPrefs.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnTex.h"
#include "Engine/Map/Zones/Zn.h"
#include "Engine/Map/Zones/ZnFrame.h"
#include "Engine/Model/Model.h"

// The map's state and preferences: id, suspension, the detail mode and what the front end
// forwards to the cube maps and occluders.

namespace {

constexpr float MAP_DETAIL_FOG = 1.55f;
constexpr float MAP_DETAIL_SCALE = 2.0f;
constexpr float MAP_DETAIL_LOD = 10.0f;
constexpr float MAP_PICK_REACH = 25000.0f;

uint32_t s_visDebug = 0;
uint32_t s_reflections = 0;
uint32_t s_detail = 0;

// Sets the five scales and the two model switches together, so that turning detail off puts them
// all back to 1 or 0. It runs without a map too, passing a null terrain to TrnSetLodScale.
void ApplyDetail(bool on) {
    MapData* map = MapGetCurrent();
    EnvSetFogScale(on ? MAP_DETAIL_FOG : 1.0f);
    ZnSetDetail(on ? (uint32_t)MAP_DETAIL_SCALE : 1);
    PrSetScale(on ? MAP_DETAIL_SCALE : 1.0f);
    TrnSetWindowScale(on ? MAP_DETAIL_SCALE : 1.0f);
    TrnSetLodScale(map ? map->terrain : nullptr, on ? MAP_DETAIL_LOD : 1.0f);
    ModelForceFullDetail(on ? 1 : 0);
    ModelForceAnimate(on ? 1 : 0);
}

}  // namespace

uint32_t MapGetId() { return MapRequireCurrent()->mapId; }
void MapSetId(uint32_t id) { MapRequireCurrent()->mapId = id; }

void MapGetElementSize(MathVec2* size, uint32_t element) {
    ASSERT_TEXT(element < MAP_ELEMENTS, "element < MAP_ELEMENTS");
    TrnQueryElementSize(size, element);
}

// Parts the map does not have are skipped. Terrain goes to budget 1 here and to 0 in MapResume, so
// a budget chosen through MapSetTerrainBudget does not survive the pair.
void MapSuspend() {
    MapData* map = MapGetCurrent();
    if (!map) return;
    map->suspended = 1;
    if (map->terrain) TrnSetBudget(map->terrain, 1);
    if (map->props) PrSetActive(map->props, 0);
    if (map->zones) ZnSetActive(map->zones, 0);
    if (map->sound) MapSoundSetEnabled(map->sound, 0, 1);
}

void MapResume() {
    MapData* map = MapGetCurrent();
    if (!map) return;
    map->suspended = 0;
    if (map->terrain) {
        TrnSetBudget(map->terrain, 0);
        // MapSuspend does not turn terrain updates off, but resuming turns them on, so this also
        // ends an earlier MapEnableTerrainUpdate(0).
        TrnEnableUpdate(map->terrain, 1);
    }
    if (map->props) PrSetActive(map->props, 1);
    if (map->zones) ZnSetActive(map->zones, 1);
    if (map->sound) MapSoundSetEnabled(map->sound, 1, 1);
}

uint32_t MapGetPref(uint32_t pref) {
    switch (pref) {
        case MAP_PREF_VIS_DEBUG: return s_visDebug;
        case MAP_PREF_REFLECTIONS: return s_reflections;
        case MAP_PREF_TEX_QUALITY: return TrnGetPref(TRN_PREF_TEX_QUALITY);
        // MAP_PREF_DETAIL has no case and is fatal here, whereas MapSetPref ignores a preference
        // it does not know. The effect of the detail mode is read through MapGetDetailScales.
        default: FATAL_SWITCH(pref);
    }
    return 0;
}

void MapSetPref(uint32_t pref, uint32_t value) {
    switch (pref) {
        case MAP_PREF_VIS_DEBUG: s_visDebug = value; break;
        case MAP_PREF_REFLECTIONS:
            s_reflections = value;
            TrnSetPref(TRN_PREF_REFLECTIONS, value);
            break;
        case MAP_PREF_TEX_QUALITY: TrnSetPref(TRN_PREF_TEX_QUALITY, value); break;
        case MAP_PREF_DETAIL: {
            // Reduced to 0 or 1 before the comparison, so going from 1 to 5 is no change and the
            // scales are not applied again.
            uint32_t on = value ? 1 : 0;
            if (on == s_detail) break;
            s_detail = on;
            ApplyDetail(on != 0);
            break;
        }
        default: break;
    }
}

// Reads the scales back from the subsystems, not from s_detail, so it reports what is in force.
// The order must follow the fields of MapDetailScales.
void MapGetDetailScales(MapDetailScales* out) {
    *out = {EnvGetFogScale(), (float)ZnGetDetail(), PrGetScale(), TrnGetWindowScale(), TrnGetLodScale()};
}

void MapApplyTerrainPrefs() {
    MapData* map = MapGetCurrent();
    if (map && map->terrain) TrnApplyPrefs(map->terrain);
}

void MapSetTerrainBudget(uint32_t index) { TrnSetBudget(MapRequireCurrent()->terrain, index); }
void MapEnableTerrainUpdate(uint32_t enable) { TrnEnableUpdate(MapRequireCurrent()->terrain, enable); }
void MapToggleTerrainDebug() { TrnToggleDebugModel(MapRequireCurrent()->terrain); }

namespace {
float PathDebugAltitude(const MathVec2& point) { return MapGetTerrainAltitude(point, 0.0f); }
}  // namespace

void MapTogglePathDebug(uint32_t colour) {
    MapData* map = MapGetCurrent();
    if (map && map->path) PathToggleDebugModel(map->path, colour, PathDebugAltitude);
}

HHandle MapGetCubeMap(uint32_t kind) {
    MapData* map = MapGetCurrent();
    return map && map->cubeMap ? CubeMapGetTexture(map->cubeMap, kind) : nullptr;
}

HHandle MapGetEnvironmentCube(uint32_t index) { return MapGetCubeMap(index); }

HHandle MapGetNearestCubeMap(const MathVec3& point) {
    const float at[3] = {point.x, point.y, point.z};
    return CubeMapFindNearest(MapRequireCurrent()->cubeMap, at);
}

void MapLogOccluders() { OccludersRenderNotice(); }

namespace {

// The prop's index for an id, or -1.
int32_t PropIndex(const MapData* map, uint32_t propId) { return map->props ? PrFindById(map->props, propId) : -1; }

}  // namespace

void MapSetPropState(uint32_t propId, uint32_t value) {
    MapData* map = MapRequireCurrent();
    // An unknown id, or a map without props, gives -1 and the call does nothing; the other prop
    // setters below follow the same rule.
    if (int32_t i = PropIndex(map, propId); i >= 0) PrSetPropState(map->props, i, value);
}

void MapPropSetTextureCallback(uint32_t propId, uint32_t on, MapPropTextureProc callback) {
    // Installed first so that it is in place when the state change runs. The call names no prop,
    // so the callback is set even when propId is not found.
    PrSetStateEffect(callback);
    MapSetPropState(propId, on);
}

void MapSetPropAnimation(uint32_t propId, uint32_t value, uint32_t flags) {
    MapData* map = MapRequireCurrent();
    if (int32_t i = PropIndex(map, propId); i >= 0) PrSetPropAnimation(map->props, i, value, flags);
}

void MapSetPropColor(uint32_t propId, const uint32_t* record) {
    MapData* map = MapRequireCurrent();
    if (int32_t i = PropIndex(map, propId); i >= 0) PrSetPropColor(map->props, i, record);
}

void MapSetPropValue(uint32_t propId, uint32_t a, uint32_t b) {
    MapData* map = MapRequireCurrent();
    if (int32_t i = PropIndex(map, propId); i >= 0) PrSetPropValue(map->props, i, a, b);
}

void MapCyclePropVisMode() {
    MapData* map = MapRequireCurrent();
    if (map->props) PropsCycleVisMode(map->props);
}

const char16_t* MapGetPropName(uint32_t index) {
    MapData* map = MapRequireCurrent();
    ASSERT_TEXT(map->props && index < PropsGetCount(map->props), "propIndex < props->propArray.Count()");
    return PropsGetModelName(map->props, index);
}

int MapPickProp(const MathVec3& origin, const MathVec3& direction, MathVec3* point, int32_t* index) {
    MapData* map = MapRequireCurrent();
    *index = -1;
    if (!map->props) return 0;
    const float start[3] = {origin.x, origin.y, origin.z}, along[3] = {direction.x, direction.y, direction.z};
    float nearest = MAP_PICK_REACH;
    // Every prop in turn: its bounding cylinder first, then its drawn models; a later
    // prop must be met nearer than the one kept.
    const uint32_t count = PropsGetCount(map->props);
    for (uint32_t i = 0; i < count; ++i) {
        // Both tests start from the best distance so far but write to their own copies: meeting a
        // prop's cylinder must not shorten the reach when its models are then missed.
        float bounds = nearest, models = nearest;
        if (!PropsTestCylinder(map->props, i, start, along, &bounds)) continue;
        if (!PropsTestModels(map->props, i, &origin, &direction, &models)) continue;
        // Taken without a comparison, so PropsTestModels must report only hits nearer than the
        // value passed in.
        nearest = models;
        *index = (int32_t)i;
    }
    if (*index < 0) return 0;
    // nearest is a multiple of direction, so it is a length in map units only when direction has
    // unit length. With origin.x 100, direction.x 0.5 and nearest 400, the point's x is 300. On a
    // miss point is left alone.
    if (point) *point = {origin.x + direction.x * nearest, origin.y + direction.y * nearest, origin.z + direction.z * nearest};
    return 1;
}

void MapSightSet(uint32_t propId, uint32_t state) {
    MapData* map = MapGetCurrent();
    if (map && map->sight) SightSetPlacementState(map->sight, propId, state);
}

void MapGetLightGroup(uint32_t type, EnvLightGroup* out) {
    MapData* map = MapRequireCurrent();
    switch (type) {
        case 0: EnvGetLightGroup(map->environment, out); break;
        case 1: EnvGetGlobalLightGroup(map->environment, out); break;
        default: FATAL_SWITCH(type);
    }
}

// Answers without a map as well, from the defaults below, unlike MapGetLightGroup. Each type fills
// only its own fields of out and leaves the others as they were.
void MapGetEnvironment(uint32_t type, MapEnvironment* out) {
    MapData* map = MapGetCurrent();
    switch (type) {
        case 0: {
            EnvLightGroup group = {0xFF808080, 1.0f, 0, 0, 0};
            if (map) EnvGetLightGroup(map->environment, &group);
            // Lowest byte first, with the top byte left out: 0xFF102030 gives 0x30, 0x20, 0x10.
            for (uint32_t i = 0; i < 3; ++i) out->ambient[i] = (uint8_t)(group.dualColour >> (8 * i));
            out->factor[0] = group.dualIntensity;
            out->factor[1] = 0.0f;
            break;
        }
        case 1: {
            MathVec3 d = {0.5f, 0.0f, 0.8660254f};
            if (map) EnvGetLightDirection(map->environment, &d);
            // In radians from 0 to pi/2; fabs gives a direction and its opposite the same angle.
            // The default direction gives atan2(0.866, 0.5), about 1.047, which is 60 degrees.
            out->sunElevation = std::atan2(std::fabs(d.z), std::sqrt(d.x * d.x + d.y * d.y));
            break;
        }
        default: FATAL_SWITCH(type);
    }
}

void MapSelectLightZone(uint32_t zone) { EnvSelectLightZone(MapRequireCurrent()->environment, zone); }
// The mission's environment effects arrive whether or not a map is loaded.
void MapEnvFade(uint32_t a, uint32_t b, float seconds) {
    if (MapData* map = MapGetCurrent()) EnvFade(map->environment, a, b, seconds);
}

void MapEnvFireworksStart(const char16_t* const paths[6], uint32_t mode) {
    // The array must hold all six entries: it is passed whole, and its last two paths again as
    // separate arguments.
    if (MapData* map = MapGetCurrent()) EnvFireworksStart(map->environment, paths, paths[4], paths[5], mode);
}

void MapEnvFireworksStop() {
    if (MapData* map = MapGetCurrent()) EnvFireworksStop(map->environment);
}

uint32_t MapGetWaterMode() { return EnvGetWaterMode(MapRequireCurrent()->environment); }

float MapGetWaterLevel() { return MapWaterGetLevel(MapRequireCurrent()->water); }

const MapMissionStart* MapGetMissionStart(uint32_t type, uint32_t index) {
    return MapMissionGetStart(&MapRequireCurrent()->mission, type, index);
}

uint32_t MapGetMissionStartCount(uint32_t type) {
    return MapMissionGetStartCount(&MapRequireCurrent()->mission, type);
}

void MapGetMissionCamera(float eye[3], float target[3]) {
    MapMissionGetCamera(&MapRequireCurrent()->mission, eye, target);
}

const uint32_t* MapGetTileSurfaces(uint32_t* count) {
    return TrnMapGetTileSurfaces(MapRequireCurrent()->terrain, count);
}

const uint16_t* MapGetTerrainTileSlots(uint32_t* count) {
    MapData* map = MapRequireCurrent();
    // A map without terrain gives null and a count of 0, where MapGetTileSurfaces passes the
    // terrain pointer on untested.
    if (!map->terrain) {
        *count = 0;
        return nullptr;
    }
    return TrnGetTileSlots(map->terrain, count);
}
