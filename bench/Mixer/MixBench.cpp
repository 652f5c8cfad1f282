// Mixing 64 voices into stereo 48 kHz blocks of 1024 frames: our DSP graph (64 mono units,
// each panned through its connection, mixed, converted to 16-bit) against OpenAL Soft
// rendering 64 looping mono sources through its loopback device to 16-bit stereo. Then the
// same with voices that resample: 64 looping 44.1 kHz 16-bit sounds on our software voices
// (wavetable, linear kernel, head, group) against OpenAL Soft with 44.1 kHz buffers.
// OpenAL Soft runs with its output limiter and its dither off (the context attribute and a
// configuration file named by ALSOFT_CONF): our mix has neither, and with them on the
// comparison was of unequal work.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Mixer/MixChannel.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"

using namespace IMixer;

namespace {
// Sets up 64 looping tones outside the timed loop, then has each iteration pull one block from the
// mixer under test. The voices follow the same recipe on both sides: 12 repeating pitches, start
// offsets staggered by 997 frames, and positions spread from left to right. The graph benchmark
// attaches its own units straight to the master group's head and feeds them from a callback, while
// the resampled one creates and plays sounds through the library's calls. OpenALSoft64 serves as
// the peer of both, with the buffer rate deciding whether it must convert. Its settings file has
// to exist before the first OpenAL call, so a static object writes it.
constexpr int VOICES = 64;
constexpr uint32_t BLOCK = 1024;
constexpr int RATE = 48000;
// Equal to RATE, so these samples are already at the output rate and can be copied without
// conversion.
constexpr uint32_t SOURCE_FRAMES = 48000;  // one second of each voice, looped

// A voice's samples: one second of a tone, read block by block as a voice would.
struct BenchVoice {
    // Holds exactly SOURCE_FRAMES mono values; the callback wraps at that constant and not at the
    // vector's size.
    std::vector<float> m_samples;
    uint32_t m_position = 0;
};

// Copies a block out of the loop in at most two pieces. With m_position at 47872 and a length of
// 1024, first is 128, the other 896 frames come from the start of the tone, and the position
// becomes 48896 % 48000 = 896. The length must not exceed SOURCE_FRAMES, because the second copy
// does not wrap again. The position stays below SOURCE_FRAMES, so the subtraction cannot
// underflow.
MIX_RESULT BenchVoiceProcess(MIX_DSP_CALL_STATE* state, float*, float* out, uint32_t length, int32_t, int32_t) {
    BenchVoice* v = (BenchVoice*)state->m_unit->m_desc.m_userData;
    uint32_t first = SOURCE_FRAMES - v->m_position < length ? SOURCE_FRAMES - v->m_position : length;
    memcpy(out, v->m_samples.data() + v->m_position, first * sizeof(float));
    memcpy(out + first, v->m_samples.data(), (length - first) * sizeof(float));
    v->m_position = (v->m_position + length) % SOURCE_FRAMES;
    return MIX_OK;
}

std::vector<float> BenchTone(int voice) {
    std::vector<float> s(SOURCE_FRAMES);
    // Gives 110 Hz to 1320 Hz in steps of 110, and voice 12 has the pitch of voice 0 again.
    // Whole-number frequencies complete whole cycles in one second, so the loop joins without a
    // click.
    double f = 110.0 * (1 + voice % 12);
    for (uint32_t i = 0; i < SOURCE_FRAMES; ++i) s[i] = (float)(0.2 * std::sin(2 * M_PI * f * i / RATE));
    return s;
}

void BM_MixerGraph64Voices(benchmark::State& state) {
    HMixSystem system = nullptr;
    MixSystemCreate(&system);
    MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT);
    MixSystemSetDspBufferSize(system, BLOCK, 4);
    MixSystemSetSoftwareChannels(system, VOICES);
    MixSystemInit(system, VOICES, MIX_INIT_STREAM_FROM_UPDATE, nullptr);
    system->FlushRequests(true);
    // Sized once up front, because each unit keeps a pointer to its element as user data; growing
    // the vector later would leave those pointers dangling.
    std::vector<BenchVoice> voices(VOICES);
    std::vector<DSPI*> units;
    DSPI* head = system->m_masterGroup->m_head;
    for (int i = 0; i < VOICES; ++i) {
        voices[i].m_samples = BenchTone(i);
        // Staggers the read positions, so that voices of equal pitch do not run in step and the
        // loops wrap in different blocks. Voice 63 starts at 62811 % 48000 = 14811.
        voices[i].m_position = (uint32_t)i * 997 % SOURCE_FRAMES;
        MIX_DSP_DESC desc = {};
        strcpy(desc.m_name, "bench voice");
        desc.m_channels = 1;
        desc.m_process = BenchVoiceProcess;
        desc.m_userData = &voices[i];
        DSPI* unit = nullptr;
        system->CreateDsp(&desc, &unit);
        unit->m_flags |= DSPI_ACTIVE;
        DSPConnectionI* c = nullptr;
        // Hands back the connection between the unit and the head in c, which the next line needs
        // because the pan belongs to the connection and not to the unit.
        head->ConnectNow(unit, true, nullptr, &c, true);
        // Spreads the voices evenly from -1 for voice 0 to +1 for voice 63, through a matrix from
        // one input channel to two outputs.
        c->PanMatrix(-1.0f + 2.0f * (float)i / (VOICES - 1), 2, 1, MIX_SPEAKERMODE_STEREO);
        units.push_back(unit);
    }
    std::vector<int16_t> out(BLOCK * 2);
    for (auto _ : state) {
        OutputReadFromMixer(&system->m_output->m_state, out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    // Items are output frames, not voice samples: one iteration counts 1024, however many voices
    // went into it.
    state.SetItemsProcessed((int64_t)state.iterations() * BLOCK);
    // The units go before the system that created them, and while the voices their callbacks read
    // are still alive.
    for (DSPI* unit : units) unit->Destroy(true);
    MixSystemRelease(system);
}

constexpr int SOUND_RATE = 44100;

// Makes one second at the given rate, so a voice has the same pitch and loop length at 44100 as at
// 48000. The peak is 0.2 * 32767 = 6553.4, which the cast cuts to 6553; 64 such voices can add up
// to far more than 16 bits hold.
std::vector<int16_t> BenchPcm(int voice, int rate) {
    std::vector<int16_t> pcm((size_t)rate);
    double f = 110.0 * (1 + voice % 12);
    for (int i = 0; i < rate; ++i) pcm[(size_t)i] = (int16_t)(0.2 * 32767 * std::sin(2 * M_PI * f * i / rate));
    return pcm;
}

void BM_MixerSoftwareVoices64Resampled(benchmark::State& state) {
    HMixSystem system = nullptr;
    MixSystemCreate(&system);
    MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT);
    MixSystemSetDspBufferSize(system, BLOCK, 4);
    MixSystemSetSoftwareChannels(system, VOICES);
    MixSystemInit(system, VOICES, MIX_INIT_STREAM_FROM_UPDATE, nullptr);
    std::vector<HMixSound> sounds;
    for (int i = 0; i < VOICES; ++i) {
        std::vector<int16_t> pcm = BenchPcm(i, SOUND_RATE);
        MixCreateSoundInfo info = {};
        info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
        // The length is in bytes: 44100 mono frames of two bytes make 88200.
        info.m_length = (uint32_t)pcm.size() * 2;
        info.m_channels = 1;
        info.m_defaultFrequency = SOUND_RATE;
        info.m_format = MIX_FORMAT_PCM16;
        HMixSound sound = nullptr;
        const uint32_t mode = MIX_MODE_OPEN_RAW | MIX_MODE_OPEN_MEMORY | MIX_MODE_SOFTWARE | MIX_MODE_2D |
                              MIX_MODE_LOOP_NORMAL;
        if (MixSystemCreateSound(system, (const char*)pcm.data(), mode, &info, &sound) != MIX_OK) {
            state.SkipWithError("sound creation failed");
            return;
        }
        sounds.push_back(sound);
        HMixChannel channel = 0;
        // Starts the channel paused, so that its position and pan are in place before the first
        // block is mixed; it is released at the end of the loop body.
        MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, true, &channel);
        ChannelI* slot = nullptr;
        // The play call yields a handle, while SetPosition is called on the channel object, so the
        // handle is resolved first and the offset is applied only if that succeeds.
        if (system->ValidateChannel(channel, &slot) == MIX_OK) slot->SetPosition((uint32_t)i * 997 % SOUND_RATE, MIX_UNIT_PCM);
        MixChannelSetPan(channel, -1.0f + 2.0f * (float)i / (VOICES - 1));
        MixChannelSetPaused(channel, false);
    }
    std::vector<int16_t> out(BLOCK * 2);
    for (auto _ : state) {
        OutputReadFromMixer(&system->m_output->m_state, out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * BLOCK);
    MixSystemRelease(system);
}

// OpenAL Soft reads its configuration once, when first used: the file that turns dither off
// is named before main and removed at exit.
struct OpenALConfig {
    std::string m_path;
    OpenALConfig() {
        // The process id in the name keeps benchmarks running at the same time from overwriting or
        // deleting each other's file.
        m_path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/MixBench-" + std::to_string(getpid()) +
                 ".conf";
        if (FILE* f = fopen(m_path.c_str(), "w")) {
            fputs("[general]\ndither = false\n", f);
            fclose(f);
            // Set only once the file has been opened for writing, and it replaces any value the
            // caller's environment had.
            setenv("ALSOFT_CONF", m_path.c_str(), 1);
        }
    }
    ~OpenALConfig() { unlink(m_path.c_str()); }
};
// Nothing refers to this object; it exists for what its constructor and destructor do.
const OpenALConfig s_openALConfig;

void OpenALSoft64(benchmark::State& state, int bufferRate) {
    // The loopback calls are extensions, so they are looked up by name at run time. Such a device
    // plays nothing by itself and produces samples only when render is called, which lets the loop
    // time the mixing alone.
    auto open = (LPALCLOOPBACKOPENDEVICESOFT)alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT");
    auto render = (LPALCRENDERSAMPLESSOFT)alcGetProcAddress(nullptr, "alcRenderSamplesSOFT");
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device || !render) {
        state.SkipWithError("OpenAL Soft's loopback device is not available");
        return;
    }
    // Key and value pairs ended by a zero. The channel layout and sample type must agree with the
    // int16_t stereo buffer passed to render, since that call takes an untyped pointer.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, RATE, ALC_MONO_SOURCES, VOICES, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    alcMakeContextCurrent(context);
    ALuint sources[VOICES], buffers[VOICES];
    alGenSources(VOICES, sources);
    alGenBuffers(VOICES, buffers);
    for (int i = 0; i < VOICES; ++i) {
        std::vector<int16_t> pcm = BenchPcm(i, bufferRate);
        alBufferData(buffers[i], AL_FORMAT_MONO16, pcm.data(), (ALsizei)(pcm.size() * 2), bufferRate);
        alSourcei(sources[i], AL_BUFFER, (ALint)buffers[i]);
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcei(sources[i], AL_SOURCE_RELATIVE, AL_TRUE);
        // Maps the same -1 to +1 spread onto a half circle in front of the listener, who faces
        // down negative z. Voice 0 gets -90 degrees and sits at (-1, 0, 0), voice 63 at (1, 0, 0).
        // Every source is at distance 1, so distance makes no voice louder than another.
        float angle = (-1.0f + 2.0f * (float)i / (VOICES - 1)) * (float)M_PI / 2;
        alSource3f(sources[i], AL_POSITION, std::sin(angle), 0, -std::cos(angle));
        alSourcei(sources[i], AL_SAMPLE_OFFSET, (ALint)((uint32_t)i * 997 % (uint32_t)bufferRate));
        alSourcePlay(sources[i]);
    }
    std::vector<int16_t> out(BLOCK * 2);
    for (auto _ : state) {
        render(device, out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed((int64_t)state.iterations() * BLOCK);
    // Sources go first, because a buffer still attached to a source cannot be deleted. The context
    // is then released and destroyed before its device is closed.
    alDeleteSources(VOICES, sources);
    alDeleteBuffers(VOICES, buffers);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

// Buffers at the device's own rate need no conversion; the variant below makes each source
// resample from 44100 to 48000.
void BM_OpenALSoft64Sources(benchmark::State& state) { OpenALSoft64(state, RATE); }
void BM_OpenALSoft64SourcesResampled(benchmark::State& state) { OpenALSoft64(state, SOUND_RATE); }
}  // namespace

BENCHMARK(BM_MixerGraph64Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenALSoft64Sources)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MixerSoftwareVoices64Resampled)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenALSoft64SourcesResampled)->Unit(benchmark::kMicrosecond);
