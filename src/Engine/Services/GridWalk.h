// The grid walk: visits, in order, the cells of a regular grid that a ray crosses, for
// path finding and terrain line queries. Rows count down from the top of the grid (y1).
// A walker belongs to its caller; no state is shared.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

struct GridWalk;
struct GridWalkCounts;

// Cell size = extent / count in each axis; no clip range.
void GridWalkInit(GridWalk* walker, const MathRect* bounds, const GridWalkCounts* counts);
// Walks from `from` toward `to`, at most their distance. False when that never enters
// the grid; otherwise the walker stands on the first cell.
bool GridWalkSetDirection(GridWalk* walker, const MathVec2* from, const MathVec2* to);
// An unbounded walk from start along direction, limited to the cells of the clip
// rectangle. False when it never enters those cells.
bool GridWalkStart(GridWalk* walker, const MathVec2* start, const MathVec2* direction, const MathRect* clip);
// Moves to the next cell along the ray. False, staying on the current cell, when the ray
// ends in it or leaves the grid or the clip range.
bool GridWalkStep(GridWalk* walker);
// The current cell's world rectangle.
void GridWalkGetCell(const GridWalk* walker, MathRect* out);

struct GridWalkCounts {
    uint32_t x, y;
};

// A cell edge as a segment from start along delta.
struct GridWalkEdge {
    MathVec2 start;
    MathVec2 delta;
};

enum GridWalkSide : uint32_t { GRID_WALK_TOP, GRID_WALK_BOTTOM, GRID_WALK_LEFT, GRID_WALK_RIGHT, GRID_WALK_SIDES };

struct GridWalk {
    GridWalkCounts m_counts;
    MathRect m_bounds;
    MathVec2 m_cellSize;
    bool m_clip;
    uint32_t m_clipX0, m_clipY0, m_clipX1, m_clipY1;  // cells first x, first y, end x, end y
    MathVec2 m_pos;
    MathVec2 m_dir;     // unit length, or zero
    float m_remaining;  // distance left; +infinity for unbounded walks
    uint32_t m_column;
    uint32_t m_row;
    GridWalkEdge m_edges[GRID_WALK_SIDES];  // the current cell's
};
