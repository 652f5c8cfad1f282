// Opening and decoding a 10 MB WAV file (16-bit stereo, 44.1 kHz, about 59 s): our sound
// creation (the tag reader, the WAV codec and the sample load into memory) against
// libsndfile opening the same file and reading it whole to 16-bit, the format our sample
// keeps (it used to read to float, a conversion our load does not make, which flattered us).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Mixer/Mixer.h"

namespace {
constexpr uint32_t DATA_BYTES = 10u << 20;
constexpr uint32_t FRAMES = DATA_BYTES / 4;

// The file, written once per run beside the other temporary files and removed at exit.
struct BenchFile {
    std::string m_path;
    ~BenchFile() {
        if (!m_path.empty()) unlink(m_path.c_str());
    }
};

const std::string& BenchWavPath() {
    static const BenchFile s_file = {[] {
        std::string path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/MixWavBench-" +
                           std::to_string(getpid()) + ".wav";
        FILE* f = fopen(path.c_str(), "wb");
        auto u32 = [f](uint32_t v) { fwrite(&v, 4, 1, f); };
        auto u16 = [f](uint16_t v) { fwrite(&v, 2, 1, f); };
        fwrite("RIFF", 1, 4, f);
        u32(36 + DATA_BYTES);
        fwrite("WAVEfmt ", 1, 8, f);
        u32(16);
        u16(1);
        u16(2);
        u32(44100);
        u32(44100 * 4);
        u16(4);
        u16(16);
        fwrite("data", 1, 4, f);
        u32(DATA_BYTES);
        std::vector<int16_t> samples(FRAMES * 2);
        uint32_t state = 1;
        for (int16_t& s : samples) s = (int16_t)((state = state * 214013u + 2531011u) >> 16);
        fwrite(samples.data(), 2, samples.size(), f);
        fclose(f);
        return path;
    }()};
    return s_file.m_path;
}

void OursOpenAndDecode(benchmark::State& state) {
    HMixSystem system = nullptr;
    MixSystemCreate(&system);
    MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT);
    MixSystemInit(system, 32, MIX_INIT_STREAM_FROM_UPDATE, nullptr);
    const std::string& path = BenchWavPath();
    for (auto _ : state) {
        HMixSound sound = nullptr;
        if (MixSystemCreateSound(system, path.c_str(), MIX_MODE_SOFTWARE | MIX_MODE_2D, nullptr, &sound) != MIX_OK) {
            state.SkipWithError("the sound did not open");
            break;
        }
        MixSoundRelease(sound);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * DATA_BYTES);
    MixSystemRelease(system);
}
BENCHMARK(OursOpenAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void LibsndfileOpenAndReadShort(benchmark::State& state) {
    const std::string& path = BenchWavPath();
    std::vector<short> out((size_t)FRAMES * 2);
    for (auto _ : state) {
        SF_INFO info = {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file) {
            state.SkipWithError("libsndfile did not open the file");
            break;
        }
        sf_count_t read = sf_readf_short(file, out.data(), info.frames);
        benchmark::DoNotOptimize(read);
        sf_close(file);
    }
    state.SetBytesProcessed((int64_t)state.iterations() * DATA_BYTES);
}
BENCHMARK(LibsndfileOpenAndReadShort)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with the decoded copy made anew each time, as a sound's sample is.
void LibsndfileOpenAndReadShortFresh(benchmark::State& state) {
    const std::string& path = BenchWavPath();
    for (auto _ : state) {
        SF_INFO info = {};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (!file) {
            state.SkipWithError("libsndfile did not open the file");
            break;
        }
        short* out = new short[(size_t)info.frames * (size_t)info.channels];
        sf_count_t read = sf_readf_short(file, out, info.frames);
        benchmark::DoNotOptimize(read);
        sf_close(file);
        delete[] out;
    }
    state.SetBytesProcessed((int64_t)state.iterations() * DATA_BYTES);
}
BENCHMARK(LibsndfileOpenAndReadShortFresh)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
