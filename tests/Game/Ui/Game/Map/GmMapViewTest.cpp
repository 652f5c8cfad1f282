// The map view on the real OpenGL ES 3 device, headless, over the test archive, which holds no
// world-map files yet: the view is made, streams, draws, reveals and is destroyed without them (the
// layers fall back to flat colours, no chunk is loaded), leaking nothing.
#include <gtest/gtest.h>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"
#include "Game/Ui/Game/Map/GmMapView.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmMapReads.h"

TEST(GmMapViewTest, AViewOfAWorldWithoutItsMapFilesIsMadeStreamsAndGoes) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        HGrDevice device = Golden::NewGlDevice(256, 256);
        FakeGmMapReset();
        // World 1's satellite area is 1 x 2 tiles of 128 texels: a grid 32 cells wide fits it.
        g_fakeGmMap.exploredSize[0] = 32;
        g_fakeGmMap.exploredSize[1] = 64;
        g_fakeGmMap.explored.SetBit(5 * 32 + 5);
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
            g_fakeGmMap.explored.SetBit(6 * 32 + 6);
            GmMapViewRevealArea(view, {192, 192, 224, 224});
            GmMapViewClearMarkers(view);
            GmMapViewDestroy(view);
        }
        HandleClose(HandleOf(device));
    });
}
