// One frame of each pre-game chapter scene at 256 x 256 on Mesa's software renderer (EGL's
// surfaceless platform), from the test archive's stand-in files: the update (the scene's
// frame call: animation, wind, birds, the water's reflection pass and the queued draws
// handed to the back end) and the render (the present and the renderer finishing its work)
// measured apart. The yardstick is glmark2's "build" scene at the same size on the same
// renderer (Debian's glmark2-es2-x11, which needs an X display: run under xvfb-run), whose
// frame time is reported as a benchmark of its own; without it that entry is skipped.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Game/Ui/Pregame/PreEnvironment.h"

extern char** environ;

namespace {

constexpr uint32_t SIDE = 256;
using Create = PreEnvironment* (*)();
constexpr Create CHAPTERS[] = {PreChapter1Create, PreChapter2Create, PreChapter3Create, PreChapter4Create};
const MathVec3 EYE = {0.0f, 700.0f, -260.0f}, TARGET = {0.0f, 0.0f, -40.0f};

// The device and a copy of the test archive (which opens for writing too) as the default
// archive, for one benchmark run; all of it ends with the run.
struct Stage {
    PropContext* interactive = nullptr;
    HGrDevice device = nullptr;
    HArchive archive = nullptr;
    std::string name;

    Stage() {
        static const bool s_ioEngine = (NtRegister(), true);  // the executive's I/O, as main gives it
        (void)s_ioEngine;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        interactive = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(interactive);
        device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        if (!device) return;
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, SIDE);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, SIDE);
        GrDeviceValidate(device);
        name = (std::filesystem::temp_directory_path() / ("PreSceneBench-" + std::to_string(getpid()) + ".dat")).string();
        std::filesystem::copy_file(TV_CONTENT_ARCHIVE, name, std::filesystem::copy_options::overwrite_existing);
        const std::u16string name16(name.begin(), name.end());
        uint32_t error = 0;
        archive = ArchiveOpen(name16.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        SetDefaultArchive(archive);
    }
    ~Stage() {
        ModelReleaseUnused();
        SetDefaultArchive(nullptr);
        if (archive) HandleClose(HandleOf(archive));
        if (!name.empty()) std::filesystem::remove(name);
        if (device) HandleClose(HandleOf(device));
        PropContextSet(nullptr);
        PropContextDestroy(interactive);
    }
    bool Ready() const { return device && archive; }
    // The default archive belongs to the default context.
    static void SetDefaultArchive(HArchive a) {
        PropContext* context = PropContextGet();
        PropContextSet(nullptr);
        ArchiveSetDefault(a);
        PropContextSet(context);
    }
};

void View() {
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 0.9f, 30000, 1.0f, GR_PERSPECTIVE_HORIZONTAL);
    const MathVec3 up = {0, 0, -1};
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformLookAt(GR_TRANSFORM_VIEW, &EYE, &TARGET, &up);
}

void Present() {
    GrDeviceEndFrame(nullptr);
    glFinish();  // the renderer's work inside the measure
}

// A loaded scene of chapter range(0), a few frames in.
PreEnvironment* Scene(benchmark::State& state, const Stage& stage) {
    if (!stage.Ready()) {
        state.SkipWithError("no OpenGL ES 3 device or no test archive");
        return nullptr;
    }
    RandSeed(1234, 5678);
    PreEnvironment* scene = CHAPTERS[state.range(0) - 1]();
    scene->Load();
    scene->ApplyLighting();
    for (int i = 0; i < 3; ++i) {
        View();
        scene->Render(1.0f / 60.0f, &EYE, &TARGET);
        Present();
    }
    return scene;
}

void BM_SceneUpdate(benchmark::State& state) {
    Stage stage;
    PreEnvironment* scene = Scene(state, stage);
    if (!scene) return;
    for (auto _ : state) {
        View();
        scene->Render(1.0f / 60.0f, &EYE, &TARGET);
        state.PauseTiming();
        Present();
        state.ResumeTiming();
    }
    scene->Destroy();
}
BENCHMARK(BM_SceneUpdate)->DenseRange(1, 4)->ArgName("chapter")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneRender(benchmark::State& state) {
    Stage stage;
    PreEnvironment* scene = Scene(state, stage);
    if (!scene) return;
    for (auto _ : state) {
        state.PauseTiming();
        View();
        scene->Render(1.0f / 60.0f, &EYE, &TARGET);
        state.ResumeTiming();
        Present();
    }
    scene->Destroy();
}
BENCHMARK(BM_SceneRender)->DenseRange(1, 4)->ArgName("chapter")->Unit(benchmark::kMillisecond)->UseRealTime();

// glmark2's "build" scene for five seconds at the same size, off-screen, through Mesa's
// software renderer; its mean frame time is the iteration's time.
double Glmark2BuildFrameMs() {
    int out[2];
    if (pipe(out) != 0) return 0;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const std::string size = std::to_string(SIDE) + "x" + std::to_string(SIDE);
    char* argv[] = {(char*)"glmark2-es2", (char*)"--off-screen", (char*)"-s", (char*)size.c_str(), (char*)"-b",
                    (char*)"build:duration=5", nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "glmark2-es2", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, (size_t)n);
    close(out[0]);
    int status = 0;
    if (spawned == 0) waitpid(pid, &status, 0);
    const size_t at = text.find("FrameTime: ");
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + 11);
}

void BM_Glmark2Build(benchmark::State& state) {
    if (!getenv("DISPLAY")) {
        state.SkipWithError("glmark2-es2 needs an X display (run under xvfb-run)");
        return;
    }
    for (auto _ : state) {
        const double ms = Glmark2BuildFrameMs();
        if (ms <= 0) {
            state.SkipWithError("glmark2-es2 did not run (Debian package glmark2-es2-x11)");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_Glmark2Build)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
