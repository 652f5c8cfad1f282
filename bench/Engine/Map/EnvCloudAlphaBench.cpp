// The cloud alpha texture of a 2048 x 2048 height field (a 1024 x 1024 image and its mips in
// DXT5): the whole build (image, mips, compression), and the compression of the same mip
// chain alone against stb_dxt's DXT5 blocks (libstb-dev). Texels per second.
#include <benchmark/benchmark.h>

#include <cstring>  // stb_dxt's implementation uses memcpy

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Map/Environment/EnvClouds.h"

namespace {

constexpr uint32_t SIDE = 2048;
constexpr float ALTITUDE = 1600.0f, FADE = 0.25f;

// Rolling hills that reach into the fade band and through the layer.
std::vector<float> Heights() {
    std::vector<float> heights(SIDE * SIDE);
    for (uint32_t y = 0; y < SIDE; ++y)
        for (uint32_t x = 0; x < SIDE; ++x)
            heights[y * SIDE + x] = -(900.0f + 800.0f * std::sin(x * 0.013f) * std::cos(y * 0.011f));
    return heights;
}

uint64_t ChainTexels(Coord2u dims) {
    uint64_t texels = 0;
    for (uint32_t level = 0; level < GrImageCalcLevels(dims); ++level)
        texels += (uint64_t)std::max(1u, dims.x >> level) * std::max(1u, dims.y >> level);
    return texels;
}

// The ARGB chain both encoders start from.
uint8_t** ArgbChain(const std::vector<float>& heights, Coord2u dims) {
    uint8_t** image = GrImageAlloc(GR_FORMAT_ARGB8888, dims, 0, nullptr);
    EnvCloudAlphaImage(heights.data(), SIDE, SIDE, ALTITUDE, FADE, (uint32_t*)image[0]);
    GrImageBuildMips(image, nullptr, GR_FORMAT_ARGB8888, dims, 1, 0, 0.0f);
    return image;
}

void BM_EnvCloudAlphaBuild(benchmark::State& st) {
    std::vector<float> heights = Heights();
    Coord2u dims = {};
    for (auto _ : st) {
        uint8_t** bits = EnvCloudAlphaBuild(heights.data(), SIDE, SIDE, ALTITUDE, FADE, &dims);
        benchmark::DoNotOptimize(bits);
        GrImageFree(bits);
    }
    st.SetItemsProcessed(st.iterations() * (int64_t)ChainTexels(dims));
}

void BM_EnvCloudAlphaCompress(benchmark::State& st) {
    std::vector<float> heights = Heights();
    Coord2u dims = {SIDE / 2, SIDE / 2};
    uint8_t** image = ArgbChain(heights, dims);
    uint8_t** packed = GrImageAlloc(GR_FORMAT_DXT5, dims, 0, nullptr);
    for (auto _ : st) {
        GrImageBlt(packed, nullptr, GR_FORMAT_DXT5, image, nullptr, GR_FORMAT_ARGB8888, dims, 0, 0);
        benchmark::DoNotOptimize(packed[0]);
    }
    st.SetItemsProcessed(st.iterations() * (int64_t)ChainTexels(dims));
    GrImageFree(packed);
    GrImageFree(image);
}

// stb_dxt on every 4 x 4 block of every level (levels below 4 texels padded by repeating).
void BM_StbDxt5Compress(benchmark::State& st) {
    std::vector<float> heights = Heights();
    Coord2u dims = {SIDE / 2, SIDE / 2};
    uint8_t** image = ArgbChain(heights, dims);
    std::vector<uint8_t> out(ChainTexels(dims) + 1024);
    uint32_t levels = GrImageCalcLevels(dims);
    for (auto _ : st) {
        uint8_t* dest = out.data();
        for (uint32_t level = 0; level < levels; ++level) {
            uint32_t w = std::max(1u, dims.x >> level), h = std::max(1u, dims.y >> level);
            const uint8_t* src = image[level];
            for (uint32_t by = 0; by < h; by += 4)
                for (uint32_t bx = 0; bx < w; bx += 4) {
                    uint8_t block[64];
                    for (uint32_t y = 0; y < 4; ++y)
                        for (uint32_t x = 0; x < 4; ++x) {
                            const uint8_t* p =
                                src + 4 * ((size_t)std::min(by + y, h - 1) * w + std::min(bx + x, w - 1));
                            uint8_t* q = block + 4 * (y * 4 + x);
                            q[0] = p[2];  // B, G, R, A in memory to R, G, B, A
                            q[1] = p[1];
                            q[2] = p[0];
                            q[3] = p[3];
                        }
                    stb_compress_dxt_block(dest, block, 1, STB_DXT_NORMAL);
                    dest += 16;
                }
        }
        benchmark::DoNotOptimize(out.data());
    }
    st.SetItemsProcessed(st.iterations() * (int64_t)ChainTexels(dims));
    GrImageFree(image);
}

}  // namespace

BENCHMARK(BM_EnvCloudAlphaBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EnvCloudAlphaCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StbDxt5Compress)->Unit(benchmark::kMillisecond);
