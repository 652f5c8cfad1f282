// The OpenAL output's hardware voices against the two other ways of playing the same 64
// looping mono tones on the same output over OpenAL Soft's loopback device: 64 software
// voices mixed by the library into the output's one mix source, and 64 plain OpenAL Soft
// sources playing static looping buffers of the same samples. Each iteration renders one
// block of 1024 stereo frames and runs the output's mixer tick (mix, and the hardware
// voices' refills). Plain OpenAL offers eight sources without EAX, so the output's loader
// is the tests' fake one that names EAX 5 (128 sources); it forwards everything else to
// OpenAL Soft.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"
#include "support/fakes/FakeMixOpenALLoad.h"

// After the library's headers: OpenAL's own names are macros.
#include <AL/al.h>

namespace {

constexpr int VOICES = 64;
constexpr uint32_t BLOCK = 1024;
constexpr uint32_t FRAMES = 44100;  // one second of each tone, looped

std::vector<int16_t> BenchTone(int voice) {
    std::vector<int16_t> s(FRAMES);
    double f = 110.0 * (1 + voice % 12);
    for (uint32_t i = 0; i < FRAMES; ++i) s[i] = (int16_t)std::lround(3000 * std::sin(2 * M_PI * f * i / 44100.0));
    return s;
}

struct BenchRig {
    HMixSystem m_system = nullptr;
    std::vector<std::vector<int16_t>> m_tones;
    std::vector<HMixSound> m_sounds;
    std::vector<int16_t> m_block = std::vector<int16_t>(BLOCK * 2);

    BenchRig() {
        g_fakeOpenAL.m_extensions = {"EAX5.0"};
        MixTestSetOpenALLoopback(true);
        MixSystemCreate(&m_system);
        MixSystemSetOutput(m_system, MIX_OUTPUT_OPENAL);
        MixSystemSetDspBufferSize(m_system, BLOCK, 4);
        MixSystemSetSoftwareChannels(m_system, VOICES);
        MixSystemInit(m_system, 2 * VOICES, MIX_INIT_STREAM_FROM_UPDATE, nullptr);
        for (int v = 0; v < VOICES; ++v) m_tones.push_back(BenchTone(v));
    }
    ~BenchRig() {
        for (HMixSound s : m_sounds) MixSoundRelease(s);
        MixSystemRelease(m_system);
        MixTestSetOpenALLoopback(false);
        g_fakeOpenAL.Reset();
    }
    // Plays every tone, looping, in `place` (MIX_MODE_HARDWARE or MIX_MODE_SOFTWARE).
    bool PlayAll(uint32_t place) {
        const uint32_t mode = MIX_MODE_OPEN_RAW | MIX_MODE_OPEN_MEMORY | MIX_MODE_2D | MIX_MODE_LOOP_NORMAL | place;
        for (const std::vector<int16_t>& tone : m_tones) {
            MixCreateSoundInfo info = {};
            info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
            info.m_length = FRAMES * 2;
            info.m_channels = 1;
            info.m_defaultFrequency = 44100;
            info.m_format = MIX_FORMAT_PCM16;
            HMixSound sound = nullptr;
            if (MixSystemCreateSound(m_system, (const char*)tone.data(), mode, &info, &sound) != MIX_OK) return false;
            m_sounds.push_back(sound);
            HMixChannel channel = 0;
            if (MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &channel) != MIX_OK) return false;
        }
        return true;
    }
    bool Render() {
        MixSystemUpdate(m_system);
        return MixTestOpenALRender(m_system, m_block.data(), BLOCK) == MIX_OK;
    }
};

void RunBlocks(benchmark::State& state, BenchRig& rig) {
    for (int i = 0; i < 16; ++i) rig.Render();  // every voice started and refilled
    for (auto _ : state) {
        if (!rig.Render()) state.SkipWithError("render failed");
        benchmark::DoNotOptimize(rig.m_block.data());
    }
    state.SetItemsProcessed(state.iterations() * BLOCK);
}

void BM_OpenALHardwareVoices(benchmark::State& state) {
    BenchRig rig;
    int32_t hw2d = 0;
    MixSystemGetHardwareChannels(rig.m_system, &hw2d, nullptr, nullptr);
    if (hw2d < VOICES || !rig.PlayAll(MIX_MODE_HARDWARE)) {
        state.SkipWithError("no 64 hardware voices");
        return;
    }
    RunBlocks(state, rig);
}

void BM_OpenALSoftwareVoices(benchmark::State& state) {
    BenchRig rig;
    if (!rig.PlayAll(MIX_MODE_SOFTWARE)) {
        state.SkipWithError("no 64 software voices");
        return;
    }
    RunBlocks(state, rig);
}

void BM_OpenALPlainSources(benchmark::State& state) {
    BenchRig rig;
    std::vector<ALuint> buffers(VOICES), sources(VOICES);
    alGenBuffers(VOICES, buffers.data());
    alGenSources(VOICES, sources.data());
    for (int v = 0; v < VOICES; ++v) {
        alBufferData(buffers[v], AL_FORMAT_MONO16, rig.m_tones[v].data(), (ALsizei)(FRAMES * 2), 44100);
        alSourcei(sources[v], AL_BUFFER, (ALint)buffers[v]);
        alSourcei(sources[v], AL_LOOPING, AL_TRUE);
        alSourcei(sources[v], AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(sources[v], AL_POSITION, 0, 0, -1);
        alSourcePlay(sources[v]);
    }
    if (alGetError() != AL_NO_ERROR) state.SkipWithError("OpenAL refused the sources");
    else RunBlocks(state, rig);
    alDeleteSources(VOICES, sources.data());
    alDeleteBuffers(VOICES, buffers.data());
}

}  // namespace

BENCHMARK(BM_OpenALHardwareVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenALSoftwareVoices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenALPlainSources)->Unit(benchmark::kMicrosecond);
