// The skill icon cache's conversion of a loaded icon into its 64 x 64 DXT1 copy (an empty DXT1
// texture and a blit from the loaded one, as a cache miss does after the file read) against
// stb_dxt and libsquish encoding the same icons. Icons per second; the quality of each encoder
// as the RMSE over the colour channels, every result decoded by libsquish's decoder so that
// one decoder judges all three. Eight seeded icons: soft radial shading with a little noise,
// as painted icons are.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cmath>
#include <cstring>  // stb_dxt's implementation uses memcpy
#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

#include <cstdint>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"

namespace {

constexpr uint32_t SIDE = 64, ICONS = 8, TEXELS = SIDE * SIDE;
constexpr uint32_t CACHE_TEXTURE_FLAGS = 0x30;  // the flags the icon cache loads and converts with

uint32_t BenchRandom(uint32_t* state) {
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

// ARGB words, top row first.
std::vector<std::vector<uint32_t>> Icons() {
    std::vector<std::vector<uint32_t>> icons(ICONS, std::vector<uint32_t>(TEXELS));
    uint32_t state = 2024;
    for (std::vector<uint32_t>& icon : icons) {
        const uint32_t inner = BenchRandom(&state), outer = BenchRandom(&state);
        const float cx = (float)(BenchRandom(&state) % SIDE), cy = (float)(BenchRandom(&state) % SIDE);
        for (uint32_t y = 0; y < SIDE; ++y)
            for (uint32_t x = 0; x < SIDE; ++x) {
                const float t = std::fmin(1.0f, std::hypot((float)x - cx, (float)y - cy) / (float)SIDE);
                uint32_t word = 0xFF000000;
                for (int shift = 0; shift < 24; shift += 8) {
                    const float a = (float)((inner >> shift) & 0xFF), b = (float)((outer >> shift) & 0xFF);
                    const int noise = (int)(BenchRandom(&state) % 9) - 4;
                    const int c = (int)std::lround(a * (1.0f - t) + b * t) + noise;
                    word |= (uint32_t)(c < 0 ? 0 : c > 255 ? 255 : c) << shift;
                }
                icon[y * SIDE + x] = word;
            }
    }
    return icons;
}

// RGBA bytes, as the peers take them.
std::vector<uint8_t> Rgba(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> out(TEXELS * 4);
    for (uint32_t i = 0; i < TEXELS; ++i) {
        out[4 * i] = (uint8_t)(argb[i] >> 16);
        out[4 * i + 1] = (uint8_t)(argb[i] >> 8);
        out[4 * i + 2] = (uint8_t)argb[i];
        out[4 * i + 3] = (uint8_t)(argb[i] >> 24);
    }
    return out;
}

double Rmse(const std::vector<uint8_t>& rgba, const std::vector<uint8_t>& blocks) {
    std::vector<uint8_t> decoded(TEXELS * 4);
    squish::DecompressImage(decoded.data(), SIDE, SIDE, blocks.data(), squish::kDxt1);
    double sum = 0.0;
    for (uint32_t i = 0; i < TEXELS; ++i)
        for (uint32_t c = 0; c < 3; ++c) {
            const double d = (double)decoded[4 * i + c] - (double)rgba[4 * i + c];
            sum += d * d;
        }
    return std::sqrt(sum / (TEXELS * 3.0));
}

// The image library's encode of one icon, the one the texture blit runs for a DXT1 target.
std::vector<uint8_t> OursBlocks(const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> blocks(TEXELS / 2);
    uint8_t* dest[1] = {blocks.data()};
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
    ImgBlt(dest, nullptr, GR_FORMAT_DXT1, nullptr, source, nullptr, GR_FORMAT_ARGB8888, nullptr, {SIDE, SIDE}, 1, 0,
           nullptr);
    return blocks;
}

std::vector<uint8_t> StbBlocks(const std::vector<uint8_t>& rgba, int mode) {
    std::vector<uint8_t> blocks(TEXELS / 2);
    uint8_t block[64];
    for (uint32_t by = 0; by < SIDE / 4; ++by)
        for (uint32_t bx = 0; bx < SIDE / 4; ++bx) {
            for (uint32_t r = 0; r < 4; ++r) memcpy(block + 16 * r, &rgba[4 * ((by * 4 + r) * SIDE + bx * 4)], 16);
            stb_compress_dxt_block(&blocks[8 * (by * (SIDE / 4) + bx)], block, 0, mode);
        }
    return blocks;
}

std::vector<uint8_t> SquishBlocks(const std::vector<uint8_t>& rgba, int fit) {
    std::vector<uint8_t> blocks(TEXELS / 2);
    squish::CompressImage(rgba.data(), SIDE, SIDE, blocks.data(), squish::kDxt1 | fit);
    return blocks;
}

template <typename Encode>
void Quality(benchmark::State& st, Encode encode) {
    const std::vector<std::vector<uint32_t>> icons = Icons();
    double sum = 0.0;
    for (const std::vector<uint32_t>& icon : icons) sum += Rmse(Rgba(icon), encode(icon));
    st.counters["rmse"] = sum / ICONS;
}

// The cache's own steps for a miss, after the file: the loaded icon (here made from memory),
// an empty 64 x 64 DXT1 texture and the blit that converts into it.
void BM_CacheConvert(benchmark::State& st) {
    PropContext* interactive = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    PropContextSet(interactive);
    std::vector<std::vector<uint32_t>> icons = Icons();
    uint32_t n = 0;
    for (auto _ : st) {
        uint8_t* bits[1] = {reinterpret_cast<uint8_t*>(icons[n++ % ICONS].data())};
        HGrTexture loaded = GrTextureCreate(bits, GR_FORMAT_ARGB8888, {SIDE, SIDE}, 1, CACHE_TEXTURE_FLAGS);
        HGrTexture converted = GrTextureCreateEmpty(GR_FORMAT_DXT1, {SIDE, SIDE}, 0, CACHE_TEXTURE_FLAGS);
        GrTextureBlt(converted, {0, 0}, loaded, 0);
        HandleClose(HandleOf(loaded));
        HandleClose(HandleOf(converted));
    }
    st.SetItemsProcessed(st.iterations());
    Quality(st, OursBlocks);
    PropContextSet(nullptr);
    PropContextDestroy(interactive);
}

void BM_OursEncode(benchmark::State& st) {
    std::vector<std::vector<uint32_t>> icons = Icons();
    uint32_t n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(OursBlocks(icons[n++ % ICONS]).data());
    st.SetItemsProcessed(st.iterations());
    Quality(st, OursBlocks);
}

// Argument: stb's mode (0 normal, 2 high quality).
void BM_StbDxt(benchmark::State& st) {
    const int mode = (int)st.range(0);
    std::vector<std::vector<uint8_t>> rgba;
    for (const std::vector<uint32_t>& icon : Icons()) rgba.push_back(Rgba(icon));
    uint32_t n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(StbBlocks(rgba[n++ % ICONS], mode).data());
    st.SetItemsProcessed(st.iterations());
    Quality(st, [mode](const std::vector<uint32_t>& icon) { return StbBlocks(Rgba(icon), mode); });
}

// Argument: libsquish's colour fit (range fit, its fastest; cluster fit, its default).
void BM_Squish(benchmark::State& st) {
    const int fit = (int)st.range(0);
    std::vector<std::vector<uint8_t>> rgba;
    for (const std::vector<uint32_t>& icon : Icons()) rgba.push_back(Rgba(icon));
    uint32_t n = 0;
    for (auto _ : st) benchmark::DoNotOptimize(SquishBlocks(rgba[n++ % ICONS], fit).data());
    st.SetItemsProcessed(st.iterations());
    Quality(st, [fit](const std::vector<uint32_t>& icon) { return SquishBlocks(Rgba(icon), fit); });
}

}  // namespace

BENCHMARK(BM_CacheConvert);
BENCHMARK(BM_OursEncode);
BENCHMARK(BM_StbDxt)->Arg(STB_DXT_NORMAL)->Arg(STB_DXT_HIGHQUAL);
BENCHMARK(BM_Squish)->Arg(squish::kColourRangeFit)->Arg(squish::kColourClusterFit);
BENCHMARK_MAIN();
