#include <gtest/gtest.h>

#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Map/Shore/Shr.h"
#include "Engine/Map/Shore/ShrFrame.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

// Shore surf on the OpenGL ES 3 back end, headless, against a checked-in picture
// (goldens/README.md): an open chain's band with its clear ends, both wave layers half a
// period apart over the archive's noise texture, tinted by a low sun.

namespace {

constexpr uint32_t W = 160, H = 120;

TEST(MapShoreRender, SurfAlongAnOpenChainMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            const std::u16string noise = CTestArchive::Path(TvContent::TEXTURE_NOISE);
            // The texture's pixels arrive over frames: it is loaded before the strips share it.
            HGrTexture texture = GrTextureCreateFromFile(noise.c_str(), 0);
            GrTextureTestFinishFiles();  // as the file layer delivers it, not as frames pass
            for (int i = 0; i < 8; ++i) {
                GrTextureFrameReset();
                GrTextureFrameUpdate();
            }
            const MapParams params{{-3072, -3072, 3072, 3072}, 0, {0, 0, 0, 0}};
            ShrShore* shore = ShrCreate(&params);
            const MathVec2 points[] = {{-220, 60}, {-60, 20}, {80, 50}, {230, -10}};
            ShrChain* chain = ShrChainCreate(4, points, 0.0f, 0, 0.9f, 0.5f);
            ShrChainSetTexture(chain, noise.c_str());
            ShrAddChain(shore, chain);
            ShrSetLighting(shore, {0.0f, 0.5f, 0.8f}, 0x00FFE0C0, 1.0f, 0x00203040, 1.0f);
            // 0.3 s into a 2 s wave: the first layer climbs, the second slips back.
            ShrUpdate(shore, 0.3f, 10.0f, {0, 0, -400});
            uint32_t vis[25];
            for (uint32_t& row : vis) row = 0x1FFFFFF;
            Array<HGrModel> queue;
            ShrGetModels(shore, vis, &queue);
            ASSERT_EQ(queue.Count(), 4u);  // the chain crosses from one cell into the next
            Golden::LookAt({0, -100, -300}, {0, 30, 0}, W, H);
            Golden::DrawAndExpectGolden(device, queue, W, H, "ShoreSurf.png");
            ShrFree(shore);
            HandleClose(HandleOf(texture));
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
