// What a frame costs on the OpenGL ES 3 back end without a display: a clear, the present
// and a read back of 640 x 480 pixels through the device front end, on Mesa's software
// renderer under EGL's surfaceless platform; and the same frame straight through GL on the
// device's own context, which is what the device's part of the cost is measured against.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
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

// A 640 x 480 device without a display; null where none can be had.
HGrDevice NewDevice(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    if (!device) {
        state.SkipWithError("no OpenGL ES 3 device");
        return nullptr;
    }
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 480);
    GrDeviceValidate(device);
    return device;
}

void BM_ClearPresentReadBack(benchmark::State& state) {
    HGrDevice device = NewDevice(state);
    if (!device) return;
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

// The baseline: the clear and the read back as bare GL calls on the device's context (which
// is current on this thread), the rows turned top first as the device hands them over.
void BM_BareGlClearReadBack(benchmark::State& state) {
    HGrDevice device = NewDevice(state);
    if (!device) return;
    std::vector<uint8_t> rows((size_t)640 * 480 * 4);
    s_pixels.resize(rows.size());
    uint32_t color = 0xFF204060;
    for (auto _ : state) {
        glClearColor((float)((color >> 16) & 0xFF) / 255.0f, (float)((color >> 8) & 0xFF) / 255.0f,
                     (float)(color & 0xFF) / 255.0f, 1.0f);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        for (uint32_t y = 0; y < 480; ++y)
            memcpy(&s_pixels[(size_t)y * 640 * 4], &rows[(size_t)(479 - y) * 640 * 4], (size_t)640 * 4);
        color ^= 0x00FFFFFF;
    }
    benchmark::DoNotOptimize(s_pixels.data());
    state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
    HandleClose(HandleOf(device));
}
BENCHMARK(BM_BareGlClearReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
