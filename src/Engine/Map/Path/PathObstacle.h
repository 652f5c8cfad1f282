// The static obstacle grid: circles of small placed objects in 1024-unit cells over the map
// rectangle, built when the chunk is bloated and asked by the path API. Game thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Map/Path/PathData.h"

constexpr float PATH_OBSTACLE_CELL = 1024.0f;  // side of a grid cell in map units

// A placement of the zones as the grid takes it: its position and collision radius.
struct PathObstaclePlacement {
    float x, y, radius;
};

// The grid while circles are registered: per cell its circles, the newest first.
struct PathObstacleBuild {
    MathRect rect;
    uint32_t columns, rows;
    std::vector<std::vector<PathObstacleCircle>> cells;
    uint32_t registrations;
};

void PathObstacleGridInit(PathObstacleBuild* build, const MathRect& rect);
// Registers a circle in every cell within radius + 100 of its centre. Fatal: a negative
// radius ("radius >= 0"), a centre whose box misses the rectangle ("MathRectIsValid(rect)").
void PathObstacleGridAdd(PathObstacleBuild* build, float x, float y, float radius);
// The stored grid of every placement with a non-zero radius.
void PathObstacleGridBuild(const MathRect& rect, uint32_t count, const PathObstaclePlacement* placements,
                           PathObstacleGrid* out);
// True when (px, py) lies strictly inside a circle; false outside the map rectangle.
bool PathObstacleGridContains(const PathObstacleGrid& grid, const MathRect& rect, float px, float py);
// The parameter along direction at which a disc of discRadius moving from origin first
// touches a circle (0 when it already overlaps one), walking the cells within clip in ray
// order; +infinity for none, with the centre (+infinity, +infinity) and radius 0.
float PathObstacleRayCast(const PathObstacleGrid& grid, const MathRect& rect, const MathVec2& origin,
                          const MathVec2& direction, float discRadius, const MathRect& clip, MathVec2* centre,
                          float* radius);
