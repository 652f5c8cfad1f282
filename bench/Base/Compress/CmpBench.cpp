// The codec against zlib and libdeflate on the same real files of this machine: text from
// /usr/share and shared libraries from /usr/lib, read once at start (at most 8 MiB of each).
// Every file is one stream, as the archive stores them. zlib runs raw deflate (no header, no
// checksum), level 6, reusing one stream state; libdeflate runs raw deflate too, level 6,
// reusing one compressor and one decompressor; our codec has no checksum either.
//   CmpCompress vs deflate: speed over the source bytes, and "ratio" = stored / source.
//   CmpDecompress vs inflate: speed over the expanded bytes.
#include <benchmark/benchmark.h>
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Base/Compress/CmpApi.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Limits on the source bytes held in memory, counted separately for each kind, so text and binary
// together can take 16 MiB before any stored forms are added.
constexpr size_t BENCH_BUDGET = 8 << 20;
// Largest file admitted, 1 MiB. The expand benchmarks allocate one output buffer of exactly this
// size and reuse it for every file, so the filter in BenchReadFiles must never let a longer file
// through.
constexpr size_t BENCH_MAX_FILE = 1 << 20;
constexpr size_t BENCH_MIN_FILE = 256;

// The values do three jobs: benchmark argument, index into BENCH_KIND_NAMES and index into the
// corpus cache. BENCH_KINDS stays last because it is the array length.
enum BenchKind { BENCH_TEXT, BENCH_BINARY, BENCH_KINDS };
const char* const BENCH_KIND_NAMES[BENCH_KINDS] = {"text", "binary"};

// Text here means no zero byte among the first 4096 bytes. Shorter data is searched whole, and a
// zero found later in a long file does not count.
bool BenchLooksLikeText(const Bytes& data) {
    size_t n = std::min<size_t>(data.size(), 4096);
    return std::find(data.begin(), data.begin() + (ptrdiff_t)n, 0) == data.begin() + (ptrdiff_t)n;
}

// Regular files under the roots in path order, within the budget.
std::vector<Bytes> BenchReadFiles(BenchKind kind) {
    namespace fs = std::filesystem;
    static const char* const TEXT_ROOTS[] = {"/usr/share/common-licenses", "/usr/share/perl", "/usr/share/cmake-3.25",
                                             "/usr/share/doc"};
    static const char* const BINARY_ROOTS[] = {"/usr/lib/x86_64-linux-gnu", "/usr/bin"};
    std::vector<fs::path> paths;
    for (const char* root : kind == BENCH_TEXT
                                ? std::vector<const char*>(std::begin(TEXT_ROOTS), std::end(TEXT_ROOTS))
                                : std::vector<const char*>(std::begin(BINARY_ROOTS), std::end(BINARY_ROOTS))) {
        // A root that does not exist sets ec and adds no paths, so the lists may name folders that
        // only some systems have.
        std::error_code ec;
        for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
             !ec && it != end; it.increment(ec)) {
            // is_regular_file follows links, hence the second test: without it a library reached
            // through its versioned symlinks would be read several times over. An error from these
            // tests does not end the walk, since increment(ec) overwrites ec before the loop
            // condition looks at it.
            if (it->is_regular_file(ec) && !it->is_symlink(ec)) paths.push_back(it->path());
        }
    }
    // Directory iteration has no defined order. Sorting makes the choice of files under the budget
    // the same from run to run while the folders stay unchanged.
    std::sort(paths.begin(), paths.end());
    std::vector<Bytes> files;
    size_t total = 0;
    for (const fs::path& p : paths) {
        std::string ext = p.extension().string();
        // Already compressed formats would tell little about a codec, so they are dropped by
        // extension before the file is opened.
        if (ext == ".gz" || ext == ".xz" || ext == ".bz2" || ext == ".zst" || ext == ".png" || ext == ".jpg") continue;
        std::error_code ec;
        uintmax_t size = fs::file_size(p, ec);
        // An oversized file is skipped rather than ending the loop, so smaller ones can still fill
        // the gap. With 8,000,000 bytes taken, 388,608 remain: a 500,000-byte file is passed over
        // and a later one of 100,000 still fits.
        if (ec || size < BENCH_MIN_FILE || size > BENCH_MAX_FILE || total + size > BENCH_BUDGET) continue;
        std::ifstream in(p, std::ios::binary);
        Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The size test drops a file that could not be opened or was not read whole. The kind is
        // judged by content, so a script in /usr/bin is not counted as binary.
        if (data.size() != size || BenchLooksLikeText(data) != (kind == BENCH_TEXT)) continue;
        total += size;
        files.push_back(std::move(data));
        // Once fewer than BENCH_MIN_FILE bytes remain, no later file can pass the size test.
        if (total + BENCH_MIN_FILE > BENCH_BUDGET) break;
    }
    return files;
}

// The vectors run in parallel: index i is the same file in each, and the expand benchmarks take
// the expanded length from files[i] for stream i.
struct BenchCorpus {
    std::vector<Bytes> files;
    std::vector<Bytes> cmp;   // stored form: coded, or raw
    std::vector<Bytes> zlib;  // raw deflate, level 6
    std::vector<Bytes> libdeflate;  // raw deflate, libdeflate's level 6
    size_t bytes = 0;
};

