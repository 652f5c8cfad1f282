#include "Engine/Agent/AgMap.h"

#include <gtest/gtest.h>

#include <cmath>

#include "Engine/Agent/AgApi.h"

namespace {

// A grid of cells -2 to 3 in x and -1 to 1 in y.
struct TestGrid {
    TestGrid() {
        AgentMapInit(&map);
        map.SetDims({-2, -1, 4, 2});
    }
    ~TestGrid() { AgentMapFree(&map); }
    AgentMap map;
};

TEST(AgentMap, CellRectsCoverWhatTheCircleTouches) {
    struct Case {
        float x, y, r;
        AgentCellRect want;
    };
    const Case CASES[] = {
        {100, 100, 50, {0, 0, 1, 1}},           // inside one cell
        {2048, 100, 0, {0, 0, 2, 1}},           // on an edge: both sides
        {-100, 2000, 50, {-1, 0, 0, 2}},        // reaches over into the next row
        {0, 0, 1e9f, {-128, -128, 127, 127}},   // saturates instead of wrapping round
        {0, 0, NAN, {-128, -128, -128, -128}},  // nothing
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.r);
        EXPECT_EQ(AgentMapCellRect(AgentPoint{c.x, c.y, 0, 0}, c.r), c.want);
    }
}

TEST(AgentMap, MoveLinksTheNewCellsAndReportsAChange) {
    TestGrid grid;
    AgentCellRect stored = {};
    EXPECT_EQ(grid.map.Move(0, 7, &stored, {0, 0, 2, 1}), 1u);
    EXPECT_TRUE(grid.map.CellAt(0, 1, 0)->Test(7));
    EXPECT_FALSE(grid.map.CellAt(1, 1, 0)->Test(7));  // the other layer is apart
    EXPECT_EQ(grid.map.Move(0, 7, &stored, {0, 0, 2, 1}), 0u);
    EXPECT_EQ(grid.map.Move(0, 7, &stored, {1, 0, 3, 1}), 1u);
    EXPECT_FALSE(grid.map.CellAt(0, 0, 0)->Test(7));
    EXPECT_TRUE(grid.map.CellAt(0, 2, 0)->Test(7));
}

TEST(AgentMap, RectanglesAreClampedToTheGrid) {
    TestGrid grid;
    AgentCellRect stored = {};
    grid.map.Move(1, 7, &stored, {-10, -10, 10, 0});
    EXPECT_EQ(stored, (AgentCellRect{-2, -1, 4, 0}));
    BitArray found;
    grid.map.Query(&found, 1, {3, -5, 9, 5});
    EXPECT_TRUE(found.Test(7));
    EXPECT_DEATH(grid.map.Link(1, 8, {-3, 0, 0, 1}), "rect.x0 >= m_dims.x0");
}

// A grid that leaves out cell 0 still takes a new agent, whose stored rectangle is the
// empty {0, 0, 0, 0}.
TEST(AgentMap, AGridWithoutCellZeroTakesNewAgents) {
    AgentMap map;
    AgentMapInit(&map);
    map.SetDims({2, 2, 5, 5});
    AgentCellRect stored = {};
    EXPECT_EQ(map.Move(0, 7, &stored, {3, 3, 4, 4}), 1u);
    EXPECT_TRUE(map.CellAt(0, 3, 3)->Test(7));
    AgentMapFree(&map);
}

TEST(AgentMap, EmptiedCellsDropTheirWords) {
    TestGrid grid;
    grid.map.Link(0, 3, {0, 0, 1, 1});
    grid.map.Link(0, 40, {0, 0, 1, 1});
    const BitArray* cell = grid.map.CellAt(0, 0, 0);
    EXPECT_EQ(cell->Count(), 2u);
    grid.map.Unlink(0, 40, {0, 0, 1, 1});
    EXPECT_EQ(cell->Count(), 1u);
    grid.map.Unlink(0, 3, {0, 0, 1, 1});
    EXPECT_EQ(cell->Count(), 0u);
}

TEST(AgentMap, QueryUnitesTheCellsOfALayer) {
    TestGrid grid;
    grid.map.Link(0, 3, {0, 0, 1, 1});
    grid.map.Link(0, 70, {1, 0, 2, 1});
    grid.map.Link(0, 9, {3, 1, 4, 2});  // outside the query
    grid.map.Link(1, 5, {0, 0, 1, 1});  // other layer
    BitArray found;
    found.SetBit(100);  // emptied first
    grid.map.Query(&found, 0, {0, 0, 2, 1});
    EXPECT_EQ(found.Count(), 3u);
    for (uint32_t agent = 0; agent < 128; ++agent) EXPECT_EQ(found.Test(agent), agent == 3 || agent == 70) << agent;
}

TEST(AgentMap, PointsOutsideTheGridAreFatal) {
    TestGrid grid;
    grid.map.AssertInside(AgentPoint{-4096, 4096, 0, 0});  // the edges belong to it
    EXPECT_DEATH(grid.map.AssertInside(AgentPoint{-4097, 0, 0, 0}), "point.position.x >= m_dims.x0 \\* CELL_SIZE");
    EXPECT_DEATH(grid.map.AssertInside(AgentPoint{0, 4097, 0, 0}), "point.position.y <= m_dims.y1 \\* CELL_SIZE");
}

}  // namespace
