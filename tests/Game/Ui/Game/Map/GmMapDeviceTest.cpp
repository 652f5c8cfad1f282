// The map window and the world map run by the frame driver on the real OpenGL ES 3 device
// headless over the test archive's world 1: their views stream world 1's chunk files (whose
// materials the device checks) and draw as the frames' 3-D scenes, frame after frame; what
// they draw is compared with the pictures in goldens/ (goldens/README.md says what they show).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Map/GmMapCtlLocationTag.h"
#include "Game/Ui/Game/Map/GmMapView.h"
#include "Game/Ui/Game/Map/GmMapWindow.h"
#include "Game/Ui/Game/Map/GmMapWorld.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmMapReads.h"
#include "support/fakes/FakeGmMapWindowReads.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t MISSION = 12;
constexpr float CELL = 96.0f;  // world units of a map pixel

// World 1 with the player's mission: its area on the world map and an explored block around
// the player.
void World1() {
    FakeGmMapReset();
    FakeGmMapWindowReset();
    FrameTestWaitingTexts();
    g_fakeGmMap.mission = MISSION;
    g_fakeGmMap.mapType = MISSION_MAP_GAME;
    g_fakeGmMap.world = 1;
    const uint32_t bounds[4] = {286, 190, 1536, 1440};
    std::copy(bounds, bounds + 4, g_fakeGmMap.worldBounds);
    g_fakeGmMap.mapRect = {0, 0, CELL * 400, CELL * 300};
    // World 1's satellite area is 1 x 2 tiles of 512 texels: a grid 128 cells wide fits it.
    g_fakeGmMap.exploredSize[0] = 128;
    g_fakeGmMap.exploredSize[1] = 256;
    for (uint32_t y = 40; y < 100; ++y)
        for (uint32_t x = 40; x < 100; ++x) g_fakeGmMap.explored.SetBit(y * 128 + x);
    ConstMissionClientData& m = FakeGmMapMission(MISSION);
    m.region = 1;
    m.mapX = 1200;
    m.mapY = 1150;
    m.kind = 5;
    m.relatedMission = MISSIONS;
    const uint32_t rect[4] = {1000, 1000, 1400, 1300};
    std::copy(rect, rect + 4, m.rectB);
    g_fakeGmMap.unlocked.SetBit(MISSION);
    g_fakeGmMapWindow.playerSet = true;
    g_fakeGmMapWindow.playerWorld = {CELL * 200, CELL * 150};
    g_fakeGmMapWindow.cameraDir = {0.6f, 0.8f};
}

// Frames of 16 ms, the art files finishing as they go, then the bottom-left corner of the
// screen.
std::vector<uint32_t> Shoot(CFrameDriverHarness& h, uint32_t width, uint32_t height) {
    for (int i = 0; i < 60; ++i) {
        h.Run(16);
        if (i % 10 == 0) GrTextureTestFinishFiles();
    }
    return FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, width, height);
}

// A frame drawing a world's map view (world 1 unless the test says otherwise) halfway between parchment and detail (as the world map
// does in the middle of a transition), with the trail shown and both markers set (A, the
// direction arrow, drawn with the detail layer alone; B, the spinning marker, which the
// satellite layer's draw picks): the view made at creation, stepped each tick and drawn as the
// frame's 3-D scene.
CGmMapView* s_view = nullptr;
uint32_t s_viewWorld = 1;
MathRect s_viewShown = {950, 950, 1450, 1450};
void HalfDetailViewProc(const FrameMsgHdr* hdr, void* p1, void*) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            if (p1) *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D;
            return;
        case FRAME_MSG_CREATE: {
            s_view = GmMapViewCreate(s_viewWorld, GM_MAP_VIEW_CLOUDS);
            GmMapViewSetContentRect(s_view, {286, 190, 1536, 1440});
            const MathRect shown = s_viewShown;
            GmMapViewSetVisibleRect(s_view, shown);
            GmMapViewSetViewRect(s_view, shown);
            GmMapViewSetMapRect(s_view, 1000, 1000, 1400, 1300);
            GmMapViewSetTransparency(s_view, 1.0f);
            GmMapViewSetDetail(s_view, 0.5f);
            GmMapViewShowTrail(s_view, 1);
            GmMapViewSetPlayerPos(s_view, {1200, 1150});
            GmMapViewSetMarkers(s_view, 0, {1330, 1050}, {1150, 1080});
            FrameSubscribeMsg(hdr->frameId, FRAME_MSG_TICK);
            return;
        }
        case FRAME_MSG_TICK:
            if (p1 && s_view) GmMapViewUpdate(s_view, ((const FrameTickMsg*)p1)->smoothed);
            return;
        case FRAME_MSG_RENDER_3D:
            GmMapViewDraw(s_view);
            GmMapViewDrawMarker(s_view);
            return;
        case FRAME_MSG_DESTROY:
            GmMapViewDestroy(s_view);
            s_view = nullptr;
            return;
        default: return;
    }
}

}  // namespace

