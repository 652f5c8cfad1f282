/*
 * Steps a ray through a grid one cell at a time, keeping the current cell's four edges in the
 * walker. GridWalkInit must come first, then one of the two start functions, which place the ray
 * and find its first cell; GridWalkStep then crosses one edge per call until it returns false.
 * Position, distance left, cell indices and edges change together, so each step works from the
 * state the last one left.
 */
#include "Engine/Services/GridWalk.h"

#include <cmath>

#include "Base/Rtl/Err.h"

namespace {

// For a cell index: a position exactly on the far edge floors to count, so with 4 columns 4
// becomes 3. The count must not be 0.
uint32_t GridWalkClampCell(int32_t cell, uint32_t count) {
    if (cell < 0) return 0;
    return (uint32_t)cell >= count ? count - 1 : (uint32_t)cell;
}

// For a range end, which may equal count: with 4 columns 4 stays 4. A clip wholly to one side of
// the grid gives two equal bounds, an empty range.
uint32_t GridWalkClampBound(int32_t cell, uint32_t count) {
    if (cell < 0) return 0;
    return (uint32_t)cell > count ? count : (uint32_t)cell;
}

void GridWalkSetEdges(GridWalk* walker) {
    float w = walker->m_cellSize.x;
    float h = walker->m_cellSize.y;
    // Columns run right from x0 and rows down from y1: with y1 = 100 and height 10, row 2 spans y
    // 80 down to 70.
    float x0 = walker->m_bounds.x0 + (float)walker->m_column * w;
    float y1 = walker->m_bounds.y1 - (float)walker->m_row * h;
    walker->m_edges[GRID_WALK_TOP] = {{x0, y1}, {w, 0.0f}};
    walker->m_edges[GRID_WALK_BOTTOM] = {{x0, y1 - h}, {w, 0.0f}};
    walker->m_edges[GRID_WALK_LEFT] = {{x0, y1 - h}, {0.0f, h}};
    walker->m_edges[GRID_WALK_RIGHT] = {{x0 + w, y1 - h}, {0.0f, h}};
}

// The distance along the ray to where it crosses the edge, when it crosses within the
// edge's length and within the distance left.
bool GridWalkCross(const GridWalk* walker, const GridWalkEdge* edge, float* distance) {
    float t0, t1;
    if (!MathIntersectLines2(&walker->m_pos, &walker->m_dir, &edge->start, &edge->delta, &t0, &t1)) return false;
    // Written as a negated range test so that a NaN is rejected too.
    if (!(t1 >= 0.0f && t1 <= 1.0f)) return false;
    if (!(t0 >= 0.0f && t0 <= walker->m_remaining)) return false;
    *distance = t0;
    return true;
}

void GridWalkAdvance(GridWalk* walker, float distance) {
    walker->m_pos = {walker->m_pos.x + walker->m_dir.x * distance, walker->m_pos.y + walker->m_dir.y * distance};
    // An unbounded walk stays unbounded, as infinity less a finite distance is still infinity.
    walker->m_remaining -= distance;
}

// Takes signed 64-bit cells so that a step left from column 0 arrives as -1 and fails, instead of
// wrapping to a huge unsigned index.
bool GridWalkInClip(const GridWalk* walker, int64_t column, int64_t row) {
    if (walker->m_clip) {
        return column >= walker->m_clipX0 && column < walker->m_clipX1 && row >= walker->m_clipY0 &&
               row < walker->m_clipY1;
    }
    return column >= 0 && column < walker->m_counts.x && row >= 0 && row < walker->m_counts.y;
}

// Brings a position outside the bounds onto their nearest edge along the ray, then finds
// the cell under it.
bool GridWalkEnter(GridWalk* walker) {
    const MathRect& b = walker->m_bounds;
    MathVec2& pos = walker->m_pos;
    if (pos.x < b.x0 || pos.x > b.x1 || pos.y < b.y0 || pos.y > b.y1) {
        if (walker->m_dir.x == 0.0f && walker->m_dir.y == 0.0f) return false;
        float width = b.x1 - b.x0;
        float height = b.y1 - b.y0;
        const GridWalkEdge sides[] = {
            {{b.x0, b.y1}, {width, 0.0f}},
            {{b.x0, b.y0}, {width, 0.0f}},
            {{b.x0, b.y0}, {0.0f, height}},
            {{b.x1, b.y0}, {0.0f, height}},
        };
        bool found = false;
        float nearest = 0.0f;
        for (const GridWalkEdge& side : sides) {
            float distance;
            if (!GridWalkCross(walker, &side, &distance)) continue;
            // A ray can cross several sides; the smallest distance is where it comes in, the
            // others where it leaves.
            if (!found || distance < nearest) nearest = distance;
            found = true;
        }
        if (!found) return false;
        GridWalkAdvance(walker, nearest);
    }
    // Rounding in the advance can leave the point just off the side it was moved to, so it is
    // pulled back before the division.
    pos.x = MathMin(MathMax(pos.x, b.x0), b.x1);
    pos.y = MathMin(MathMax(pos.y, b.y0), b.y1);
    walker->m_column = GridWalkClampCell(MathFloorToInt((pos.x - b.x0) / walker->m_cellSize.x), walker->m_counts.x);
    walker->m_row = GridWalkClampCell(MathFloorToInt((b.y1 - pos.y) / walker->m_cellSize.y), walker->m_counts.y);
    if (!GridWalkInClip(walker, walker->m_column, walker->m_row)) return false;
    GridWalkSetEdges(walker);
    return true;
}

}  // namespace

