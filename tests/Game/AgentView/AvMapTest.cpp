// The map state, the explored trail and the timed decals.
#include "Game/AgentView/AvMap.h"
#include "Game/AgentView/AvTestWorld.h"

namespace {

// Checks three kinds of per-map state: the map's type, the grid of explored cells and the decals
// that age with each update. The fixture gives the fake map a fixed size before starting the
// trail, because the grid's dimensions come from it. Tests that shut the views down start them
// again before ending.
class AvMapTest : public CAvTest {
protected:
    void SetUp() override {
        CAvTest::SetUp();
        FakeMapSetRect({0, 0, 11520, 5760});
        AvTrailInit();
    }

    uint16_t Cell(uint32_t column, uint32_t row) {
        uint32_t width, height;
        const uint16_t* cells = AvTrailGetGrid(&width, &height);
        return cells[row * width + column];
    }
};

TEST_F(AvMapTest, TheMapTypeLivesFromMapStartToMapEnd) {
    // The fixture's map has to end first, so that the next AvInit reads the values set here.
    AvShutdown();
    g_fakeAv.mapType = 0;
    g_fakeAv.missionId = 12;
    AvInit();
    EXPECT_EQ(AvMapGetType(), 0u);
    AvShutdown();
    EXPECT_EQ(AvMapGetType(), 2u);
    EXPECT_EQ(AvMapGetMissionFlags(), 0u);
    AvInit();
}

TEST_F(AvMapTest, TheTrailGridCoversTheMap) {
    uint32_t width, height;
    AvTrailGetGrid(&width, &height);
    EXPECT_EQ(width, 11u);  // floor(11520 / 1152) + 1
    EXPECT_EQ(height, 6u);
}

TEST_F(AvMapTest, AMarkIsKeptUnlessARecordedNeighbourLiesNearer) {
    // A recorded cell holds 0x8000, the y offset within the cell shifted left by 6, and the x
    // offset, both in steps of 18 (1152 / 64): 100 gives 5, and 1300 - 1152 = 148 gives 8.
    struct Mark {
        const char* name;
        float x, y;
        uint32_t column, row;
        uint16_t cell;
    } marks[] = {
        {"first point of a cell", 100, 100, 0, 0, 0x8000 | 5 << 6 | 5},
        {"same cell again", 300, 300, 0, 0, 0x8000 | 5 << 6 | 5},
        {"a neighbour nearer than 1152", 1200, 100, 1, 0, 0},
        {"a neighbour farther than 1152", 1300, 100, 1, 0, 0x8000 | 5 << 6 | 8},
        {"right edge", 11520, 100, 10, 0, 0},
        {"bottom edge", 100, 5760, 0, 5, 0},
        {"outside", -1, 100, 0, 0, 0x8000 | 5 << 6 | 5},
    };
    // The rows share one grid, so their order matters: x 1200 is refused only because the point at
    // 100 is already recorded.
    for (const Mark& m : marks) {
        SCOPED_TRACE(m.name);
        const float position[2] = {m.x, m.y};
        AvTrailMark(position);
        EXPECT_EQ(Cell(m.column, m.row), m.cell);
    }
}

TEST_F(AvMapTest, AClassOneDecalFadesOutAndGoes) {
    FakeAvOverlay overlay;
    AvDecalAdd(1, overlay.Handle(), AV_DECAL_SHOW | AV_DECAL_FADE_OUT);
    AvDecalUpdate(0.001f);
    EXPECT_EQ(overlay.shown, 1);
    EXPECT_EQ(overlay.alpha, -1);  // black at 128 as it was made
    AvDecalUpdate(24.999f);
    EXPECT_EQ(overlay.alpha, 64);
    EXPECT_EQ(AvDecalCount(), 1u);
    AvDecalUpdate(6);
    EXPECT_EQ(overlay.shown, 0);
    EXPECT_TRUE(overlay.closed);
    EXPECT_EQ(AvDecalCount(), 0u);
}

TEST_F(AvMapTest, RemovingADecalExaminesTheOneMovedIntoItsPlace) {
    FakeAvOverlay a, b, c;
    AvDecalAdd(1, a.Handle(), 0);
    AvDecalAdd(0, b.Handle(), AV_DECAL_FADE_IN);
    AvDecalUpdate(20);
    AvDecalAdd(1, c.Handle(), AV_DECAL_FADE_IN);  // last: moves into a's place
    // Now a is 30.5 s old and goes, while c is only 10.5 s old. c gets its alpha in this same pass
    // only if the slot it moved into is looked at again.
    AvDecalUpdate(10.5f);
    EXPECT_TRUE(a.closed);
    EXPECT_FALSE(c.closed);
    EXPECT_EQ(c.alpha, 128);  // its fade-in (0 to 0) is over
    EXPECT_EQ(AvDecalCount(), 2u);
    AvShutdown();
    EXPECT_TRUE(b.closed && c.closed);
    AvInit();
}

}  // namespace
