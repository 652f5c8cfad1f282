// A chunk's far textures per chunk: the colour blend of a level-0 chunk (1024 x 1024 DXT1
// and its mips, built step by step from the tiles' blocks) and the light map (the shadow
// phase, the light of its 256 x 256 texels and their DXT5 encoding with mips), against
// stb_dxt compressing the same texels (decoded from our result with libsquish, mips
// included) as DXT1 and DXT5. Chunks per second.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstring>  // stb_dxt's implementation uses memcpy

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

#include <cstdint>
#include <vector>

#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

struct Fixture {
    TrnTerrain* t;
    TrnChunk* chunk;
    Fixture() {
        const MathRect rect = {0, 0, TRN_CHUNK_WORLD, TRN_CHUNK_WORLD};
        t = TrnCreate(&rect, 0);
        const uint32_t coord[2] = {0, 0};
        chunk = TrnChunkGetOrCreate(&t->chunkMgr, coord);
        chunk->coord[0] = chunk->coord[1] = 0;
        chunk->texLevel = 0;
        TrnTexSetTileTextures(t, 0, nullptr);
        TrnTexPrepareCellOrder(t, chunk);
    }
    ~Fixture() { TrnDestroy(t); }
    void Blend() {
        uint32_t step = 0, phase = 3;
        while (phase == 3) {
            int64_t work = 1000;
            TrnTexLoResStep(t, chunk, &step, &phase, &work);
        }
        int64_t work = 1000;
        TrnTexLoResMips(t, chunk, &phase, &work);
    }
    void Light() {
        int64_t work = 1000000;
        TrnTexShadowPhase(t, chunk, &work);
        uint32_t step = 0;
        while (step < 0x10000) TrnLightMapPhase(t, chunk, &step, &work);
        TrnLightMapPhase(t, chunk, &step, &work);
    }
};

// The RGBA texels of every level of a DXT image, and the blocks' storage for the peer.
struct Texels {
    std::vector<std::vector<uint8_t>> levels;
    std::vector<uint32_t> sides;
};

Texels Decode(uint8_t** image, uint32_t side, uint32_t levels, int flags) {
    Texels out;
    for (uint32_t l = 0; l < levels && side >= 4; ++l, side /= 2) {
        std::vector<uint8_t> rgba((size_t)side * side * 4);
        squish::DecompressImage(rgba.data(), (int)side, (int)side, image[l], flags);
        out.levels.push_back(std::move(rgba));
        out.sides.push_back(side);
    }
    return out;
}

// stb_dxt over every 4 x 4 block of every level.
void Compress(const Texels& texels, bool alpha, std::vector<uint8_t>* out) {
    uint8_t* dst = out->data();
    for (size_t l = 0; l < texels.levels.size(); ++l) {
        const uint32_t side = texels.sides[l];
        const uint8_t* src = texels.levels[l].data();
        uint8_t block[64];
        for (uint32_t by = 0; by < side; by += 4)
            for (uint32_t bx = 0; bx < side; bx += 4) {
                for (uint32_t r = 0; r < 4; ++r) std::memcpy(block + 16 * r, src + ((size_t)(by + r) * side + bx) * 4, 16);
                stb_compress_dxt_block(dst, block, alpha ? 1 : 0, STB_DXT_NORMAL);
                dst += alpha ? 16 : 8;
            }
    }
}

size_t BlockBytes(const Texels& texels, bool alpha) {
    size_t n = 0;
    for (uint32_t side : texels.sides) n += (size_t)(side / 4) * (side / 4) * (alpha ? 16 : 8);
    return n;
}

void BM_BlendChunkOurs(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.Blend();
        benchmark::DoNotOptimize(f.t->tex.loResImage[0][0]);
        TrnTexCancelChunk(&f.t->tex);
    }
    state.SetItemsProcessed((int64_t)state.iterations());
}

void BM_BlendChunkStb(benchmark::State& state) {
    Fixture f;
    f.Blend();
    const Texels texels = Decode(f.t->tex.loResImage, f.t->tex.loResSide, f.t->tex.loResLevels, squish::kDxt1);
    TrnTexCancelChunk(&f.t->tex);
    std::vector<uint8_t> out(BlockBytes(texels, false));
    for (auto _ : state) {
        Compress(texels, false, &out);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed((int64_t)state.iterations());
}

void BM_LightMapChunkOurs(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        f.Light();
        benchmark::DoNotOptimize(f.t->tex.lightMapImage[0][0]);
        TrnTexCancelChunk(&f.t->tex);
    }
    state.SetItemsProcessed((int64_t)state.iterations());
}

void BM_LightMapChunkStb(benchmark::State& state) {
    Fixture f;
    f.Light();
    const Texels texels = Decode(f.t->tex.lightMapImage, f.t->tex.lightMapSide, f.t->tex.lightMapLevels, squish::kDxt5);
    TrnTexCancelChunk(&f.t->tex);
    std::vector<uint8_t> out(BlockBytes(texels, true));
    for (auto _ : state) {
        Compress(texels, true, &out);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetItemsProcessed((int64_t)state.iterations());
}

BENCHMARK(BM_BlendChunkOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendChunkStb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightMapChunkOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightMapChunkStb)->Unit(benchmark::kMicrosecond);

}  // namespace
