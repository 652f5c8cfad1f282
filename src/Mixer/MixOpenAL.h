// What the OpenAL output and its voices share: the OpenAL entry points (resolved by name
// from the library at run time), the output object and the voice class.
#pragma once

#include <cstdint>

#include "Mixer/MixChannel.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixTimerMixer.h"

namespace IMixer {

typedef void ALdev;
typedef void ALctx;

// OpenAL and ALC enumeration values the output uses.
enum : int32_t {
    AL_SOURCE_RELATIVE = 0x202,
    AL_PITCH = 0x1003,
    AL_POSITION = 0x1004,
    AL_VELOCITY = 0x1006,
    AL_LOOPING = 0x1007,
    AL_BUFFER = 0x1009,
    AL_GAIN = 0x100A,
    AL_ORIENTATION = 0x100F,
    AL_SOURCE_STATE = 0x1010,
    AL_PLAYING = 0x1012,
    AL_BUFFERS_PROCESSED = 0x1016,
    AL_REFERENCE_DISTANCE = 0x1020,
    AL_ROLLOFF_FACTOR = 0x1021,
    AL_MAX_DISTANCE = 0x1023,
    AL_FORMAT_MONO16 = 0x1101,
    ALC_MAJOR_VERSION = 0x1000,
    ALC_MINOR_VERSION = 0x1001,
    ALC_DEVICE_SPECIFIER = 0x1005,
};

// The 67 entry points, in the order they are resolved.
#define MIX_OPENAL_ENTRIES(X)                                                                                  \
    X(void, alEnable, (int32_t)) X(void, alDisable, (int32_t)) X(char, alIsEnabled, (int32_t))                 \
    X(char, alGetBoolean, (int32_t)) X(int32_t, alGetInteger, (int32_t)) X(float, alGetFloat, (int32_t))        \
    X(double, alGetDouble, (int32_t)) X(void, alGetBooleanv, (int32_t, char*))                                   \
    X(void, alGetIntegerv, (int32_t, int32_t*)) X(void, alGetFloatv, (int32_t, float*))                         \
    X(void, alGetDoublev, (int32_t, double*)) X(const char*, alGetString, (int32_t)) X(int32_t, alGetError, ()) \
    X(char, alIsExtensionPresent, (const char*)) X(void*, alGetProcAddress, (const char*))                      \
    X(int32_t, alGetEnumValue, (const char*)) X(void, alListeneri, (int32_t, int32_t))                          \
    X(void, alListenerf, (int32_t, float)) X(void, alListener3f, (int32_t, float, float, float))                \
    X(void, alListenerfv, (int32_t, const float*)) X(void, alGetListeneri, (int32_t, int32_t*))                 \
    X(void, alGetListenerf, (int32_t, float*)) X(void, alGetListener3f, (int32_t, float*, float*, float*))      \
    X(void, alGetListenerfv, (int32_t, float*)) X(void, alGenSources, (int32_t, uint32_t*))                     \
    X(void, alDeleteSources, (int32_t, const uint32_t*)) X(char, alIsSource, (uint32_t))                        \
    X(void, alSourcei, (uint32_t, int32_t, int32_t)) X(void, alSourcef, (uint32_t, int32_t, float))             \
    X(void, alSource3f, (uint32_t, int32_t, float, float, float))                                               \
    X(void, alSourcefv, (uint32_t, int32_t, const float*)) X(void, alGetSourcei, (uint32_t, int32_t, int32_t*)) \
    X(void, alGetSourcef, (uint32_t, int32_t, float*)) X(void, alGetSourcefv, (uint32_t, int32_t, float*))      \
    X(void, alSourcePlayv, (int32_t, const uint32_t*)) X(void, alSourcePausev, (int32_t, const uint32_t*))      \
    X(void, alSourceStopv, (int32_t, const uint32_t*)) X(void, alSourcePlay, (uint32_t))                        \
    X(void, alSourcePause, (uint32_t)) X(void, alSourceStop, (uint32_t)) X(void, alGenBuffers, (int32_t, uint32_t*)) \
    X(void, alDeleteBuffers, (int32_t, const uint32_t*)) X(char, alIsBuffer, (uint32_t))                        \
    X(void, alBufferData, (uint32_t, int32_t, const void*, int32_t, int32_t))                                   \
    X(void, alGetBufferi, (uint32_t, int32_t, int32_t*)) X(void, alGetBufferf, (uint32_t, int32_t, float*))     \
    X(void, alSourceQueueBuffers, (uint32_t, int32_t, const uint32_t*))                                         \
    X(void, alSourceUnqueueBuffers, (uint32_t, int32_t, uint32_t*)) X(void, alDistanceModel, (int32_t))         \
    X(void, alDopplerFactor, (float)) X(void, alDopplerVelocity, (float))                                       \
    X(const char*, alcGetString, (ALdev*, int32_t)) X(void, alcGetIntegerv, (ALdev*, int32_t, int32_t, int32_t*)) \
    X(ALdev*, alcOpenDevice, (const char*)) X(char, alcCloseDevice, (ALdev*))                                   \
    X(ALctx*, alcCreateContext, (ALdev*, const int32_t*)) X(char, alcMakeContextCurrent, (ALctx*))              \
    X(void, alcProcessContext, (ALctx*)) X(ALctx*, alcGetCurrentContext, ())                                    \
    X(ALdev*, alcGetContextsDevice, (ALctx*)) X(void, alcSuspendContext, (ALctx*))                              \
    X(void, alcDestroyContext, (ALctx*)) X(int32_t, alcGetError, (ALdev*))                                      \
    X(char, alcIsExtensionPresent, (ALdev*, const char*)) X(void*, alcGetProcAddress, (ALdev*, const char*))    \
    X(int32_t, alcGetEnumValue, (ALdev*, const char*)) X(void, alSpeedOfSound, (float))

struct OpenALApi {
#define MIX_OPENAL_MEMBER(ret, name, args) ret(*name) args;
    MIX_OPENAL_ENTRIES(MIX_OPENAL_MEMBER)
#undef MIX_OPENAL_MEMBER
};

struct OpenALSource {
    bool m_inUse;
    uint32_t m_name;
    uint32_t* m_buffers;
};

class OutputOpenAL;

// A hardware voice: renders its own DSP head block by block and streams each channel into
// one OpenAL source.
class ChannelOpenAL : public ChannelReal {
public:
    MIX_RESULT Init(int32_t index, SystemI* system, Output* output, DSPI* target) override;
    MIX_RESULT SetupDsp(DSPI* unit) override;
    MIX_RESULT Start() override;
    MIX_RESULT Stop(bool reset, bool markStopped, bool immediate) override;
    MIX_RESULT SetPaused(bool paused) override;
    MIX_RESULT SetVolume(float volume) override;
    MIX_RESULT SetFrequency(float frequency) override;
    MIX_RESULT SetPan(float pan, float frontBack) override;
    MIX_RESULT IsPlaying(bool* playing) override;
    MIX_RESULT GetDspHead(DSPI** head) override;
    MIX_RESULT Release() override;
    // Takes free sources of the output: one per channel of what it plays, at most the
    // speakers of the speaker mode.
    void TakeSources(int32_t channels);
    // Feeds every processed buffer of its sources with a block of its head (mixer thread).
    MIX_RESULT Refill();

