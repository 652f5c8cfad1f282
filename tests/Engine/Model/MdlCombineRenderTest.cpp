#include <gtest/gtest.h>

#include <string>

#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"

// The test archive's composited character body dressed with its two part files (an arm on the
// chest bone, a leg on the hips, meeting at welded seam points), combined, built and posed by
// the model engine and drawn on the OpenGL ES 3 back end, headless, against a checked-in
// picture (goldens/README.md).

using namespace MdlTest;

namespace {

constexpr uint32_t W = 160, H = 120;

TEST(MdlCombineRender, TheDressedCharacterMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CContentArchive archive;
            const float at[3] = {0, 0, 0};
            HModel body = ModelCreateFromSkeleton(CContentArchive::Path(TvContent::MODEL_CHARACTER_BODY).c_str(), at,
                                                  MODEL_FLAG_SILENT, nullptr);
            const uint32_t parts[] = {TvContent::MODEL_CHARACTER_ARM, TvContent::MODEL_CHARACTER_LEG};
            int32_t used[2] = {-1, -1};
            ModelCreateCombined(body, 2, parts, used);
            ASSERT_TRUE(Object(body)->m_flags & MODEL_FLAG_READY);
            EXPECT_EQ(used[0], 0);  // the parts' class flags: none
            EXPECT_EQ(used[1], 0);
            const ModelGeom* geom = Object(body)->m_geom;
            ASSERT_EQ(geom->m_geoCount, 1u);  // one material: one geoset
            EXPECT_EQ(geom->m_geoHdrs[0].vertexCount, 48u);  // the seam copies keep their own coordinates

            Array<HGrModel> queue;
            ModelFrameUpdate(0.25f);
            ModelUpdate(body, 0.25f, &queue, 0);
            ASSERT_EQ(queue.Count(), 1u);

            Golden::LookAt({60, -300, -160}, {10, 0, -90}, W, H);
            Golden::DrawAndExpectGolden(device, queue, W, H, "CombinedCharacter.png");
            HandleClose(HandleOf(body));
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
