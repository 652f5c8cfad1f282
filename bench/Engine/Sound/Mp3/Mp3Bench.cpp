// Decoding a 60 s, 44.1 kHz, 128 kbit/s stereo MP3 file (made once per run by sox and lame)
// to 16-bit PCM: our decoder with its default and its scalar kernels against libmpg123
// forced to its generic decoder and with its default (SIMD) decoder. The xRealTime counter
// is seconds of audio decoded per second.
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Sound/Mp3/Mp3.h"
#include "support/RunProgram.h"

namespace {

// Must agree with the "60" given to sox below: the PCM buffers and the xRealTime counter are both
// computed from it.
constexpr double SECONDS = 60.0;

// The static is filled on the first call, so encoding happens once, outside the timed loops, and
// the later benchmarks decode the same bytes. If sox or lame leaves no output, the vector is empty
// and a message goes to stderr.
const std::vector<uint8_t>& BenchMp3() {
    static const std::vector<uint8_t> s_mp3 = [] {
        // The process id keeps two runs at the same time from overwriting each other's files.
        std::string base = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/Mp3Bench-" +
                           std::to_string(getpid());
        std::string wav = base + ".wav", mp3 = base + ".mp3";
        // Plucked strings with a tremolo and some noise: long and short blocks, joint stereo.
        RunProgram({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", wav, "synth", "60", "pluck", "220", "pluck",
            "330", "tremolo", "3", "80", "vol", "0.6"});
        RunProgram({"lame", "--quiet", "-t", "-b", "128", wav, mp3});
        std::ifstream in(mp3, std::ios::binary);
        std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), {}};
        unlink(wav.c_str());
        unlink(mp3.c_str());
        if (data.empty()) fprintf(stderr, "Mp3Bench: sox or lame failed\n");
        return data;
    }();
    return s_mp3;
}

void SetRate(benchmark::State& state, size_t pcmBytes) {
    // The library multiplies the value by the iterations and divides by the measured time: 10
    // iterations in 2 s give 60 * 10 / 2 = 300.
    state.counters["xRealTime"] = benchmark::Counter(SECONDS, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pcmBytes));
}

void OursDecode(benchmark::State& state, bool scalar) {
    const std::vector<uint8_t>& mp3 = BenchMp3();
    Mp3Startup();
    Mp3SetForceScalar(scalar);
    auto decoder = std::make_unique<Mp3Decoder>();
    // 60 s * 44100 frames * 4 bytes (two 16-bit channels) is 10,584,000 bytes; the extra 1 MiB
    // leaves room for samples past the nominal length.
    std::vector<uint8_t> pcm(size_t(SECONDS * 44100 * 4) + (1 << 20));
    size_t produced = 0;
    for (auto _ : state) {
        Mp3Open(decoder.get(), mp3.data(), uint32_t(mp3.size()), nullptr);
        uint8_t* dst = pcm.data();
        uint32_t room = uint32_t(pcm.size());
        // The body is empty because Mp3Read moves dst itself; the distance dst has moved is the
        // PCM size.
        while (Mp3Read(decoder.get(), &dst, &room) == 1) {
        }
        produced = size_t(dst - pcm.data());
        benchmark::DoNotOptimize(pcm.data());
    }
    // The switch outlives this call, so it is put back for the benchmarks that follow.
    Mp3SetForceScalar(false);
    SetRate(state, produced);
}

void Mpg123Decode(benchmark::State& state, const char* decoderName) {
    const std::vector<uint8_t>& mp3 = BenchMp3();
    mpg123_init();
    mpg123_handle* mh = mpg123_new(decoderName, nullptr);
    if (!mh) {
        state.SkipWithError("mpg123 has no such decoder");
        return;
    }
    // Without gapless trimming, the encoder's delay and padding samples stay in the output.
    mpg123_param(mh, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    std::vector<uint8_t> pcm(size_t(SECONDS * 44100 * 4) + (1 << 20));
    size_t produced = 0;
    for (auto _ : state) {
        mpg123_open_feed(mh);
        mpg123_feed(mh, mp3.data(), mp3.size());
        size_t at = 0;
        for (;;) {
            size_t done = 0;
            int r = mpg123_read(mh, pcm.data() + at, pcm.size() - at, &done);
            at += done;
            // MPG123_NEW_FORMAT only announces the output format, before the first samples, so
            // reading goes on. Once the fed data is used up, MPG123_NEED_MORE ends the loop.
            if (r != MPG123_OK && r != MPG123_NEW_FORMAT) break;
        }
        // Ends the stream but keeps the handle, so creating it stays outside the measure.
        mpg123_close(mh);
        produced = at;
        benchmark::DoNotOptimize(pcm.data());
    }
    mpg123_delete(mh);
    SetRate(state, produced);
}

void BM_Mp3Ours(benchmark::State& state) {
    OursDecode(state, false);
}
void BM_Mp3OursScalar(benchmark::State& state) {
    OursDecode(state, true);
}
void BM_Mpg123Generic(benchmark::State& state) {
    Mpg123Decode(state, "generic");
}
void BM_Mpg123Default(benchmark::State& state) {
    Mpg123Decode(state, nullptr);
}

}  // namespace

BENCHMARK(BM_Mp3Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mp3OursScalar)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Generic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mpg123Default)->Unit(benchmark::kMillisecond);
