/*
 * Turns a terrain height grid into the outline segments of its walkable ground, and marks tiles
 * from finished path data. PathFloodTerrain drives a CPathFlood: Init sorts two triangles per cell
 * by slope, BlockLines and ProtectStarts mark cells, then for each start Fill floods and collects
 * outline edges, which Trace turns into outlines that are added as segments. The steps share the
 * triangle flags, and their order matters: ProtectStarts also closes the blocked ring around the
 * grid, without which Fill would index outside it. PathFloodTileMap stands apart and only reads
 * trapezoids.
 */
#include "Engine/Map/Path/PathFlood.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Map/Path/PathData.h"
#include "Engine/Services/GridWalk.h"

// The ground's walkable area: triangles are walkable, steep or blocked by slope; a flood
// from each start point enters steep triangles only in small steps of slope, so a gentle
// hillside is climbed but a cliff is not. Around start points and prop connections the
// cells are protected, so the outline keeps its detail there.

namespace {

constexpr float CELL = 96.0f;
constexpr uint32_t MAX_GRID_SIDE = 0xFFFF;  // outline edge keys hold 16-bit grid vertices
// The limit includes the margin cells: 8192 by 8192 cells just fit.
constexpr uint64_t MAX_GRID_CELLS = 1ull << 26;
constexpr float DEGREE = std::numbers::pi_v<float> / 180.0f;

// All in degrees. Up to walkable a triangle can be entered freely, above steep it is blocked, and
// in between step limits the change of slope.
struct Thresholds {
    float walkable, steep, step;
};

Thresholds ThresholdsFor(uint32_t settingsTop) {
    return settingsTop <= 1 ? Thresholds{30.0f, 35.0f, 15.0f} : Thresholds{40.0f, 45.0f, 10.0f};
}

struct Corner {
    float x, y, z;
};

// The angle between the triangle's normal and the vertical, in radians. Corners must be passed
// clockwise with y up, as Init does; then nz is negative and flat ground gives 0. A height
// difference of 96 across a cell of 96 gives 45 degrees.
float SlopeAngle(const Corner& a, const Corner& b, const Corner& c) {
    const float e1x = b.x - a.x, e1y = b.y - a.y, e1z = b.z - a.z;
    const float e2x = c.x - a.x, e2y = c.y - a.y, e2z = c.z - a.z;
    const float nx = e1y * e2z - e1z * e2y;
    const float ny = e1z * e2x - e1x * e2z;
    const float nz = e1x * e2y - e1y * e2x;
    float inv = nx * nx + ny * ny + nz * nz;
    MathFastRecipSqrt(&inv);
    // Rounding in the reciprocal root can push the product slightly past 1, where acos would
    // return NaN.
    const float cosine = std::clamp(-nz * inv, -1.0f, 1.0f);
    return std::acos(cosine);
}

}  // namespace