// The floating map over world 1's map view around the player, with the party's flag and the
// first hero's: its chunks arrive while the frames run, outside the frames' drawing, and
// are drawn.
TEST(GmMapDevice, FloatingMapStreamsItsViewWhileFramesRun) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            World1();
            g_fakeGmMapWindow.flagsShown = true;
            g_fakeGmMapWindow.partyFlag = {CELL * 160, CELL * 120};
            g_fakeGmMapWindow.heroes = {{101, {CELL * 240, CELL * 190}}};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, 0, 42, GmMapWindowProc, nullptr, nullptr);
            const MathVec2 at = {0.0f, 0.0f}, size = {256.0f, 256.0f};
            FrameSetRect(window, &at, &size);
            image = Shoot(h, 256, 256);
            FrameDestroy(parent);
        }
        // The view's chunks cover much of the window: its models lie where they were built.
        size_t drawn = 0;
        for (uint32_t argb : image) drawn += (argb & 0xFFFFFF) != (BACKDROP & 0xFFFFFF);
        EXPECT_GT(drawn, image.size() / 4);
        Golden::ExpectMatches(image, 256, 256, std::string(TV_GOLDEN_DIR) + "/MapWindow.png", {3, 1, 64});
    });
}

// The world map of world 1 over the screen, with the tags of three places.
TEST(GmMapDevice, WorldMapOfWorldOneRuns) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            World1();
            for (uint32_t mission : {30u, 32u}) {
                ConstMissionClientData& m = FakeGmMapMission(mission);
                m.region = 1;
                m.mapX = mission == 30 ? 1000 : 1350;
                m.mapY = mission == 30 ? 1050 : 1250;
                m.kind = mission == 30 ? 5 : 4;
                m.relatedMission = MISSIONS;
                g_fakeGmMap.unlocked.SetBit(mission);
            }
            g_fakeGmMap.worldMissions = {MISSION, 30, 32};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            uint32_t world = 1;
            const uint32_t map = FrameCreate(parent, 0xA0, 145, GmMapWorldProc, &world, nullptr);
            FrameGolden::FillScreen(map);
            FrameSendMsg(map, GM_MAP_WORLD_MSG_SHOWN, (void*)1, nullptr);
            image = Shoot(h, SCREEN_W, SCREEN_H);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/WorldMap.png", {3, 1, 64});
    });
}

// World 1 at detail 0.5: the satellite layer's land (its texels where the grid is explored)
// and the chunks' detail, each at half strength, over the parchment; the trail's marks
// running from the map's corner towards the player, and marker B (the satellite layer, drawn
// last, picks it over A) at half strength. The satellite art arrives over frames like every
// file: the layer must show it, not the empty texture it was made in.
TEST(GmMapDevice, WorldOneAtHalfDetailShowsSatelliteTrailAndMarker) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            World1();
            // A diagonal of trail marks, one every other cell of 12 map pixels from the map's
            // top-left corner (cell value 0x820: the middle of the cell).
            g_fakeGmMap.trailColumns = 34;
            g_fakeGmMap.trail.assign(34 * 25, 0);
            for (uint32_t k = 0; k < 16; k += 2) g_fakeGmMap.trail[(size_t)(24 - k) * 34 + k] = 0x820;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t view = FrameCreate(parent, 0, 42, HalfDetailViewProc, nullptr, nullptr);
            const MathVec2 at = {0.0f, 0.0f}, size = {256.0f, 256.0f};
            FrameSetRect(view, &at, &size);
            image = Shoot(h, 256, 256);
            FrameDestroy(parent);
        }
        // The satellite's land at half strength over the chunks never leaves a white sheet
        // (the fault drew the layer opaque white: every channel above 225).
        size_t white = 0;
        for (uint32_t argb : image)
            white += ((argb >> 16) & 0xFF) > 200 && ((argb >> 8) & 0xFF) > 200 && (argb & 0xFF) > 200;
        EXPECT_LT(white, image.size() / 50);
        // Marker B shows: its red art is the only red far above green (the land's browns stay
        // within 0x30 of it).
        size_t red = 0;
        for (uint32_t argb : image) red += ((argb >> 16) & 0xFF) > ((argb >> 8) & 0xFF) + 0x40;
        EXPECT_GE(red, 4u);
        Golden::ExpectMatches(image, 256, 256, std::string(TV_GOLDEN_DIR) + "/WorldOneHalfDetail.png", {3, 1, 64});
    });
}

