/*
 * Answers questions about the current map's ground: altitude, normal, surface class, ray and line
 * hits, and terrain samples. The functions keep no map of their own; they fetch the current one on
 * each call and pass the question to its terrain, props, path, sight or path engine part, any of
 * which may be null. Path plane 0 is the terrain, and a higher plane is a prop's walkable layer,
 * which the path data turns into a prop and layer index. Altitudes are z values that grow
 * downwards, so the smaller of two is the higher floor.
 */
#include "Engine/Map/MapGround.h"

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapTestHooks.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/PathEngine/Pe.h"
#include "Engine/Map/Props/PropsFrame.h"
#include "Engine/Map/Sight/Sight.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnQueryLine.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Model/Model.h"

namespace {

constexpr float MAP_RAY_REACH = 25000.0f;
constexpr uint32_t MAP_LOG_INTERVAL_MS = 1000;
constexpr uint32_t MAP_SURFACE_MASK = 0x3C;
constexpr uint32_t MAP_SURFACE_DEFAULT = 4;

// Off-map positions come from servers and agents every frame: one line a second is enough
// to find them.
uint32_t s_lastLogMs = 0;
// Lets the first message through whatever the clock reads; without it a clock still under 1000 ms
// would hold that message back.
bool s_logged = false;

// Unsigned subtraction keeps the interval right when the millisecond counter wraps: with the last
// line at 0xFFFFFF00 and now at 100, the difference is 356 and the new line is held back. Both
// clamping queries share this one throttle, so a line from one can silence the other.
bool LogAllowed() {
    uint32_t now = TimeGetMsRaw();
    if (s_logged && now - s_lastLogMs < MAP_LOG_INTERVAL_MS) return false;
    s_logged = true;
    s_lastLogMs = now;
    return true;
}

// Moves (x, y) inside the map rectangle, one unit in from its edges, and logs that it had to.
void ClampToMap(const MapData* map, const char* caller, float* x, float* y, uint32_t plane) {
    const MathRect& r = map->params.rect;
    // Written as a test for being inside, so a coordinate that is no number fails it and goes on
    // to MapClampCoord.
    if (*x >= r.x0 && *y >= r.y0 && *x <= r.x1 && *y <= r.y1) return;
    if (LogAllowed())
        LogMsgA(LOG_ERROR, "%s() invalid params point=(%f,%f,%u) mapRect=(%f,%f,%f,%f)", caller, (double)*x, (double)*y,
                plane, (double)r.x0, (double)r.y0, (double)r.x1, (double)r.y1);
    // The inset shrinks with a side shorter than one unit, so both bounds stay in the rectangle.
    // Both axes are clamped once either is outside: in a map from 0 to 100, (150, 0.5) becomes
    // (99, 1).
    float mx = std::min(1.0f, r.x1 - r.x0), my = std::min(1.0f, r.y1 - r.y0);
    *x = MapClampCoord(*x, r.x0 + mx, r.x1 - mx);
    *y = MapClampCoord(*y, r.y0 + my, r.y1 - my);
}

// The ground class of a prop's walkable plane, from its model's file flags.
uint32_t PropSurfaceType(MapData* map, uint32_t plane) {
    // The index stays -1 without path data, which leaves the model null and the class 0.
    int32_t prop = -1, layer = -1;
    if (map->path) PathGetProp(map->path, plane, &prop, &layer);
    HModel model = prop >= 0 && map->props ? PrGetModel(map->props, prop) : nullptr;
    if (!model) return 0;
    const uint32_t flags = ModelGetFileFlags(model);
    // PrGetModel hands out a reference that has to be closed here, once the flags are read.
    HandleClose(HandleOf(model));
    // The first matching flag wins, so 0x110 gives 28 and 0x90 gives 40.
    if (flags & 0x100) return 28;
    if (flags & 0x10) return 40;
    if (flags & 0x80) return 12;
    return 0;
}

}  // namespace

// Clearing the flag is enough: the stored time is not looked at until a line has been logged
// again.
void MapTestResetLogThrottle() { s_logged = false; }

