/*
 * Answers walkability, distance, path and obstacle questions about the current map by turning
 * points into the path finder's form, calling it and turning its knots back. No map or finder is
 * kept between calls. MapQueryPath and MapQueryPathDirection ask ActiveEngine first and, when it
 * returns an engine, use that alone; the other queries stay with the map's own path data even
 * then. Both zero the caller's count at the start, so an early return reads as no path.
 */
#include "Engine/Map/MapPath.h"

#include <cmath>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Map/PathEngine/Pe.h"

// The map's walking queries forward to the path finder of the current map. Without a map
// the rectangle is empty, the ground lies at 0 and no path leads anywhere.

namespace {

constexpr uint32_t MAP_PATH_DISTANCE_POINTS = 20;
// Lets the search run past the caller's limit while the result stays capped at limit + 1: with a
// limit of 1000 the finder is given 1500, yet a path of 1200 is reported as 1001.
constexpr float MAP_PATH_DISTANCE_SLACK = 500.0f;

PathPosition ToPath(const MapPoint& p) { return {p.x, p.y, p.plane, nullptr}; }
// The reserved field does not survive the path finder: ToPath drops it and this sets it to 0.
// ToEngine and EngineQueryOut do carry it.
MapPoint ToMap(const PathPosition& p) { return {p.x, p.y, p.map, 0}; }

float Distance(float ax, float ay, float bx, float by) { return sqrtf((ax - bx) * (ax - bx) + (ay - by) * (ay - by)); }

// The current map's path finder, or null.
MapData* MapWithPath() {
    MapData* map = MapGetCurrent();
    return map && map->path ? map : nullptr;
}

// The current map's outside path engine when it has a mesh: it answers the walking queries.
const PeHolder* ActiveEngine() {
    MapData* map = MapGetCurrent();
    return map && map->pathEngine && PeIsLoaded(map->pathEngine) ? map->pathEngine : nullptr;
}

PePosition ToEngine(const MapPoint& p) { return {p.x, p.y, p.plane, p.reserved}; }

// The engine's knots into the caller's array (the two records are laid out alike, but
// are copied field by field all the same).
void EngineQueryOut(const std::vector<PePosition>& from, uint32_t count, MapPoint* points) {
    for (uint32_t i = 0; i < count; ++i) points[i] = {from[i].x, from[i].y, from[i].plane, from[i].reserved};
}

// Path points back to map points, in place of the caller's array.
void CopyOut(const PathPosition* from, uint32_t count, MapPoint* points) {
    for (uint32_t i = 0; i < count; ++i) points[i] = ToMap(from[i]);
}

}  // namespace

void MapGetRect(MathRect* out) {
    MapData* map = MapGetCurrent();
    *out = map ? map->params.rect : MathRect{0, 0, 0, 0};
}


uint32_t MapIsPathPointFree(const MapPoint& position) {
    MapData* map = MapWithPath();
    return map && PathIsWalkable(map->path, map->params.rect, ToPath(position)) ? 1 : 0;
}

uint32_t MapIsPathPointKnown(const MapPoint& position) {
    MapData* map = MapWithPath();
    return map && PathIsNearPathData(map->path, ToPath(position)) ? 1 : 0;
}

uint32_t MapIsPathEmpty() {
    MapData* map = MapWithPath();
    return !map || !map->path->staticData || map->path->staticData->map.empty() ? 1 : 0;
}

