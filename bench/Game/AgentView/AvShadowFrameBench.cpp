// A frame of projected shadows on Mesa's software renderer (EGL's surfaceless platform): at
// quality 2 one character, at quality 3 nine, each holding a texture of the pool, their
// silhouettes drawn from the sun, then the frame presented so that the renderer's work is
// inside the measure. A figure: no peer draws these shadows.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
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
    static const bool s_ioEngine = (NtRegister(), true);  // the executive's I/O, as main gives it
    (void)s_ioEngine;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PropContext* interactive = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(interactive);
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    if (!device) {
        state.SkipWithError("no OpenGL ES 3 device");
        PropContextSet(nullptr);
        PropContextDestroy(interactive);
        return;
    }
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
    GrDeviceValidate(device);
    {
        // A copy of the test archive (the archive opens for writing too) as the default archive
        // of the default context.
        const std::string name = (std::filesystem::temp_directory_path() /
                                  ("AvShadowFrameBench-" + std::to_string(getpid()) + ".dat"))
                                     .string();
        std::filesystem::copy_file(TV_CONTENT_ARCHIVE, name, std::filesystem::copy_options::overwrite_existing);
        const std::u16string name16(name.begin(), name.end());
        uint32_t error = 0;
        HArchive archive = ArchiveOpen(name16.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        PropContext* context = PropContextGet();
        PropContextSet(nullptr);
        ArchiveSetDefault(archive);
        PropContextSet(context);
        AvGroundScene scene;
        if (!archive || !AvGroundSceneStart(&scene, (uint32_t)state.range(0))) {
            state.SkipWithError("the test map did not load");
            return;
        }
        const uint32_t others = state.range(0) == 3 ? 8 : 0;
        std::vector<HModel> models;
        std::vector<HShadow> shadows;
        for (uint32_t i = 0; i < others; ++i) {
            const float p[3] = {scene.feet[0] + 30.0f * (float)(i % 3) - 30, scene.feet[1] + 30.0f * (float)(i / 3) - 30,
                                scene.feet[2]};
            models.push_back(ModelCreateFromFile(AvGroundScenePath(TvContent::MODEL_CHARACTER).c_str(), p,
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
        PropContextSet(nullptr);
        ArchiveSetDefault(nullptr);
        PropContextSet(context);
        if (archive) HandleClose(HandleOf(archive));
        std::filesystem::remove(name);
    }
    HandleClose(HandleOf(device));
    PropContextSet(nullptr);
    PropContextDestroy(interactive);
}
BENCHMARK(BM_ProjectedShadowFrame)->Arg(2)->Arg(3)->ArgName("quality")->Unit(benchmark::kMillisecond);

}  // namespace
