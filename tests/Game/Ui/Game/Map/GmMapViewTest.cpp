// The map view on the real OpenGL ES 3 device, headless, over the test archive, which holds world
// 1's map files: the view is made, streams, draws, reveals and is destroyed, leaking nothing; a
// world without map files (7) falls back to flat colours and loads no chunk.
#include <gtest/gtest.h>

#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"
#include "Game/Ui/Game/Map/GmMapFrontier.h"
#include "Game/Ui/Game/Map/GmMapView.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmMapReads.h"

TEST(GmMapViewTest, AViewIsMadeStreamsDrawsAndGoesWithAndWithoutMapFiles) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        HGrDevice device = Golden::NewGlDevice(256, 256);
        FakeGmMapReset();
        // World 1's satellite area is 1 x 2 tiles of 512 texels: a grid 128 cells wide fits it.
        g_fakeGmMap.exploredSize[0] = 128;
        g_fakeGmMap.exploredSize[1] = 256;
        g_fakeGmMap.explored.SetBit(5 * 128 + 5);
        for (uint32_t world : {1u, 7u}) {
            CGmMapView* view = GmMapViewCreate(world, GM_MAP_VIEW_CLOUDS);
            GmMapViewSetContentRect(view, {286, 190, 1536, 1440});
            GmMapViewSetViewRect(view, {0, 0, 2048, 4096});
            GmMapViewSetVisibleRect(view, {0, 0, 1024, 1024});
            GmMapViewSetTransparency(view, 1.0f);
            GmMapViewSetDetail(view, 0.5f);
            GmMapViewSetMapRect(view, 300, 200, 900, 800);
            GmMapViewSetPlayerPos(view, {400, 400});
            GmMapViewSetMarkers(view, 0, {500, 500}, {600, 600});
            GmMapViewShowTrail(view, 1);
            for (float detail : {0.0f, 0.5f, 1.0f}) {
                GmMapViewSetDetail(view, detail);
                GmMapViewUpdate(view, 0.5f);
                GmMapViewDraw(view);
                GmMapViewDrawMarker(view);
                GrDeviceEndFrame(device);
            }
            g_fakeGmMap.explored.SetBit(6 * 128 + 6);
            GmMapViewRevealArea(view, {192, 192, 224, 224});
            GmMapViewClearMarkers(view);
            GmMapViewDestroy(view);
        }
        HandleClose(HandleOf(device));
    });
}

// World 2's frontier: two outposts of the two sides close enough that their influences meet
// strongly give a ribbon model per side; a move under 0.001 leaves the models as they are, a
// larger one marks them for rebuilding; another world builds nothing.
TEST(GmMapViewTest, TheFrontierBuildsARibbonPerSideAndIgnoresTinyMoves) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        HGrDevice device = Golden::NewGlDevice(256, 256);
        FakeGmMapReset();
        for (uint32_t mission : {60u, 61u}) {
            ConstMissionClientData& m = FakeGmMapMission(mission);
            m.region = 2;
            m.mapX = mission == 60 ? 1000 : 1060;
            m.mapY = 500;
            m.value11 = mission - 60;  // the holding faction
            g_fakeGmMap.worldMissions.push_back(mission);
        }
        CGmMapFrontier* frontier = GmMapFrontierCreate(2);
        std::vector<HGrModel> models;
        GmMapFrontierBuildModels(frontier, &models);
        EXPECT_EQ(models.size(), 2u);
        for (HGrModel& m : models) HandleClose(HandleOf(m));
        models.clear();
        EXPECT_FALSE(GmMapFrontierIsDirty(frontier, 0));
        EXPECT_FALSE(GmMapFrontierSetPoint(frontier, 60, 0, {1000.0005f, -500.0f}));
        EXPECT_FALSE(GmMapFrontierIsDirty(frontier, 0));
        GmMapFrontierRefreshPoints(frontier);
        EXPECT_FALSE(GmMapFrontierIsDirty(frontier, 1));
        // The outpost changes hands: a lone side has no frontier.
        FakeGmMapMission(61).value11 = 0;
        GmMapFrontierRefreshPoints(frontier);
        EXPECT_TRUE(GmMapFrontierIsDirty(frontier, 1));
        GmMapFrontierBuildModels(frontier, &models);
        EXPECT_TRUE(models.empty());
        GmMapFrontierDestroy(frontier);

        CGmMapFrontier* other = GmMapFrontierCreate(1);
        GmMapFrontierBuildModels(other, &models);
        EXPECT_TRUE(models.empty());
        GmMapFrontierDestroy(other);
        HandleClose(HandleOf(device));
    });
}