// Two frontier places of world 2, each tag's icon a stack of images centred on one point,
// later tokens above earlier ones: the place's own mark (128 x 128), the controlling side's
// background in its team tint (64 x 64: the first side's turns the grey-blue art yellow-green,
// the second's leaves it) and, for the place whose holding alliance is known, the alliance's
// light grey emblem (24 x 24), turned a quarter, on top. The other place's emblem token has no
// art and must draw nothing.
TEST(GmMapDevice, TwoLocationTagsWithStackedTokens) {
    EXPECT_IN_CHILD({
        constexpr uint32_t SHOT_W = 168, SHOT_H = 84;  // the two tags' 256 x 128 frame units
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            World1();
            struct Place {
                uint32_t mission, mapType, faction;
            };
            // Map type 7 stacks list 15's mark under the side's pair; map type 13 list 23's.
            const Place places[2] = {{60, 7, 0}, {61, 13, 1}};
            for (const Place& place : places) {
                ConstMissionClientData& m = FakeGmMapMission(place.mission);
                m.region = 2;
                m.kind = 5;
                m.mapX = 1000;
                m.mapY = 500;
                m.relatedMission = MISSIONS;
                m.value11 = place.faction;
                g_fakeGmMap.mapTypes[place.mission] = place.mapType;
                g_fakeGmMap.unlocked.SetBit(place.mission);
            }
            g_fakeGmMap.holders[60].cape[5] = 3;  // the holding alliance's emblem: the fixture's emblem 3
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            for (uint32_t i = 0; i < 2; ++i) {
                uint32_t mission = places[i].mission;
                const uint32_t tag = FrameCreate(parent, 768, mission, GmMapCtlLocationTagProc, &mission, nullptr);
                const MathVec2 at = {128.0f * (float)i, 0.0f}, size = {128.0f, 128.0f};
                FrameSetRect(tag, &at, &size);
            }
            image = Shoot(h, SHOT_W, SHOT_H);
            FrameDestroy(parent);
        }
        // The known holder's emblem lies light on top of the first stack; the second place's
        // emblem has no art and draws nothing (no white square over its stack).
        // The emblem's art fades from left to right; turned a quarter, it fades from bottom to
        // top, so its light part is a band wider than tall (unturned: a column taller than
        // wide).
        size_t light[2] = {0, 0};
        uint32_t left = SHOT_W, right = 0, top = SHOT_H, bottom = 0;
        for (uint32_t y = 0; y < SHOT_H; ++y)
            for (uint32_t x = 0; x < SHOT_W; ++x) {
                const uint32_t argb = image[(size_t)y * SHOT_W + x];
                const bool isLight =
                    ((argb >> 16) & 0xFF) > 0xE0 && ((argb >> 8) & 0xFF) > 0xE0 && (argb & 0xFF) > 0xE0;
                light[x >= SHOT_W / 2] += isLight;
                if (isLight && x < SHOT_W / 2) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        EXPECT_GT(light[0], 40u);
        EXPECT_EQ(light[1], 0u);
        ASSERT_LE(left, right);
        EXPECT_GT(right - left, bottom - top)
            << "light part " << left << "," << top << " to " << right << "," << bottom;
        // The stacks stand apart: between them, at the tags' top, lies the backdrop; each
        // stack's middle row is drawn.
        EXPECT_EQ(image[SHOT_W / 2] & 0xFFFFFF, BACKDROP & 0xFFFFFF);
        for (uint32_t x : {SHOT_W / 4, SHOT_W * 3 / 4})
            EXPECT_NE(image[(size_t)(SHOT_H * 2 / 3) * SHOT_W + x] & 0xFFFFFF, BACKDROP & 0xFFFFFF);
        Golden::ExpectMatches(image, SHOT_W, SHOT_H, std::string(TV_GOLDEN_DIR) + "/LocationTags.png", {3, 1, 64});
    });
}

