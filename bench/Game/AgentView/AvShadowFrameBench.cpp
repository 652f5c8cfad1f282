// A frame of projected shadows on Mesa's software renderer (EGL's surfaceless platform): at
// quality 2 one character, at quality 3 nine, each holding a texture of the pool, their
// silhouettes drawn from the sun, then the frame presented so that the renderer's work is
// inside the measure. A figure: no peer draws these shadows.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Gr.h"
#include "Game/AgentView/AvNeighbours.h"
#include "support/AvGroundScene.h"

// The agent-view API's camera and the mission client, which the scene stands in for.
const float* AvGetCameraEye() { return g_avGroundSceneEye; }
uint32_t MissionCliGetMap() { return 1; }  // a game map
uint32_t MissionCliGetMissionId() { return 880; }  // none

namespace {

constexpr uint32_t W = 320, H = 240;

void BM_ProjectedShadowFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    if (!device) {
        state.SkipWithError("no OpenGL ES 3 device");
        return;
    }
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
    GrDeviceValidate(device);
    {
        CTestArchive archive(TV_CONTENT_ARCHIVE);
        AvGroundScene scene;
        if (!AvGroundSceneStart(&scene, (uint32_t)state.range(0))) {
            state.SkipWithError("the test map did not load");
            return;
        }
        const uint32_t others = state.range(0) == 3 ? 8 : 0;
        std::vector<HModel> models;
        std::vector<HShadow> shadows;
        for (uint32_t i = 0; i < others; ++i) {
            const float p[3] = {scene.feet[0] + 30.0f * (float)(i % 3) - 30, scene.feet[1] + 30.0f * (float)(i / 3) - 30,
                                scene.feet[2]};
            models.push_back(ModelCreateFromFile(CTestArchive::Path(TvContent::MODEL_CHARACTER).c_str(), p,
                                                 MODEL_FLAG_SILENT, nullptr));
            shadows.push_back(AvShadowCreate(models.back(), p, false));
        }
        Array<HGrModel> queue;
        uint32_t projected = 0;
        for (auto _ : state) {
            queue.SetCount(0);
            AvGroundSceneCamera(scene, W, H);
            uint32_t rendered = 0;
            AvGroundSceneCollect(&scene, 0.016f, &queue, &rendered);
            projected = rendered;
            for (uint32_t i = 0; i < others; ++i) {
                float p[3] = {scene.feet[0] + 30.0f * (float)(i % 3) - 30, scene.feet[1] + 30.0f * (float)(i / 3) - 30,
                              scene.feet[2]};
                AvShadowDraw(shadows[i], models[i], p, 0, 0.016f, 100, &rendered);
                projected += rendered;
                ModelUpdate(models[i], 0.016f, &queue, 0);
            }
            GrModelsSetFrustum(queue.Count(), queue.Ptr());
            GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
            const uint32_t ground = 0xFF203040;
            GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &ground);
            GrDeviceDrawModels(device, queue.Count(), queue.Ptr(), 0);
            GrDeviceEndFrame(device);
        }
        state.counters["projected"] = (double)projected;
        for (HShadow shadow : shadows) HandleClose(HandleOf(shadow));
        for (HModel model : models) HandleClose(HandleOf(model));
        AvGroundSceneStop(&scene);
    }
    HandleClose(HandleOf(device));
}
BENCHMARK(BM_ProjectedShadowFrame)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond);

}  // namespace
