#include <gtest/gtest.h>

#include "Base/Rtl/Math.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Map/GmMapWorldCore.h"
#include "support/fakes/FakeGmMapReads.h"

namespace {

constexpr GmMapRect SMALL = {286, 190, 1536, 1440};  // world 1
constexpr GmMapRect LARGE = {0, 0, 8192, 9216};      // world 0
constexpr MathVec2 FRAME = {400, 300};
constexpr uint32_t HELD_LEFT = 0x1;

GmMapWorldCore Start(const GmMapRect& bounds, bool known, MathVec2 player = {0, 0}) {
    GmMapWorldCore w;
    GmMapWorldCoreStart(&w, bounds, FRAME, known, player);
    return w;
}

class GmMapWorldCoreTest : public ::testing::Test {
protected:
    void SetUp() override { FakeGmMapReset(); }
    void TearDown() override { FakeGmMapReset(); }
};

}  // namespace

TEST_F(GmMapWorldCoreTest, ASmallWorldStaysLocalWithoutPressTimerOrZoomKey) {
    GmMapWorldCore w = Start(SMALL, false);
    EXPECT_EQ(w.state, GM_MAP_WORLD_LOCAL);
    EXPECT_FLOAT_EQ(w.smooth.value.x, 911.0f);  // the bounds' middle
    EXPECT_EQ(GmMapWorldPress(&w, 0, {100, 100}, false), 0u);
    EXPECT_EQ(GmMapWorldKey(&w, 314, false), 0u);
    EXPECT_EQ(GmMapWorldPressTimer(&w), 0u);
    EXPECT_EQ(w.state, GM_MAP_WORLD_LOCAL);
    // A held press still drags it about.
    GmMapWorldMove(&w, {100, 100}, HELD_LEFT);
    EXPECT_TRUE(GmMapWorldMove(&w, {104, 100}, HELD_LEFT) & GM_MAP_WORLD_DO_DRAG);
    const float x = w.smooth.value.x;
    EXPECT_TRUE(GmMapWorldMove(&w, {94, 100}, HELD_LEFT) & GM_MAP_WORLD_DO_PANNED);
    EXPECT_FLOAT_EQ(w.smooth.value.x, x + 10.0f);  // the map follows the cursor
    EXPECT_EQ(GmMapWorldRelease(&w, 0), GM_MAP_WORLD_DO_LOCAL | GM_MAP_WORLD_DO_STYLES);
}

TEST_F(GmMapWorldCoreTest, ALargeWorldStartsWholeWithoutAKnownPositionElseLocalOnIt) {
    GmMapWorldCore whole = Start(LARGE, false);
    EXPECT_EQ(whole.state, GM_MAP_WORLD_WHOLE);
    const MathRect r = GmMapWorldGetViewRect(&whole);
    EXPECT_FLOAT_EQ(r.y1 - r.y0, 9216.0f);  // the height fits the frame
    EXPECT_FLOAT_EQ((r.x0 + r.x1) * 0.5f, 4096.0f);
    GmMapWorldCore local = Start(LARGE, true, {3000, 5000});
    EXPECT_EQ(local.state, GM_MAP_WORLD_LOCAL);
    const MathRect l = GmMapWorldGetViewRect(&local);
    EXPECT_FLOAT_EQ(l.x0, 2800.0f);
    EXPECT_FLOAT_EQ(l.y1, 5150.0f);
    // Frame and map points convert both ways; the frame's y runs down the map's up.
    const MathVec2 q = GmMapWorldMapToFrame(local, l, {3100, 5100});
    EXPECT_FLOAT_EQ(q.x, 300.0f);
    EXPECT_FLOAT_EQ(q.y, 50.0f);
    const MathVec2 p = GmMapWorldFrameToMap(local, l, q);
    EXPECT_FLOAT_EQ(p.x, 3100.0f);
    EXPECT_FLOAT_EQ(p.y, 5100.0f);
}

// A press of the main button waits 0.2 s (the frame's timer) to zoom out; moving 3 pixels
// with it held turns it into a drag instead.
TEST_F(GmMapWorldCoreTest, APressZoomsOutUnlessItMovesThreePixels) {
    GmMapWorldCore w = Start(LARGE, true, {3000, 5000});
    GmMapWorldMove(&w, {100, 100}, 0);
    EXPECT_EQ(GmMapWorldPress(&w, 0, {100, 100}, false), GM_MAP_WORLD_DO_PRESS_TIMER);
    EXPECT_EQ(GmMapWorldPress(&w, 0, {100, 100}, true), 0u);  // the gamepad drives the UI
    EXPECT_EQ(GmMapWorldMove(&w, {102.9f, 100}, HELD_LEFT), 0u);
    EXPECT_EQ(w.state, GM_MAP_WORLD_LOCAL);
    EXPECT_EQ(GmMapWorldMove(&w, {103, 100}, HELD_LEFT),
              GM_MAP_WORLD_DO_KILL_TIMER | GM_MAP_WORLD_DO_DRAG | GM_MAP_WORLD_DO_STYLES);
    EXPECT_EQ(GmMapWorldRelease(&w, HELD_LEFT), 0u);  // still held
    GmMapWorldRelease(&w, 0);
    EXPECT_EQ(GmMapWorldPress(&w, 2, {0, 0}, false) & GM_MAP_WORLD_DO_DRAG, GM_MAP_WORLD_DO_DRAG);
    GmMapWorldRelease(&w, 0);
    EXPECT_TRUE(GmMapWorldPressTimer(&w) & GM_MAP_WORLD_DO_ZOOM_OUT);
}

