// The environmental reverb on stereo 48 kHz blocks of 1024 frames: our "SFX Reverb" against
// a plain biquad loop over the same block (the floor: the least any per-sample filter
// costs) and against OpenAL Soft's EFX reverb rendered through its loopback device (one
// looping source sent to a reverb slot, minus nothing: the figure includes its one voice,
// which BM_OpenALSoftDryVoice shows alone).
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "Mixer/MixFxReverb.h"

using namespace IMixer;

namespace {
// Times three kinds of work on stereo blocks of 1024 float frames: the library's reverb called
// directly, a hand-written filter loop, and OpenAL Soft rendering a looping source with or without
// a reverb send. Setup lies outside the timed loops, and items are frames in each case, so the
// rates can be compared directly. The first two process one fixed noise block over and over, while
// the OpenAL source loops through a full second of noise. Subtracting the dry voice's time from
// the reverb run's leaves roughly the cost of the effect.
constexpr uint32_t BLOCK = 1024;
constexpr int RATE = 48000;

// The fixed seed yields the same noise on every call and every run, so results do not shift with
// the input. Values lie between -0.5 and 0.5.
std::vector<float> BenchNoise(size_t count) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> v(count);
    for (float& x : v) x = dist(rng);
    return v;
}

void BM_SfxReverbStereo(benchmark::State& state) {
    std::unique_ptr<EffectSfxReverb> fx(new EffectSfxReverb());
    if (fx->Create(RATE, BLOCK) != MIX_OK) {
        state.SkipWithError("create failed");
        return;
    }
    // A hall: every part of the reverb running.
    fx->SetParameter(SFX_PARAM_ROOM, -1000);
    fx->SetParameter(SFX_PARAM_ROOM_HF, -100);
    fx->SetParameter(SFX_PARAM_DECAY_TIME, 2.5f);
    fx->SetParameter(SFX_PARAM_REFLECTIONS, -500);
    fx->SetParameter(SFX_PARAM_ROOM_LF, -300);
    // Two interleaved channels, so the block holds 2048 values.
    const std::vector<float> in = BenchNoise(BLOCK * 2);
    std::vector<float> out(in.size());
    for (auto _ : state) {
        fx->Read(in.data(), out.data(), BLOCK, 2, 0xFFFF);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * BLOCK);
    fx->Release();
}