    OutputOpenAL* m_al = nullptr;
    DSPI* m_head = nullptr;
    OpenALSource* m_sources[CHANNEL_MAX_REAL] = {};
    int32_t m_sourceCount = 0;
    int32_t m_channels = 1;
    bool m_justStarted = false;
    int16_t* m_pcm16 = nullptr;
    float* m_pcmFloat = nullptr;
    float* m_block = nullptr;
};

class OutputOpenAL : public Output {
public:
    OpenALApi m_api = {};
    bool m_memoryReady = false, m_initialised = false, m_libraryLoaded = false;
    ALdev* m_device = nullptr;
    ALctx* m_context = nullptr;
    int32_t m_driverCount = 0;
    char* m_driverNames[32] = {};
    int32_t m_bufferCount = 0;
    uint32_t m_bufferLength = 0, m_blockBytes = 0, m_mixPosition = 0;
    uint8_t* m_mixBuffer = nullptr;
    int32_t m_voiceSourceCount = 0;
    ChannelOpenAL* m_voices = nullptr;
    int32_t m_voiceCount = 0;
    int32_t m_sourceCount = 0;
    OpenALSource* m_sources = nullptr;
    int32_t m_mixSourceIndex = 0;
    int32_t m_rate = 44100;
    uint32_t m_format = 2;
    int32_t m_alFormat = 0;
    int32_t m_maxSources = 8;
    int32_t m_outputChannels = 2;
    int32_t m_eaxLevel = 0;
    int32_t m_voiceCursor = 0;
    float m_lastDoppler = 0, m_lastDistance = 0, m_lastRolloff = 0;
    TimerMixer m_timer;
    bool m_loopback = false;
    void* m_library = nullptr;
};

}  // namespace IMixer