bool CPathFlood::Init(uint32_t settingsTop, uint32_t w, uint32_t h, const float* heights, float x0, float y1,
                      bool seaLevel) {
    if (w < 2 || h < 2 || w + 2 > MAX_GRID_SIDE || h + 2 > MAX_GRID_SIDE ||
        (uint64_t)(w + 2) * (h + 2) > MAX_GRID_CELLS) {
        LogMsgA(LOG_ERROR, "Failure: terrain of %u x %u samples cannot be flooded", w, h);
        return false;
    }
    m_width = w;
    m_height = h;
    // Samples w wide span w - 1 cells. Cells 1 to w - 1 hold the terrain, cell w repeats the last
    // one, and cells 0 and w + 1 form the outer ring. With w = 3 there are five columns: ring, two
    // of terrain, copy, ring.
    m_columns = w + 2;
    m_rows = h + 2;
    m_left = x0 - CELL;
    m_top = y1 + CELL;
    const Thresholds limits = ThresholdsFor(settingsTop);
    // Triangle angles are kept in radians, so the step is converted once for Fill to compare
    // directly.
    m_stepLimit = limits.step * DEGREE;
    m_triangles.assign((size_t)m_columns * m_rows * 2, PathFloodTriangle{0.0f, FLOOD_WALKABLE});
    auto height = [&](uint32_t i, uint32_t j) { return heights[(size_t)j * w + i]; };
    auto classify = [&](const Corner& a, const Corner& b, const Corner& c) {
        PathFloodTriangle t{SlopeAngle(a, b, c), FLOOD_WALKABLE};
        // The order of tests matters. With seaLevel set, a first corner at 0 or more makes the
        // triangle walkable before depth or slope is looked at. Otherwise, three corners above 40
        // block it, and the slope decides the rest: with the lower limits 28 degrees is walkable,
        // 33 steep and 36 blocked.
        if (seaLevel && a.z >= 0.0f)
            t.flags = FLOOD_WALKABLE;
        else if (a.z > 40.0f && b.z > 40.0f && c.z > 40.0f)
            t.flags = FLOOD_BLOCKED;
        else if (t.angle > limits.steep * DEGREE)
            t.flags = FLOOD_BLOCKED;
        else if (t.angle <= limits.walkable * DEGREE)
            t.flags = FLOOD_WALKABLE;
        else
            t.flags = FLOOD_STEEP;
        return t;
    };
    for (uint32_t r = 1; r < h; ++r)
        for (uint32_t c = 1; c < w; ++c) {
            const Corner p00{0.0f, 0.0f, height(c - 1, r - 1)};
            const Corner p10{CELL, 0.0f, height(c, r - 1)};
            const Corner p01{0.0f, -CELL, height(c - 1, r)};
            const Corner p11{CELL, -CELL, height(c, r)};
            // First corners: top-left of the upper-left triangle, top-right of the lower-right.
            Triangle(c, r, 0) = classify(p00, p10, p01);
            Triangle(c, r, 1) = classify(p10, p11, p01);
        }
    for (uint32_t r = 1; r < h; ++r) {
        Triangle(w, r, 0) = Triangle(w - 1, r, 0);
        Triangle(w, r, 1) = Triangle(w - 1, r, 1);
    }
    // Runs after the column copy and includes column w, so the corner cell is filled from a cell
    // that is already complete.
    for (uint32_t c = 1; c <= w; ++c) {
        Triangle(c, h, 0) = Triangle(c, h - 1, 0);
        Triangle(c, h, 1) = Triangle(c, h - 1, 1);
    }
    return true;
}

// Marks a square of up to five by five cells for detail, cut off at the grid's border. The centre
// cell's flags are replaced instead of extended, which drops the slope class that Init gave it;
// its angle stays.
void CPathFlood::Protect(uint32_t column, uint32_t row) {
    const uint32_t c0 = column >= 2 ? column - 2 : 0, r0 = row >= 2 ? row - 2 : 0;
    const uint32_t c1 = std::min(column + 2, m_columns - 1), r1 = std::min(row + 2, m_rows - 1);
    for (uint32_t r = r0; r <= r1; ++r)
        for (uint32_t c = c0; c <= c1; ++c) {
            Triangle(c, r, 0).flags |= FLOOD_DETAIL;
            Triangle(c, r, 1).flags |= FLOOD_DETAIL;
        }
    Triangle(column, row, 0).flags = FLOOD_PROTECTED | FLOOD_DETAIL;
    Triangle(column, row, 1).flags = FLOOD_PROTECTED | FLOOD_DETAIL;
}