void BM_BiquadStereoFloor(benchmark::State& state) {
    // A 2 kHz low-pass, direct form I, one state per channel.
    const double w = 2 * M_PI * 2000 / RATE, alpha = std::sin(w) / (2 * 0.7071), c = std::cos(w);
    // The coefficients below are all divided by a0, which spares the loop a division per sample.
    const float a0 = float(1 + alpha);
    // At 2 kHz, w is about 0.2618, alpha 0.1830 and a0 1.1830, giving b0 = 0.0144, b1 = 0.0288, a1
    // = -1.6330 and a2 = 0.6906. The b terms sum to 0.0576, as does 1 + a1 + a2, so a constant
    // signal passes at gain 1.
    const float b0 = float((1 - c) / 2) / a0, b1 = float(1 - c) / a0, b2 = b0;
    const float a1 = float(-2 * c) / a0, a2 = float(1 - alpha) / a0;
    const std::vector<float> in = BenchNoise(BLOCK * 2);
    std::vector<float> out(in.size());
    // The last two inputs and outputs of each channel. They live outside the timed loop, so the
    // filter runs on from block to block as it would in a stream.
    float x1[2] = {}, x2[2] = {}, y1[2] = {}, y2[2] = {};
    for (auto _ : state) {
        for (uint32_t f = 0; f < BLOCK; ++f) {
            for (int ch = 0; ch < 2; ++ch) {
                const float x = in[f * 2 + ch];
                // Each output needs the two before it in the same channel, so the samples of one
                // channel have to be computed in order.
                const float y = b0 * x + b1 * x1[ch] + b2 * x2[ch] - a1 * y1[ch] - a2 * y2[ch];
                // The older value must be overwritten first: were x1 set before x2, both would
                // hold the current sample and the filter would lose its second delay.
                x2[ch] = x1[ch], x1[ch] = x, y2[ch] = y1[ch], y1[ch] = y;
                out[f * 2 + ch] = y;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * BLOCK);
}

// One looping mono source on a float stereo loopback device, sent to a reverb slot when
// `reverb` is set.
void OpenALSoft(benchmark::State& state, bool reverb) {
    auto open = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT");
    auto render = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
    ALCdevice* device = open ? open(nullptr) : nullptr;
    // The EFX check needs an open device, so it comes last in the test, and a device that fails it
    // is closed here before the benchmark is skipped.
    if (!device || !render || !alcIsExtensionPresent(device, "ALC_EXT_EFX")) {
        if (device) alcCloseDevice(device);
        state.SkipWithError("OpenAL Soft's loopback device with EFX is not available");
        return;
    }
    // Asks for float stereo, matching the buffer handed to render, and ends with a zero.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY, RATE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    // The effect functions are extensions as well and are looked up once the context is current.
    auto genEffects = (LPALGENEFFECTS)alGetProcAddress("alGenEffects");
    auto deleteEffects = (LPALDELETEEFFECTS)alGetProcAddress("alDeleteEffects");
    auto effecti = (LPALEFFECTI)alGetProcAddress("alEffecti");
    auto effectf = (LPALEFFECTF)alGetProcAddress("alEffectf");
    auto genSlots = (LPALGENAUXILIARYEFFECTSLOTS)alGetProcAddress("alGenAuxiliaryEffectSlots");
    auto deleteSlots = (LPALDELETEAUXILIARYEFFECTSLOTS)alGetProcAddress("alDeleteAuxiliaryEffectSlots");
    auto sloti = (LPALAUXILIARYEFFECTSLOTI)alGetProcAddress("alAuxiliaryEffectSloti");

    const std::vector<float> noise = BenchNoise(RATE);
    ALuint buffer = 0, source = 0, effect = 0, slot = 0;
    alGenBuffers(1, &buffer);
    // The size is in bytes, 48000 * 4 = 192000. The buffer is at the device's rate, so the voice
    // needs no resampling.
    alBufferData(buffer, AL_FORMAT_MONO_FLOAT32, noise.data(), ALsizei(noise.size() * sizeof(float)), RATE);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    if (reverb) {
        // The order matters: a slot takes over the effect's settings when the effect is loaded
        // into it, so later changes to the effect would not be heard until it was loaded again.
        genEffects(1, &effect);
        effecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
        // The same 2.5 decay time that BM_SfxReverbStereo sets.
        effectf(effect, AL_REVERB_DECAY_TIME, 2.5f);
        effectf(effect, AL_REVERB_GAIN, 0.9f);
        genSlots(1, &slot);
        sloti(slot, AL_EFFECTSLOT_EFFECT, ALint(effect));
        // Routes the source's send number 0 into the slot with no filter. The direct path remains,
        // so this run does everything the dry one does and the reverb on top.
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, ALint(slot), 0, AL_FILTER_NULL);
    }
    alSourcePlay(source);
    std::vector<float> out(BLOCK * 2);
    for (auto _ : state) {
        render(device, out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * BLOCK);
    alSourceStop(source);
    // The source goes first, because neither a slot it still feeds nor a buffer it still holds can
    // be deleted.
    alDeleteSources(1, &source);
    if (reverb) {
        deleteSlots(1, &slot);
        deleteEffects(1, &effect);
    }
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

void BM_OpenALSoftEfxReverb(benchmark::State& state) { OpenALSoft(state, true); }
void BM_OpenALSoftDryVoice(benchmark::State& state) { OpenALSoft(state, false); }
}  // namespace

BENCHMARK(BM_SfxReverbStereo);
BENCHMARK(BM_BiquadStereoFloor);
BENCHMARK(BM_OpenALSoftEfxReverb);
BENCHMARK(BM_OpenALSoftDryVoice);
BENCHMARK_MAIN();
