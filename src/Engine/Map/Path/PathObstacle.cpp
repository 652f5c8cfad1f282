/*
 * Builds the grid of circles and answers point tests and ray casts on it. Circles are first
 * gathered in one list per cell, then packed into a single array in which each cell owns a run.
 * Columns count from the left edge x0 and rows downward from the top edge y1; registration and
 * both queries rely on that numbering, so a query has to pass the rectangle the grid was built
 * with.
 */
#include <cmath>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Engine/Map/Path/PathObstacle.h"
#include "Engine/Services/GridWalk.h"

// Small placed objects are circles bucketed in 1024-unit cells, each registered in every
// cell its circle comes within 100 units of, so a point test reads one cell and a ray cast
// stops at the first cell with a hit.

namespace {

// Because of this margin, a disc of radius up to 100 finds every circle it touches listed in the
// cell that holds its centre.
constexpr float OBSTACLE_MARGIN = 100.0f;

}  // namespace

// Counts round up, so a partial cell at the right or bottom edge becomes a whole one: a width of
// 2500 gives 3 columns.
void PathObstacleGridInit(PathObstacleBuild* build, const MathRect& rect) {
    build->rect = rect;
    build->columns = MathCeilToUnsigned((rect.x1 - rect.x0) / PATH_OBSTACLE_CELL);
    build->rows = MathCeilToUnsigned((rect.y1 - rect.y0) / PATH_OBSTACLE_CELL);
    build->cells.assign((size_t)build->columns * build->rows, {});
    build->registrations = 0;
}

// Works on the bounding box of the circle plus margin, clipped to the rectangle. In a rectangle
// from 0 to 4096, a circle at (1000, 1000) of radius 50 has the box 850 to 1150 both ways and
// lands in columns 0 and 1 and rows 2 and 3.
void PathObstacleGridAdd(PathObstacleBuild* build, float x, float y, float radius) {
    ASSERT_TEXT(radius >= 0, "radius >= 0");
    const MathRect& g = build->rect;
    float reach = radius + OBSTACLE_MARGIN;
    MathRect box{MathMax(x - reach, g.x0), MathMax(y - reach, g.y0), MathMin(x + reach, g.x1), MathMin(y + reach, g.y1)};
    ASSERT_TEXT(MathRectIsValid(&box), "MathRectIsValid(rect)");
    // A box that only touches the rectangle's border covers no cell area.
    if (box.x1 == box.x0 || box.y1 == box.y0) return;
    uint32_t c0 = MathFloorToUnsigned((box.x0 - g.x0) / PATH_OBSTACLE_CELL);
    uint32_t c1 = MathCeilToUnsigned((box.x1 - g.x0) / PATH_OBSTACLE_CELL);
    uint32_t r0 = MathFloorToUnsigned((g.y1 - box.y1) / PATH_OBSTACLE_CELL);
    uint32_t r1 = MathCeilToUnsigned((g.y1 - box.y0) / PATH_OBSTACLE_CELL);
    for (uint32_t row = r0; row < r1 && row < build->rows; ++row) {
        for (uint32_t column = c0; column < c1 && column < build->columns; ++column) {
            std::vector<PathObstacleCircle>& cell = build->cells[column + row * build->columns];
            // The packed array keeps this order, and it settles which circle the ray cast reports
            // when several overlap the disc or tie.
            cell.insert(cell.begin(), {x, y, radius});  // the newest first
            ++build->registrations;
        }
    }
}

void PathObstacleGridBuild(const MathRect& rect, uint32_t count, const PathObstaclePlacement* placements,
                           PathObstacleGrid* out) {
    PathObstacleBuild build;
    PathObstacleGridInit(&build, rect);
    for (uint32_t i = 0; i < count; ++i)
        if (placements[i].radius != 0.0f) PathObstacleGridAdd(&build, placements[i].x, placements[i].y, placements[i].radius);
    out->columns = build.columns;
    out->rows = build.rows;
    out->cells.clear();
    out->circles.clear();
    out->circles.reserve(build.registrations);
    for (const std::vector<PathObstacleCircle>& cell : build.cells) {
        // The start index is taken before the cell's circles are appended: lists of 2, 0 and 3
        // circles start at 0, 2 and 2.
        out->cells.push_back({(uint32_t)cell.size(), (uint32_t)out->circles.size()});
        out->circles.insert(out->circles.end(), cell.begin(), cell.end());
    }
}

