/*
 * Checks the rules that turn mission records and player state into what the map shows: rectangles,
 * marker positions, travel flags, ports, factions, images, trails and explored cells. Each test
 * writes records and state into the global g_fakeGmMap, and the helpers then read them back
 * through the fake. State set early in a test stays in force for its later calls, so the order of
 * the steps matters, and the fixture resets the fake so that nothing passes from one test to the
 * next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/Map/GmMapHelpers.h"
#include "support/fakes/FakeGmMapReads.h"

namespace {

class GmMapHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { FakeGmMapReset(); }
    void TearDown() override { FakeGmMapReset(); }
};

// Fills the fake's record for a mission and returns a reference to it, so a test can go on
// changing the record the helpers read. A position of (0, 0) stands for a mission without a place
// on the map. The related mission starts as MISSIONS, and a test that needs a successor overwrites
// it.
ConstMissionClientData& Place(uint32_t mission, uint32_t world, uint32_t kind, uint32_t flags, bool placed = true) {
    ConstMissionClientData& m = FakeGmMapMission(mission);
    m.region = world;
    m.kind = kind;
    m.flags = flags;
    m.mapX = placed ? 300 : 0;
    m.mapY = placed ? 400 : 0;
    m.relatedMission = MISSIONS;
    return m;
}

// Map type 0 prefers rectA and type 1 prefers rectB; a preferred rectangle of four zeros gives way
// to the other. When both are zero the result is zero too, which the position helpers treat as
// empty.
TEST_F(GmMapHelpersTest, MissionRectFollowsTheMapTypeAndFallsBackFromAnAllZeroRectangle) {
    struct Case {
        uint32_t mapType;
        uint32_t a[4], b[4];
        GmMapRect want;
    } cases[] = {
        {0, {1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 3, 4}},
        {0, {0, 0, 0, 0}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {1, {1, 2, 3, 4}, {5, 6, 7, 8}, {5, 6, 7, 8}},
        {1, {1, 2, 3, 4}, {0, 0, 0, 0}, {1, 2, 3, 4}},
        {1, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        ConstMissionClientData& m = FakeGmMapMission(7);
        std::copy(c.a, c.a + 4, m.rectA);
        std::copy(c.b, c.b + 4, m.rectB);
        g_fakeGmMap.mapType = c.mapType;
        GmMapRect r;
        GmMapGetMissionRect(&r, 7);
        EXPECT_EQ(r.x0, c.want.x0);
        EXPECT_EQ(r.y0, c.want.y0);
        EXPECT_EQ(r.x1, c.want.x1);
        EXPECT_EQ(r.y1, c.want.y1);
    }
}

TEST_F(GmMapHelpersTest, WorldToMapScalesByNinetySixAndFlipsYAndAnEmptyRectangleGivesItsOrigin) {
    g_fakeGmMap.mapRect = {-960.0f, 0.0f, 8640.0f, 9600.0f};
    MathVec2 out;
    // The world is 9600 units wide, which is 100 map points at 96 units each. For (0, 960), x is
    // 100 + 960 / 96 = 110 and y is 200 + (9600 - 960) / 96 = 290, because y is measured down from
    // the world's y1.
    GmMapWorldToMap(&out, {100, 200, 200, 300}, {0.0f, 960.0f});
    EXPECT_FLOAT_EQ(out.x, 110.0f);
    EXPECT_FLOAT_EQ(out.y, 290.0f);
    // Back: the map point names the same world point again.
    EXPECT_FLOAT_EQ((out.x - 100.0f) * 96.0f + g_fakeGmMap.mapRect.x0, 0.0f);
    EXPECT_FLOAT_EQ(g_fakeGmMap.mapRect.y1 - (out.y - 200.0f) * 96.0f, 960.0f);
    GmMapWorldToMap(&out, {0, 0, 0, 0}, {5000.0f, -70.0f});
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(out.y, 0.0f);
    // Zero width alone makes a rectangle empty, although this one is 40 high; the origin comes
    // back and the world point is ignored.
    GmMapWorldToMap(&out, {40, 50, 40, 90}, {5000.0f, -70.0f});
    EXPECT_EQ(out.x, 40.0f);
    EXPECT_EQ(out.y, 50.0f);
}

TEST_F(GmMapHelpersTest, MarkerPositionTakesThePlaceThenTheRectangleCentreElseInfinity) {
    g_fakeGmMap.world = 1;
    const GmMapRect current = {0, 0, 100, 100};
    ConstMissionClientData& m = Place(9, 1, 4, 0);
    MathVec2 p;
    GmMapGetMissionMarkerPos(&p, current, 9);
    EXPECT_EQ(p.x, 300.0f);
    // The marker sits 35 above the place, 400 - 35. The place also lies outside the 100 by 100
    // rectangle, so the position is not clipped to it.
    EXPECT_EQ(p.y, 365.0f);
    m.mapX = m.mapY = 0;
    m.rectA[0] = 10, m.rectA[1] = 20, m.rectA[2] = 31, m.rectA[3] = 41;
    GmMapGetMissionMarkerPos(&p, current, 9);
    // The centre is rounded down to whole numbers: (10 + 31) / 2 gives 20 and (20 + 41) / 2 gives
    // 30. The offset of 35 is not applied to a centre.
    EXPECT_EQ(p.x, 20.0f);
    EXPECT_EQ(p.y, 30.0f);
    // Each step spoils one input: a mission number equal to MISSIONS, an empty current rectangle,
    // then a mission belonging to another world. The world change persists, so that step has to
    // come last.
    for (int step = 0; step < 3; ++step) {
        GmMapRect rect = current;
        uint32_t mission = 9;
        if (step == 0) mission = MISSIONS;
        if (step == 1) rect = {5, 5, 5, 9};
        if (step == 2) g_fakeGmMap.world = 2;
        GmMapGetMissionMarkerPos(&p, rect, mission);
        EXPECT_TRUE(std::isinf(p.x) && std::isinf(p.y)) << step;
    }
}

// The result is a bit mask. An ordinary unlocked place gets all three bits, 7, while a locked one
// gets only bit 4, and only as the quest's target. Kind 2 needs no place on the map and gets just
// bit 4, kind 17 gets just bit 2, and kind 14 gets nothing even when unlocked and wanted by the
// quest.
TEST_F(GmMapHelpersTest, TravelFlagsByKindLockAndQuest) {
    struct Case {
        const char* name;
        uint32_t kind, flags;
        bool unlocked, placed, quest;
        uint32_t want;
    } cases[] = {
        {"plain unlocked", 4, 0, true, true, false, 7},
        {"plain locked", 4, 0, false, true, false, 0},
        {"locked quest target shows", 4, 0, false, true, true, 4},
        {"hidden flag", 4, 0x20, true, true, false, 0},
        {"unplaced", 4, 0, true, false, false, 0},
        {"kind 2 unlocked", 2, 0, true, false, false, 4},
        {"kind 2 locked", 2, 0, false, true, false, 0},
        {"kind 2 locked quest", 2, 0, false, true, true, 4},
        {"kind 14", 14, 0, true, true, true, 0},
        {"kind 17 unlocked", 17, 0, true, true, false, 2},
        {"kind 18 locked", 18, 0, false, true, false, 0},
        {"ports count as unlocked", 4, 0x10000, false, true, false, 7},
    };
    for (const Case& c : cases) {
        // All cases reuse mission 30, so without this reset an unlocked bit or quest from one case
        // would change the next.
        FakeGmMapReset();
        Place(30, 1, c.kind, c.flags, c.placed);
        if (c.unlocked) g_fakeGmMap.unlocked.SetBit(30);
        if (c.quest) g_fakeGmMap.questMission = 30;
        EXPECT_EQ(GmMapGetTravelFlags(30), c.want) << c.name;
    }
}

// With flag 0x8000000 set, the related mission decides both the kind and the lock. The 2 comes
// from kind 17 of mission 41, and unlocking only mission 40 leaves the flags at 0.
TEST_F(GmMapHelpersTest, TravelFlagsOfASuccessorPlaceAreThoseOfItsSuccessor) {
    Place(40, 1, 4, 0x8000000).relatedMission = 41;
    Place(41, 1, 17, 0);
    g_fakeGmMap.unlocked.SetBit(41);
    EXPECT_EQ(GmMapGetTravelFlags(40), 2u);
    g_fakeGmMap.unlocked.Clear(41);
    g_fakeGmMap.unlocked.SetBit(40);
    EXPECT_EQ(GmMapGetTravelFlags(40), 0u);
}

TEST_F(GmMapHelpersTest, PortListTakesTheUnlockedChapterPortsThenTheFirstChaptersPort) {
    for (uint32_t port : {248u, 55u, 194u, 449u, 857u}) Place(port, port == 248 ? 1 : 3, 4, 0);
    Array<uint32_t> list;
    // A leftover entry shows that the call replaces the list's contents instead of adding to them.
    list.Add(99);
    GmMapGetPortList(1, &list);
    EXPECT_EQ(list.Count(), 0u);  // nothing unlocked: not even the first chapter's port

    g_fakeGmMap.unlocked.SetBit(55);
    g_fakeGmMap.unlocked.SetBit(449);
    GmMapGetPortList(1, &list);
    ASSERT_EQ(list.Count(), 3u);
    // The order is the helper's own, not that of the numbers or of unlocking: 449 comes before 55.
    // Port 248 closes the list although its own bit was never set.
    EXPECT_EQ(list[0], 449u);
    EXPECT_EQ(list[1], 55u);
    EXPECT_EQ(list[2], 248u);

    // The late port follows when its world is among the ports and its bit is set.
    g_fakeGmMap.unlocked.SetBit(857);
    GmMapGetPortList(1, &list);
    ASSERT_EQ(list.Count(), 4u);
    EXPECT_EQ(list[3], 857u);

    // Observing empties the list even though three ports are still unlocked.
    g_fakeGmMap.observer = true;
    GmMapGetPortList(1, &list);
    EXPECT_EQ(list.Count(), 0u);
    g_fakeGmMap.observer = false;

    g_fakeGmMap.pvp = true;
    g_fakeGmMap.unlocked.Clear(857);
    GmMapGetPortList(1, &list);
    ASSERT_EQ(list.Count(), 1u);
    // Ports 55 and 449 are still unlocked but are left out in PvP, where only 248 remains, and
    // only when asking for its own world, 1.
    EXPECT_EQ(list[0], 248u);
    GmMapGetPortList(3, &list);
    EXPECT_EQ(list.Count(), 0u);
}

// In world 2 a faction of 4 with no threshold stays 4. With a threshold of 10 it becomes 1 while
// the frontier value is 5, and 0 once that value reaches 10. In world 1 the answer is 4 although
// the record says 1.
TEST_F(GmMapHelpersTest, FrontierFactionAndColour) {
    struct Case {
        uint32_t world, faction, threshold, frontier, want;
    } cases[] = {
        {2, 0, 0, 0, 0}, {2, 1, 50, 0, 1}, {2, 4, 0, 0, 4}, {2, 4, 10, 5, 1}, {2, 4, 10, 10, 0}, {1, 1, 0, 0, 4},
    };
    for (const Case& c : cases) {
        ConstMissionClientData& m = Place(60, c.world, 4, 0);
        m.value11 = c.faction;
        m.value10 = c.threshold;
        g_fakeGmMap.frontier = c.frontier;
        EXPECT_EQ(GmMapGetMissionFaction(60), c.want) << c.world << "/" << c.faction << "/" << c.threshold;
    }
    EXPECT_EQ(GmMapFactionColor(0), 1u);
    EXPECT_EQ(GmMapFactionColor(1), 2u);
    EXPECT_EQ(GmMapFactionColor(4), 5u);
}

// The state builds up from call to call: map type 1 with flag 0x40000 selects the mission's image,
// type 0 does not, and observing selects it even with type 0. The trail needs a non-zero first
// argument and is suppressed by that same flag value.
TEST_F(GmMapHelpersTest, OwnImageAndTrail) {
    Place(70, 1, 4, 0).file = 1234;
    g_fakeGmMap.mission = 70;
    g_fakeGmMap.mapType = 1;
    g_fakeGmMap.missionFlags = 0x40000;
    EXPECT_TRUE(GmMapUsesMissionImage());
    g_fakeGmMap.mapType = 0;
    EXPECT_FALSE(GmMapUsesMissionImage());
    g_fakeGmMap.observer = true;
    EXPECT_TRUE(GmMapUsesMissionImage());
    EXPECT_TRUE(GmMapShowsTrail(1, 0));
    EXPECT_FALSE(GmMapShowsTrail(0, 0));
    EXPECT_FALSE(GmMapShowsTrail(1, 0x40000));
}

TEST_F(GmMapHelpersTest, ExploredCellsAndPointsOffTheGridCountAsUnexplored) {
    // With no grid the answer is explored, the opposite of the fog's own grid lookup, where a
    // missing grid counts as nothing explored.
    EXPECT_TRUE(GmMapIsExplored({5000.0f, 5000.0f}));  // no data: all explored
    g_fakeGmMap.exploredSize[0] = 32;
    g_fakeGmMap.exploredSize[1] = 2;
    g_fakeGmMap.explored.SetBit(1 * 32 + 3);
    // Cells are 32 units wide: x = 127.5 is still column 3 and y = 32 is row 1, which is bit 35.
    // At x = 128 column 4 begins.
    EXPECT_TRUE(GmMapIsExplored({3 * 32 + 31.5f, 32.0f}));
    EXPECT_FALSE(GmMapIsExplored({4 * 32.0f, 32.0f}));
    // A server marker or party flag beyond the grid, or left of it, is simply unexplored.
    EXPECT_FALSE(GmMapIsExplored({32 * 32.0f, 0.0f}));
    EXPECT_FALSE(GmMapIsExplored({0.0f, 2 * 32.0f}));
    EXPECT_FALSE(GmMapIsExplored({-1.0f, 0.0f}));
    // Converting a huge value or NaN to an integer is undefined in C++, so the range has to be
    // checked on the float before a cell index is computed.
    EXPECT_FALSE(GmMapIsExplored({1e30f, 1e30f}));
    EXPECT_FALSE(GmMapIsExplored({NAN, 0.0f}));
}

}  // namespace
