// The terrain's stored codecs against zlib on the same data. Heights: the fixture map's
// 64 x 64 heights (from its source image) and a 1024 x 1024 rolling terrain, coded by the
// content tool's height encoder; zlib (level 6) deflates the same floats, and the benchmark
// times decoding against inflating. Both sides write into fresh output storage every
// iteration (ours an empty array that grows as the decoder appends, zlib's a new block of
// the known size), so the first pass's cost is what each iteration measures; before timing,
// the decoded floats are checked against the source heights and zlib's against ours. The
// whole Terrain chunk's bloat of a 2048 x 2048 map (heights, tiles, cells, shadows) is timed
// beside zlib inflating the bloated chunk it produces. Shadows: 272 x 272 bitmaps (the
// fixture's disc, a field of scattered shadows, stripes) in the run code against zlib's
// Z_RLE strategy on the same bytes. Speeds are over the decoded bytes.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "CntCodes.h"
#include "CntHeightCodec.h"
#include "Engine/Map/Services/MsMap.h"
#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Map/Terrain/TrnHeightCodec.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One height map in every form the height benchmarks need. The floats are the common measure: the
// decoder writes them, zlib is the deflate of those same bytes, and both speeds are computed from
// their size. dims holds the width, then the height.
struct HeightCase {
    uint32_t dims[2];
    std::vector<int32_t> heights;
    Bytes stream;  // the height code
    Bytes floats;  // what the decoder writes
    Bytes zlib;    // the floats deflated
};

// Compresses the whole input in one call. deflateBound gives room for the worst case, so a single
// Z_FINISH call has to reach Z_STREAM_END and anything else aborts. The 15 window bits keep the
// zlib wrapper, which is what a plain inflateInit expects when the data is read back.
Bytes Deflate(const Bytes& in, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15, 8, strategy) != Z_OK) abort();
    Bytes out(deflateBound(&z, in.size()));
    z.next_in = (Bytes::value_type*)in.data();
    z.avail_in = (uInt)in.size();
    z.next_out = out.data();
    z.avail_out = (uInt)out.size();
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) abort();
    // Cuts the worst-case buffer down to what was written, since the size of this vector is what
    // the "stored" counters report.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// The caller must have run inflateInit on z and must end it. Resetting instead of initialising
// again keeps the stream's memory between iterations, so its allocation stays out of the
// comparison. The room in out must cover the whole decoded size, because Z_STREAM_END is the only
// result accepted.
void InflateInto(z_stream* z, const Bytes& in, uint8_t* out, size_t bytes) {
    inflateReset(z);
    z->next_in = (Bytes::value_type*)in.data();
    z->avail_in = (uInt)in.size();
    z->next_out = out;
    z->avail_out = (uInt)bytes;
    if (inflate(z, Z_FINISH) != Z_STREAM_END) abort();
}

// out must already have the decoded size; it is filled, not grown.
void Inflate(z_stream* z, const Bytes& in, Bytes* out) { InflateInto(z, in, out->data(), out->size()); }

