// The system object: the root of the mixing library. It holds the settings that shape the
// mixer, chooses and drives the output, owns the DSP graph's fixed units, the channel
// array, the master groups, the listeners and the threads' locks. Its operations run on
// the thread that drives the system; the mixer and stream threads meet them through the
// locks: connection lock before mix lock, the mixer taking the DSP lock before the mix lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "Mixer/Mixer.h"
#include "Mixer/MixChannel.h"
#include "Mixer/MixConnection.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixList.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixThread.h"

namespace IMixer {

class ChannelGroupI;
class GeometryI;
class OcclusionManager;
class PluginFactory;
class Sample;
class ReverbI;
class SoundGroupI;
struct MixWaveFormat;

struct MixListener {
    MixVector m_position{}, m_lastPosition{}, m_velocity{}, m_lastVelocity{};
    MixVector m_up{0, 1, 0}, m_lastUp{}, m_forward{0, 0, 1}, m_lastForward{}, m_right{1, 0, 0};
    bool m_moved = false, m_turned = false;
};

struct MixSpeaker {
    int32_t m_id;
    float m_x, m_y, m_z;
    bool m_active;
    int32_t m_angle;  // degrees clockwise from straight ahead
};

// The reverb record of a reverb instance (ReverbI keeps one per instance).
struct MixReverbProperties {
    int32_t m_instance, m_environment;
    float m_envSize, m_envDiffusion;
    int32_t m_room, m_roomHF, m_roomLF;
    float m_decayTime, m_decayHFRatio, m_decayLFRatio;
    int32_t m_reflections;
    float m_reflectionsDelay;
    float m_reflectionsPan[3];
    int32_t m_reverb;
    float m_reverbDelay;
    float m_reverbPan[3];
    float m_echoTime, m_echoDepth, m_modulationTime, m_modulationDepth, m_airAbsorptionHF;
    float m_hfReference, m_lfReference, m_roomRolloff, m_diffusion, m_density;
    uint32_t m_flags;
};
extern const MixReverbProperties MIX_REVERB_OFF;

constexpr int32_t SYSTEM_REQUEST_NODES = 1024;
constexpr int32_t SYSTEM_MAX_LISTENERS = 4;

class SystemI {
public:
    SystemI();
    ~SystemI();

    // Lifecycle (MixSystem.cpp).
    MIX_RESULT Init(int32_t maxChannels, uint32_t flags, void* extraDriverData);
    MIX_RESULT Close(bool full);
    MIX_RESULT Update();
    MIX_RESULT CreateChannelGroup(const char* name, ChannelGroupI** group);
    MIX_RESULT CreateSoundGroup(const char* name, SoundGroupI** group);
    // A unit from a full description through the plug-in registry; type 1 in the public
    // form is the plain mixing unit. MIX_ERR_NEEDS_SOFTWARE without a software mixer.
    MIX_RESULT CreateDsp(const MIX_DSP_DESC* desc, DSPI** unit);
    MIX_RESULT CreateDspByType(int32_t type, DSPI** unit);
    MIX_RESULT LockDsp();
    MIX_RESULT UnlockDsp();
    MIX_RESULT StopChannelsOfDsp(DSPI* unit);
    // Stops every channel playing the sound (or a sub-sample of it). Caller's thread.
    MIX_RESULT StopChannelsOfSound(SoundI* sound);
    MIX_RESULT GetChannel(int32_t index, uint32_t* handle);
    // The slot a handle of this system names: MIX_ERR_BAD_HANDLE for a stale handle whose
    // slot only stopped since, MIX_ERR_CHANNEL_STOLEN once it played again.
    MIX_RESULT ValidateChannel(uint32_t handle, ChannelI** channel);

