// The map window and the world map run by the frame driver on the real OpenGL ES 3 device
// headless over the test archive's world 1: their views stream world 1's chunk files (whose
// materials the device checks) and draw as the frames' 3-D scenes, frame after frame; what
// they draw is compared with the pictures in goldens/ (goldens/README.md says what they show).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Mission/Cli/MissionCli.h"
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