// One cell is enough, since a circle is registered in each cell it reaches.
bool PathObstacleGridContains(const PathObstacleGrid& grid, const MathRect& rect, float px, float py) {
    if (!(rect.x0 < px && px < rect.x1 && rect.y0 < py && py < rect.y1)) return false;
    uint32_t column = MathFloorToUnsigned((px - rect.x0) / PATH_OBSTACLE_CELL);
    uint32_t row = MathFloorToUnsigned((rect.y1 - py) / PATH_OBSTACLE_CELL);
    if (column >= grid.columns || row >= grid.rows) return false;
    const PathObstacleCell& cell = grid.cells[column + row * grid.columns];
    for (uint32_t i = 0; i < cell.count; ++i) {
        const PathObstacleCircle& c = grid.circles[cell.first + i];
        if (c.radius * c.radius > (px - c.x) * (px - c.x) + (py - c.y) * (py - c.y)) return true;
    }
    return false;
}

float PathObstacleRayCast(const PathObstacleGrid& grid, const MathRect& rect, const MathVec2& origin,
                          const MathVec2& direction, float discRadius, const MathRect& clip, MathVec2* centre,
                          float* radius) {
    const float inf = std::numeric_limits<float>::infinity();
    *centre = {inf, inf};
    *radius = 0.0f;
    // A zero direction answers infinity even when the disc already overlaps a circle.
    if (direction.x == 0.0f && direction.y == 0.0f) return inf;
    if (!grid.columns || !grid.rows) return inf;
    GridWalk walk;
    GridWalkCounts counts{grid.columns, grid.rows};
    // The grid's own rectangle: whole cells from the map's top-left corner.
    MathRect bounds{rect.x0, rect.y1 - PATH_OBSTACLE_CELL * grid.rows, rect.x0 + PATH_OBSTACLE_CELL * grid.columns, rect.y1};
    GridWalkInit(&walk, &bounds, &counts);
    if (!GridWalkStart(&walk, &origin, &direction, &clip)) return inf;
    float dd = direction.x * direction.x + direction.y * direction.y;
    do {
        if (walk.m_column >= grid.columns || walk.m_row >= grid.rows) break;
        const PathObstacleCell& cell = grid.cells[walk.m_column + walk.m_row * grid.columns];
        float best = inf;
        for (uint32_t i = 0; i < cell.count; ++i) {
            const PathObstacleCircle& c = grid.circles[cell.first + i];
            MathVec2 d{origin.x - c.x, origin.y - c.y};
            float g = d.x * direction.x + d.y * direction.y;
            // The disc is moving away from this centre or square to it. This comes before the
            // overlap test, so a disc inside a circle can leave it without a hit.
            if (g >= 0.0f) continue;
            float reach = c.radius + discRadius;
            float dist = d.x * d.x + d.y * d.y;
            if (dist < reach * reach) {
                *centre = {c.x, c.y};
                *radius = c.radius;
                return 0.0f;
            }
            float k = dist - reach * reach;
            ASSERT_TEXT(k >= 0, "c >= 0");
            float disc = g * g - dd * k;
            if (disc <= 0.0f) continue;
            // The smaller root of dd * t^2 + 2 * g * t + k = 0. From (0, 0) along (1, 0), a disc
            // of radius 1 meets a circle of radius 2 at (10, 0) at t = (10 - 3) / 1 = 7; along (2,
            // 0) t is 3.5, as direction is not normalised.
            float t = (-g - std::sqrt(disc)) / dd;
            if (t < 0.0f || !(t < best)) continue;
            best = t;
            *centre = {c.x, c.y};
            *radius = c.radius;
        }
        if (best < inf) return best;
    } while (GridWalkStep(&walk));
    return inf;
}