    // Sounds and playing (MixPlay.cpp). CreateSample makes the object that holds a sound's
    // data for the output that will play it (a multi-channel container of mono samples
    // when the output's samples hold fewer channels).
    MIX_RESULT CreateSound(const void* name, uint32_t mode, MixCreateSoundInfo* info, SoundI** sound);
    // loadFollows: the caller loads the whole data next (LoadData), so a software sample's
    // data need not be cleared first.
    MIX_RESULT CreateSample(uint32_t mode, const MixWaveFormat* format, Sample** sample, bool loadFollows = false);
    MIX_RESULT PlaySound(int32_t index, SoundI* sound, bool paused, uint32_t* handle);
    MIX_RESULT FindChannel(int32_t index, SoundI* sound, ChannelI** slot);
    MIX_RESULT UpdateChannels(uint32_t elapsedMs);
    MIX_RESULT VirtualSwap();

    // Reverbs (MixSystemReverb.cpp): the global reverb (instances 0..3, the one 2-D voices
    // send to), the ambient reverb 3-D voices send to, and callers' zones. An instance gets
    // its reverb unit, fed into the channel-group target, when first given an environment
    // or forced. MIX_ERR_REVERB_INSTANCE outside 0..3.
    MIX_RESULT SetReverbProperties(const MixReverbProperties* properties, bool force);
    MIX_RESULT GetReverbProperties(MixReverbProperties* properties);
    // A caller's ambient properties; from then on the update blends kind-2 zones over them.
    MIX_RESULT SetAmbientReverbProperties(const MixReverbProperties* properties, bool force);
    MIX_RESULT GetAmbientReverbProperties(MixReverbProperties* properties);
    // A zone of `kind` (REVERB_KIND_*), 3-D, in the system's list; ReverbRelease ends it.
    MIX_RESULT CreateReverb(int32_t kind, ReverbI** reverb);
    MIX_RESULT ReverbRelease(ReverbI* reverb);
    // The update's pass over the zones at the listener (before the channels update).
    MIX_RESULT AmbientReverbPass();
    // Each playing 3-D voice's wet level in the ambient reverb (1) and in every kind-1
    // zone (the zone's gain at the voice), stored when it changed.
    MIX_RESULT WeighReverbSends();

    // Graph requests (MixDspGraph.cpp): queued under the connection lock, carried out in
    // order by the mixer before each pull.
    MIX_RESULT QueueRequest(int32_t kind, DSPI* unit, DSPI* other, DSPConnectionI* connection, int32_t index);
    MIX_RESULT FlushRequests(bool takeMixLock);

    // Settings, drivers, speakers and listeners (MixSystemSettings.cpp).
    MIX_RESULT SetOutput(int32_t type);
    MIX_RESULT GetDriverCount(int32_t* count);
    MIX_RESULT GetDriverInfo(int32_t index, char* name, int32_t capacity, uint8_t* id);
    MIX_RESULT GetDriverCaps(int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz, int32_t* speakerMode);
    MIX_RESULT SetSoftwareChannels(int32_t count);
    MIX_RESULT SetDspBufferSize(uint32_t length, int32_t count);
    MIX_RESULT GetDspBufferSize(uint32_t* length, int32_t* count);
    // The size of every stream's file buffer (MIX_UNIT_RAW_BYTES, _MS, _PCM or _PCM_BYTES;
    // others MIX_ERR_FORMAT, 0 MIX_ERR_BAD_PARAM). Any time: streams opened later use it.
    MIX_RESULT SetStreamBufferSize(uint32_t size, uint32_t unit);
    MIX_RESULT GetStreamBufferSize(uint32_t* size, uint32_t* unit);
    MIX_RESULT GetSoftwareFormat(int32_t* rate, uint32_t* format, int32_t* speakerChannels, int32_t* inputChannels,
                                 int32_t* resampler, int32_t* bits);
    MIX_RESULT SetSpeakerMode(int32_t mode);
    // The port the profiler listens on when init starts it (0: the default port). Only
    // before init (MIX_ERR_ALREADY_INITIALISED).
    MIX_RESULT SetProfilerPort(uint16_t port);
    MIX_RESULT SetSpeakerPosition(int32_t speaker, float x, float z, bool active);
    MIX_RESULT GetHardwareChannels(int32_t* count2d, int32_t* count3d, int32_t* total);
    MIX_RESULT Set3dSettings(float doppler, float distanceFactor, float rolloff);
    MIX_RESULT Get3dSettings(float* doppler, float* distanceFactor, float* rolloff);
    MIX_RESULT SetListener(int32_t index, const MixVector* position, const MixVector* velocity,
                           const MixVector* forward, const MixVector* up);
    MIX_RESULT GetListener(int32_t index, MixVector* position, MixVector* velocity, MixVector* forward, MixVector* up);
    // A geometry object in the system's world (the occlusion manager is made with the
    // first). Objects live until released or until the system is.
    MIX_RESULT CreateGeometry(GeometryI** geometry);

