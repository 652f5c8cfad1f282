// The agents' marks on the test map drawn on the OpenGL ES 3 back end, headless, against a
// checked-in picture (goldens/README.md says how it was made and what it shows).
#include <gtest/gtest.h>

#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/AgentView/AvNeighbours.h"
#include "support/AvGroundScene.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

// The agent-view API's camera and the mission client, which the scene stands in for.
const float* AvGetCameraEye() { return g_avGroundSceneEye; }
uint32_t MissionCliGetMap() { return 1; }  // a game map
uint32_t MissionCliGetMissionId() { return 880; }  // none

namespace {

constexpr uint32_t W = 192, H = 144;

// The character's projected shadow at quality 2 stretches away from the sun (+x) beside its
// feet; its footprints trail behind it (-x); a swing's streak fades behind its blade.
TEST(AvGroundRender, AProjectedShadowAndFootprintsMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            AvGroundScene scene;
            ASSERT_TRUE(AvGroundSceneStart(&scene, 2));
            AvGroundSceneCamera(scene, W, H);
            Array<HGrModel> queue;
            uint32_t rendered = 0;
            // A few frames first: the textures' pixels arrive over them (their files read to
            // the end first, whatever the file layer's speed).
            for (int frame = 0; frame < 4; ++frame) {
                queue.SetCount(0);
                AvGroundSceneCollect(&scene, 0.02f, &queue, &rendered);
                GrTextureTestFinishFiles();
                AvGroundSceneCamera(scene, W, H);
                GrModelsSetFrustum(queue.Count(), queue.Ptr());
                GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
                const uint32_t ground = 0xFF203040;
                GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &ground);
                GrDeviceDrawModels(device, queue.Count(), queue.Ptr(), 0);
                GrDeviceEndFrame(device);
            }
            queue.SetCount(0);
            AvGroundSceneCollect(&scene, 0.02f, &queue, &rendered);
            EXPECT_EQ(rendered, 1u);
            EXPECT_EQ(AvStreakTestCount(), 1u);  // the swing's streak is drawn with them
            AvGroundSceneCamera(scene, W, H);
            Golden::DrawAndExpectGolden(device, queue, W, H, "ShadowAndFootprints.png");
            AvGroundSceneStop(&scene);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