// The tags take the whole-world style half-way and no input until the view has settled.
TEST_F(GmMapWorldCoreTest, TagsAreDisabledDuringATransitionAndRestyledHalfWay) {
    GmMapWorldCore w = Start(LARGE, true, {3000, 5000});
    GmMapWorldZoomOut(&w);
    struct Step {
        float seconds;
        bool whole, enabled;
        uint32_t state;
    } out[] = {{0.04f, false, false, GM_MAP_WORLD_ZOOM_OUT},
               {0.06f, true, false, GM_MAP_WORLD_ZOOM_OUT},
               {0.2f, true, false, GM_MAP_WORLD_ZOOM_OUT},
               {0.2f, true, true, GM_MAP_WORLD_WHOLE}};
    for (const Step& s : out) {
        GmMapWorldStep(&w, s.seconds);
        EXPECT_EQ(GmMapWorldTagsWhole(w), s.whole) << w.progress;
        EXPECT_EQ(GmMapWorldTagsEnabled(w), s.enabled) << w.progress;
        EXPECT_EQ(w.state, s.state) << w.progress;
    }
    EXPECT_FLOAT_EQ(w.blend, 0.0f);
    // Back in at a point of the whole view: the blend follows the smooth step.
    GmMapWorldZoomIn(&w, {200, 150});
    EXPECT_TRUE(GmMapWorldTagsWhole(w));
    GmMapWorldStep(&w, 0.2f);  // progress 0.5
    EXPECT_FLOAT_EQ(w.blend, 0.5f);
    EXPECT_FALSE(GmMapWorldTagsEnabled(w));
    EXPECT_FALSE(GmMapWorldTagsWhole(w));
    EXPECT_TRUE(GmMapWorldStep(&w, 0.2f) & GM_MAP_WORLD_DO_LOCAL);
    EXPECT_TRUE(GmMapWorldTagsEnabled(w));
}

TEST_F(GmMapWorldCoreTest, TheInsetKeyWorksOnlyInTheLocalViewWithItsButton) {
    GmMapWorldCore w = Start(LARGE, true, {3000, 5000});
    EXPECT_EQ(GmMapWorldKey(&w, 182, true), GM_MAP_WORLD_DO_TOGGLE_INSET);
    EXPECT_EQ(GmMapWorldKey(&w, 182, false), 0u);
    GmMapWorldZoomOut(&w);
    EXPECT_EQ(GmMapWorldKey(&w, 182, true), 0u);
    GmMapWorldStep(&w, 1.0f);
    EXPECT_EQ(GmMapWorldKey(&w, 182, true), 0u);
}

// Tags exist only within 200 frame pixels sideways and 100 up and down of the local view.
TEST_F(GmMapWorldCoreTest, TagsAreCulledOutsideTheMarginAndByTheirPlacesRules) {
    GmMapWorldCore w = Start(LARGE, true, {3000, 5000});  // view 2800..3200 x 4850..5150
    const MathRect cull = GmMapWorldCullRect(&w);
    EXPECT_FLOAT_EQ(cull.x0, 2600.0f);
    EXPECT_FLOAT_EQ(cull.y1, 5250.0f);
    g_fakeGmMap.mapType = MISSION_MAP_GAME;
    auto place = [](uint32_t id, uint32_t x, uint32_t y, uint32_t kind, uint32_t flags) {
        ConstMissionClientData& m = FakeGmMapMission(id);
        m.mapX = x;
        m.mapY = y;
        m.kind = kind;
        m.flags = flags;
        m.relatedMission = MISSIONS;
        g_fakeGmMap.unlocked.SetBit(id);
    };
    place(1, 3399, 5000, 5, 0);        // inside the margin
    place(2, 3401, 5000, 5, 0);        // beyond it
    place(3, 3000, 5000, 5, 0x10000);  // a port place
    place(4, 3000, 5000, 4, 0);        // a guild hall, the player's
    place(5, 3000, 5000, 4, 0);        // another guild's hall
    place(6, 0, 0, 5, 0);              // not placed
    place(7, 3000, 5000, 17, 0);       // shown unlocked, no travel
    GmMapWorldTagContext context = {0, 4, false, &cull};
    const bool want[] = {false, true, false, false, true, false, false, true};
    for (uint32_t id = 1; id <= 7; ++id) EXPECT_EQ(GmMapWorldShowsTag(id, context), want[id]) << id;
    context.cull = nullptr;
    EXPECT_TRUE(GmMapWorldShowsTag(2, context));
    context.portCount = 1;
    EXPECT_TRUE(GmMapWorldShowsTag(3, context));
    context.ownHallOnly = true;
    EXPECT_FALSE(GmMapWorldShowsTag(1, context));
    EXPECT_TRUE(GmMapWorldShowsTag(4, context));
    EXPECT_FALSE(GmMapGetTravelFlags(7) & GM_MAP_TRAVEL);  // its tag opens no dialog, travels nowhere
    // Travel: a port place goes nowhere, a hall by the guild's travel.
    EXPECT_EQ(GmMapWorldTravelKindOf(3), GM_MAP_WORLD_TRAVEL_NONE);
    EXPECT_EQ(GmMapWorldTravelKindOf(4), GM_MAP_WORLD_TRAVEL_GUILD);
    EXPECT_EQ(GmMapWorldTravelKindOf(1), GM_MAP_WORLD_TRAVEL_MISSION);
}

TEST_F(GmMapWorldCoreTest, TheInsetStandsBesideItsLocationTowardsTheMiddle) {
    const MathRect a = GmMapWorldInsetRect({100, 8000}, {50, 40}, LARGE);
    EXPECT_FLOAT_EQ(a.x0, 128.0f);
    EXPECT_FLOAT_EQ(a.y0, 8000.0f - 40.0f - 28.0f);
    EXPECT_FLOAT_EQ(a.x1, 178.0f);
}
