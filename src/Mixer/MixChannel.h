// Channels: the slots callers hold by handle (ChannelI). A slot drives real voices
// (ChannelReal, MixChannelReal.h) that the pools hand out.
// Slots live in the system's array for its whole initialised life; their handles carry a
// generation so a stale handle can be told from a live one. A slot plays a sound or a DSP
// unit on one or more real voices; when real voices run short the least important slots
// move onto emulated voices (they go virtual) and come back when one frees up. Used on the
// thread that drives the system; the mixer thread only reads what the channels store.
#pragma once

#include <cstdint>

#include "Mixer/MixChannelReal.h"
#include "Mixer/MixList.h"
#include "Mixer/MixerTypes.h"

struct MixVector;

namespace IMixer {

class ChannelGroupI;
class ChannelPool;
class ChannelReal;
class DSPI;
class Output;
class SoundI;
class SystemI;
struct MixSyncPoint;

constexpr int32_t CHANNEL_MAX_REAL = 16;
constexpr int32_t CHANNEL_INPUT_LEVELS = 16;

// The emulated voice keeps its position while virtual when the mode carries this bit.
constexpr uint32_t MIX_MODE_KEEP_POSITION_VIRTUAL = MIX_MODE_RESERVED_31;

// Slot state flags.
enum : uint32_t {
    CHANNEL_PAUSED = 0x1,
    CHANNEL_MUTED = 0x2,
    CHANNEL_WAITING = 0x4,        // virtual and waiting for a real voice
    CHANNEL_SILENCED = 0x8,       // its own mute or a muted group
    CHANNEL_3D_CHANGED = 0x10,
    CHANNEL_DSP_ADDED = 0x20,
    CHANNEL_FORCED_VIRTUAL = 0x40,
    CHANNEL_INPUT_LEVELS_SET = 0x80,
    CHANNEL_SETTING_UP = 0x100,   // no re-sorting, no updates
    CHANNEL_STOP_PENDING = 0x400, // stopped, waiting for its end delay
};

// What a stop does, in this order; callers combine them.
enum : uint32_t {
    CHANNEL_STOP_INVALIDATE = 0x1,   // old handles fail from now on
    CHANNEL_STOP_RELEASE = 0x2,      // the slot goes back to the free list
    CHANNEL_STOP_CLEAR_CALLBACKS = 0x4,
    CHANNEL_STOP_MARK = 0x8,         // real voices are marked stopped
    CHANNEL_STOP_END_CALLBACK = 0x10,
    CHANNEL_STOP_TO_MASTER = 0x20,
    CHANNEL_STOP_IMMEDIATE = 0x40,   // units finish now, not at the next pass
    CHANNEL_STOP_WAIT_DELAY = 0x80,  // a pending end delay postpones the stop
    CHANNEL_STOP_CALLER = 0x3F,      // what MixChannelStop asks for
};

// How the levels were last given, so a swap can give them again.
enum : int32_t { CHANNEL_LEVELS_PAN = 0, CHANNEL_LEVELS_MIX = 1, CHANNEL_LEVELS_MATRIX = 2 };

// Called with (channel handle, kind, the kind's user data, first value, second value).
typedef MIX_RESULT (*MixChannelCallback)(uint32_t channel, int32_t kind, void* userData, uint32_t value1,
                                         uint32_t value2);

struct MixChannelSaved;

class ChannelI {
public:
    ChannelI(int32_t index, SystemI* system);

    // Handles (MixChannel.cpp). The slot is handed to a new play: its generation moves on
    // (0xFFFF wraps to 1). Invalidate: the current handle becomes the one after the last
    // play's, so that handle now reads as stale.
    uint32_t NewGeneration();
    void InvalidateHandle();

    // Playing and stopping (MixChannelPlay.cpp). Play sets the real voices up for the
    // sound; with `reset` it also takes the sound's defaults and starts from 0. A slot
    // without real voices answers MIX_ERR_BAD_HANDLE, as every operation does.
    MIX_RESULT Play(SoundI* sound, bool paused, bool reset, bool startMuted);
    MIX_RESULT PlayDsp(DSPI* unit, bool paused, bool reset, bool startMuted);
    MIX_RESULT Stop(uint32_t how);  // CHANNEL_STOP_* bits
    MIX_RESULT AddDsp(DSPI* unit);
    void SetCallback(int32_t kind, MixChannelCallback callback, void* userData);

