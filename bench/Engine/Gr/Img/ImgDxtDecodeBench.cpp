// The DXT1 decoding converter (DXT1 blocks to ARGB 8888 pixels) against libsquish's image
// decoder on one 1024 x 1024 image of blocks encoded by libsquish from a photo-like
// picture. Argument 0 runs ours, 1 libsquish. Throughput counts the decoded bytes. Run it
// with OMP_NUM_THREADS=1: Debian's libsquish spreads an image over OpenMP threads, whose
// time the CPU column does not count.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Gr/Img/ImgBlt.h"

namespace {

constexpr int SIDE = 1024;

const std::vector<uint8_t>& Blocks() {
    static std::vector<uint8_t> blocks = [] {
        std::vector<uint8_t> rgba(SIDE * SIDE * 4);
        for (int y = 0; y < SIDE; ++y) {
            for (int x = 0; x < SIDE; ++x) {
                uint8_t* p = &rgba[(y * SIDE + x) * 4];
                p[0] = (uint8_t)(128 + 100 * std::sin(0.02 * x + 0.01 * y));
                p[1] = (uint8_t)(128 + 90 * std::cos(0.015 * y - 0.02 * x));
                p[2] = (uint8_t)(110 + 80 * std::sin(0.01 * (x + y)));
                p[3] = 255;
            }
        }
        std::vector<uint8_t> out(squish::GetStorageRequirements(SIDE, SIDE, squish::kDxt1));
        squish::CompressImage(rgba.data(), SIDE, SIDE, out.data(), squish::kDxt1 | squish::kColourRangeFit);
        return out;
    }();
    return blocks;
}

void BM_DecodeDxt1(benchmark::State& state) {
    const std::vector<uint8_t>& blocks = Blocks();
    std::vector<uint8_t> out(SIDE * SIDE * 4);
    bool squishRun = state.range(0);
    const ImgBltConverter* c = ImgBltFindConverter(GR_FORMAT_ARGB8888, GR_FORMAT_DXT1, 0);
    for (auto _ : state) {
        if (squishRun) squish::DecompressImage(out.data(), SIDE, SIDE, blocks.data(), squish::kDxt1);
        else c->Blt(out.data(), nullptr, nullptr, SIDE * 4, blocks.data(), nullptr, SIDE / 4 * 8, {SIDE, SIDE});
        benchmark::ClobberMemory();
    }
    state.SetLabel(squishRun ? "libsquish" : "ours");
    state.SetBytesProcessed((int64_t)state.iterations() * SIDE * SIDE * 4);
}

BENCHMARK(BM_DecodeDxt1)->Arg(0)->Arg(1);

}  // namespace
