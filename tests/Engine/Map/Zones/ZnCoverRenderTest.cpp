#include <gtest/gtest.h>

#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "ZnTestKit.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/fakes/FakeZoneModel.h"

// Ground-cover clusters over a zone, drawn on the OpenGL ES 3 back end, headless, against a
// checked-in picture (goldens/README.md).

namespace {

constexpr uint32_t W = 160, H = 120;

TEST(ZnCoverRender, ClustersOfSpritesMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            const MathRect rect{0, 0, 12288, 12288};
            TrnTerrain* terrain = TrnCreate(&rect, 0);
            // Two sprites (16 x 16 and 64 x 32) over a square zone whose corner the camera
            // looks across: near clusters opaque, the far ones fading, none past the zone.
            TkChunk c;
            c.defs.push_back({1, {{0, 5, 12, 0.6f, 0.2f, 0, {{0.5f, 0, u"grass"}, {1, 0, u"fern"}}}}});
            c.coverIndices = {0, 1};
            c.coverCodes = {2, 5};
            c.zones.push_back({1, 7, 0, 32768, TkSquare(600, 600, 2400, 2400), 0, {}});
            ZnZones* zones = TkLoad(rect, c);
            ASSERT_NE(zones, nullptr);
            ZnSetTerrain(zones, terrain);
            const TkBitmaps all(1);
            const MathVec3 eye = {400, 400, -300}, target = {1000, 1000, 0};
            ZnUpdate(zones, eye, target, &all.maps);
            Array<HGrModel> queue;
            ZnGetModels(zones, 0, 0.0f, 0.0f, 1, &queue);
            ASSERT_GT(queue.Count(), 10u);
            Golden::LookAt(eye, target, W, H);
            Golden::DrawAndExpectGolden(device, queue, W, H, "GroundCoverClusters.png");
            ZnFree(zones);
            TrnDestroy(terrain);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
