// The terrain's block routines against the general DXT encoders on the same blocks: the
// light map's alpha encode (4096 blocks of smooth light with shadow edges) against stb_dxt's
// BC4 (the same 3-bit alpha block) and libsquish's DXT5 (alpha taken from the light); the
// 3-layer merge and the 2 x 2 reduce against decoding the layers, blending them and
// compressing the result to DXT1 with libsquish (range fit, its fastest). Blocks per second.
#include <benchmark/benchmark.h>
#include <squish.h>

#include <cstring>  // stb_dxt's implementation uses memcpy

#define STB_DXT_IMPLEMENTATION
#define STB_DXT_STATIC
#include <stb/stb_dxt.h>

#include <cstdint>
#include <vector>

#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Terrain/TrnDxt.h"
#include "Engine/Map/Terrain/TrnTexFile.h"

namespace {

constexpr uint32_t BLOCKS = 4096;

// A xorshift step. The state must not be zero, because zero maps to itself; the fixed nonzero
// seeds used here give the same data on every run.
uint32_t BenchRandom(uint32_t* state) {
    *state ^= *state << 13;
    *state ^= *state >> 17;
    *state ^= *state << 5;
    return *state;
}

// 16 light bytes per block.
std::vector<uint8_t> LightBlocks() {
    std::vector<uint8_t> light(BLOCKS * 16);
    uint32_t state = 99;
    for (uint32_t b = 0; b < BLOCKS; ++b) {
        // edge is 0 to 15 and counts the leading pixels, in row order, that are darkened to a
        // third. With base 200 and edge 6, pixels 0 to 5 are 66 and the other ten 200; edge 0
        // leaves the block flat.
        uint32_t base = BenchRandom(&state) & 255, edge = BenchRandom(&state) & 15;
        for (uint32_t i = 0; i < 16; ++i) light[16 * b + i] = (uint8_t)(i < edge ? base / 3 : base);
    }
    return light;
}

// Random bytes, 48 a block: three DXT3 blocks of 16 bytes one after the other. The blend
// benchmarks read the same buffer as 8-byte DXT1 blocks.
std::vector<uint8_t> Dxt3Layers() {
    std::vector<uint8_t> layers(BLOCKS * 48);
    uint32_t state = 7;
    for (uint8_t& byte : layers) byte = (uint8_t)BenchRandom(&state);
    return layers;
}

void BM_TrnDxt5AlphaEncode(benchmark::State& st) {
    std::vector<uint8_t> light = LightBlocks();
    uint8_t out[16], half[8];
    for (auto _ : st)
        for (uint32_t b = 0; b < BLOCKS; ++b) {
            TrnDxt5AlphaEncode(&light[16 * b], 4, 0x84108410, out, half);
            benchmark::DoNotOptimize(out);
        }
    // One iteration encodes all 4096 blocks, so multiplying by BLOCKS makes the rate blocks per
    // second, not passes.
    st.SetItemsProcessed(st.iterations() * BLOCKS);
}

void BM_StbBc4Encode(benchmark::State& st) {
    std::vector<uint8_t> light = LightBlocks();
    uint8_t out[8];
    for (auto _ : st)
        for (uint32_t b = 0; b < BLOCKS; ++b) {
            // BC4 takes one byte a pixel, so the light goes in as it is. The 8 bytes out are two
            // end values and sixteen 3-bit indices.
            stb_compress_bc4_block(out, &light[16 * b]);
            benchmark::DoNotOptimize(out);
        }
    st.SetItemsProcessed(st.iterations() * BLOCKS);
}

void BM_SquishDxt5Encode(benchmark::State& st) {
    std::vector<uint8_t> light = LightBlocks();
    std::vector<uint8_t> rgba(BLOCKS * 64, 0);
    // libsquish reads RGBA, so the light is spread into the alpha bytes over black. This is done
    // before the loop and not timed.
    for (uint32_t i = 0; i < BLOCKS * 16; ++i) rgba[4 * i + 3] = light[i];
    uint8_t out[16];
    for (auto _ : st)
        for (uint32_t b = 0; b < BLOCKS; ++b) {
            // DXT5 also carries a colour block, which is encoded here as well; the range fit keeps
            // that extra part cheap.
            squish::Compress(&rgba[64 * b], out, squish::kDxt5 | squish::kColourRangeFit);
            benchmark::DoNotOptimize(out);
        }
    st.SetItemsProcessed(st.iterations() * BLOCKS);
}

void BM_TrnDxtMergeBlocks(benchmark::State& st) {
    std::vector<uint8_t> layers = Dxt3Layers();
    uint8_t out[8];
    for (auto _ : st)
        for (uint32_t b = 0; b < BLOCKS; ++b) {
            // Views the block's 48 bytes as three 16-byte layers without copying them.
            TrnDxtMergeBlocks(reinterpret_cast<const uint8_t(*)[16]>(&layers[48 * b]), out);
            benchmark::DoNotOptimize(out);
        }
    st.SetItemsProcessed(st.iterations() * BLOCKS);
}

// The same work through libsquish: decode three DXT3 layers, blend by alpha, encode DXT1.
void BM_SquishMerge(benchmark::State& st) {
    std::vector<uint8_t> layers = Dxt3Layers();
    uint8_t rgba[3][64], out[8];
    for (auto _ : st)
        for (uint32_t b = 0; b < BLOCKS; ++b) {
            for (uint32_t k = 0; k < 3; ++k) squish::Decompress(rgba[k], &layers[48 * b + 16 * k], squish::kDxt3);
            // Layer 0 is the base and collects the result; layers 1 and 2 go over it in that
            // order, each weighted by its own alpha. With alpha 64, a layer value of 200 over 100
            // gives (64 * 200 + 191 * 100) / 255 = 125.
            for (uint32_t k = 1; k < 3; ++k)
                for (uint32_t i = 0; i < 16; ++i) {
                    uint32_t s = rgba[k][4 * i + 3];
                    for (uint32_t c = 0; c < 3; ++c)
                        rgba[0][4 * i + c] = (uint8_t)((s * rgba[k][4 * i + c] + (255 - s) * rgba[0][4 * i + c]) / 255);
                }
            squish::Compress(rgba[0], out, squish::kDxt1 | squish::kColourRangeFit);
            benchmark::DoNotOptimize(out);
        }
    st.SetItemsProcessed(st.iterations() * BLOCKS);
}

void BM_TrnDxtBlend(benchmark::State& st) {
    std::vector<uint8_t> blocks = Dxt3Layers();  // read as DXT1 blocks, 64 a row
    uint8_t out[8];
    for (auto _ : st)
        for (uint32_t b = 0; b < BLOCKS; ++b) {
            // Picks the top left block of a 2 x 2 group. Columns go in twos up to 62, so col + 1
            // stays in the row of 64; rows wrap at 60, so row + 1 stays in the buffer. Block 33
            // gives row 1, column 2, which is index 66.
            uint32_t row = (b / 32) % 60, col = (b % 32) * 2;
            TrnDxtBlend(&blocks[8 * (row * 64 + col)], 64, out);
            benchmark::DoNotOptimize(out);
        }
    st.SetItemsProcessed(st.iterations() * BLOCKS);
}

void BM_SquishBlend(benchmark::State& st) {
    std::vector<uint8_t> blocks = Dxt3Layers();
    uint8_t quads[4][64], rgba[64], out[8];
    for (auto _ : st)
        for (uint32_t b = 0; b < BLOCKS; ++b) {
            uint32_t row = (b / 32) % 60, col = (b % 32) * 2;
            // Top left, top right, bottom left, bottom right; the quad index below depends on this
            // order. For b = 33 they are 66, 67, 130 and 131.
            const uint32_t at[4] = {row * 64 + col, row * 64 + col + 1, (row + 1) * 64 + col, (row + 1) * 64 + col + 1};
            for (uint32_t q = 0; q < 4; ++q) squish::Decompress(quads[q], &blocks[8 * at[q]], squish::kDxt1);
            for (uint32_t r = 0; r < 4; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    for (uint32_t ch = 0; ch < 4; ++ch) {
                        // Each output pixel averages a 2 x 2 square of one source block. For r =
                        // 1, c = 2 that is quad 1 with sr = 2 and sc = 0, so its pixels 8, 9, 12
                        // and 13; the division drops the remainder.
                        const uint8_t* s = quads[(r / 2) * 2 + c / 2];
                        uint32_t sr = 2 * (r % 2), sc = 2 * (c % 2);
                        rgba[4 * (4 * r + c) + ch] = (uint8_t)((s[4 * (4 * sr + sc) + ch] + s[4 * (4 * sr + sc + 1) + ch] +
                                                                s[4 * (4 * (sr + 1) + sc) + ch] +
                                                                s[4 * (4 * (sr + 1) + sc + 1) + ch]) / 4);
                    }
            squish::Compress(rgba, out, squish::kDxt1 | squish::kColourRangeFit);
            benchmark::DoNotOptimize(out);
        }
    st.SetItemsProcessed(st.iterations() * BLOCKS);
}

}  // namespace

BENCHMARK(BM_TrnDxt5AlphaEncode);
BENCHMARK(BM_StbBc4Encode);
BENCHMARK(BM_SquishDxt5Encode);
BENCHMARK(BM_TrnDxtMergeBlocks);
BENCHMARK(BM_SquishMerge);
BENCHMARK(BM_TrnDxtBlend);
BENCHMARK(BM_SquishBlend);

namespace {

// A 256 x 256 DXT3 tile as a plain DDS file, bloated into the terrain texture form, against
// libsquish compressing the same tile's 256 x 256 pixels to DXT3 (range fit).
std::vector<uint8_t> TilePixels() {
    std::vector<uint8_t> rgba(256 * 256 * 4);
    uint32_t state = 5;
    for (uint32_t i = 0; i < 256 * 256; ++i) {
        // One grain of 0 to 31 is added to all three colours, so the noise is grey. The largest
        // sum is 127 + 31 = 158, so no channel wraps.
        uint32_t x = i % 256, y = i / 256, grain = BenchRandom(&state) & 31;
        rgba[4 * i] = (uint8_t)(x / 2 + grain), rgba[4 * i + 1] = (uint8_t)(y / 2 + grain);
        rgba[4 * i + 2] = (uint8_t)(96 + grain), rgba[4 * i + 3] = 255;
    }
    return rgba;
}

void BM_TrnTexFileBloat(benchmark::State& st) {
    std::vector<uint8_t> rgba = TilePixels();
    const Coord2u dims = {256, 256};
    uint8_t** bits = GrImageAlloc(GR_FORMAT_DXT3, dims, 1, nullptr);
    // Compressing and wrapping the tile as a DDS file happens once, ahead of the timing; the loop
    // reads only file, so bits can be freed before it.
    squish::CompressImage(rgba.data(), 256, 256, bits[0], squish::kDxt3 | squish::kColourRangeFit);
    Array<uint8_t> file;
    GrImageWriteMemory(&file, u"t.dds", bits, nullptr, GR_FORMAT_DXT3, dims, 1);
    GrImageFree(bits);
    for (auto _ : st) {
        Array<uint8_t> out;
        benchmark::DoNotOptimize(TrnTexFileBloat(file.Count(), file.Ptr(), &out));
        // Released inside the loop, so each iteration's time includes allocating and freeing the
        // output.
        out.Free();
    }
    file.Free();
    // Items are whole tiles here, not blocks; one tile is 64 x 64 = 4096 blocks.
    st.SetItemsProcessed(st.iterations());
}

void BM_SquishTileCompress(benchmark::State& st) {
    std::vector<uint8_t> rgba = TilePixels();
    // DXT3 takes 16 bytes for 16 pixels, so the buffer needs one byte a pixel.
    std::vector<uint8_t> out(256 * 256);
    for (auto _ : st) {
        squish::CompressImage(rgba.data(), 256, 256, out.data(), squish::kDxt3 | squish::kColourRangeFit);
        benchmark::DoNotOptimize(out.data());
    }
    st.SetItemsProcessed(st.iterations());
}

}  // namespace

BENCHMARK(BM_TrnTexFileBloat);
BENCHMARK(BM_SquishTileCompress);
