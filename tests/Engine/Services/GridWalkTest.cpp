/*
 * Tests a walker that visits the cells of a grid along a segment or an unbounded ray. A walker is
 * first given its bounds and cell counts, then a start, which fails if no cell is reached, and is
 * then stepped until it reports the end. Small helpers collect the visited cells as a list, which
 * is compared with hand-made paths or checked against an independent geometric test.
 */
#include "Engine/Services/GridWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

namespace {

// 4 × 3 cells of 100 × 100; row 0 is the top row, y from 200 to 300.
constexpr MathRect BOUNDS = {0, 0, 400, 300};
constexpr GridWalkCounts COUNTS = {4, 3};

typedef std::vector<std::pair<uint32_t, uint32_t>> Cells;  // (column, row) in visiting order

// The starting cell is current before the first step, so it is recorded up front. The grid has 12
// cells, so passing 100 means the walk does not end, and the cut turns a hang into a failed
// comparison.
Cells Walk(GridWalk* walker) {
    Cells cells = {{walker->m_column, walker->m_row}};
    while (GridWalkStep(walker)) {
        cells.push_back({walker->m_column, walker->m_row});
        if (cells.size() > 100) break;
    }
    return cells;
}

Cells WalkSegment(MathVec2 from, MathVec2 to) {
    GridWalk walker;
    GridWalkInit(&walker, &BOUNDS, &COUNTS);
    if (!GridWalkSetDirection(&walker, &from, &to)) return {};
    return Walk(&walker);
}

struct SegmentCase {
    const char* what;
    MathVec2 from, to;
    Cells want;
};

TEST(GridWalk, SegmentsVisitTheirCellsInOrder) {
    // In the diagonal case x reaches 100 at y = 220, still in row 0, so the column changes first;
    // y then reaches 200 at x = 120 and the row follows. The same order repeats at x = 200 and y =
    // 100.
    const SegmentCase cases[] = {
        {"horizontal, to the grid's edge", {-50, 250}, {1000, 250}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
        {"horizontal, leftward", {350, 150}, {-20, 150}, {{3, 1}, {2, 1}, {1, 1}, {0, 1}}},
        {"ending inside", {50, 250}, {250, 250}, {{0, 0}, {1, 0}, {2, 0}}},
        {"down from above the grid", {150, 400}, {150, -100}, {{1, 0}, {1, 1}, {1, 2}}},
        {"up", {350, 50}, {350, 260}, {{3, 2}, {3, 1}, {3, 0}}},
        {"diagonal", {50, 270}, {250, 70}, {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}}},
        {"standing still", {50, 50}, {50, 50}, {{0, 2}}},
        {"missing the grid", {-50, -50}, {-10, 500}, {}},
        {"outside, going nowhere", {-50, -50}, {-50, -50}, {}},
        {"too short to reach it", {-100, 250}, {-10, 250}, {}},
    };
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WalkSegment(c.from, c.to), c.want);
    }
}

// Whether the segment touches the closed rectangle grown by a small tolerance.
bool SegmentTouches(MathVec2 a, MathVec2 b, const MathRect& r) {
    const double eps = 1e-3;
    double t0 = 0, t1 = 1;
    const double d[2] = {(double)b.x - a.x, (double)b.y - a.y};
    const double p[2] = {a.x, a.y};
    const double lo[2] = {r.x0 - eps, r.y0 - eps};
    const double hi[2] = {r.x1 + eps, r.y1 + eps};
    for (int axis = 0; axis < 2; ++axis) {
        // A segment parallel to this axis has no crossing points to divide for; it lies between
        // the two sides for its whole length or not at all.
        if (d[axis] == 0) {
            if (p[axis] < lo[axis] || p[axis] > hi[axis]) return false;
            continue;
        }
        // Parameters at which the segment crosses the two sides. From x = 50 to 250 against a cell
        // from 100 to 200 they are 0.25 and 0.75, leaving out eps; the segment touches the cell if
        // the spans of both axes overlap within 0 to 1.
        double u0 = (lo[axis] - p[axis]) / d[axis];
        double u1 = (hi[axis] - p[axis]) / d[axis];
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
    }
    return t0 <= t1;
}

