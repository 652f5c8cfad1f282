/*
 * Checks how the map camera picks the mission's rectangle on the world map, clamps and zooms the
 * view, converts points and follows the focus. The fixture fills the global fake map reads, a test
 * adjusts them, and Make then creates the camera; the rectangles are ready right after creation,
 * so whatever shapes them must be set before Make. The focus is read later, on the follow calls.
 * Tests look at m_smooth.value for where the view is and at m_smooth.target for where it has been
 * sent.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Base/Rtl/Math.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Map/GmMapCamera.h"
#include "support/fakes/FakeGmMapReads.h"

namespace {

constexpr uint32_t MISSION = 12;

// Pairs GmMapCameraCreate with GmMapCameraDestroy, so a camera is released even when a test leaves
// early.
struct CameraDeleter {
    void operator()(CGmMapCamera* c) const { GmMapCameraDestroy(c); }
};
using Camera = std::unique_ptr<CGmMapCamera, CameraDeleter>;

class GmMapCameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeGmMapReset();
        g_fakeGmMap.mission = MISSION;
        g_fakeGmMap.mapType = MISSION_MAP_GAME;
        g_fakeGmMap.mapRect = {-9600, -4800, 9600, 4800};  // 200 x 100 map pixels
        ConstMissionClientData& m = FakeGmMapMission(MISSION);
        m.region = 1;
        m.mapX = 700;
        m.mapY = 900;
        // The order is x0, y0, x1, y1. The 200 x 100 size matches mapRect at 96 world units a map
        // pixel, so world x lands on map x 1000 + (x + 9600) / 96.
        const uint32_t rect[4] = {1000, 2000, 1200, 2100};
        std::copy(rect, rect + 4, m.rectB);
    }
    // The fakes are global: without this reset a test's bounds, zoom or focus would leak into
    // whatever runs next.
    void TearDown() override { FakeGmMapReset(); }

    // No frame lays the camera out here, so the size is written straight into it; it must be in
    // place before a call that clamps or converts points.
    static Camera Make(bool inset, MathVec2 size) {
        Camera c{GmMapCameraCreate(1, inset)};
        c->m_size = size;
        return c;
    }
};

TEST_F(GmMapCameraTest, AnEmptyMissionRectangleCentresOnTheMissionsWorldMapPosition) {
    // Four zero sides make the rectangle empty, and creation falls back to mapX and mapY, a
    // rectangle without extent at (700, 900).
    std::fill(FakeGmMapMission(MISSION).rectB, FakeGmMapMission(MISSION).rectB + 4, 0u);
    Camera c = Make(false, {400, 300});
    EXPECT_EQ(c->m_missionRect.x0, 700u);
    EXPECT_EQ(c->m_missionRect.y1, 900u);
    // A point never overlaps the world, so the view is pinned to it whatever it is asked.
    c->SetTarget({5, 5}, true);
    EXPECT_FLOAT_EQ(c->m_smooth.value.x, 700.0f);
    EXPECT_FLOAT_EQ(c->m_smooth.value.y, 900.0f);
    EXPECT_FLOAT_EQ(GmMapCameraGetFocus(c.get()).x, 700.0f);
}

// The centre may come no nearer to a bound than half the view divided by the zoom. At zoom 1 a 400
// x 300 view keeps x within 200..2800 and y within 150..2050, so (-50, 5000) becomes (200, 2050).
// At zoom 2 the half width is 100, which moves the right limit to 2900. An axis whose view is as
// long as the bounds or longer sits at their middle, here y 1100.
TEST_F(GmMapCameraTest, ClampKeepsTheViewInsideTheBoundsAndPinsAnAxisItCovers) {
    g_fakeGmMap.worldBounds[0] = 0;
    g_fakeGmMap.worldBounds[1] = 0;
    g_fakeGmMap.worldBounds[2] = 3000;
    g_fakeGmMap.worldBounds[3] = 2200;
    struct Case {
        float zoom;
        MathVec2 size, point, want;
    } cases[] = {
        {1.0f, {400, 300}, {1500, 1000}, {1500, 1000}},
        {1.0f, {400, 300}, {-50, 5000}, {200, 2050}},
        {1.0f, {400, 300}, {2990, 10}, {2800, 150}},
        {1.0f, {400, 2400}, {10, 10}, {200, 1100}},     // the height covers the bounds: pinned
        {2.0f, {400, 4400}, {2990, 10}, {2900, 1100}},  // 4400 / 2 = 2200 still covers them
    };
    for (const Case& k : cases) {
        g_fakeGmMap.zoom = k.zoom;
        Camera c = Make(false, k.size);
        const MathVec2 got = GmMapCameraClamp(c.get(), k.point);
        EXPECT_FLOAT_EQ(got.x, k.want.x) << k.point.x;
        EXPECT_FLOAT_EQ(got.y, k.want.y) << k.point.y;
    }
}

// Both cameras store their zoom in the same place, so setting it through the inset changes the
// floating map's zoom while the inset itself goes on drawing at 1.
TEST_F(GmMapCameraTest, ZoomStaysWithinItsRangeAndTheInsetAlwaysDrawsAtOne) {
    Camera floating = Make(false, {400, 300});
    Camera inset = Make(true, {400, 300});
    GmMapCameraSetZoom(floating.get(), 0.25f);
    EXPECT_FLOAT_EQ(floating->Zoom(), GM_MAP_ZOOM_MIN);
    GmMapCameraSetZoom(floating.get(), 9.0f);
    EXPECT_FLOAT_EQ(floating->Zoom(), GM_MAP_ZOOM_MAX);
    GmMapCameraSetZoom(inset.get(), 2.0f);
    EXPECT_FLOAT_EQ(g_fakeGmMap.zoom, 2.0f);  // kept for the floating map
    EXPECT_FLOAT_EQ(inset->Zoom(), 1.0f);
    EXPECT_FALSE(inset->IsFloating());
    // The inset ignores any target: it shows the centre of the mission area.
    inset->SetTarget({0, 0}, false);
    EXPECT_FLOAT_EQ(inset->m_smooth.value.x, 1100.0f);
    EXPECT_FLOAT_EQ(inset->m_smooth.value.y, 2050.0f);
}

// Screen points run from -1 to 1 with y upwards, while map y grows downwards. At zoom 2 the 400 x
// 300 view shows 200 x 150 map pixels, so the corner (1, 1) lies 100 to the right of the centre
// and 75 above it.
TEST_F(GmMapCameraTest, ScreenPointsBecomeWorldPointsThatMapBackToThem) {
    g_fakeGmMap.zoom = 2.0f;
    Camera c = Make(false, {400, 300});
    c->SetTarget({1100, 2050}, true);
    const MathVec2 m = GmMapCameraScreenToMap(c.get(), {1.0f, 1.0f});
    EXPECT_FLOAT_EQ(m.x, 1100.0f + 100.0f);
    EXPECT_FLOAT_EQ(m.y, 2050.0f - 75.0f);
    const MathVec2 w = GmMapCameraMapToWorld(c.get(), m);
    MathVec2 back;
    // GmMapWorldToMap is the inverse of GmMapCameraMapToWorld only for the same mission rectangle,
    // hence the camera's own is passed.
    GmMapWorldToMap(&back, c->m_missionRect, w);
    EXPECT_NEAR(back.x, m.x, 1e-3f);
    EXPECT_NEAR(back.y, m.y, 1e-3f);
}

// For an observer the rectangle keeps its size from mapRect, 19200 / 96 by 9600 / 96, but starts
// at 0 instead of at rectB's corner, and the bounds end with it.
TEST_F(GmMapCameraTest, AnOwnImageMapIsItsOwnWorldFromTheOrigin) {
    g_fakeGmMap.observer = true;
    Camera c = Make(false, {64, 64});
    EXPECT_EQ(c->m_missionRect.x0, 0u);
    EXPECT_EQ(c->m_missionRect.x1, 200u);
    EXPECT_EQ(c->m_missionRect.y1, 100u);
    EXPECT_EQ(c->m_bounds.x1, 200u);
}

TEST_F(GmMapCameraTest, ObservingTheMapWaitsSixSecondsAfterADragBeforeFollowing) {
    // Bounds this wide leave both 1100 and the later target of about 1308 unclamped, so the
    // expectations see the follow rule alone.
    g_fakeGmMap.worldBounds[2] = 5000;
    g_fakeGmMap.worldBounds[3] = 5000;
    Camera c = Make(false, {400, 300});
    c->SetTarget({1100, 2050}, true);
    GmMapFollow follow;
    follow.lastFocus = GmMapCameraGetFocus(c.get());
    follow.dragging = true;
    // A call made while dragging refills the hold time; it runs down only in the calls after the
    // drag has ended.
    GmMapCameraFollow(c.get(), &follow, 0.1f, true);
    EXPECT_FLOAT_EQ(follow.hold, GM_MAP_HOLD_OBSERVING);
    follow.dragging = false;
    // The followed point leaves the inner box: the map holds still until the time is up.
    g_fakeGmMap.focusSet = true;
    g_fakeGmMap.focus = {20000, 0};  // map x 1000 + 29600 / 96, right of the inner box
    GmMapCameraFollow(c.get(), &follow, 3.0f, true);
    EXPECT_FLOAT_EQ(c->m_smooth.target.x, 1100.0f);
    // The second three seconds bring the hold to exactly 0, and the same call already sends the
    // view to the focus.
    GmMapCameraFollow(c.get(), &follow, 3.0f, true);
    EXPECT_FLOAT_EQ(follow.hold, 0.0f);
    EXPECT_NEAR(c->m_smooth.target.x, 1000.0f + 29600.0f / 96.0f, 1e-3f);
}

TEST_F(GmMapCameraTest, ObservingTheMapStaysStillWhileTheFocusIsInsideTheInnerBox) {
    g_fakeGmMap.worldBounds[2] = 5000;
    g_fakeGmMap.worldBounds[3] = 5000;
    Camera c = Make(false, {400, 300});
    c->SetTarget({1100, 2050}, true);
    GmMapFollow follow;
    g_fakeGmMap.focusSet = true;
    // World x 9600 is map x 1000 + 19200 / 96 = 1200. The inner box reaches 162.5 from the centre
    // at 1100, so the focus is still inside.
    g_fakeGmMap.focus = {9600, 0};  // 100 map pixels right of the centre, inside 200 - 300 / 8
    GmMapCameraFollow(c.get(), &follow, 0.1f, true);
    EXPECT_FLOAT_EQ(c->m_smooth.target.x, 1100.0f);
    GmMapCameraFollow(c.get(), &follow, 0.1f, false);  // playing: any move recentres
    EXPECT_FLOAT_EQ(c->m_smooth.target.x, 1100.0f);    // ... but it did not move since
    // The earlier calls left 9600 as the last focus. One hundred units more, about one map pixel,
    // is a move, and the target goes to about 1201 although the focus is still well inside the
    // box.
    g_fakeGmMap.focus = {9700, 0};
    GmMapCameraFollow(c.get(), &follow, 0.1f, false);
    EXPECT_GT(c->m_smooth.target.x, 1200.0f);
}

// The size shrinks to what was laid out, and the centre shifts by half of what was lost. Losing 50
// of 200 on the left moves it from 50 to 75, on the right to 25; losing 20 of 100 below moves it
// from 50 to 40. A laid-out edge at 0 marks the clipped side in the left and bottom cases.
TEST_F(GmMapCameraTest, TheInsetMakesUpForTheClippedPartOfItsFrame) {
    struct Case {
        MathRect laidOut;
        MathVec2 size, centre, wantSize, wantCentre;
    } cases[] = {
        {{10, 10, 210, 110}, {200, 100}, {50, 50}, {200, 100}, {50, 50}},  // unclipped
        {{0, 10, 150, 110}, {200, 100}, {50, 50}, {150, 100}, {75, 50}},   // clipped on the left
        {{10, 10, 160, 110}, {200, 100}, {50, 50}, {150, 100}, {25, 50}},  // clipped on the right
        {{10, 0, 210, 80}, {200, 100}, {50, 50}, {200, 80}, {50, 40}},     // clipped below
    };
    for (const Case& k : cases) {
        MathVec2 size = k.size, centre = k.centre;
        GmMapInsetCompensate(k.laidOut, &size, &centre);
        EXPECT_FLOAT_EQ(size.x, k.wantSize.x);
        EXPECT_FLOAT_EQ(size.y, k.wantSize.y);
        EXPECT_FLOAT_EQ(centre.x, k.wantCentre.x) << k.laidOut.x0 << " " << k.laidOut.x1;
        EXPECT_FLOAT_EQ(centre.y, k.wantCentre.y) << k.laidOut.y0;
    }
}

}  // namespace