// Encodes the heights, decodes them again, and aborts on any difference before a benchmark can
// time a wrong result. The check walks whole 32 x 32 tiles, so w and h must be multiples of 32,
// and heights must hold w * h values in row order.
HeightCase MakeHeights(uint32_t w, uint32_t h, std::vector<int32_t> heights) {
    HeightCase c{{w, h}, std::move(heights), {}, {}, {}};
    CntBytes code;
    CntHeightEncode(w, h, c.heights, &code);
    c.stream = code.Data();
    const uint8_t* cursor = c.stream.data();
    Array<uint8_t> out;
    if (!TrnHeightDecode(c.dims, cursor, c.stream.data() + c.stream.size(), &out)) abort();
    c.floats.assign(out.Ptr(), out.Ptr() + out.Count());
    // The decoder writes each height as a float, tile by tile; the coder is lossless.
    if (c.floats.size() != (size_t)w * h * 4) abort();
    // k is the byte position in the decoded output and only moves forward, while the four loops
    // work out which source height belongs there.
    size_t k = 0;
    for (uint32_t ty = 0; ty < h / 32; ++ty)
        for (uint32_t tx = 0; tx < w / 32; ++tx)
            for (uint32_t y = 0; y < 32; ++y)
                for (uint32_t x = 0; x < 32; ++x, k += 4) {
                    // For w = 64, output float 32 is tile 0, row 1, column 0, so it comes from
                    // source index 64; output float 1024 is the first of tile 1 and comes from
                    // source index 32.
                    float want = (float)c.heights[(size_t)(ty * 32 + y) * w + tx * 32 + x], got;
                    // Copied rather than cast, since a byte vector may not be read through a float
                    // pointer.
                    std::memcpy(&got, &c.floats[k], 4);
                    if (got != want) {
                        std::fprintf(stderr, "height decode differs from the source at %zu\n", k / 4);
                        abort();
                    }
                }
    // Deflates the floats in the decoder's tile order, not the source's row order, so that
    // inflating yields exactly the bytes the decoder yields.
    c.zlib = Deflate(c.floats, Z_DEFAULT_STRATEGY);
    z_stream z{};
    inflateInit(&z);
    Bytes inflated(c.floats.size());
    Inflate(&z, c.zlib, &inflated);
    inflateEnd(&z);
    if (inflated != c.floats) abort();
    return c;
}

// Parsed and encoded once, on the first call. Google Benchmark may enter a benchmark function
// several times while it settles the iteration count, and later entries get the same case back.
const HeightCase& FixtureHeights() {
    static const HeightCase s_case = [] {
        std::ifstream file(TV_CONTENT_DATA "/maps/terrain.pgm");
        std::vector<std::string> words;
        for (std::string line; std::getline(file, line);) {
            // Drops a line only when its first character is #; a comment after values on the same
            // line would be split into words like the rest.
            if (!line.empty() && line[0] == '#') continue;
            std::istringstream in(line);
            for (std::string w; in >> w;) words.push_back(w);
        }
        std::vector<int32_t> heights;
        // The first four words are the plain PGM header: magic, width, height and maximum. A
        // sample of 64 becomes height 0, 65 becomes -16 and 0 becomes 1024. MakeHeights is told 64
        // x 64, so 4096 samples must follow the header.
        for (size_t i = 4; i < words.size(); ++i) heights.push_back(-16 * (std::stoi(words[i]) - 64));
        return MakeHeights(64, 64, heights);
    }();
    return s_case;
}

std::vector<int32_t> RollingHeights(uint32_t side) {
    std::vector<int32_t> heights((size_t)side * side);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) {
            double v = 40 * std::sin(x * 0.013) * std::cos(y * 0.017) + 12 * std::sin((x + 2 * y) * 0.05);
            // Rounds to a whole step before scaling, so 10.4 gives 160 and -20.6 gives -336. The
            // two waves add up to at most 52, which keeps heights within 832 of zero and exact as
            // floats.
            heights[(size_t)y * side + x] = 16 * (int32_t)std::lround(v);
        }
    return heights;
}

const HeightCase& LargeHeights() {
    static const HeightCase s_case = [] {
        return MakeHeights(1024, 1024, RollingHeights(1024));
    }();
    return s_case;
}

void BM_TrnHeightDecode(benchmark::State& state, const HeightCase& (*get)()) {
    // Fetched ahead of the loop, so building the case on first use is not timed.
    const HeightCase& c = get();
    for (auto _ : state) {
        Array<uint8_t> out;
        const uint8_t* cursor = c.stream.data();
        if (!TrnHeightDecode(c.dims, cursor, c.stream.data() + c.stream.size(), &out)) abort();
        benchmark::DoNotOptimize(out.Ptr());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.floats.size());
    // The coded size, to set against the decoded one: the 64 x 64 fixture decodes to 64 * 64 * 4 =
    // 16384 bytes.
    state.counters["stored"] = (double)c.stream.size();
}

void BM_ZlibInflateHeights(benchmark::State& state, const HeightCase& (*get)()) {
    const HeightCase& c = get();
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        // new without an initialiser leaves the block uncleared; a vector here would add the cost
        // of zeroing it to zlib's time.
        std::unique_ptr<uint8_t[]> out(new uint8_t[c.floats.size()]);
        InflateInto(&z, c.zlib, out.get(), c.floats.size());
        benchmark::DoNotOptimize(out.get());
    }
    inflateEnd(&z);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.floats.size());
    state.counters["stored"] = (double)c.zlib.size();
}

