// The world map's satellite alpha: the explicit-alpha halves of the DXT3 blocks over world 0's
// whole satellite area (1024 x 2048 texels, 131072 blocks, one explored cell each) as the map
// view writes them when it is made, and a reveal (the blocks around a newly explored 8 x 8
// cells, with the view's 4-cell margin), against libsquish compressing the same area, with
// the same alpha, to DXT3 (its fastest fit). Blocks per second. The explored land is seeded:
// a few hundred round regions, as a character's walks leave them.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstdint>
#include <vector>

#include "Base/Rtl/BitArray.h"
#include "Game/Ui/Game/Map/GmMapFog.h"

namespace {

constexpr uint32_t CELLS_X = 256, CELLS_Y = 512;  // world 0: 16 x 32 chunks of 16 x 16 cells
constexpr uint32_t TEXELS_X = CELLS_X * 4, TEXELS_Y = CELLS_Y * 4;
constexpr uint32_t BLOCKS = CELLS_X * CELLS_Y;

uint32_t BenchRandom(uint32_t* state) {
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

const BitArray& Explored() {
    static BitArray s_bits;
    if (s_bits.Count()) return s_bits;
    uint32_t state = 150;
    for (uint32_t region = 0; region < 300; ++region) {
        const int32_t cx = (int32_t)(BenchRandom(&state) % CELLS_X), cy = (int32_t)(BenchRandom(&state) % CELLS_Y);
        const int32_t r = 2 + (int32_t)(BenchRandom(&state) % 10);
        for (int32_t y = cy - r; y <= cy + r; ++y)
            for (int32_t x = cx - r; x <= cx + r; ++x)
                if (x >= 0 && y >= 0 && x < (int32_t)CELLS_X && y < (int32_t)CELLS_Y &&
                    (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    s_bits.SetBit((uint32_t)y * CELLS_X + (uint32_t)x);
    }
    return s_bits;
}

GmMapFogGrid Grid() { return {&Explored(), CELLS_X, CELLS_Y}; }

void BM_SatelliteAlphaWholeArea(benchmark::State& state) {
    std::vector<uint8_t> image((size_t)BLOCKS * GM_MAP_DXT3_BLOCK_BYTES);
    const GmMapFogGrid grid = Grid();
    for (auto _ : state) {
        GmMapFogFillAlpha(image.data(), CELLS_X, CELLS_Y, 0, 0, grid);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
    state.SetLabel("ours: the blocks' alpha halves only");
}
BENCHMARK(BM_SatelliteAlphaWholeArea)->Unit(benchmark::kMillisecond)->UseRealTime();

// A reveal of 8 x 8 new cells rewrites them and 4 cells of margin on every side.
void BM_SatelliteAlphaReveal(benchmark::State& state) {
    constexpr uint32_t SIDE = 8 + 2 * 4;
    std::vector<uint8_t> image((size_t)SIDE * SIDE * GM_MAP_DXT3_BLOCK_BYTES);
    const GmMapFogGrid grid = Grid();
    uint32_t seed = 7;
    for (auto _ : state) {
        const uint32_t x = BenchRandom(&seed) % (CELLS_X - SIDE), y = BenchRandom(&seed) % (CELLS_Y - SIDE);
        GmMapFogFillAlpha(image.data(), SIDE, SIDE, x, y, grid);
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * SIDE * SIDE);
}
BENCHMARK(BM_SatelliteAlphaReveal)->UseRealTime();

// libsquish making the same area's DXT3 from RGBA texels whose alpha is ours.
void BM_SquishDxt3WholeArea(benchmark::State& state) {
    std::vector<uint8_t> blocks((size_t)BLOCKS * GM_MAP_DXT3_BLOCK_BYTES);
    GmMapFogFillAlpha(blocks.data(), CELLS_X, CELLS_Y, 0, 0, Grid());
    std::vector<uint8_t> rgba((size_t)TEXELS_X * TEXELS_Y * 4);
    for (uint32_t by = 0; by < CELLS_Y; ++by)
        for (uint32_t bx = 0; bx < CELLS_X; ++bx) {
            uint8_t texels[64];
            squish::Decompress(texels, &blocks[((size_t)by * CELLS_X + bx) * GM_MAP_DXT3_BLOCK_BYTES], squish::kDxt3);
            for (uint32_t i = 0; i < 16; ++i) {
                uint8_t* out = &rgba[(((size_t)by * 4 + i / 4) * TEXELS_X + bx * 4 + i % 4) * 4];
                out[0] = (uint8_t)(bx * 7 + i);
                out[1] = (uint8_t)(by * 5);
                out[2] = 90;
                out[3] = texels[4 * i + 3];
            }
        }
    std::vector<uint8_t> out((size_t)BLOCKS * GM_MAP_DXT3_BLOCK_BYTES);
    for (auto _ : state) {
        squish::CompressImage(rgba.data(), (int)TEXELS_X, (int)TEXELS_Y, out.data(),
                              squish::kDxt3 | squish::kColourRangeFit);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCKS);
    state.SetLabel("peer does other work: whole DXT3 blocks, the colour fit included");
}
// libsquish may spread the work over threads: wall time is what a frame waits for.
BENCHMARK(BM_SquishDxt3WholeArea)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