// The output buffer has exactly the source's size, so this depends on the stored form never being
// longer than the source. The vector is then cut to the length the codec reports.
Bytes BenchCmpCompress(const Bytes& source) {
    Bytes out(source.size());
    uint32_t bytes;
    CmpCompress(out.data(), &bytes, source.data(), (uint32_t)source.size(), nullptr, 0, 0);
    out.resize(bytes);
    return out;
}

// deflateBound gives the worst case for this stream's settings, which lets a single Z_FINISH call
// complete the stream. deflateReset keeps the level and the allocated memory but zeroes total_out,
// so total_out afterwards is this file's packed length alone.
Bytes BenchDeflate(z_stream* z, const Bytes& source) {
    Bytes out(deflateBound(z, (uLong)source.size()));
    deflateReset(z);
    z->next_in = (Bytef*)source.data();
    z->avail_in = (uInt)source.size();
    z->next_out = out.data();
    z->avail_out = (uInt)out.size();
    deflate(z, Z_FINISH);
    out.resize(z->total_out);
    return out;
}

// True means the end of the stream was reached within outBytes. A stream that ends early also
// returns true, so the round-trip check compares the contents as well.
bool BenchInflate(z_stream* z, const Bytes& packed, uint8_t* out, size_t outBytes) {
    inflateReset(z);
    z->next_in = (Bytef*)packed.data();
    z->avail_in = (uInt)packed.size();
    z->next_out = out;
    z->avail_out = (uInt)outBytes;
    return inflate(z, Z_FINISH) == Z_STREAM_END;
}

// Negative window bits select raw deflate with a 32 KiB window (2 to the 15th), and both sides
// must agree on them. zlib's internal state points back at its z_stream, so an object of this type
// must stay where it was built and not be copied.
struct BenchZlib {
    z_stream deflater = {};
    z_stream inflater = {};
    BenchZlib() {
        deflateInit2(&deflater, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        inflateInit2(&inflater, -15);
    }
    ~BenchZlib() {
        deflateEnd(&deflater);
        inflateEnd(&inflater);
    }
};

struct BenchLibdeflate {
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor();
    ~BenchLibdeflate() {
        libdeflate_free_compressor(compressor);
        libdeflate_free_decompressor(decompressor);
    }
};

// libdeflate returns 0 when the output does not fit; sizing by its bound rules that out. The call
// finishes before resize cuts the vector to the returned length.
Bytes BenchLibdeflateCompress(libdeflate_compressor* c, const Bytes& source) {
    Bytes out(libdeflate_deflate_compress_bound(c, source.size()));
    out.resize(libdeflate_deflate_compress(c, source.data(), source.size(), out.data(), out.size()));
    return out;
}

// With a null pointer for the actual length, libdeflate reports success only if the stream expands
// to exactly outBytes.
bool BenchLibdeflateExpand(libdeflate_decompressor* d, const Bytes& packed, uint8_t* out, size_t outBytes) {
    return libdeflate_deflate_decompress(d, packed.data(), packed.size(), out, outBytes, nullptr) ==
           LIBDEFLATE_SUCCESS;
}

// Loads a kind at its first request and keeps it for the process. The library calls a benchmark
// function several times while settling the iteration count, so reading and packing must not
// recur. The packed streams made here serve both as input for the expand benchmarks and as the
// sizes behind the ratio.
const BenchCorpus& BenchGetCorpus(BenchKind kind) {
    static BenchCorpus corpus[BENCH_KINDS];
    static bool loaded[BENCH_KINDS];
    BenchCorpus& c = corpus[kind];
    if (!loaded[kind]) {
        loaded[kind] = true;
        c.files = BenchReadFiles(kind);
        BenchZlib zlib;
        BenchLibdeflate libdeflate;
        for (const Bytes& f : c.files) {
            c.bytes += f.size();
            c.cmp.push_back(BenchCmpCompress(f));
            c.zlib.push_back(BenchDeflate(&zlib.deflater, f));
            c.libdeflate.push_back(BenchLibdeflateCompress(libdeflate.compressor, f));
            // Both must give the data back, or the figures mean nothing.
            Bytes back(f.size());
            if (!CmpDecompress(back.data(), (uint32_t)back.size(), c.cmp.back().data(), (uint32_t)c.cmp.back().size(),
                               nullptr, 0) ||
                back != f)
                fprintf(stderr, "codec round trip failed\n"), abort();
            if (!BenchInflate(&zlib.inflater, c.zlib.back(), back.data(), back.size()) || back != f)
                fprintf(stderr, "zlib round trip failed\n"), abort();
            if (!BenchLibdeflateExpand(libdeflate.decompressor, c.libdeflate.back(), back.data(), back.size()) ||
                back != f)
                fprintf(stderr, "libdeflate round trip failed\n"), abort();
        }
    }
    return c;
}

// Sums the stored sizes before dividing, so large files weigh more than small ones: 400 stored
// bytes for 1000 source bytes give 0.4. An empty corpus gives 0 instead of dividing by zero.
double BenchStoredRatio(const std::vector<Bytes>& stored, size_t bytes) {
    size_t total = 0;
    for (const Bytes& s : stored) total += s.size();
    return bytes ? (double)total / (double)bytes : 0;
}

// One iteration is a pass over the whole corpus. Bytes are counted in expanded form for both
// directions, so codecs with different ratios are still compared on equal work.
void BenchLabel(benchmark::State& state, const BenchCorpus& c, const std::vector<Bytes>& stored) {
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)c.bytes);
    state.counters["files"] = (double)c.files.size();
    state.counters["MiB"] = (double)c.bytes / (1 << 20);
    state.counters["ratio"] = BenchStoredRatio(stored, c.bytes);
}

