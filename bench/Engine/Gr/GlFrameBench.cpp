// What a frame costs on the OpenGL ES 3 back end without a display: a clear, the present
// and a read back of 640 x 480 pixels through the device front end, on Mesa's software
// renderer under EGL's surfaceless platform.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDevInternal.h"

namespace {

std::vector<uint8_t> s_pixels;

void Keep(void*, uint32_t, const Coord2u*, const void* source, uint32_t, uint32_t pitch, const Coord2u* dims) {
    const uint8_t* bytes = (const uint8_t*)source;
    s_pixels.assign(bytes, bytes + (size_t)pitch * dims->y);
}

void BM_ClearPresentReadBack(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    if (!device) {
        state.SkipWithError("no OpenGL ES 3 device");
        return;
    }
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
    GrDeviceValidate(device);
    GrDevice* ptr = GrDeviceResolve(device);
    uint32_t color = 0xFF204060;
    uint8_t unused[4];
    for (auto _ : state) {
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &color);
        GrDeviceEndFrame(device);
        GrDeviceQueuePut(ptr, 2,
                         DdiCmdReadBack{{sizeof(DdiCmdReadBack), DDI_CMD_READ_BACK_BUFFER}, Keep, 0, 1, 1, 0, unused});
        GrDeviceFlush(ptr);
        color ^= 0x00FFFFFF;
    }
    benchmark::DoNotOptimize(s_pixels.data());
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    HandleClose(HandleOf(device));
}
BENCHMARK(BM_ClearPresentReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