void GridWalkInit(GridWalk* walker, const MathRect* bounds, const GridWalkCounts* counts) {
    ASSERT(counts->x && counts->y);
    walker->m_counts = *counts;
    walker->m_bounds = *bounds;
    walker->m_cellSize = {(bounds->x1 - bounds->x0) / (float)counts->x, (bounds->y1 - bounds->y0) / (float)counts->y};
    walker->m_clip = false;
    walker->m_clipX0 = walker->m_clipY0 = walker->m_clipX1 = walker->m_clipY1 = 0;
    walker->m_pos = {0.0f, 0.0f};
    walker->m_dir = {0.0f, 0.0f};
    walker->m_remaining = 0.0f;
    walker->m_column = walker->m_row = 0;
    // Gives the walker valid edges for cell (0, 0) even before a walk starts.
    GridWalkSetEdges(walker);
}

bool GridWalkSetDirection(GridWalk* walker, const MathVec2* from, const MathVec2* to) {
    MathVec2 delta = {to->x - from->x, to->y - from->y};
    walker->m_pos = *from;
    // The length becomes the walk's budget, so crossings beyond the target are refused by
    // GridWalkCross.
    walker->m_remaining = sqrtf(delta.x * delta.x + delta.y * delta.y);
    MathNormalize2Copy(&walker->m_dir, &delta);
    // Drops the clip range an earlier GridWalkStart may have left in a reused walker.
    walker->m_clip = false;
    return GridWalkEnter(walker);
}

bool GridWalkStart(GridWalk* walker, const MathVec2* start, const MathVec2* direction, const MathRect* clip) {
    const MathRect& b = walker->m_bounds;
    walker->m_pos = *start;
    walker->m_remaining = INFINITY;
    MathNormalize2Copy(&walker->m_dir, direction);
    walker->m_clip = true;
    // Starts round down and ends round up, so partly covered cells count: with width 10, a clip
    // from 12 to 31 past x0 gives 1 and 4, columns 1 to 3. In y the clip's top edge gives the
    // first row, because rows count downward.
    walker->m_clipX0 = GridWalkClampBound(MathFloorToInt((clip->x0 - b.x0) / walker->m_cellSize.x), walker->m_counts.x);
    walker->m_clipY0 = GridWalkClampBound(MathFloorToInt((b.y1 - clip->y1) / walker->m_cellSize.y), walker->m_counts.y);
    walker->m_clipX1 = GridWalkClampBound(MathCeilToInt((clip->x1 - b.x0) / walker->m_cellSize.x), walker->m_counts.x);
    walker->m_clipY1 = GridWalkClampBound(MathCeilToInt((b.y1 - clip->y0) / walker->m_cellSize.y), walker->m_counts.y);
    return GridWalkEnter(walker);
}

// Tests just the edges the ray heads toward, so the edge it came in through cannot send it back. A
// ray through a cell's corner moves up or down first; the sideways move can follow at distance 0.
bool GridWalkStep(GridWalk* walker) {
    int64_t column = walker->m_column;
    int64_t row = walker->m_row;
    MathVec2 shift = {0.0f, 0.0f};
    float distance = 0.0f;
    // A crossing through the top or bottom wins; the sides count only without one.
    if (walker->m_dir.y > 0.0f && GridWalkCross(walker, &walker->m_edges[GRID_WALK_TOP], &distance)) {
        --row;
        shift.y = walker->m_cellSize.y;
    } else if (walker->m_dir.y < 0.0f && GridWalkCross(walker, &walker->m_edges[GRID_WALK_BOTTOM], &distance)) {
        ++row;
        shift.y = -walker->m_cellSize.y;
    } else if (walker->m_dir.x > 0.0f && GridWalkCross(walker, &walker->m_edges[GRID_WALK_RIGHT], &distance)) {
        ++column;
        shift.x = walker->m_cellSize.x;
    } else if (walker->m_dir.x < 0.0f && GridWalkCross(walker, &walker->m_edges[GRID_WALK_LEFT], &distance)) {
        --column;
        shift.x = -walker->m_cellSize.x;
    } else {
        return false;
    }
    // Checked before anything is written, so a refused step leaves the walker on its current cell.
    if (!GridWalkInClip(walker, column, row)) return false;
    GridWalkAdvance(walker, distance);
    walker->m_column = (uint32_t)column;
    walker->m_row = (uint32_t)row;
    // Cells are all one size, so moving the edge starts by one cell is enough and the deltas stay.
    for (GridWalkEdge& edge : walker->m_edges) edge.start = {edge.start.x + shift.x, edge.start.y + shift.y};
    return true;
}

void GridWalkGetCell(const GridWalk* walker, MathRect* out) {
    *out = {walker->m_edges[GRID_WALK_LEFT].start.x, walker->m_edges[GRID_WALK_BOTTOM].start.y,
            walker->m_edges[GRID_WALK_RIGHT].start.x, walker->m_edges[GRID_WALK_TOP].start.y};
}