// The map's own image: the observer's map (or a map whose row says so) draws the mission's
// DXT1 image in 256-texel tiles, here 128 x 128 texels, so the rest of the first tile is
// zero-filled black; the party's flag and the first hero's, and two markers from their icon
// files. Zoomed 2.5 on the player at map pixel (100, 100).
TEST(GmMapDevice, OwnImageWithFlagsAndMarkers) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            World1();
            FakeGmMapMission(MISSION).file = 0x38000;  // the fixture's 128 x 128 map image
            g_fakeGmMap.missionFlags = 0x40000;
            auto world = [](float x, float y) { return MathVec2{x * CELL, (300 - y) * CELL}; };
            g_fakeGmMapWindow.playerWorld = world(100, 100);
            g_fakeGmMap.focusSet = true;
            g_fakeGmMap.focus = world(110, 100);
            g_fakeGmMapWindow.flagsShown = true;
            g_fakeGmMapWindow.partyFlag = world(80, 85);
            g_fakeGmMapWindow.heroes = {{101, world(120, 110)}};
            const MathVec2 gold = world(90, 115), violet = world(115, 80);
            FakeGmMapMarker(3, gold.x, gold.y, 1).value3 = 398000;
            FakeGmMapMarker(4, violet.x, violet.y, 1).value3 = 398001;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, 0, 42, GmMapWindowProc, nullptr, nullptr);
            const MathVec2 at = {0.0f, 0.0f}, size = {256.0f, 256.0f};
            FrameSetRect(window, &at, &size);
            image = Shoot(h, 256, 256);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, 256, 256, std::string(TV_GOLDEN_DIR) + "/MapOwnImage.png", {3, 1, 64});
    });
}

// Observers see the agents as dots in their colours over the map's own image, the focused
// one in its ring.
TEST(GmMapDevice, ObserverDotsWithTheFocusRing) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            World1();
            g_fakeGmMap.observer = true;
            FakeGmMapMission(MISSION).file = 0x38000;
            constexpr uint32_t GROUP_FILTER = 0x0001F808;  // a dot group drawn in its own colour
            auto world = [](float x, float y) { return MathVec2{x * CELL, (300 - y) * CELL}; };
            g_fakeGmMapWindow.agents[GROUP_FILTER] = {77, 78, 79};
            g_fakeGmMapWindow.positions[77] = world(190, 140);
            g_fakeGmMapWindow.positions[78] = world(215, 150);
            g_fakeGmMapWindow.positions[79] = world(200, 165);
            g_fakeGmMapWindow.colours[77] = 0xFFFF4040;
            g_fakeGmMapWindow.colours[78] = 0xFF40FF40;
            g_fakeGmMapWindow.colours[79] = 0xFF4040FF;
            g_fakeGmMapWindow.focusAgent = 78;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t window = FrameCreate(parent, 0, 42, GmMapWindowProc, nullptr, nullptr);
            const MathVec2 at = {0.0f, 0.0f}, size = {256.0f, 256.0f};
            FrameSetRect(window, &at, &size);
            image = Shoot(h, 256, 256);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, 256, 256, std::string(TV_GOLDEN_DIR) + "/MapObserverDots.png", {3, 1, 64});
    });
}

// World 2's frontier between two outposts of the two sides, drawn as one ribbon per side.
TEST(GmMapDevice, FrontierRibbonOfWorldTwo) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            World1();
            for (uint32_t mission : {60u, 61u}) {
                ConstMissionClientData& m = FakeGmMapMission(mission);
                m.region = 2;
                m.mapX = mission == 60 ? 1000 : 1060;
                m.mapY = 500;
                m.value11 = mission - 60;  // the holding faction
            }
            g_fakeGmMap.worldMissions = {60, 61};
            s_viewWorld = 2;
            s_viewShown = {900, 400, 1160, 660};
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t view = FrameCreate(parent, 0, 42, HalfDetailViewProc, nullptr, nullptr);
            const MathVec2 at = {0.0f, 0.0f}, size = {256.0f, 256.0f};
            FrameSetRect(view, &at, &size);
            image = Shoot(h, 256, 256);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, 256, 256, std::string(TV_GOLDEN_DIR) + "/Frontier.png", {3, 1, 64});
    });
}
