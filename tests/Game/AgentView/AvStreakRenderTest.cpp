// Weapon streaks drawn on the OpenGL ES 3 back end, headless: a ribbon swept across the view
// shows its class's texture from the test archive between its edges where its quads are new,
// and nothing where they have faded or beyond its edges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Gr/GrTexture.h"
#include "Game/AgentView/AvStreak.h"
#include "Game/AgentView/AvStreakTestHooks.h"
#include "Engine/Gr/GrTransform.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t W = 160, H = 120;
constexpr uint32_t GROUND = 0xFF203040;
constexpr uint32_t FRAMES = 32;

// An edge 60 units high moving along x from -100 to 100 over the frames.
uint32_t s_frame;
bool Sweep(HModel, bool, MathVec3 out[2]) {
    const float x = -100.0f + 200.0f * (float)s_frame / FRAMES;
    out[0] = {x, 0, -90};
    out[1] = {x, 0, -30};
    return true;
}

struct Anchor : CRefObj {};

// A horizontal field of view of 0.9 rad from the eye towards the target, up being -z.
void LookAt(MathVec3 eye, MathVec3 target) {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 2000, (float)W / H, GR_PERSPECTIVE_HORIZONTAL);
    const MathVec3 up = {0, 0, -1};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
}

uint32_t At(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[(size_t)y * W + x]; }

TEST(AvStreakRender, ASweptStreakCoversTheRibbonOnly) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            GrTextureSetModificationBudget(false);
            CLogCapture log;  // the class's texture is in the archive
            AvStreakTestSetEdgeSource(Sweep);
            HModel source = (HModel)HandleCreate(new Anchor, "Anchor", 0, nullptr, nullptr);
            s_frame = 0;
            // Class 5: texture 0x23E8 brightened, quads fading over 0.2 s; 128 quads over the sweep's second.
            ASSERT_EQ(AvStreakCreate(5, source, 1.0f, AV_STREAK_NO_HANDLE, false), nullptr);
            Array<HGrModel> queue;
            for (s_frame = 1; s_frame <= FRAMES; ++s_frame) {
                queue.SetCount(0);
                GrTextureFrameReset();
                GrTextureFrameUpdate();
                AvStreakCollect(1.0f / FRAMES, &queue);
            }
            ASSERT_EQ(queue.Count(), 1u);
            AvStreakTestInfo info{};
            ASSERT_TRUE(AvStreakTestNewest(&info));
            EXPECT_EQ(info.created, 128u);
            LookAt({0, -300, -60}, {0, 0, -60});
            GrModelsSetFrustum(queue.Count(), queue.Ptr());
            GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &GROUND);
            GrDeviceDrawModels(device, queue.Count(), queue.Ptr(), 0);
            GrDeviceEndFrame(device);
            const std::vector<uint32_t> pixels = Golden::ReadBack(device, W, H);
            // The newest quads (x about 80) show the light texture over the ground; those made
            // more than 0.2 s ago (the middle) have faded away; above and below is ground.
            const uint32_t newest = At(pixels, W * 82 / 100, H / 2);
            EXPECT_GT((newest >> 16 & 0xFF) + (newest >> 8 & 0xFF) + (newest & 0xFF), 3u * 0x80) << std::hex << newest;
            EXPECT_EQ(At(pixels, W / 2, H / 2) & 0xFFFFFF, GROUND & 0xFFFFFF);
            EXPECT_EQ(At(pixels, W * 82 / 100, 2) & 0xFFFFFF, GROUND & 0xFFFFFF);
            EXPECT_EQ(At(pixels, W * 82 / 100, H - 3) & 0xFFFFFF, GROUND & 0xFFFFFF);
            EXPECT_EQ(log.Lines(), std::vector<std::string>{});
            AvStreakDestroyAll();
            AvStreakTestSetEdgeSource(nullptr);
            HandleClose(HandleOf(source));
            GrTextureSetModificationBudget(true);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