// Each two consecutive points form one line, two floats per point: with i = 2 the line is read
// from floats 4 to 7. Every cell the grid walk visits is protected, and a line for which no
// direction can be set is skipped.
void CPathFlood::BlockLines(uint32_t pointCount, const float* points) {
    ASSERT_TEXT(pointCount % 2 == 0, "pointCount % 2 == 0");
    const MathRect bounds = {m_left, m_top - CELL * (float)m_rows, m_left + CELL * (float)m_columns, m_top};
    const GridWalkCounts counts = {m_columns, m_rows};
    for (uint32_t i = 0; i < pointCount; i += 2) {
        const MathVec2 from = {points[2 * i], points[2 * i + 1]};
        const MathVec2 to = {points[2 * i + 2], points[2 * i + 3]};
        GridWalk walk;
        GridWalkInit(&walk, &bounds, &counts);
        if (!GridWalkSetDirection(&walk, &from, &to)) continue;
        do {
            Protect(walk.m_column, walk.m_row);
        } while (GridWalkStep(&walk));
    }
}

void CPathFlood::ProtectStarts(uint32_t count, const float* points) {
    for (uint32_t i = 0; i < count; ++i) {
        const float fx = std::floor((points[2 * i] - m_left) / CELL);
        const float fy = std::floor((m_top - points[2 * i + 1]) / CELL);
        const uint32_t c = (uint32_t)std::clamp(fx, 0.0f, (float)(m_columns - 1));
        const uint32_t r = (uint32_t)std::clamp(fy, 0.0f, (float)(m_rows - 1));
        Protect(c, r);
    }
    // The ring is blocked last, because Protect may have reset the class of ring cells. Only the
    // class bits change, so marks for detail and protection stay.
    const float blockedAngle = std::numbers::pi_v<float> / 2.0f;
    auto block = [&](uint32_t c, uint32_t r) {
        for (uint32_t k = 0; k < 2; ++k) {
            PathFloodTriangle& t = Triangle(c, r, k);
            t.angle = blockedAngle;
            t.flags = (t.flags & ~FLOOD_CLASS) | FLOOD_BLOCKED;
        }
    };
    for (uint32_t c = 0; c < m_columns; ++c) {
        block(c, 0);
        block(c, m_rows - 1);
    }
    for (uint32_t r = 0; r < m_rows; ++r) {
        block(0, r);
        block(m_columns - 1, r);
    }
}

bool CPathFlood::PointToTriangle(float x, float y, uint32_t* triangle) const {
    const float u = (x - m_left) / CELL, v = (m_top - y) / CELL;
    // Written as a negated condition so that NaN coordinates are rejected as well.
    if (!(u >= 0.0f && v >= 0.0f && u < (float)m_columns && v < (float)m_rows)) return false;
    const float cu = std::floor(u), cv = std::floor(v);
    // The diagonal runs from the cell's top right to its bottom left. At u = 3.7, v = 2.6 the
    // fractions add up to 1.3, so the point lies in the lower-right triangle of column 3, row 2; a
    // point on the diagonal counts as upper left.
    const uint32_t lower = (u - cu) + (v - cv) > 1.0f ? 1 : 0;
    *triangle = (uint32_t)cv * PerRow() + 2 * (uint32_t)cu + lower;
    return true;
}

// Packs four grid coordinates of 16 bits each. The direction is part of the key: the same edge run
// backwards has another key.
uint64_t CPathFlood::EdgeKey(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    return (uint64_t)(uint16_t)x0 | (uint64_t)(uint16_t)y0 << 16 | (uint64_t)(uint16_t)x1 << 32 |
           (uint64_t)(uint16_t)y1 << 48;
}

void CPathFlood::AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t kind, uint32_t triangle) {
    // The table stores the index that the edge is about to get, so this has to come before the
    // push.
    m_edgeTable.emplace(EdgeKey(x0, y0, x1, y1), (uint32_t)m_edges.size());
    m_edges.push_back({x0, y0, x1, y1, kind, triangle, true});
    ++m_edgesLive;
}