    // Setters and getters (MixChannel.cpp); floats clamp silently.
    MIX_RESULT SetPaused(bool paused);
    MIX_RESULT GetPaused(bool* paused);
    MIX_RESULT SetVolume(float volume, bool forceResort);
    MIX_RESULT SetFrequency(float frequency);
    MIX_RESULT SetPan(float pan, bool apply);
    MIX_RESULT SetSpeakerMix(const float levels[8], bool apply);
    MIX_RESULT SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count, bool apply);
    MIX_RESULT GetSpeakerLevels(int32_t speaker, float* levels, int32_t count);
    MIX_RESULT SetDelay(int32_t kind, uint32_t first, uint32_t second);
    MIX_RESULT SetMute(bool mute);
    MIX_RESULT Set3DAttributes(const MixVector* position, const MixVector* velocity);
    MIX_RESULT Set3DMinMaxDistance(float minimum, float maximum);
    MIX_RESULT Set3DOcclusion(float direct, float reverb, bool immediate);
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record);
    MIX_RESULT GetReverbProperties(MixChannelReverb* record);
    MIX_RESULT SetChannelGroup(ChannelGroupI* group, bool reapply);
    MIX_RESULT IsPlaying(bool* playing);
    MIX_RESULT IsVirtual(bool* isVirtual);
    MIX_RESULT GetAudibility(float* audibility, bool includeStartGain);
    MIX_RESULT GetCurrentSound(SoundI** sound);
    MIX_RESULT GetCurrentDsp(DSPI** unit);
    MIX_RESULT SetPosition(uint32_t position, uint32_t unit);
    MIX_RESULT GetPosition(uint32_t* position, uint32_t unit);
    MIX_RESULT SetLoopRange(uint32_t start, uint32_t startUnit, uint32_t end, uint32_t endUnit);
    MIX_RESULT GetLoopRange(uint32_t* start, uint32_t startUnit, uint32_t* end, uint32_t endUnit);
    MIX_RESULT SetLoopCount(int32_t count);
    MIX_RESULT GetLoopCount(int32_t* count);
    MIX_RESULT SetMode(uint32_t mode);
    MIX_RESULT GetMode(uint32_t* mode);
    MIX_RESULT GetRealChannels(ChannelReal*** list, int32_t* count);
    MIX_RESULT GetDspHead(DSPI** unit);

    // The per-update work, 3-D computation, importance and sync points (MixChannel3D.cpp).
    MIX_RESULT Update(uint32_t elapsedMs);
    MIX_RESULT Compute3D(uint32_t elapsedMs);
    // Moves the slot to its place in the system's priority list; may send it virtual.
    MIX_RESULT Resort(bool evenWhileSettingUp = false);
    uint32_t SortKey();
    MIX_RESULT FireSyncPoints(bool callbacks);
    void FindSyncPoint();

    // Changing real voices while playing (MixChannelVirtual.cpp).
    void SaveState(MixChannelSaved* saved);
    MIX_RESULT StopForSwap();  // the voices go back to their pools, stopped; no callbacks
    MIX_RESULT RestartOn(ChannelReal** voices, int32_t count, const MixChannelSaved& saved);
    MIX_RESULT ForceVirtual();
    // Puts voices the pools handed out into the slot. A stream's voices (unless the one
    // voice is emulated) go to the stream's own stream channel, which becomes the slot's
    // one real channel and drives them. MIX_ERR_INTERNAL for a stream without one.
    MIX_RESULT AttachVoices(ChannelReal** voices, int32_t count, SoundI* sound);
    // The voices the slot holds from the pools (a stream channel's count for a stream).
    int32_t HeldVoices() const;

    MixLink m_link;      // in the system's playing or free list
    MixLink m_sortLink;  // in the system's priority list while playing
    uint32_t m_sortKey = 0xFFFFFFFF;
    int32_t m_index;
    uint32_t m_playHandle;  // the handle given at the last play
    SystemI* m_system;
    int32_t m_realCount = 0;
    ChannelReal* m_real[CHANNEL_MAX_REAL] = {};
    uint32_t m_handle;
    uint32_t m_flags = 0;
    int32_t m_levelsMode = CHANNEL_LEVELS_PAN;
    int32_t m_priority = 128;
    MixLink* m_syncAt = nullptr;  // the next sync point to pass; the list's head: past the end
    uint32_t m_syncCheckPosition = 0;
    ChannelGroupI* m_group = nullptr;
    MixLink m_groupLink;
    float m_startGain = 1.0f, m_startGainCopy = 1.0f;
    uint32_t m_endDelayMs = 0;
    uint64_t m_dspClockStart = 0, m_dspClockEnd = 0;
    float m_volume = 1.0f, m_frequency = 44100.0f, m_pan = 0.0f;
    float m_speakerMix[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    float m_inputLevels[CHANNEL_INPUT_LEVELS];
    float* m_levels = nullptr;  // speakers x input channels, from the system's level pool
    float m_directGain = 1.0f;   // 1 - direct occlusion
    float m_directLevel = 1.0f;  // from the channel's reverb record
    float m_distanceGain = 1.0f, m_dopplerPitch = 1.0f;
    float m_position3d[3] = {}, m_velocity3d[3] = {};
    float m_distance = 0.0f;
    float m_minDistance = 1.0f, m_maxDistance = 1.0e9f;
    float m_coneGain = 1.0f;
    float m_coneInside = 360.0f, m_coneOutside = 360.0f, m_coneOutsideVolume = 1.0f;
    float m_coneOrientation[3] = {0, 0, 1};
    float m_directOcclusion = 0, m_reverbOcclusion = 0, m_targetDirect = 0, m_targetReverb = 0;
    const MixVector* m_rolloffPoints = nullptr;
    int32_t m_rolloffCount = 0;
    float m_level3d = 1.0f, m_dopplerLevel = 1.0f;
    bool m_3dComputed = false;
    DSPI* m_addedDsp = nullptr;
    MixChannelCallback m_callbacks[MIX_CALLBACK_COUNT] = {};
    void* m_callbackData[MIX_CALLBACK_COUNT] = {};
    // The channel's reverb records per instance, kept here until reverb objects hold the
    // per-channel tables.
    MixChannelReverb m_reverb[4];

    MIX_RESULT ApplyPaused();
    bool Is3D() const;
    SoundI* CurrentSound() const;  // the sound of the first real voice, as callers see it

private:
    MIX_RESULT SetupRealForSound(SoundI* sound, bool reset);
};

// The real voices a sound needs: one per per-channel sub-sample (for a stream, of its
// ring), at least one.
int32_t ChannelVoicesNeeded(const SoundI* sound);

}  // namespace IMixer
