// Real voices: the base every voice kind (software, hardware, emulated) builds on, with what
// each operation does unless a kind overrides it; the emulated voice that only keeps time;
// and the pools that hand voices out to channel slots. Used on the thread that drives the
// system; voices that mix read their state on the mixer thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "Mixer/MixerTypes.h"

namespace IMixer {

class ChannelGroupI;
class ChannelI;
class ChannelPool;
class DSPI;
class Output;
class SoundI;
class SystemI;

// Real-voice state flags. A pool's allocation reserves and claims a voice; starting it
// turns the reservation into playing; the claim lasts until it stops.
enum : uint32_t {
    CHANNELREAL_RESERVED = 0x10,
    CHANNELREAL_PAUSED = 0x20,
    CHANNELREAL_PLAYING = 0x40,
    CHANNELREAL_STOPPED = 0x80,
    CHANNELREAL_CLAIMED = 0x100,
    CHANNELREAL_NO_REVERB = 0x800,
    CHANNELREAL_KEPT_BACK = 0x1000,
    CHANNELREAL_OWNED = 0x2000,
};

// A channel's reverb record for one reverb instance; millibels where an int.
struct MixChannelReverb {
    int32_t m_direct, m_directHF, m_room, m_roomHF, m_obstruction;
    float m_obstructionLFRatio;
    int32_t m_occlusion;
    float m_occlusionLFRatio, m_occlusionRoomRatio, m_occlusionDirectRatio;
    int32_t m_exclusion;
    float m_exclusionLFRatio;
    int32_t m_outsideVolumeHF;
    float m_dopplerFactor, m_rolloffFactor, m_roomRolloffFactor, m_airAbsorptionFactor;
    uint32_t m_flags;  // 0x10, 0x20, 0x40 pick instance 1, 2, 3
};
extern const MixChannelReverb MIX_CHANNEL_REVERB_DEFAULT;

// The base of every real voice; kinds override what they do differently.
class ChannelReal {
public:
    ChannelReal();
    virtual ~ChannelReal() = default;

    virtual MIX_RESULT Init(int32_t index, SystemI* system, Output* output, DSPI* target);
    virtual MIX_RESULT Update3D();
    virtual bool IsStream() const { return false; }
    virtual MIX_RESULT MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to);
    virtual MIX_RESULT Close();
    virtual MIX_RESULT SetupDsp(DSPI* unit);
    virtual MIX_RESULT SetupSound(SoundI* sound);
    virtual MIX_RESULT Start();
    virtual MIX_RESULT Update(uint32_t elapsedMs);
    virtual MIX_RESULT UpdateStream();
    virtual MIX_RESULT Stop(bool reset, bool markStopped, bool immediate);
    virtual MIX_RESULT StopChannel(bool reset, bool markStopped);
    virtual MIX_RESULT SetPaused(bool paused);
    virtual MIX_RESULT GetPaused(bool* paused);
    virtual MIX_RESULT SetVolume(float volume);
    virtual MIX_RESULT SetFrequency(float frequency);
    virtual MIX_RESULT SetPan(float pan, float frontBack);
    virtual MIX_RESULT SetDelay();
    virtual MIX_RESULT SetSpeakerMix(const float levels[8]);
    virtual MIX_RESULT SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count);
    virtual MIX_RESULT UpdateLevelsVolume(float volume);
    virtual MIX_RESULT SetPosition(uint32_t position, uint32_t unit);
    virtual MIX_RESULT GetPosition(uint32_t* position, uint32_t unit);
    virtual MIX_RESULT SetLoopPoints(uint32_t start, uint32_t length);
    virtual MIX_RESULT SetLoopCount(int32_t count);
    virtual MIX_RESULT Set3DAttributes();
    virtual MIX_RESULT Set3DMinMaxDistance();
    virtual MIX_RESULT Set3DOcclusion(float direct, float reverb);
    virtual MIX_RESULT SetReverbProperties(const MixChannelReverb* record);
    virtual MIX_RESULT GetReverbProperties(MixChannelReverb* record);
    virtual MIX_RESULT IsPlaying(bool* playing);
    virtual MIX_RESULT IsVirtual(bool* isVirtual);
    virtual MIX_RESULT GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window);
    virtual MIX_RESULT GetWaveData(float* data, int32_t count, int32_t channel);
    virtual MIX_RESULT GetDspHead(DSPI** head);
    virtual MIX_RESULT SetMode(uint32_t mode);
    // Frees the voice (the deleting destructor of a pool-allocated voice).
    virtual MIX_RESULT Release();

    // For voices a device plays: the gain it gets for `volume`, the product of the channel
    // group's volume, the start gain and the sound group's volume; with `withOcclusion` also
    // the group's direct factor and the direct occlusion; for a voice the device places in
    // 3-D (`located3d`) the cone gain, and the distance gain where the core computes the
    // rolloff.
    float HardwareGain(float volume, bool withOcclusion, bool located3d) const;
    // Whether the core computes the distance attenuation (linear or custom rolloff, or a
    // rolloff callback) rather than the device's inverse-distance model.
    bool ComputedRolloff() const;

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
    // The software voices' wavetable counts loops down and steps through sentence entries
    // on the mixer thread while the caller's thread reads and sets them.
    std::atomic<int32_t> m_loopCount{-1};
    uint32_t m_loopStart = 0, m_loopLength = 0, m_length = 0;
    float m_minFrequency = 100.0f, m_maxFrequency = 1000000.0f;
    std::atomic<int32_t> m_sentenceEntry{0};
};

// A real voice that knows its angle to the listener; the software voices derive from it.
class ChannelReal3D : public ChannelReal {
public:
    MIX_RESULT SetupSound(SoundI* sound) override;
    // Takes the parent's position relative to the listener, keeps the angle (0..180
    // degrees from the listener's forward vector), and gives the voice the parent's
    // frequency and volume. MIX_ERR_BAD_VECTOR for a listener direction component outside
    // -1.01..1.01 (forward and up not of unit length).
    MIX_RESULT Update3D() override;

    float m_angle = 0.0f;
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
    MIX_RESULT Set3DAttributes() override { return MIX_OK; }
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