// Floods breadth first from start, then gathers the outline. Reached flags persist between calls,
// so a start inside ground flooded earlier adds no triangles, and a blocked start floods nothing;
// the edges are gathered in either case.
void CPathFlood::Fill(uint32_t start) {
    auto blocked = [&](uint32_t t) { return (m_triangles[t].flags & FLOOD_CLASS) == FLOOD_BLOCKED; };
    auto reached = [&](uint32_t t) { return (m_triangles[t].flags & FLOOD_REACHED) != 0; };
    const uint32_t R = PerRow();
    if (!blocked(start)) {
        m_queue.clear();
        m_queue.push_back(start);
        for (size_t head = 0; head < m_queue.size(); ++head) {
            const uint32_t t = m_queue[head];
            // A triangle can be queued by several neighbours before its turn comes, so it is
            // checked again here.
            if (reached(t)) continue;
            m_triangles[t].flags |= FLOOD_REACHED;
            const bool lower = t & 1;
            // Reached triangles lie inside the blocked ring, so every neighbour exists.
            const uint32_t across = lower ? t + R - 1 : t - R + 1;
            for (uint32_t n : {t - 1, t + 1, across}) {
                if (blocked(n) || reached(n)) continue;
                // Steep ground is judged against the triangle it is entered from. With a limit of
                // 15 degrees, a slope of 33 is entered from 28 but not from 10; it may still be
                // reached later from another side.
                if ((m_triangles[n].flags & FLOOD_CLASS) == FLOOD_STEEP &&
                    std::fabs(m_triangles[n].angle - m_triangles[t].angle) >= m_stepLimit)
                    continue;
                m_queue.push_back(n);
            }
        }
        m_queue.clear();
    }
    // Outline edges of everything reached so far.
    for (uint32_t lower = 0; lower < 2; ++lower)
        for (uint32_t r = 1; r <= m_height; ++r)
            for (uint32_t c = 1; c <= m_width; ++c) {
                const uint32_t t = r * R + 2 * c + lower;
                if (!reached(t)) continue;
                const int32_t x = (int32_t)c, y = (int32_t)r;
                // Each edge runs clockwise as seen on the map, with the reached triangle on its
                // right, so the end of one edge is the start of the next.
                if (!lower) {
                    if (!reached(t + 1)) AddEdge(x + 1, y, x, y + 1, 5, t);
                    if (!reached(t - 1)) AddEdge(x, y + 1, x, y, 2, t);
                    if (!reached(t - R + 1)) AddEdge(x, y, x + 1, y, 0, t);
                } else {
                    if (!reached(t + 1)) AddEdge(x + 1, y, x + 1, y + 1, 3, t);
                    if (!reached(t - 1)) AddEdge(x, y + 1, x + 1, y, 4, t);
                    if (!reached(t + R - 1)) AddEdge(x + 1, y + 1, x, y + 1, 1, t);
                }
            }
}

// True as soon as the line from a to b visits a cell with a protected triangle in either half. A
// line without a usable direction meets nothing.
bool CPathFlood::WalkMeetsProtected(float ax, float ay, float bx, float by) const {
    const MathRect bounds = {m_left, m_top - CELL * (float)m_rows, m_left + CELL * (float)m_columns, m_top};
    const GridWalkCounts counts = {m_columns, m_rows};
    GridWalk walk;
    GridWalkInit(&walk, &bounds, &counts);
    const MathVec2 from = {ax, ay}, to = {bx, by};
    if (!GridWalkSetDirection(&walk, &from, &to)) return false;
    do {
        const size_t t = (size_t)walk.m_row * PerRow() + 2 * walk.m_column;
        if ((m_triangles[t].flags | m_triangles[t + 1].flags) & FLOOD_PROTECTED) return true;
    } while (GridWalkStep(&walk));
    return false;
}

// The fixed seed makes the order repeatable for the same input. Each position swaps with one drawn
// from the whole list, and an empty list never reaches the modulo.
void PathFloodShuffle(std::vector<PathSegment>* segments) {
    CRandom random;
    random.Seed(0);
    const size_t n = segments->size();
    for (size_t i = n; i-- > 0;) std::swap((*segments)[i], (*segments)[random.Next() % n]);
}

