// What the OpenAL output and its voices share: the OpenAL entry points (resolved by name
// from the library at run time), the EAX extension's entries, the output object, the voice
// classes (one per EAX level) and the output's samples. The mix and the voices' refills run
// on the timer mixer's thread under the system's DSP and mix locks; everything else runs on
// the thread that drives the system and takes the mix lock where the refill reads.
#pragma once

#include <cstdint>

#include "Mixer/MixChannel.h"
#include "Mixer/MixEax.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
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
    AL_PAUSED = 0x1013,
    AL_BUFFERS_PROCESSED = 0x1016,
    AL_SAMPLE_OFFSET = 0x1025,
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

class DSPFilter;
class DSPInputResampler;
class DSPWaveTable;
class OutputOpenAL;

// The EAX extension's entries: property set, property, source name (0 for none), value and
// its size; 0 on success.
typedef int32_t (*OpenALEaxCall)(const MixGuid* set, uint32_t property, uint32_t source, void* value, uint32_t size);
typedef char (*OpenALEaxSetBufferMode)(int32_t count, const uint32_t* buffers, int32_t mode);
typedef int32_t (*OpenALEaxGetBufferMode)(uint32_t buffer, int32_t* reserved);

// EAX levels; the level also picks the voice variant.
enum : int32_t {
    OPENAL_EAX_NONE = 0,
    OPENAL_EAX_5 = 1,
    OPENAL_EAX_4 = 2,
    OPENAL_EAX_3 = 3,
    OPENAL_EAX_2 = 4,
    OPENAL_EAX_COUNT = 5,
};

// The entry-point loader (MixOutputOpenALLoad.cpp, alone in its file so that tests can put a
// table of their own in its place at link time). Load opens `library` and resolves the 67
// names into `api` in table order; false, with nothing left open, when the library or any
// name is missing. Unload frees what Load opened (null: nothing).
bool OpenALLoad(const char* library, OpenALApi* api, void** module);
void OpenALUnload(void* module);

struct OpenALSource {
    bool m_inUse;  // a mix source or a voice holds it
    uint32_t m_name;
    uint32_t* m_buffers;  // the output's buffer count of them
};

// A hardware voice: renders its sound through head <- per-voice unit <- wavetable (or
// resampler <- a DSP unit), converts each channel to 16-bit mono and streams it into one
// OpenAL source, which applies gain, pitch, position and distance. The plain level has no
// reverb; the EAX variants send the reverb records to the card.
class ChannelOpenAL : public ChannelReal {
public:
    MIX_RESULT Init(int32_t index, SystemI* system, Output* output, DSPI* target) override;
    MIX_RESULT Close() override;
    MIX_RESULT SetupDsp(DSPI* unit) override;
    MIX_RESULT SetupSound(SoundI* sound) override;
    MIX_RESULT Start() override;
    MIX_RESULT Stop(bool reset, bool markStopped, bool immediate) override;
    MIX_RESULT SetPaused(bool paused) override;
    MIX_RESULT SetVolume(float volume) override;
    MIX_RESULT SetFrequency(float frequency) override;
    MIX_RESULT SetPan(float pan, float frontBack) override;
    MIX_RESULT SetPosition(uint32_t position, uint32_t unit) override;
    MIX_RESULT GetPosition(uint32_t* position, uint32_t unit) override;
    MIX_RESULT SetLoopPoints(uint32_t start, uint32_t length) override;
    MIX_RESULT SetLoopCount(int32_t count) override;
    MIX_RESULT Set3DAttributes() override;
    MIX_RESULT Set3DMinMaxDistance() override;
    MIX_RESULT Set3DOcclusion(float direct, float reverb) override;
    // The plain level: MIX_ERR_NEEDS_3D for a 2-D voice, else MIX_ERR_UNSUPPORTED.
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
    MIX_RESULT IsPlaying(bool* playing) override;
    MIX_RESULT GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window) override;
    MIX_RESULT GetWaveData(float* data, int32_t count, int32_t channel) override;
    MIX_RESULT GetDspHead(DSPI** head) override;
    MIX_RESULT SetMode(uint32_t mode) override;
    // The voices' memory is the output's array: nothing is freed here.
    MIX_RESULT Release() override { return MIX_OK; }

    // What the EAX variants send to each held source after taking it (57 on failure).
    virtual MIX_RESULT ResetSources() { return MIX_OK; }
    // Feeds its sources' processed buffers with blocks of its head (mixer thread, under the
    // system's DSP and mix locks). A voice whose sound has ended queues nothing more.
    MIX_RESULT Refill();

    // Connects head <- per-voice unit <- `source` afresh.
    MIX_RESULT ConnectChain(DSPI* source);
    // Takes free sources of the output: one per channel of what it plays, at most the
    // speakers of the speaker mode. Under the mix lock.
    void TakeSources(int32_t channels);
    // The names of the held sources, for the calls that take them all at once.
    int32_t SourceNames(uint32_t (&names)[CHANNEL_MAX_REAL]) const;
    // Whether the units still produce the sound (under the mix lock).
    bool UnitsPlaying() const;
    // Where in its sound the voice is heard: the wavetable's position when the block now
    // playing was read, plus what of that block has played (under the mix lock).
    bool HeardPosition(uint32_t* frames) const;
    // Whether the device still plays or holds queued sound on any held source.
    bool SourcesSounding() const;
    float DefaultFrequency() const;

    OutputOpenAL* m_al = nullptr;
    DSPFilter* m_head = nullptr;
    DSPI* m_perVoice = nullptr;  // the low-pass, when the init flags ask for one
    DSPWaveTable* m_waveTable = nullptr;
    DSPInputResampler* m_resampler = nullptr;
    OpenALSource* m_sources[CHANNEL_MAX_REAL] = {};
    int32_t m_sourceCount = 0;
    bool m_justStarted = false;  // the next refill fills every buffer and starts the sources
    bool m_ended = false;        // the units ended; the sources play out what is queued
    bool m_mixPaused = false;    // the pause as the refill sees it (written under the mix lock)
    float m_spread = 0.0f;       // degrees of arc the sources of a multichannel sound cover
    // The sound's frame (and direction) at the start of each block queued on the sources,
    // oldest first: what is heard lags the wavetable by the queue.
    struct QueuedBlock {
        uint32_t m_frame;
        bool m_backwards;
    };
    QueuedBlock* m_queued = nullptr;  // the output's buffer count of them, as a ring
    int32_t m_queuedFirst = 0, m_queuedCount = 0;
    int16_t* m_pcm16 = nullptr;  // one block of one channel
    float* m_block = nullptr;    // the head's block, 16-byte aligned inside
};

