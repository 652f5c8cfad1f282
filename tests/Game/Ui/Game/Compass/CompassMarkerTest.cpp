/*
 * Checks where map markers land on the compass, how opaque they are, which of them are drawn and
 * which one a point or a world position picks. The tests fill the global g_fakeCompassReads first,
 * because CompassMarkerCreate takes its markers from there, and call CompassMarkerUpdate with the
 * centre and the north direction before they read positions or alphas back through
 * CompassMarkerGetView. Later edits of the fake are announced with CompassMarkerChanged for one
 * id, or with CompassMarkerRecheck for explored land.
 */
#include "Game/Ui/Game/Compass/CompassMarker.h"

#include <gtest/gtest.h>

#include "support/fakes/FakeCompassReads.h"

using ICompass::Rect;
using ICompass::Vec2;

// The compass's map markers over knobs of the character client's markers and explored map
// (support/fakes/FakeCompassReads.h).

namespace {

// The centre is (100, 120) and the side 200. The range of 4500 world units covers 0.40625 of the
// side, 81.25 frame units, so one frame unit is about 55 world units.
constexpr Rect RECT = {0, 20, 200, 220};
constexpr Vec2 NORTH = {0, 1};
constexpr uint32_t SHOWN = COMPASS_MARKER_ON_COMPASS;

class CompassMarkers : public ::testing::Test {
protected:
    void SetUp() override {
        FakeCompassReadsReset();
        // A map of 64 x 64 texels (two by two blocks) whose lower-left block alone is explored.
        g_fakeCompassReads.mapX1 = g_fakeCompassReads.mapY1 = 64 * 96;
        g_fakeCompassReads.placeX1 = g_fakeCompassReads.placeY1 = 64;
        g_fakeCompassReads.exploredWidth = g_fakeCompassReads.exploredHeight = 2;
        g_fakeCompassReads.explored = {false, false, true, false};  // row 1 is the map's south
    }
    void TearDown() override { FakeCompassReadsReset(); }
};

TEST_F(CompassMarkers, ExploredLandOrTheAlwaysBitShowsAMarker) {
    struct Case { const char* name; float x, y; uint32_t flags; bool visible; };
    // A block is 32 texels of 96 units, 3072 units wide, so 1000 falls in the first block and 5000
    // in the second on either axis. The always bit overrides exploration but does not stand in for
    // the compass bit.
    const Case cases[] = {
        {"explored block", 1000, 1000, SHOWN, true},
        {"unexplored block", 5000, 5000, SHOWN, false},
        {"unexplored, flag bit 0", 5000, 5000, SHOWN | COMPASS_MARKER_ALWAYS, true},
        {"not for the compass", 1000, 1000, COMPASS_MARKER_ALWAYS, false},
        {"off the grid: hidden, not fatal", -90000, 1000, SHOWN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CompassMarkerIsVisible(ICompass::MarkerInfo{7, c.x, c.y, 0, c.flags, 0}), c.visible);
    }
    g_fakeCompassReads.exploredWidth = 0;  // no explored data: everything counts as explored
    EXPECT_TRUE(CompassMarkerIsVisible(ICompass::MarkerInfo{7, 5000, 5000, 0, SHOWN, 0}));
}

TEST_F(CompassMarkers, RimAndMidRangeAlphas) {
    const uint32_t always = SHOWN | COMPASS_MARKER_ALWAYS;
    // Seen from the centre (1000, 1000), the markers lie 4500 east, 2250 north and 20000 east: on
    // the edge, at half range and far outside.
    g_fakeCompassReads.markers = {{1, {1000 + 4500, 1000, always}}, {2, {1000, 1000 + 2250, always}},
                                  {3, {1000 + 20000, 1000, always}}};
    CCompassMarker* markers = CompassMarkerCreate(RECT);
    CompassMarkerUpdate(markers, Vec2{1000, 1000}, NORTH);
    EXPECT_EQ(CompassMarkerGetView(markers, 1).alpha, 191u);  // exactly at the edge
    EXPECT_EQ(CompassMarkerGetView(markers, 2).alpha, 158u);  // half range
    CompassMarkerView far = CompassMarkerGetView(markers, 3);
    EXPECT_EQ(far.alpha, 191u);
    EXPECT_NEAR(far.frame.x, (0.40625f + 0.5f) * 200, 1e-3);  // on the rim
    // The highlight is set between two updates, and the second one raises marker 2 from 158 to
    // full alpha.
    CompassMarkerSetHighlight(markers, 2);
    CompassMarkerUpdate(markers, Vec2{1000, 1000}, NORTH);
    EXPECT_EQ(CompassMarkerGetView(markers, 2).alpha, 255u);
    CompassMarkerFree(markers);
}

TEST_F(CompassMarkers, HugeIdsTakeNoTable) {
    // A table indexed by id would need billions of entries here, so lookup has to work from the
    // ids present. Slots do not follow the listing order: the larger id comes first yet gets slot
    // 1.
    g_fakeCompassReads.markers = {{0xFFFFFFFFu, {1000, 1000, SHOWN}}, {0x7FFFFFF0u, {1100, 1000, SHOWN}}};
    CCompassMarker* markers = CompassMarkerCreate(RECT);
    CompassMarkerUpdate(markers, Vec2{1000, 1000}, NORTH);
    EXPECT_TRUE(CompassMarkerGetView(markers, 0xFFFFFFFFu).drawn);
    EXPECT_EQ(CompassMarkerGetView(markers, 0xFFFFFFFFu).slot, 1u);
    EXPECT_EQ(CompassMarkerGetView(markers, 0x7FFFFFF0u).slot, 0u);
    EXPECT_FALSE(CompassMarkerGetView(markers, 5).known);
    EXPECT_EQ(CompassMarkerSheetCount(markers), 1u);
    CompassMarkerFree(markers);
}

TEST_F(CompassMarkers, RemovedMarkerStopsDrawingAndKeepsItsSlot) {
    g_fakeCompassReads.markers = {{4, {1000, 1000, SHOWN}}};
    CCompassMarker* markers = CompassMarkerCreate(RECT);
    g_fakeCompassReads.markers.clear();
    CompassMarkerChanged(markers, 4);
    CompassMarkerUpdate(markers, Vec2{1000, 1000}, NORTH);
    EXPECT_FALSE(CompassMarkerGetView(markers, 4).drawn);
    g_fakeCompassReads.markers = {{4, {1200, 1000, SHOWN}}, {9, {1000, 1000, SHOWN}}};
    // Marker 9 is announced first on purpose. Had the removal given slot 0 back, 9 would take it
    // and 4 would come back with another slot.
    CompassMarkerChanged(markers, 9);
    CompassMarkerChanged(markers, 4);
    EXPECT_EQ(CompassMarkerGetView(markers, 4).slot, 0u);
    EXPECT_EQ(CompassMarkerGetView(markers, 9).slot, 1u);
    CompassMarkerFree(markers);
}

TEST_F(CompassMarkers, PickingByPointAndByWorldPosition) {
    g_fakeCompassReads.markers = {{1, {1000, 1000, SHOWN}}, {2, {1000 + 400, 1000, SHOWN}}, {3, {5000, 5000, SHOWN}}};
    CCompassMarker* markers = CompassMarkerCreate(RECT);
    CompassMarkerUpdate(markers, Vec2{1000, 1000}, NORTH);
    Vec2 at{};
    // Markers 1 and 2 stand at x 100 and about 107.2, both within the pick radius of 9.375 around
    // x 101, so the nearer one has to win. The point handed back is the marker's own place, not
    // the one asked about.
    EXPECT_EQ(CompassMarkerAtPoint(markers, Vec2{101, 120}, &at), 1u);
    EXPECT_NEAR(at.x, 100, 1e-3);
    EXPECT_EQ(CompassMarkerAtPoint(markers, Vec2{100, 150}, &at), 0u);  // 30 units off: past 3/64 of 200
    // Marker 2 is 150 units away and marker 1 is 250, both in reach, so this too tests that the
    // nearest wins.
    EXPECT_EQ(CompassMarkerNearWorld(markers, Vec2{1000 + 250, 1000}), 2u);
    EXPECT_EQ(CompassMarkerNearWorld(markers, Vec2{1000, 1000 + 600}), 0u);  // past about 519 units
    EXPECT_EQ(CompassMarkerNearWorld(markers, Vec2{5000, 5000}), 0u);        // hidden in unexplored land
    g_fakeCompassReads.explored = {true, true, true, true};
    CompassMarkerRecheck(markers);
    EXPECT_EQ(CompassMarkerNearWorld(markers, Vec2{5000, 5000}), 3u);
    CompassMarkerFree(markers);
}

}  // namespace