bool PathFloodTerrain(uint32_t settingsTop, uint32_t width, uint32_t height, const float* heights, float x0,
                      float y1, bool seaLevel, uint32_t startCount, const float* startPoints,
                      uint32_t linePointCount, const float* linePoints, std::vector<PathSegment>* segments) {
    CPathFlood flood;
    if (!flood.Init(settingsTop, width, height, heights, x0, y1, seaLevel)) return false;
    // All starts are resolved before anything is marked, so one point outside the grid fails the
    // call with segments untouched.
    std::vector<uint32_t> starts(startCount);
    for (uint32_t i = 0; i < startCount; ++i)
        if (!flood.PointToTriangle(startPoints[2 * i], startPoints[2 * i + 1], &starts[i])) {
            LogMsgA(LOG_ERROR, "Failure: start point (%g, %g) lies outside the terrain's cell grid",
                    (double)startPoints[2 * i], (double)startPoints[2 * i + 1]);
            return false;
        }
    flood.BlockLines(linePointCount, linePoints);
    flood.ProtectStarts(startCount, startPoints);
    std::vector<PathTraceVertex> outline;
    for (uint32_t i = 0; i < startCount; ++i) {
        flood.Fill(starts[i]);
        outline.clear();
        // If this fails, segments already holds the outlines of earlier starts, not yet shuffled.
        if (!flood.Trace(&outline)) return false;
        PathFloodAddSegments((uint32_t)outline.size(), outline.data(), segments);
    }
    // Shuffles the whole vector, including anything it held before the call.
    PathFloodShuffle(segments);
    return true;
}

// Sets to 0 each tile that the ground plane's trapezoids cover at the heights sampled. The tiles
// are stored row by row, dims[0] to a row, with row 0 starting at y1 and going down.
void PathFloodTileMap(const PathState* path, float x0, float y1, const uint32_t dims[2], uint8_t* tiles) {
    // A map without path maps has no ground to draw: every tile stays as it is.
    if (path->staticData->map.empty()) return;
    const int64_t columns = dims[0], rows = dims[1];
    for (const PathTrapezoid& t : path->staticData->map[0].trapezoids) {
        // A trapezoid without height covers no row, and it would divide by zero below.
        if (t.topY == t.bottomY) continue;
        double u = (double)t.topLeftX - x0, v = (double)t.topRightX - x0;
        double c = (double)y1 - t.topY, d = (double)y1 - t.bottomY;
        if (std::isinf(u) || std::isinf(v) || std::isinf(c) || std::isinf(d)) continue;
        const double height = (double)t.topY - t.bottomY;
        // How far the left side moves per row: from x = 0 at the top to 200 at the bottom over a
        // height of 400, it is 48.
        const double du = CELL * ((double)t.bottomLeftX - t.topLeftX) / height;
        const double dv = CELL * ((double)t.bottomRightX - t.topRightX) / height;
        // Steps above the map cost nothing; none below it are taken.
        if (c < 0.0) {
            // Whole rows are skipped at once, and both sides move along with them. From c = -200
            // three rows are skipped, giving c = 88.
            const double skip = std::ceil(-c / CELL);
            c += skip * CELL;
            u += skip * du;
            v += skip * dv;
        }
        for (; c < d && c < (double)rows * CELL; c += CELL, u += du, v += dv) {
            const int64_t row = (int64_t)std::floor(c / CELL);
            const int64_t first = (int64_t)std::floor(u / CELL);
            // At least one tile is taken, however narrow the trapezoid. With u = 100 and v = 300,
            // first is 1 and span is 3, so tiles 1 to 3 are cleared.
            const int64_t span = (int64_t)std::floor((v - u) / CELL) + 1;
            // Tiles outside the map (trapezoids past the map rectangle) are not written.
            const int64_t from = std::max<int64_t>(first, 0), to = std::min<int64_t>(first + span, columns);
            for (int64_t col = from; col < to; ++col) tiles[row * columns + col] = 0;
        }
    }
}
