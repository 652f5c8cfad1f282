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
#include "Engine/Map/MapVis.h"
#include "Engine/Map/Terrain/TrnFrame.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t W = 192, H = 144;

// The map's terrain from a camera placed by fractions of the map's side from its
// south-west corner (z up is negative), looking at the middle of the map at height 0.
void ExpectTerrainImage(const MathVec3& eyeFraction, const char* golden, bool someDetailed) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            const std::u16string path = CTestArchive::Path(TvContent::MAP_TEST_MAP);
            ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
            TrnTerrain* terrain = MapGetCurrent()->terrain;
            ASSERT_NE(terrain, nullptr);

            const MathRect& r = terrain->rect;
            const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, side = r.x1 - r.x0;
            const MathVec3 eye = {r.x0 + eyeFraction.x * side, r.y0 + eyeFraction.y * side, eyeFraction.z * side};
            const MathVec3 target = {cx, cy, 0.0f};
            for (uint32_t i = 0; i < 1000 && (i == 0 || terrain->tasks.total); ++i) TrnUpdateFrame(terrain, eye, target, 1);
            ASSERT_EQ(terrain->tasks.total, 0u);
            uint32_t detailed = 0;
            for (uint32_t y = 0; y < terrain->chunkDims[1]; ++y)
                for (uint32_t x = 0; x < terrain->chunkDims[0]; ++x) {
                    const uint32_t coord[2] = {x, y};
                    const TrnChunk* chunk = TrnChunkMgrGet(&terrain->chunkMgr, coord);
                    ASSERT_NE(chunk, nullptr);
                    ASSERT_NE(chunk->handles[TRN_CHUNK_MATERIAL], nullptr);  // textured on the device
                    detailed += chunk->FlagTest(CHUNK_FLAG_MODEL_DETAILED);
                }
            EXPECT_EQ(detailed != 0, someDetailed);

            // The map's visibility is not worked out here (no map frame runs): all is seen.
            MapVisSetAll();
            Array<HGrModel> queue;
            TrnGetChunkModels(terrain, 0, &queue);
            ASSERT_EQ(queue.Count(), terrain->chunkDims[0] * terrain->chunkDims[1]);
            Golden::LookAt(eye, target, W, H);
            GrTransformIdentity(GR_TRANSFORM_PROJECTION);
            GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 4.0f * side, (float)W / H, GR_PERSPECTIVE_HORIZONTAL);
            Golden::DrawAndExpectGolden(device, queue, W, H, golden);
            MapUnload();
        }
        HandleClose(HandleOf(device));
    });
}

// From beyond the south-west corner, high up: every chunk simple, in its far colour.
TEST(TrnMapRender, TheFixtureMapsTerrainMatchesItsImage) {
    ExpectTerrainImage({-0.3f, -0.5f, -0.9f}, "TestMapTerrain.png", false);
}

// Low over the south-east quarter: the chunks around the camera blend the atlas's tiles.
TEST(TrnMapRender, TheFixtureMapsNearTerrainMatchesItsImage) {
    ExpectTerrainImage({0.8f, 0.2f, -0.15f}, "TestMapTerrainNear.png", true);
}

// From high above the middle (tilted a little north, so that the view has an up): the whole
// map at once under its light maps. The detail window (at least three chunks around the
// camera) takes in the whole two by two chunks, so they blend the atlas's tiles.
TEST(TrnMapRender, TheFixtureMapsTerrainFromAboveMatchesItsImage) {
    ExpectTerrainImage({0.5f, 0.45f, -1.5f}, "TestMapTerrainAbove.png", true);
}

}  // namespace