// --- The whole Terrain chunk ---------------------------------------------------------------

// A stored Terrain chunk of a side x side map: the rolling heights, tile ids by height, a
// diagonal pattern of cell bits, one shadow disc per chunk tile.
Bytes StoredTerrain(uint32_t side) {
    const std::vector<int32_t> heights = RollingHeights(side);
    const uint32_t tiles = side / 32;
    CntBytes out;
    out.U32(0x87821134);
    out.U8(17);
    CntSubChunkBegin(CNT_STAGE_STRIP, 0, &out);
    // Packs five fields into one word. A side of 2048 has 64 tiles, so both top bytes hold 63 and
    // the word is 0x3F3F6083. Each tile count less one has eight bits, which limits side to 256 *
    // 32.
    out.U32(3u | 2u << 6 | 96u << 8 | (tiles - 1) << 16 | (tiles - 1) << 24);
    for (uint32_t v : {127u, 0u, 0u, 140u, 178u}) out.U8(v);  // elevation, texture word (2 bytes), light
    CntSubChunkBegin(CNT_STAGE_STRIP, 1, &out);
    CntHeightEncode(side, side, heights, &out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 2, &out);
    // One byte per cell: a height of -272 gives id 1, while -256 itself still gives 0.
    for (size_t i = 0; i < heights.size(); ++i) out.U8(heights[i] < -256 ? 1 : 0);
    CntSubChunkBegin(CNT_STAGE_STRIP, 4, &out);
    CntBitListEncode({5, 9}, &out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 5, &out);
    CntBitListEncode({3, 5}, &out);
    CntSubChunkBegin(CNT_STAGE_STRIP, 3, &out);
    // One byte for four cells, two bits each. Multiplying by 0x55 repeats a two-bit value four
    // times, so bytes 0 to 7 are 0x00, the next eights 0x55, 0xAA and 0xFF, and byte 32 starts
    // over.
    for (size_t i = 0; i < heights.size() / 4; ++i) out.U8((uint8_t)(i / 8 % 4 * 0x55));
    CntSubChunkBegin(CNT_STAGE_STRIP, 7, &out);
    std::vector<uint8_t> image(TRN_SHADOW_IMAGE_BYTES, 0);
    // Sets the bits whose centres lie within 60 of (136, 136). The leftmost pixel is the highest
    // bit of its byte: x = 9 lands in byte 1 as 0x40.
    for (uint32_t y = 0; y < TRN_SHADOW_ROWS; ++y)
        for (uint32_t x = 0; x < TRN_SHADOW_BITS; ++x)
            if (std::hypot(x + 0.5 - 136, y + 0.5 - 136) < 60) image[y * TRN_SHADOW_ROW_BYTES + x / 8] |= (uint8_t)(0x80 >> (x % 8));
    CntBytes shadow;
    CntShadowEncode(image.data(), TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, &shadow);
    // Every tile repeats the same record: the code's length, the code, then 128 zero bytes. The
    // disc is encoded just once above; a side of 2048 writes 4096 records.
    for (uint32_t t = 0; t < tiles * tiles; ++t) {
        out.U32((uint32_t)shadow.Size());
        out.Bytes(shadow);
        for (int i = 0; i < 128; ++i) out.U8(0);
    }
    CntSubChunkBegin(CNT_STAGE_STRIP, 255, &out);
    return out.Data();
}

struct BloatCase {
    Bytes stored, bloated, zlib;
};

// side must be the one the stored chunk was made with, since the rectangle is derived from it at
// 96 units a cell: 2048 cells span 196608. State and progress are made anew on each call, so no
// iteration starts from what an earlier one left.
bool Bloat(const Bytes& stored, uint32_t side, Array<uint8_t>* out) {
    MapBloatState bloat{};
    bloat.params.rect = {0.0f, 0.0f, 96.0f * (float)side, 96.0f * (float)side};
    MsProgress progress{};
    MsProgressInit(&progress, nullptr, nullptr);
    return TrnBloat(&bloat, (uint32_t)stored.size(), stored.data(), &progress, out);
}

