// Channels: the slots callers hold by handle (ChannelI), the real voices a slot drives
// (ChannelReal: software, hardware or emulated), and the pools that hand real voices out.
// Slots live in the system's array for its whole initialised life; their handles carry a
// generation so a stale handle can be told from a live one. Used on the thread that drives
// the system; the mixer thread only reads what the channels store.
#pragma once

#include <cstdint>

#include "Mixer/MixList.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

class ChannelGroupI;
class ChannelPool;
class ChannelReal;
class DSPI;
class Output;
class SoundI;
class SystemI;

constexpr int32_t CHANNEL_MAX_REAL = 16;

// Real-channel state flags.
enum : uint32_t {
    CHANNELREAL_RESERVED = 0x10,
    CHANNELREAL_PAUSED = 0x20,
    CHANNELREAL_PLAYING = 0x40,
    CHANNELREAL_STOPPED = 0x80,
    CHANNELREAL_CLAIMED = 0x100,
    CHANNELREAL_KEPT_BACK = 0x1000,
};

// Mode bits the channels read.
enum : uint32_t {
    MIX_MODE_LOOP_OFF = 0x1,
    MIX_MODE_LOOP_NORMAL = 0x2,
    MIX_MODE_LOOP_BIDI = 0x4,
    MIX_MODE_2D = 0x8,
    MIX_MODE_3D = 0x10,
    MIX_MODE_HARDWARE = 0x20,
    MIX_MODE_SOFTWARE = 0x40,
    MIX_MODE_KEEP_POSITION_VIRTUAL = 0x80000000,
};

class ChannelI {
public:
    ChannelI(int32_t index, SystemI* system);

    // The slot is handed to a new play: its generation moves on (0xFFFF wraps to 1).
    uint32_t NewGeneration();
    // The slot stopped: its current handle becomes the one after the handle of its last
    // play, so that handle now reads as stale.
    void InvalidateHandle();
    MIX_RESULT Stop();
    MIX_RESULT IsPlaying(bool* playing);

    MixLink m_link;  // in the system's playing or free list
    MixLink m_sortLink;
    uint32_t m_sortKey = 0xFFFFFFFF;
    int32_t m_index;
    uint32_t m_playHandle;  // the handle given at the last play
    SystemI* m_system;
    int32_t m_realCount = 0;
    ChannelReal* m_real[CHANNEL_MAX_REAL] = {};
    uint32_t m_handle;
    uint32_t m_flags = 0;
    int32_t m_priority = 128;
    ChannelGroupI* m_group = nullptr;
    float m_volume = 1.0f, m_frequency = 44100.0f, m_pan = 0.0f;
    uint64_t m_dspClockStart = 0, m_dspClockEnd = 0;
    float* m_levels = nullptr;  // speaker-level matrix from the system's pool
};

// The base of every real voice; kinds override what they do differently.
class ChannelReal {
public:
    ChannelReal();
    virtual ~ChannelReal() = default;

    virtual MIX_RESULT Init(int32_t index, SystemI* system, Output* output, DSPI* target);
    virtual MIX_RESULT MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to);
    virtual MIX_RESULT Close();
    virtual MIX_RESULT SetupDsp(DSPI* unit);
    virtual MIX_RESULT SetupSound(SoundI* sound);
    virtual MIX_RESULT Start();
    virtual MIX_RESULT Update(uint32_t elapsedMs);
    virtual MIX_RESULT Stop(bool reset, bool markStopped, bool immediate);
    virtual MIX_RESULT StopChannel(bool reset, bool markStopped);
    virtual MIX_RESULT SetPaused(bool paused);
    virtual MIX_RESULT GetPaused(bool* paused);
    virtual MIX_RESULT SetVolume(float volume);
    virtual MIX_RESULT SetFrequency(float frequency);
    virtual MIX_RESULT SetPan(float pan, float frontBack);
    virtual MIX_RESULT SetLoopPoints(uint32_t start, uint32_t length);
    virtual MIX_RESULT SetLoopCount(int32_t count);
    virtual MIX_RESULT IsPlaying(bool* playing);
    virtual MIX_RESULT IsVirtual(bool* isVirtual);
    virtual MIX_RESULT GetDspHead(DSPI** head);
    virtual MIX_RESULT Release();

    SystemI* m_system = nullptr;
    int32_t m_subIndex = 0;  // index within its ChannelI
    ChannelPool* m_pool = nullptr;
    ChannelI* m_parent = nullptr;
    Output* m_output = nullptr;
    SoundI* m_sound = nullptr;
    DSPI* m_dsp = nullptr;
    uint32_t m_mode = 0;
    uint32_t m_flags = 0;
    int32_t m_poolIndex = 0;
    uint32_t m_position = 0;  // frames
    int32_t m_direction = 0;  // 1: backwards in a bidirectional loop
    int32_t m_loopCount = -1;
    uint32_t m_loopStart = 0, m_loopLength = 0, m_length = 0;
    float m_minFrequency = 100.0f, m_maxFrequency = 1000000.0f;
};

// The voice of a channel without a real voice: plays nothing, keeps time and loops, and
// ends when its sound would. Its head unit stands in the group's graph where the channel's
// chain would hang (none when software mixing is off).
class ChannelEmulated : public ChannelReal {
public:
    MIX_RESULT Init(int32_t index, SystemI* system, Output* output, DSPI* target) override;
    MIX_RESULT MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to) override;
    MIX_RESULT SetupSound(SoundI* sound) override;
    MIX_RESULT Start() override { return MIX_OK; }
    MIX_RESULT Update(uint32_t elapsedMs) override;
    MIX_RESULT Stop(bool reset, bool markStopped, bool immediate) override;
    MIX_RESULT SetVolume(float) override { return MIX_OK; }
    MIX_RESULT SetFrequency(float) override { return MIX_OK; }
    MIX_RESULT IsVirtual(bool* isVirtual) override;
    MIX_RESULT GetDspHead(DSPI** head) override;
    MIX_RESULT Release() override;

    DSPI* m_head = nullptr;
};

class ChannelPool {
public:
    MIX_RESULT Init(Output* output, SystemI* system, int32_t count);
    MIX_RESULT Release();  // closes every channel, frees the array and the pool
    MIX_RESULT SetChannel(int32_t index, ChannelReal* channel, DSPI* target);
    MIX_RESULT GetChannel(int32_t index, ChannelReal** channel);
    int32_t Count() const { return m_count; }
    int32_t InUse() const { return m_inUse; }
    // `index` -1 takes any free channels; an index takes that one channel. Too few:
    // everything taken here is handed back and MIX_ERR_NO_FREE_CHANNEL.
    MIX_RESULT Allocate(ChannelReal** list, int32_t index, int32_t count, int32_t* found, bool allowKeptBack);

    int32_t m_count = 0;
    int32_t m_inUse = 0;
    Output* m_output = nullptr;
    SystemI* m_system = nullptr;
    ChannelReal** m_channels = nullptr;
};

}  // namespace IMixer