// Random segments inside the grid: the walk goes from the start's cell to the end's cell
// through side-by-side cells that the segment touches, one axis step at a time.
TEST(GridWalk, RandomSegmentsWalkNeighbouringCellsTheyTouch) {
    std::mt19937 random(5);
    // Staying half a unit off the outer border keeps both ends inside a cell, so the divisions
    // below give valid columns and rows.
    std::uniform_real_distribution<float> x(0.5f, 399.5f), y(0.5f, 299.5f);
    for (int i = 0; i < 500; ++i) {
        MathVec2 from = {x(random), y(random)}, to = {x(random), y(random)};
        SCOPED_TRACE(testing::Message() << from.x << "," << from.y << " -> " << to.x << "," << to.y);
        GridWalk walker;
        GridWalkInit(&walker, &BOUNDS, &COUNTS);
        ASSERT_TRUE(GridWalkSetDirection(&walker, &from, &to));
        Cells cells;
        do {
            cells.push_back({walker.m_column, walker.m_row});
            MathRect cell;
            GridWalkGetCell(&walker, &cell);
            EXPECT_TRUE(SegmentTouches(from, to, cell));
            EXPECT_EQ(cell.x0, 100.0f * walker.m_column);
            EXPECT_EQ(cell.y1, 300.0f - 100.0f * walker.m_row);
        } while (GridWalkStep(&walker) && cells.size() < 100);
        std::pair<uint32_t, uint32_t> first = {(uint32_t)(from.x / 100), (uint32_t)((300 - from.y) / 100)};
        std::pair<uint32_t, uint32_t> last = {(uint32_t)(to.x / 100), (uint32_t)((300 - to.y) / 100)};
        EXPECT_EQ(cells.front(), first);
        EXPECT_EQ(cells.back(), last);
        for (size_t k = 1; k < cells.size(); ++k) {
            int dx = (int)cells[k].first - (int)cells[k - 1].first;
            int dy = (int)cells[k].second - (int)cells[k - 1].second;
            // A sum of 1 rules out both a diagonal jump and a step that stays in place.
            EXPECT_EQ(std::abs(dx) + std::abs(dy), 1);
        }
    }
}

TEST(GridWalk, StartWalksOnlyTheClipCells) {
    GridWalk walker;
    GridWalkInit(&walker, &BOUNDS, &COUNTS);
    const MathRect clip = {100, 200, 300, 300};  // columns 1 and 2 of the top row
    const MathVec2 right = {2, 0};
    const MathVec2 inside = {150, 250};
    ASSERT_TRUE(GridWalkStart(&walker, &inside, &right, &clip));
    EXPECT_EQ(Walk(&walker), (Cells{{1, 0}, {2, 0}}));
    // The failed last step leaves the walker on the last cell it visited, column 2 of row 0.
    MathRect cell;
    GridWalkGetCell(&walker, &cell);
    EXPECT_EQ(cell.x0, 200.0f);
    EXPECT_EQ(cell.y0, 200.0f);
    EXPECT_EQ(cell.x1, 300.0f);
    EXPECT_EQ(cell.y1, 300.0f);

    const MathVec2 outsideGrid = {-50, 250};  // enters at column 0, outside the clip cells
    EXPECT_FALSE(GridWalkStart(&walker, &outsideGrid, &right, &clip));

    // Unbounded: with the whole grid as the clip, from outside it, to the bottom edge.
    const MathVec2 downLeft = {-1, -1};
    const MathVec2 aboveRight = {450, 330};
    // The ray follows y = x - 120. It enters at (400, 280), crosses y = 200 at x = 320, x = 300 at
    // y = 180, y = 100 at x = 220 and x = 200 at y = 80, then leaves through the bottom at x =
    // 120.
    ASSERT_TRUE(GridWalkStart(&walker, &aboveRight, &downLeft, &BOUNDS));
    EXPECT_EQ(Walk(&walker), (Cells{{3, 0}, {3, 1}, {2, 1}, {2, 2}, {1, 2}}));
}

TEST(GridWalkDeathTest, EmptyGridIsFatal) {
    GridWalk walker;
    const GridWalkCounts none = {0, 3};
    EXPECT_DEATH(GridWalkInit(&walker, &BOUNDS, &none), "Assertion: counts->x && counts->y\n");
}

}  // namespace