    MixLink m_link;  // in the library's system list
    bool m_initialised = false;
    uint32_t m_initThread = 0;
    uint32_t m_initFlags = 0;
    MixLink m_playingChannels, m_freeChannels, m_priorityChannels;
    Output* m_output = nullptr;
    int32_t m_outputType = 0;
    int32_t m_outputIndex = -1;
    uint32_t m_outputFormat = MIX_FORMAT_PCM16;
    int32_t m_outputRate = 48000;
    int32_t m_resampler = 1;
    int32_t m_speakerChannels = 2;
    int32_t m_selectedDriver = 0;
    Output* m_emulatedOutput = nullptr;
    uint32_t m_blockLength = 1024;
    uint32_t m_bufferLength = 4096;
    uint32_t m_streamBufferSize = 16384;
    uint32_t m_streamBufferUnit = MIX_UNIT_RAW_BYTES;
    // Which mix channel feeds each ASIO output channel (8: silence), and the names of the
    // driver's output channels while the ASIO output is initialised (its memory).
    int32_t m_asioSpeakerMap[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    char** m_asioChannelNames = nullptr;
    int32_t m_asioChannelNameCount = 0;
    void* m_mixBufferMem[2] = {};
    float* m_mixBuffer[2] = {};  // the scratch buffers of a pull
    int32_t m_scratchIndex = 0;
    void* m_levelBufferMem[DSP_MAX_LEVELS] = {};
    float* m_levelBuffer[DSP_MAX_LEVELS] = {};
    ConnectionPool m_connectionPool;
    OsCrit* m_mixLock = nullptr;
    OsCrit* m_dspLock = nullptr;
    OsCrit* m_connectionLock = nullptr;
    bool m_mixing = false;
    DSPSoundCard* m_soundCard = nullptr;
    DSPI* m_groupTarget = nullptr;
    CpuMeter m_dspMeter;
    DspRequest m_requests[SYSTEM_REQUEST_NODES];
    MixLink m_requestPending, m_requestFree;
    bool m_flushing = false;
    Output* m_softwareOutput = nullptr;
    std::atomic<uint64_t> m_sampleClock{0};
    MixListener m_listeners[SYSTEM_MAX_LISTENERS];
    int32_t m_listenerCount = 1;
    float m_distanceFactor = 1.0f, m_rolloffScale = 1.0f, m_dopplerScale = 1.0f;
    PluginFactory* m_registry = nullptr;
    char m_pluginPath[256] = {};
    int32_t m_largestInputChannels = 6;
    int32_t m_min2d = 0, m_max2d = 1000, m_min3d = 0, m_max3d = 1000;
    uint16_t m_profilerPort = 0;
    // The software voices' angle filter (init flag 0x10): degrees of the open cone and of
    // the cone beyond which the low-pass sits at the minimum cutoff (Hz).
    float m_angleFilterInner = 180.0f, m_angleFilterOuter = 360.0f, m_angleFilterMinCutoff = 4000.0f;
    CpuMeter m_updateMeter;
    uint32_t m_lastUpdateTime = 0;
    int32_t m_index = 0;
    int32_t m_softwareChannels = 64;
    ChannelGroupI* m_masterGroup = nullptr;
    MixLink m_channelGroups;
    SoundGroupI* m_masterSoundGroup = nullptr;
    MixLink m_activeSoundGroups, m_idleSoundGroups;
    OsCrit* m_fileLock = nullptr;
    OsCrit* m_sampleLock = nullptr;
    SpeakerLevelPool m_levelPool;
    int32_t m_speakerMode = MIX_SPEAKERMODE_STEREO;
    MixSpeaker m_speakers[MIX_SPEAKER_COUNT];
    MixSpeaker* m_panOrder[MIX_SPEAKER_COUNT] = {};
    Thread m_streamThread;
    bool m_streamRunning = false;
    OsCrit* m_streamListLock = nullptr;
    OsCrit* m_streamUpdateLock = nullptr;
    OsCrit* m_streamChannelLock = nullptr;
    CpuMeter m_streamMeter;
    MixLink m_streamChannels;  // stream channels the stream thread feeds (stream-list lock)
    MixLink* m_streamCursor = nullptr;  // the next one the pass will take
    OcclusionManager* m_geometry = nullptr;  // what 3-D channels ask for occlusion; null: none
    ReverbI* m_globalReverb = nullptr;
    ReverbI* m_ambientReverb = nullptr;
    MixReverbProperties m_ambientProperties;  // the caller's, under the zones' blend
    MixLink m_userReverbs;                    // ReverbI::m_link
    bool m_ambientSet = false;                // a caller set the ambient reverb
    ChannelI* m_channels = nullptr;
    int32_t m_channelCount = 0;
    MixLink m_sounds;
    MemShared m_scratch;  // 16384 bytes that split samples interleave through
    bool m_hardwareSample = false;
    int32_t m_wavCodecIndex = -1;
    float m_virtualVolume = 0.0f;  // with init flag 0x80, channels this quiet go virtual
    // Replaces the rolloff of every 3-D channel: gain (0..1) at a distance.
    float (*m_rolloffCallback)(uint32_t channel, float distance) = nullptr;
    uint32_t m_randomState = 1;
    // Called with (system, 3, unit, input) when a connection would close a loop.
    void (*m_debugCallback)(SystemI*, int32_t, DSPI*, DSPI*) = nullptr;

private:
    MIX_RESULT ChooseOutput();
    MIX_RESULT CreateRegistry();
    MIX_RESULT InitReverbs();
    void CloseReverbs();
    MIX_RESULT AttachReverbUnit(ReverbI* reverb, int32_t instance);
    MIX_RESULT SetAmbient(const MixReverbProperties* properties, bool force);
    void RebuildPanOrder();
    static void StreamPass(void* system);
};

// Sizes of sample data: PCM by bits, the compressed kinds by their block rules (6: 14
// frames in 8 bytes, 7: 64 in 36, 8: 28 in 16; 9 and 10 count bytes as frames).
// MIX_ERR_FORMAT above 10; bytes to frames with 0 channels is MIX_ERR_BAD_PARAM.
MIX_RESULT MixFramesToBytes(uint32_t frames, uint32_t* bytes, int32_t channels, uint32_t format);
MIX_RESULT MixBytesToFrames(uint32_t bytes, uint32_t* frames, int32_t channels, uint32_t format);

// Integer degrees clockwise from straight ahead, 0..359, of (x, z) in 256ths.
int32_t MixVectorAngle(float x, float z);

// The process-wide state every system shares.
struct MixLibraryState {
    MixLink m_systems;
    int32_t m_initialisedSystems = 0;
    OsCrit* m_libraryLock = nullptr;
    std::atomic<uint64_t> m_mixClock{0};  // milliseconds in 32.32 fixed point
    std::atomic<uint32_t> m_lastMixTime{0};
};
MixLibraryState& MixLibrary();

// The entry points' handle checks: a system on the library's list (MIX_ERR_BAD_HANDLE
// otherwise), and a channel handle to its slot (the results of SystemI::ValidateChannel).
MIX_RESULT MixValidateSystem(HMixSystem system);
MIX_RESULT MixValidateChannel(HMixChannel handle, ChannelI** channel);

// Adds one block's duration to the library's mix clock.
void MixLibraryAdvanceClock(uint32_t blockLength, int32_t rate);

}  // namespace IMixer
