// What the game modules ask of the current map about walking: the map's rectangle, the
// ground's altitude and paths over the path maps. Game thread.
#pragma once

#include <cstdint>

struct MathRect;
struct MathVec2;

// A position on the map: plane is the walkable layer (0 the terrain), as the path maps
// number them. Path knots come in this form.
struct MapPoint {
    float x;
    float y;
    uint32_t plane;
    uint32_t reserved;
};

void MapGetRect(MathRect* out);
// The altitude of the ground (or of the prop the plane names) at (x, y).
float MapQueryAltitudeAt(const MapPoint& position, float radius);
// Non-zero when the path finder places the position exactly where it is, unblocked (the
// walkability test some callers know as MapIsWalkable).
uint32_t MapIsPathPointFree(const MapPoint& position);
// Non-zero when the path finder can place the position (on its path data or within 50
// units of it).
uint32_t MapIsPathPointKnown(const MapPoint& position);
// Non-zero when the current map's path finder holds no path data (or there is none).
uint32_t MapIsPathEmpty();
// The length of the path between two positions, at most limit + 1; straight non-zero
// measures the straight 2-D distance instead.
float MapQueryPathDistance(const MapPoint& a, const MapPoint& b, float limit, uint32_t straight);
// Knots from `from` toward `to` within maxDistance, at most maxCount; *count 0 when there is
// no path.
void MapQueryPath(const MapPoint& from, const MapPoint& to, float maxDistance, uint32_t maxCount, uint32_t* count,
                  MapPoint* points);
// Knots walking from `from` along (vx, vy), as far as its length, at most maxCount; flags
// 1 stops at walls, 0 slides along them (the walk some callers know as MapQueryWalk).
void MapQueryPathDirection(const MapPoint& from, float vx, float vy, uint32_t flags, uint32_t maxCount,
                           uint32_t* count, MapPoint* points);
// The time (a parameter along velocity) until a disc of radius moving from origin touches a
// static obstacle within clip, never negative; +infinity when none (the obstacle query some
// callers know as MapQueryObstacle). Fatal: null out pointers ("obstacleCenter",
// "obstacleRadius").
float MapQueryPathArea(const MathVec2& origin, const MathVec2& velocity, float radius, const MathRect& clip,
                       MathVec2* centre, float* obstacleRadius);
