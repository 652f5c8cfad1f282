/*
 * Connects a path's state to the search, the directional walk, the point locator and the obstacle
 * grid. Both position checks rest on the same locator but read its answer differently: one insists
 * on the very point asked for, the other accepts whatever was found. The obstacle queries take the
 * grid from the static data and the map rectangle from the caller, not the one stored in the
 * state.
 */
#include "Base/Rtl/Err.h"
#include "Engine/Map/Path/Path.h"
#include "Engine/Map/Path/PathInternal.h"
#include "Engine/Map/Path/PathObstacle.h"

// The entry points the map front end reaches the path finder through: each checks its out
// pointers and hands on.

void PathSetMapRect(PathState* path, const MathRect& rect) { path->mapRect = rect; }

void PathQueryFind(PathState* path, const PathPosition& start, const PathPosition& goal, float limit,
                   uint32_t maxCount, uint32_t* count, PathPosition* points) {
    ASSERT_TEXT(points, "pathArray");
    ASSERT_TEXT(count, "pathCount");
    IPath::PathFindSearch(path, start, goal, limit, maxCount, count, points);
}

bool PathQueryDirection(PathState* path, const PathPosition& start, const MathVec2& direction, float limit,
                        uint32_t mode, uint32_t maxCount, uint32_t* count, PathPosition* points) {
    ASSERT_TEXT(count, "pathCount");
    ASSERT_TEXT(points, "pathArray");
    return IPath::PathDir(path, start, direction.x, direction.y, limit, mode, maxCount, count, points);
}

bool PathIsWalkable(PathState* path, const MathRect& mapRect, const PathPosition& position) {
    PathPosition located;
    if (!IPath::PathLocate(path, position, &located)) return false;
    // The locator may answer with a nearby point instead; asked for x 100 and given 101, the
    // position itself is off the path data.
    if (located.x != position.x || located.y != position.y) return false;
    return !PathObstacleGridContains(path->staticData->obstacles, mapRect, position.x, position.y);
}

bool PathIsNearPathData(PathState* path, const PathPosition& position) {
    PathPosition located;
    // Only success matters here, so the located point is dropped.
    return IPath::PathLocate(path, position, &located) != nullptr;
}

float PathQueryObstacle(PathState* path, const MathRect& mapRect, const MathVec2& origin, const MathVec2& direction,
                        float discRadius, const MathRect& clip, MathVec2* centre, float* radius) {
    ASSERT_TEXT(centre, "obstacleCenter");
    ASSERT_TEXT(radius, "obstacleRadius");
    return PathObstacleRayCast(path->staticData->obstacles, mapRect, origin, direction, discRadius, clip, centre,
                               radius);
}
