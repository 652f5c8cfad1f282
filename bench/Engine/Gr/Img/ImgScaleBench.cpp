// The cubic scaler against stb_image_resize on one 1024 x 1024 ARGB image with an alpha
// ramp: halving to 512 x 512 (our halving filter) and enlarging by 1.5 to 1536 x 1536 (our
// general resampler). stb runs its Catmull-Rom cubic with wrapping edges, linear colour
// and alpha-weighted colour, the nearest match to ours (sharpness 0.5). Argument 0 runs
// ours, 1 stb. Throughput counts 4 bytes per destination pixel.
#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Gr/Img/ImgScale.h"

namespace {

constexpr uint32_t SIDE = 1024;

const std::vector<uint32_t>& Source() {
    static std::vector<uint32_t> pixels = [] {
        std::vector<uint32_t> p(SIDE * SIDE);
        for (uint32_t y = 0; y < SIDE; ++y) {
            for (uint32_t x = 0; x < SIDE; ++x) {
                double fx = (double)x / SIDE, fy = (double)y / SIDE;
                uint32_t r = (uint32_t)(128 + 100 * std::sin(20 * fx + 7 * fy));
                uint32_t g = (uint32_t)(128 + 90 * std::cos(15 * fy - 9 * fx));
                uint32_t b = (uint32_t)(110 + 80 * std::sin(11 * (fx + fy)));
                p[y * SIDE + x] = (uint32_t)(255 * fx) << 24 | r << 16 | g << 8 | b;
            }
        }
        return p;
    }();
    return pixels;
}

void Resize(benchmark::State& state, uint32_t side) {
    const std::vector<uint32_t>& source = Source();
    std::vector<uint32_t> dest((size_t)side * side);
    bool stb = state.range(0);
    for (auto _ : state) {
        if (stb) {
            // Bytes B, G, R, A: alpha is channel 3 either way.
            stbir_resize_uint8_generic((const unsigned char*)source.data(), SIDE, SIDE, 0, (unsigned char*)dest.data(),
                                       (int)side, (int)side, 0, 4, 3, 0, STBIR_EDGE_WRAP, STBIR_FILTER_CATMULLROM,
                                       STBIR_COLORSPACE_LINEAR, nullptr);
        } else {
            ImgScaleResample(dest.data(), {side, side}, source.data(), {SIDE, SIDE}, 0.5f);
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(stb ? "stb_image_resize" : "ours");
    state.SetBytesProcessed((int64_t)state.iterations() * side * side * 4);
}

void BM_HalveTo512(benchmark::State& state) { Resize(state, SIDE / 2); }
void BM_EnlargeTo1536(benchmark::State& state) { Resize(state, SIDE * 3 / 2); }

BENCHMARK(BM_HalveTo512)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnlargeTo1536)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
