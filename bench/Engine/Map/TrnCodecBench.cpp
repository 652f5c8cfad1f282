// The terrain's stored codecs against zlib on the same data. Heights: the fixture map's
// 64 x 64 heights (from its source image) and a 1024 x 1024 rolling terrain, coded by the
// content tool's height encoder; zlib (level 6) deflates the same floats, and the benchmark
// times decoding against inflating. Shadows: 272 x 272 bitmaps (the fixture's disc, a
// field of scattered shadows, stripes) in the run code against zlib's Z_RLE strategy on
// the same bytes. Speeds are over the decoded bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CntCodes.h"
#include "CntHeightCodec.h"
#include "Engine/Map/Terrain/TrnHeightCodec.h"
#include "Engine/Map/Terrain/TrnMap.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct HeightCase {
    uint32_t dims[2];
    std::vector<int32_t> heights;
    Bytes stream;  // the height code
    Bytes floats;  // what the decoder writes
    Bytes zlib;    // the floats deflated
};

Bytes Deflate(const Bytes& in, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15, 8, strategy) != Z_OK) abort();
    Bytes out(deflateBound(&z, in.size()));
    z.next_in = (Bytes::value_type*)in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) abort();
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

void Inflate(z_stream* z, const Bytes& in, Bytes* out) {
    inflateReset(z);
    z->next_in = (Bytes::value_type*)in.data();
    z->avail_in = (uInt)in.size();
    z->next_out = out->data();
    z->avail_out = (uInt)out->size();
    if (inflate(z, Z_FINISH) != Z_STREAM_END) abort();
}

HeightCase MakeHeights(uint32_t w, uint32_t h, std::vector<int32_t> heights) {
    HeightCase c{{w, h}, std::move(heights), {}, {}, {}};
    CntBytes code;
    CntHeightEncode(w, h, c.heights, &code);
    c.stream = code.Data();
    const uint8_t* cursor = c.stream.data();
    Array<uint8_t> out;
    if (!TrnHeightDecode(c.dims, cursor, c.stream.data() + c.stream.size(), &out)) abort();
    c.floats.assign(out.Ptr(), out.Ptr() + out.Count());
    c.zlib = Deflate(c.floats, Z_DEFAULT_STRATEGY);
    return c;
}

const HeightCase& FixtureHeights() {
    static const HeightCase s_case = [] {
        std::ifstream file(TV_CONTENT_DATA "/maps/terrain.pgm");
        std::vector<std::string> words;
        for (std::string line; std::getline(file, line);) {
            if (!line.empty() && line[0] == '#') continue;
            std::istringstream in(line);
            for (std::string w; in >> w;) words.push_back(w);
        }
        std::vector<int32_t> heights;
        for (size_t i = 4; i < words.size(); ++i) heights.push_back(-16 * (std::stoi(words[i]) - 64));
        return MakeHeights(64, 64, heights);
    }();
    return s_case;
}

const HeightCase& LargeHeights() {
    static const HeightCase s_case = [] {
        std::vector<int32_t> heights(1024 * 1024);
        for (uint32_t y = 0; y < 1024; ++y)
            for (uint32_t x = 0; x < 1024; ++x) {
                double v = 40 * std::sin(x * 0.013) * std::cos(y * 0.017) + 12 * std::sin((x + 2 * y) * 0.05);
                heights[y * 1024 + x] = 16 * (int32_t)std::lround(v);
            }
        return MakeHeights(1024, 1024, heights);
    }();
    return s_case;
}

void BM_TrnHeightDecode(benchmark::State& state, const HeightCase& (*get)()) {
    const HeightCase& c = get();
    Array<uint8_t> out;
    for (auto _ : state) {
        out.SetCount(0);
        const uint8_t* cursor = c.stream.data();
        if (!TrnHeightDecode(c.dims, cursor, c.stream.data() + c.stream.size(), &out)) abort();
        benchmark::DoNotOptimize(out.Ptr());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.floats.size());
    state.counters["stored"] = (double)c.stream.size();
}

void BM_ZlibInflateHeights(benchmark::State& state, const HeightCase& (*get)()) {
    const HeightCase& c = get();
    z_stream z{};
    inflateInit(&z);
    Bytes out(c.floats.size());
    for (auto _ : state) {
        Inflate(&z, c.zlib, &out);
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.floats.size());
    state.counters["stored"] = (double)c.zlib.size();
}

BENCHMARK_CAPTURE(BM_TrnHeightDecode, fixture_64, FixtureHeights);
BENCHMARK_CAPTURE(BM_ZlibInflateHeights, fixture_64, FixtureHeights);
BENCHMARK_CAPTURE(BM_TrnHeightDecode, rolling_1024, LargeHeights);
BENCHMARK_CAPTURE(BM_ZlibInflateHeights, rolling_1024, LargeHeights);

// --- Shadows -------------------------------------------------------------------------------

struct ShadowCase {
    Bytes map, code, zlib;
};

ShadowCase MakeShadow(int kind) {
    ShadowCase c;
    c.map.assign(TRN_SHADOW_IMAGE_BYTES, 0);
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < TRN_SHADOW_ROWS; ++y)
        for (uint32_t x = 0; x < TRN_SHADOW_BITS; ++x) {
            bool set = false;
            if (kind == 0) set = std::hypot(x + 0.5 - 136, y + 0.5 - 136) < 60;
            if (kind == 1) {
                seed = seed * 1103515245u + 12345u;
                set = std::hypot((double)(x % 40) - 20, (double)(y % 40) - 20) < 8 + (seed >> 29);
            }
            if (kind == 2) set = (x / 3 + y) % 5 < 2;
            if (set) c.map[y * TRN_SHADOW_ROW_BYTES + x / 8] |= (uint8_t)(0x80 >> (x % 8));
        }
    CntBytes code;
    CntShadowEncode(c.map.data(), TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, &code);
    c.code = code.Data();
    c.zlib = Deflate(c.map, Z_RLE);
    return c;
}

const ShadowCase& Shadow(int kind) {
    static const ShadowCase s_cases[3] = {MakeShadow(0), MakeShadow(1), MakeShadow(2)};
    return s_cases[kind];
}

void BM_TrnShadowDecode(benchmark::State& state) {
    const ShadowCase& c = Shadow((int)state.range(0));
    Bytes out(TRN_SHADOW_IMAGE_BYTES);
    for (auto _ : state) {
        if (!TrnShadowDecode((uint32_t)c.code.size(), c.code.data(), out.data(), TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES,
                             TRN_SHADOW_ROWS))
            abort();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * TRN_SHADOW_IMAGE_BYTES);
    state.counters["stored"] = (double)c.code.size();
}

void BM_ZlibRleInflateShadow(benchmark::State& state) {
    const ShadowCase& c = Shadow((int)state.range(0));
    z_stream z{};
    inflateInit(&z);
    Bytes out(TRN_SHADOW_IMAGE_BYTES);
    for (auto _ : state) {
        Inflate(&z, c.zlib, &out);
        benchmark::DoNotOptimize(out.data());
    }
    inflateEnd(&z);
    state.SetBytesProcessed((int64_t)state.iterations() * TRN_SHADOW_IMAGE_BYTES);
    state.counters["stored"] = (double)c.zlib.size();
}

// 0: the fixture's disc, 1: scattered shadows, 2: stripes.
BENCHMARK(BM_TrnShadowDecode)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_ZlibRleInflateShadow)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