int MapQueryAltitude(const MapPoint& position, float radius, float* altitude, MathVec3* normal) {
    // Game modules ask before a map is loaded and after it goes: the ground is at 0 then.
    MapData* map = MapGetCurrent();
    if (!map) {
        if (altitude) *altitude = 0.0f;
        if (normal) *normal = {0.0f, 0.0f, -1.0f};
        return 0;
    }
    if (map->pathEngine && PeIsLoaded(map->pathEngine)) {
        // The outside engine's mesh holds the ground; its floors are not the terrain's.
        if (normal) *normal = {0.0f, 0.0f, -1.0f};
        // The position goes in as given here, neither clamped nor widened by the radius.
        float found = 0.0f;
        const int ok =
            PeQueryAltitude(map->pathEngine, {position.x, position.y, position.plane, position.reserved}, &found);
        if (altitude) *altitude = ok ? found : 0.0f;
        return ok;
    }
    float x = position.x, y = position.y;
    ClampToMap(map, "MapQueryAltitude", &x, &y, position.plane);
    float terrainAltitude = 0.0f;
    int found = map->terrain ? TrnQueryAltitude(map->terrain, {x, y, radius}, &terrainAltitude, normal) : 0;
    if (!found) terrainAltitude = 0.0f;
    if (altitude) *altitude = terrainAltitude;
    if (position.plane == 0) return found;
    // On a prop: the higher of the terrain and the prop layer (the world's up is -z).
    if (normal) *normal = {0.0f, 0.0f, -1.0f};
    if (!altitude) return found;
    // Both stay -1 without path data, and the test on prop below then ends the query with 0.
    int32_t prop = -1, layer = -1;
    if (map->path) PathGetProp(map->path, position.plane, &prop, &layer);
    // The smaller z wins: terrain at -100 and a prop layer at -250 give -250.
    float propAltitude = 0.0f;
    if (prop < 0 || !map->props ||
        !PrQueryAltitude(map->props, prop, layer, x, y, terrainAltitude, radius, &propAltitude))
        return 0;
    *altitude = std::min(terrainAltitude, propAltitude);
    return 1;
}

// Drops the found flag, so a caller cannot tell ground at 0 from no answer.
float MapQueryAltitudeAt(const MapPoint& position, float radius) {
    float altitude = 0.0f;
    MapQueryAltitude(position, radius, &altitude, nullptr);
    return altitude;
}

// Asks the terrain alone: a prop layer or a loaded path engine mesh at the point does not change
// the answer.
float MapGetTerrainAltitude(const MathVec2& point, float radius) {
    MapData* map = MapGetCurrent();
    if (!map) return 0.0f;
    float x = point.x, y = point.y;
    // Servers send positions off the map; they answer for the nearest point inside it.
    ClampToMap(map, "MapGetTerrainAltitude", &x, &y, 0);
    float altitude = 0.0f;
    if (!map->terrain || !TrnQueryAltitude(map->terrain, {x, y, radius}, &altitude, nullptr)) return 0.0f;
    return altitude;
}

int MapIntersectRay(const MathVec3& start, const MathVec3& direction, MathVec3* hit, uint32_t* plane) {
    MapData* map = MapRequireCurrent();
    // Goes in as the farthest reach and comes back as the hit. The terrain is asked with the
    // props' t, so its hit replaces theirs, and resets the plane to 0, only when it is nearer. t
    // multiplies direction: from z -500 along (0, 0, 1), a t of 300 lands at z -200.
    float t = MAP_RAY_REACH;
    bool any = false;
    int32_t prop = -1, layer = -1;
    if (map->props && PrIntersectRay(map->props, start, direction, &t, &prop, &layer)) {
        any = true;
        *plane = map->path ? PathGetMapForProp(map->path, (uint32_t)prop, (uint32_t)layer) - 1 : 0;
    }
    if (map->terrain && TrnQueryIntersectRay(map->terrain, start, direction, &t)) {
        any = true;
        *plane = 0;
    }
    if (!any) {
        *hit = {0.0f, 0.0f, 0.0f};
        *plane = 0;
        return 0;
    }
    *hit = {start.x + direction.x * t, start.y + direction.y * t, start.z + direction.z * t};
    return 1;
}

// *distance is handed on as it stands; set it to the reach first, as MapIntersectRay does for the
// same call.
int MapIntersectTerrain(const MathVec3& start, const MathVec3& direction, float* distance) {
    MapData* map = MapRequireCurrent();
    return map->terrain ? TrnQueryIntersectRay(map->terrain, start, direction, distance) : 0;
}

uint32_t MapGetSurfaceType(const MapPoint& position) {
    MapData* map = MapRequireCurrent();
    if (position.plane > 0) return PropSurfaceType(map, position.plane);
    uint32_t coord[2];
    if (!map->terrain || !TrnQueryTileCoord(map->terrain, {position.x, position.y}, coord)) return 0;
    // A tile value of 0x2A leaves 0x28, which is 40, and 0x43 leaves 0, which becomes 4. The prop
    // classes 12, 28 and 40 fit the same mask.
    uint32_t surface = TrnMapGetTileSurface(map->terrain, coord[0], coord[1]) & MAP_SURFACE_MASK;
    return surface ? surface : MAP_SURFACE_DEFAULT;
}