// The corpus is fetched before the timed loop, which keeps loading out of the figure. Allocating
// each output vector is timed, here and for both rivals.
void BM_CmpCompress(benchmark::State& state) {
    const BenchCorpus& c = BenchGetCorpus((BenchKind)state.range(0));
    state.SetLabel(BENCH_KIND_NAMES[state.range(0)]);
    for (auto _ : state)
        for (const Bytes& f : c.files) benchmark::DoNotOptimize(BenchCmpCompress(f));
    BenchLabel(state, c, c.cmp);
}

void BM_ZlibDeflate6(benchmark::State& state) {
    const BenchCorpus& c = BenchGetCorpus((BenchKind)state.range(0));
    state.SetLabel(BENCH_KIND_NAMES[state.range(0)]);
    BenchZlib zlib;
    for (auto _ : state)
        for (const Bytes& f : c.files) benchmark::DoNotOptimize(BenchDeflate(&zlib.deflater, f));
    BenchLabel(state, c, c.zlib);
}

// Expands every file into the same preallocated buffer, so no allocation is timed.
void BM_CmpDecompress(benchmark::State& state) {
    const BenchCorpus& c = BenchGetCorpus((BenchKind)state.range(0));
    state.SetLabel(BENCH_KIND_NAMES[state.range(0)]);
    Bytes out(BENCH_MAX_FILE);
    for (auto _ : state) {
        for (size_t i = 0; i < c.files.size(); ++i)
            benchmark::DoNotOptimize(CmpDecompress(out.data(), (uint32_t)c.files[i].size(), c.cmp[i].data(),
                                                   (uint32_t)c.cmp[i].size(), nullptr, 0));
        // Makes the compiler treat the bytes written to out as observed, since nothing here reads
        // them.
        benchmark::ClobberMemory();
    }
    BenchLabel(state, c, c.cmp);
}

void BM_ZlibInflate(benchmark::State& state) {
    const BenchCorpus& c = BenchGetCorpus((BenchKind)state.range(0));
    state.SetLabel(BENCH_KIND_NAMES[state.range(0)]);
    BenchZlib zlib;
    Bytes out(BENCH_MAX_FILE);
    for (auto _ : state) {
        for (size_t i = 0; i < c.files.size(); ++i)
            benchmark::DoNotOptimize(BenchInflate(&zlib.inflater, c.zlib[i], out.data(), c.files[i].size()));
        benchmark::ClobberMemory();
    }
    BenchLabel(state, c, c.zlib);
}

void BM_LibdeflateCompress6(benchmark::State& state) {
    const BenchCorpus& c = BenchGetCorpus((BenchKind)state.range(0));
    state.SetLabel(BENCH_KIND_NAMES[state.range(0)]);
    BenchLibdeflate libdeflate;
    for (auto _ : state)
        for (const Bytes& f : c.files) benchmark::DoNotOptimize(BenchLibdeflateCompress(libdeflate.compressor, f));
    BenchLabel(state, c, c.libdeflate);
}

void BM_LibdeflateExpand(benchmark::State& state) {
    const BenchCorpus& c = BenchGetCorpus((BenchKind)state.range(0));
    state.SetLabel(BENCH_KIND_NAMES[state.range(0)]);
    BenchLibdeflate libdeflate;
    Bytes out(BENCH_MAX_FILE);
    for (auto _ : state) {
        for (size_t i = 0; i < c.files.size(); ++i)
            benchmark::DoNotOptimize(
                BenchLibdeflateExpand(libdeflate.decompressor, c.libdeflate[i], out.data(), c.files[i].size()));
        benchmark::ClobberMemory();
    }
    BenchLabel(state, c, c.libdeflate);
}

}  // namespace

// Each benchmark runs once per kind, and the argument must be a valid BenchKind because it is used
// unchecked as an index.
BENCHMARK(BM_CmpCompress)->Arg(BENCH_TEXT)->Arg(BENCH_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate6)->Arg(BENCH_TEXT)->Arg(BENCH_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CmpDecompress)->Arg(BENCH_TEXT)->Arg(BENCH_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflate)->Arg(BENCH_TEXT)->Arg(BENCH_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateCompress6)->Arg(BENCH_TEXT)->Arg(BENCH_BINARY)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibdeflateExpand)->Arg(BENCH_TEXT)->Arg(BENCH_BINARY)->Unit(benchmark::kMillisecond);
