// The loading screen's snapshot against stb_image_resize on the same image. The snapshot
// reads back a 1024 x 768 frame of the OpenGL ES 3 device (headless, Mesa's software
// renderer), stretches it to the 1024 x 1024 texture size and makes the texture; the peer
// does the same read-back and texture with stb's default filter in place of our stretch.
// The stretch alone is measured as well, on the frame's pixels in memory. Argument 0 runs
// ours, 1 stb.
#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Game/Ui/Loading/LdFrame.h"

namespace {

constexpr uint32_t W = 1024, H = 768, SIDE = 1024;

// A device whose back buffer holds a cleared frame of the snapshot's size; all of it ends
// with the run.
struct Stage {
    PropContext* interactive = nullptr;
    HGrDevice device = nullptr;
    Stage() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        interactive = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(interactive);
        device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        if (!device) return;
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
        GrDeviceValidate(device);
        const uint32_t colour = 0xFF406080;
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &colour);
        GrDeviceEndFrame(device);
    }
    ~Stage() {
        if (device) HandleClose(HandleOf(device));
        PropContextSet(nullptr);
        PropContextDestroy(interactive);
    }
};

void BM_Snapshot(benchmark::State& state) {
    Stage stage;
    if (!stage.device || !(GrDeviceGetMetric(stage.device, GR_METRIC_CAPS) & LD_CAP_READ_BACK)) {
        state.SkipWithError("no OpenGL ES 3 device with read-back");
        return;
    }
    const bool stb = state.range(0);
    std::vector<uint32_t> frame((size_t)W * H);
    for (auto _ : state) {
        HGrTexture texture = nullptr;
        if (stb) {
            GrDeviceReadBackBuffer(stage.device, GR_FORMAT_ARGB8888, W, H, frame.data());
            uint8_t** stretched = GrImageAlloc(GR_FORMAT_ARGB8888, {SIDE, SIDE}, 1, nullptr);
            stbir_resize_uint8((const unsigned char*)frame.data(), W, H, 0, stretched[0], SIDE, SIDE, 0, 4);
            texture = GrTextureCreate(stretched, GR_FORMAT_ARGB8888, {SIDE, SIDE}, 1, 0x30);
            GrImageFree(stretched);
        } else {
            texture = LdFrameSnapshot(stage.device, W, H);
        }
        benchmark::DoNotOptimize(texture);
        if (texture) HandleClose(HandleOf(texture));
    }
    state.SetLabel(stb ? "peer does other work: read-back + stb_image_resize's default filter, not our stretch"
                       : "ours");
}

// The same frame's pixels stretched in memory: the part the two differ in.
void BM_Stretch(benchmark::State& state) {
    std::vector<uint32_t> frame((size_t)W * H);
    for (uint32_t y = 0; y < H; ++y)
        for (uint32_t x = 0; x < W; ++x) frame[(size_t)y * W + x] = 0xFF000000u | (x * 255 / W) << 16 | (y * 255 / H) << 8 | ((x ^ y) & 0xFF);
    uint8_t** source = GrImageAlloc(GR_FORMAT_ARGB8888, {W, H}, 1, nullptr);
    std::copy((const uint8_t*)frame.data(), (const uint8_t*)(frame.data() + frame.size()), source[0]);
    uint8_t** dest = GrImageAlloc(GR_FORMAT_ARGB8888, {SIDE, SIDE}, 1, nullptr);
    const bool stb = state.range(0);
    for (auto _ : state) {
        if (stb) stbir_resize_uint8(source[0], W, H, 0, dest[0], SIDE, SIDE, 0, 4);
        else GrImageStretch(dest, nullptr, GR_FORMAT_ARGB8888, {SIDE, SIDE}, source, nullptr, GR_FORMAT_ARGB8888, {W, H}, 1.0f);
        benchmark::ClobberMemory();
    }
    GrImageFree(source);
    GrImageFree(dest);
    state.SetLabel(stb ? "peer does other work: stb_image_resize's default filter, not our stretch" : "ours");
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 4);
}

BENCHMARK(BM_Snapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stretch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