// Built once and shared by both chunk benchmarks, so zlib inflates precisely what TrnBloat
// produced.
const BloatCase& LargeTerrain() {
    static const BloatCase s_case = [] {
        BloatCase c;
        c.stored = StoredTerrain(2048);
        Array<uint8_t> out;
        if (!Bloat(c.stored, 2048, &out)) abort();
        c.bloated.assign(out.Ptr(), out.Ptr() + out.Count());
        c.zlib = Deflate(c.bloated, Z_DEFAULT_STRATEGY);
        return c;
    }();
    return s_case;
}

void BM_TrnBloat(benchmark::State& state) {
    const BloatCase& c = LargeTerrain();
    for (auto _ : state) {
        Array<uint8_t> out;
        if (!Bloat(c.stored, 2048, &out) || out.Count() != c.bloated.size()) abort();
        benchmark::DoNotOptimize(out.Ptr());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.bloated.size());
    state.counters["stored"] = (double)c.stored.size();
}

void BM_ZlibInflateBloated(benchmark::State& state) {
    const BloatCase& c = LargeTerrain();
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        std::unique_ptr<uint8_t[]> out(new uint8_t[c.bloated.size()]);
        InflateInto(&z, c.zlib, out.get(), c.bloated.size());
        benchmark::DoNotOptimize(out.get());
    }
    inflateEnd(&z);
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.bloated.size());
    state.counters["stored"] = (double)c.zlib.size();
}

// Captures the function, not its result, so a case is built when its benchmark runs, and one that
// is filtered out costs nothing at startup.
BENCHMARK_CAPTURE(BM_TrnHeightDecode, fixture_64, FixtureHeights);
BENCHMARK_CAPTURE(BM_ZlibInflateHeights, fixture_64, FixtureHeights);
BENCHMARK_CAPTURE(BM_TrnHeightDecode, rolling_1024, LargeHeights);
BENCHMARK_CAPTURE(BM_ZlibInflateHeights, rolling_1024, LargeHeights);
BENCHMARK(BM_TrnBloat)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateBloated)->Unit(benchmark::kMillisecond);

// --- Shadows -------------------------------------------------------------------------------

struct ShadowCase {
    Bytes map, code, zlib;
};

// kind selects one of three patterns; another value would leave the bitmap empty. The generator
// starts from a fixed seed, so each run codes the same bits.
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
                // Discs repeat every 40 pixels around (20, 20). The top three bits of seed add 0
                // to 7 to the radius for each pixel separately: nearer than 8 is always set, 15 or
                // farther never, and the rim between is ragged.
                set = std::hypot((double)(x % 40) - 20, (double)(y % 40) - 20) < 8 + (seed >> 29);
            }
            // Row 0 sets x = 0 to 5 and clears 6 to 14, repeating every 15 pixels; each further
            // row shifts the pattern three pixels to the left.
            if (kind == 2) set = (x / 3 + y) % 5 < 2;
            if (set) c.map[y * TRN_SHADOW_ROW_BYTES + x / 8] |= (uint8_t)(0x80 >> (x % 8));
        }
    CntBytes code;
    CntShadowEncode(c.map.data(), TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, &code);
    c.code = code.Data();
    // Z_RLE restricts matches to distance one, which makes zlib a run coder too.
    c.zlib = Deflate(c.map, Z_RLE);
    return c;
}

const ShadowCase& Shadow(int kind) {
    // The first call makes all three, whichever is asked for. kind indexes the array directly, so
    // it must be 0, 1 or 2.
    static const ShadowCase s_cases[3] = {MakeShadow(0), MakeShadow(1), MakeShadow(2)};
    return s_cases[kind];
}

void BM_TrnShadowDecode(benchmark::State& state) {
    const ShadowCase& c = Shadow((int)state.range(0));
    // Unlike the height benchmarks, both shadow benchmarks reuse one buffer of fixed size, so no
    // allocation is timed.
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
