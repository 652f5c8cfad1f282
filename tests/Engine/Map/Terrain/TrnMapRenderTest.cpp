// The fixture map's terrain as the map draws it: loaded with the map, the chunk window
// filled around a fixed camera, its chunk models drawn on the OpenGL ES 3 back end,
// headless, against a checked-in picture (goldens/README.md says how it was made and what
// its colours stand for).
#include <gtest/gtest.h>

#include <string>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t W = 192, H = 144;

TEST(TrnMapRender, TheFixtureMapsTerrainMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            const std::u16string path = CTestArchive::Path(TvContent::MAP_TEST_MAP);
            ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
            TrnTerrain* terrain = MapGetCurrent()->terrain;
            ASSERT_NE(terrain, nullptr);

            // From beyond the south-west corner, high up, towards the middle of the map.
            const MathRect& r = terrain->rect;
            const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, side = r.x1 - r.x0;
            const MathVec3 eye = {r.x0 - 0.3f * side, r.y0 - 0.5f * side, -0.9f * side};
            const MathVec3 target = {cx, cy, 0.0f};
            for (uint32_t i = 0; i < 1000 && (i == 0 || terrain->tasks.total); ++i) TrnUpdateFrame(terrain, eye, target, 1);
            ASSERT_EQ(terrain->tasks.total, 0u);

            Array<HGrModel> queue;
            TrnGetChunkModels(terrain, 0, &queue);
            ASSERT_EQ(queue.Count(), terrain->chunkDims[0] * terrain->chunkDims[1]);
            Golden::LookAt(eye, target, W, H);
            GrTransformIdentity(GR_TRANSFORM_PROJECTION);
            GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 4.0f * side, (float)W / H, GR_PERSPECTIVE_HORIZONTAL);
            Golden::DrawAndExpectGolden(device, queue, W, H, "TestMapTerrain.png");
            MapUnload();
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