float MapQueryPathDistance(const MapPoint& a, const MapPoint& b, float limit, uint32_t straight) {
    // The higher plane first, then the greater y: the same two points always give the same answer.
    bool swap = b.plane > a.plane || (b.plane == a.plane && b.y > a.y);
    const MapPoint& first = swap ? b : a;
    const MapPoint& second = swap ? a : b;
    float dx = first.x - second.x;
    float dy = first.y - second.y;
    float squared = dx * dx + dy * dy;
    // Points within one unit on the same plane need no search. On different planes they do,
    // however close they look from above.
    if (straight || (first.plane == second.plane && squared <= 1.0f)) return sqrtf(squared);
    MapData* map = MapWithPath();
    if (!map) return limit + 1.0f;
    PathPosition points[MAP_PATH_DISTANCE_POINTS];
    uint32_t count = 0;
    PathQueryFind(map->path, ToPath(first), ToPath(second), limit + MAP_PATH_DISTANCE_SLACK, MAP_PATH_DISTANCE_POINTS,
                  &count, points);
    if (!count) return limit + 1.0f;
    // The legs from the start to the first knot and from the last knot to the end are added
    // separately; a knot lying on an endpoint just adds 0. Lengths are 2-D, so height does not
    // count.
    float length = Distance(first.x, first.y, points[0].x, points[0].y);
    for (uint32_t i = 1; i < count; ++i) length += Distance(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
    length += Distance(points[count - 1].x, points[count - 1].y, second.x, second.y);
    return length < limit + 1.0f ? length : limit + 1.0f;
}

void MapQueryPath(const MapPoint& from, const MapPoint& to, float maxDistance, uint32_t maxCount, uint32_t* count,
                  MapPoint* points) {
    ASSERT_TEXT(maxCount, "maxCount");
    ASSERT_TEXT(count, "pathCount");
    ASSERT_TEXT(points, "pathArray");
    *count = 0;
    float dx = to.x - from.x;
    float dy = to.y - from.y;
    float squared = dx * dx + dy * dy;
    // Points closer than about 0.00035 units count as already arrived, which also keeps the
    // division by distance below away from zero.
    if (squared <= 1.1920929e-7f) {
        points[0] = to;
        *count = 1;
        return;
    }
    if (const PeHolder* engine = ActiveEngine()) {
        std::vector<PePosition> knots(maxCount);
        uint32_t found = 0;
        PeFindPath(engine, ToEngine(from), ToEngine(to), 0, maxCount, &found, knots.data());
        // Cut to the buffer size before the copy, which would otherwise read past knots and write
        // past points.
        found = found < maxCount ? found : maxCount;
        EngineQueryOut(knots, found, points);
        *count = found;
        return;
    }
    MapData* map = MapWithPath();
    if (!map) return;
    std::vector<PathPosition> out(maxCount);
    float distance = sqrtf(squared);
    uint32_t walked = 0;
    // A straight walk is tried before the full search. Flag 1 stops it at walls, and the extra
    // half unit keeps rounding from ending it just short of the target.
    PathQueryDirection(map->path, ToPath(from), {dx / distance, dy / distance}, distance + 0.5f, 1, maxCount, &walked,
                       out.data());
    if (walked) {
        const PathPosition& last = out[walked - 1];
        // The walk counts only if it went the whole way, ended on the target's plane and the
        // target itself is free; otherwise the search below starts over in the same buffer.
        if (Distance(from.x, from.y, last.x, last.y) >= distance && last.map == to.plane && MapIsPathPointFree(to)) {
            out[walked - 1] = ToPath(to);
            // Putting the last knot exactly on the target can leave it on top of the one before.
            // Such pairs are merged, keeping the target's plane: knots A, B, T, T become A, B, T.
            while (walked >= 2 && out[walked - 2].x == out[walked - 1].x && out[walked - 2].y == out[walked - 1].y) {
                out[walked - 2] = out[walked - 1];
                --walked;
            }
            CopyOut(out.data(), walked, points);
            *count = walked;
            return;
        }
    }
    uint32_t found = 0;
    PathQueryFind(map->path, ToPath(from), ToPath(to), maxDistance, maxCount, &found, out.data());
    CopyOut(out.data(), found, points);
    *count = found;
}

void MapQueryPathDirection(const MapPoint& from, float vx, float vy, uint32_t flags, uint32_t maxCount,
                           uint32_t* count, MapPoint* points) {
    ASSERT_TEXT(maxCount, "maxCount");
    ASSERT_TEXT(count, "pathCount");
    ASSERT_TEXT(points, "pathArray");
    *count = 0;
    if (const PeHolder* engine = ActiveEngine()) {
        std::vector<PePosition> knots(maxCount);
        uint32_t found = 0;
        PeMoveAlong(engine, ToEngine(from), vx, vy, flags, maxCount, &found, knots.data());
        ASSERT_TEXT(found <= maxCount, "*pathCount <= maxCount");
        EngineQueryOut(knots, found, points);
        *count = found;
        return;
    }
    float length = sqrtf(vx * vx + vy * vy);
    // Standing still gives the start as the one knot, map or no map, and avoids dividing by zero.
    // An active engine has already been handed the zero vector above.
    if (length == 0.0f) {
        points[0] = from;
        *count = 1;
        return;
    }
    MapData* map = MapWithPath();
    if (!map) return;
    std::vector<PathPosition> out(maxCount);
    uint32_t walked = 0;
    PathQueryDirection(map->path, ToPath(from), {vx / length, vy / length}, length + 0.5f, flags, maxCount, &walked,
                       out.data());
    ASSERT_TEXT(walked <= maxCount, "*pathCount <= maxCount");
    CopyOut(out.data(), walked, points);
    *count = walked;
}

float MapQueryPathArea(const MathVec2& origin, const MathVec2& velocity, float radius, const MathRect& clip,
                       MathVec2* centre, float* obstacleRadius) {
    ASSERT_TEXT(centre, "obstacleCenter");
    ASSERT_TEXT(obstacleRadius, "obstacleRadius");
    MapData* map = MapWithPath();
    if (!map) {
        *centre = {INFINITY, INFINITY};
        *obstacleRadius = 0.0f;
        return INFINITY;
    }
    float t = PathQueryObstacle(map->path, map->params.rect, origin, velocity, radius, clip, centre, obstacleRadius);
    // A negative time is raised to 0, a touch at the start of the move; infinity passes unchanged.
    return t < 0.0f ? 0.0f : t;
}