// The EAX variants: reverb records per held source through the output's EAX entries.
class ChannelOpenALEax5 : public ChannelOpenAL {
public:
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
    MIX_RESULT SetSpeakerMix(const float levels[8]) override;
    MIX_RESULT SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count) override;
    MIX_RESULT ResetSources() override;
};
class ChannelOpenALEax4 : public ChannelOpenAL {
public:
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
    MIX_RESULT ResetSources() override;
};
class ChannelOpenALEax3 : public ChannelOpenAL {
public:
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
    MIX_RESULT ResetSources() override;
};
class ChannelOpenALEax2 : public ChannelOpenAL {
public:
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
    MIX_RESULT ResetSources() override;
};

// The output's samples are the software mixer's kind: its voices read them in place through
// their own wavetable units.
class SampleOpenAL final : public SampleSoftware {};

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
    ChannelOpenAL* m_voices = nullptr;  // raw storage of m_voiceCount voices of the level's variant
    int32_t m_voiceCount = 0;
    int32_t m_sourceCount = 0;
    OpenALSource* m_sources = nullptr;
    int32_t m_mixSourceIndex = 0;
    int32_t m_rate = 44100;
    uint32_t m_format = 2;
    int32_t m_alFormat = 0;
    int32_t m_maxSources = 8;
    int32_t m_outputChannels = 2;
    int32_t m_eaxLevel = OPENAL_EAX_NONE;
    bool m_sourcesPrepared = false;  // the room sends of the sources were muted once
    OpenALEaxCall m_eaxSet = nullptr, m_eaxGet = nullptr;
    OpenALEaxSetBufferMode m_eaxSetBufferMode = nullptr;
    OpenALEaxGetBufferMode m_eaxGetBufferMode = nullptr;
    int32_t m_voiceCursor = 0;
    float m_lastDoppler = 0, m_lastDistance = 0, m_lastRolloff = 0;
    TimerMixer m_timer;
    bool m_loopback = false;
    void* m_library = nullptr;

    ChannelOpenAL* Voice(int32_t index) const;
};

// Room for one voice of any variant in the output's array.
constexpr size_t OPENAL_VOICE_BYTES = sizeof(ChannelOpenAL);

// EAX (MixOutputOpenALEax.cpp). A set or get through the output's entries: true when the
// entry answered 0 and OpenAL reports no error.
bool OpenALEaxSet(OutputOpenAL* o, const MixGuid& set, uint32_t property, uint32_t source, const void* value,
                  uint32_t size);
bool OpenALEaxGet(OutputOpenAL* o, const MixGuid& set, uint32_t property, uint32_t source, void* value,
                  uint32_t size);
// The level from the extensions (EAX 5, 4, 3, 2 in that order) with its source count, the
// EAX entries (no level without both), the EAX-RAM entries, and the EAX 5 context. Always 0.
MIX_RESULT OpenALDetectEax(OutputOpenAL* o);
// The device's speaker mode as EAX 5 reports it (57 when it cannot be asked).
MIX_RESULT OpenALEax5GetSpeakerMode(OutputOpenAL* o, int32_t* speakerMode);
MIX_RESULT OpenALEax5InitContext(OutputOpenAL* o);
// The global reverb: the reverbSetProperties slot, by the output's level.
MIX_RESULT OpenALReverbSetProperties(MixOut out, int32_t instance, const void* properties);
// A new voice of the level's variant in `storage` (OPENAL_VOICE_BYTES).
ChannelOpenAL* OpenALNewVoice(int32_t level, void* storage);

// Samples (MixSampleOpenAL.cpp): the createSample slot.
MIX_RESULT OpenALCreateSample(MixOut out, uint32_t mode, void* format, void** sample);

}  // namespace IMixer