int MapLineTest(const float p[3], const float q[3], uint32_t flags, float* distance, float maxDistance) {
    // Comes before the map is fetched, so equal points give 0 even without a current map, and
    // *distance is not written.
    if (p[0] == q[0] && p[1] == q[1] && p[2] == q[2]) return 0;
    MapData* map = MapRequireCurrent();
    int r = map->sight ? SightLineTest(map->sight, p, q, flags, distance, maxDistance) : 0;
    float t = 0.0f;
    // *distance is compared only when the sight test reported a block. A sight block at 0.6 with
    // terrain at 0.4 gives 0.4; terrain at 0.8 leaves the sight's result. maxDistance limits the
    // sight test alone.
    if ((flags & 0x10) && map->terrain &&
        TrnQueryIntersectSegment(map->terrain, {p[0], p[1], p[2]}, {q[0], q[1], q[2]}, &t) && (!r || t < *distance)) {
        *distance = t;
        return 1;
    }
    return r;
}

int MapQueryLine(const float from[3], const float to[3], uint32_t queryFlags, float* fraction, float propParam) {
    *fraction = 1.0f;
    // MapLineTest needs a current map, so the case without one ends here, with the fraction still
    // 1.
    if (!MapGetCurrent()) return 0;
    return MapLineTest(from, to, queryFlags, fraction, propParam);
}

void MapGetVertexRect(TrnSampleRect* rect) {
    const TrnTerrain* terrain = MapRequireCurrent()->terrain;
    if (terrain) TrnQueryVertexRect(rect, terrain);
    else *rect = {0, 0, 0, 0};
}

void MapGetTerrainHeightIter(TrnSampleIter<float>* iter, const TrnSampleRect& rect) {
    TrnMapHeightIter(iter, MapRequireCurrent()->terrain, rect);
}

void MapGetTerrainTileIter(TrnSampleIter<uint8_t>* iter, const TrnSampleRect& rect) {
    TrnMapTileIter(iter, MapRequireCurrent()->terrain, rect);
}

void MapSetPropPlaneEnabled(uint32_t propId, uint32_t layer, uint32_t enabled) {
    MapData* map = MapRequireCurrent();
    // Callers know a prop by its id, while the path data goes by its index in the props.
    int32_t index = map->props ? PrFindById(map->props, propId) : -1;
    if (index < 0 || !map->path) return;
    uint32_t plane = PathGetMapForProp(map->path, (uint32_t)index, layer);
    // Plane 0 is the terrain, so it must not be switched when the layer has no plane of its own.
    if (!plane) return;
    if (enabled) PathSetMapEnabled(map->path, plane);
    else PathSetMapDisabled(map->path, plane);
}

uint32_t MapQueryTerrainLine(const MathVec2& from, const MathVec2& to, Array<MathVec3>* points) {
    MapData* map = MapRequireCurrent();
    // Emptied before the terrain is tested, so no points of an earlier query survive on a map
    // without terrain.
    points->SetCount(0);
    return map->terrain ? TrnLineQuery(map->terrain, from, to, points) : 0;
}

void MapQueryTerrainGeometry(const MapPoint& position, float radius, MathVec3* normal) {
    MapData* map = MapRequireCurrent();
    // A prop's floor is level, as the altitude query answers for it.
    if (position.plane || !map->terrain) {
        *normal = {0.0f, 0.0f, -1.0f};
        return;
    }
    // Unlike the altitude queries, this one does not clamp the position to the map.
    TrnQueryNormalInCircle(map->terrain, {position.x, position.y, radius}, normal);
}

uint32_t MapQueryVertices(const MathRect& worldRect, uint32_t alignment, TrnSampleRect* vertexRect,
                          uint32_t centreVertex[2], uint32_t vertexCounts[2]) {
    ASSERT_TEXT(vertexRect, "vertexRect");
    return TrnQueryWorldToVertexRect(MapRequireCurrent()->terrain, worldRect, alignment, vertexRect, centreVertex,
                                     vertexCounts);
}

uint32_t MapGetTerrainLight(const uint32_t coord[2]) {
    MapData* map = MapRequireCurrent();
    return map->terrain ? TrnQueryLight(map->terrain, coord) : 0;
}

HGrTexture MapGetLightMap(const uint32_t coord[2]) {
    MapData* map = MapGetCurrent();
    if (!map || !map->terrain) return nullptr;
    // Tiles run from 0 to dims - 1. A negative coordinate turned unsigned is huge and fails the
    // same test.
    if (coord[0] >= map->terrain->dims[0] || coord[1] >= map->terrain->dims[1]) return nullptr;
    return TrnLightMapGet(map->terrain, coord, nullptr);
}
