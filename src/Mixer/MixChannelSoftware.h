// The software mixer's voices. ChannelPanned3D turns a voice's 3-D direction into gains for
// every speaker (constant-power between the two nearest speakers of the ring, spread over
// an arc for several channels, blended with the 2-D settings). ChannelSoftware plays a
// sample through head <- low-pass <- wavetable, or a DSP unit through head <- resampler
// <- unit, with the head under its channel group's unit and the reverb sends leaving
// from the head or the source. Set up and changed on the thread that drives the system;
// the units run on the mixer thread, so every change to them is made under the mix lock.
#pragma once

#include <cstdint>

#include "Mixer/MixChannelReal.h"

namespace IMixer {

class DSPConnectionI;
class DSPFilter;
class DSPInputResampler;
class DSPWaveTable;
class ReverbI;

// The gain of the first and second speaker of a ring pair for a direction `t` of the way
// from the first to the second (0..1): the square-root (constant-power) law.
void PlacementPairGains(float t, float* first, float* second);
// The angle offset of input channel `i` of `count` within the spread arc (-1 .. +1, a
// positive offset turning right).
float PlacementSpreadOffset(int32_t i, int32_t count);

class ChannelPanned3D : public ChannelReal3D {
public:
    // For 3-D voices: per input channel a direction in the listener's plane, panned over
    // the speaker ring and blended with the 2-D settings by the 3-D pan level; then the
    // voice's frequency, speaker gains and volume. MIX_ERR_BAD_HANDLE without a sound or
    // unit; MIX_ERR_BAD_VECTOR (nothing set) for a direction component outside -1.01..1.01.
    MIX_RESULT Update3D() override;

    float m_spread = 0.0f;  // degrees of arc a multichannel sound covers
};

// The reverb a send feeds, for its level.
enum : int32_t { SEND_GLOBAL = 0, SEND_AMBIENT = 1, SEND_ZONE = 2 };
struct MixSendInputs {
    int32_t m_kind;
    bool m_3d;
    bool m_ambientSet;      // the system's ambient reverb is set: 3-D voices leave the global one
    int32_t m_room;         // millibels, from the channel's reverb record
    float m_reverbOcclusion;
    float m_groupReverbGain, m_startGain, m_distanceGain, m_groupVolume, m_soundGroupVolume, m_volume;
    float m_zoneFloor, m_zoneWet;  // a zone's floor level and the channel's wet level in it
};
// The level of a channel's connection into one reverb.
float ChannelSoftwareSendLevel(const MixSendInputs& in);

class ChannelSoftware : public ChannelPanned3D {
public:
    MIX_RESULT Init(int32_t index, SystemI* system, Output* output, DSPI* target) override;
    MIX_RESULT MoveChannelGroup(ChannelGroupI* from, ChannelGroupI* to) override;
    MIX_RESULT Close() override;
    MIX_RESULT SetupDsp(DSPI* unit) override;
    MIX_RESULT SetupSound(SoundI* sound) override;
    MIX_RESULT Start() override;
    MIX_RESULT Stop(bool reset, bool markStopped, bool immediate) override;
    MIX_RESULT StopChannel(bool reset, bool markStopped) override;
    MIX_RESULT SetPaused(bool paused) override;
    MIX_RESULT SetVolume(float volume) override;
    MIX_RESULT SetFrequency(float frequency) override;
    MIX_RESULT SetPan(float pan, float frontBack) override;
    MIX_RESULT SetDelay() override;
    MIX_RESULT SetSpeakerMix(const float levels[8]) override;
    MIX_RESULT SetSpeakerLevels(int32_t speaker, const float* levels, int32_t count) override;
    MIX_RESULT SetPosition(uint32_t position, uint32_t unit) override;
    MIX_RESULT GetPosition(uint32_t* position, uint32_t unit) override;
    MIX_RESULT SetLoopPoints(uint32_t start, uint32_t length) override;
    MIX_RESULT Set3DAttributes() override { return MIX_OK; }
    MIX_RESULT Set3DMinMaxDistance() override { return MIX_OK; }
    MIX_RESULT Set3DOcclusion(float direct, float reverb) override;
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT IsPlaying(bool* playing) override;
    MIX_RESULT GetSpectrum(float* spectrum, int32_t size, int32_t channel, int32_t window) override;
    MIX_RESULT GetWaveData(float* data, int32_t count, int32_t channel) override;
    MIX_RESULT GetDspHead(DSPI** head) override;
    MIX_RESULT SetMode(uint32_t mode) override;  // the wavetable reads the loop mode while it plays
    MIX_RESULT Release() override;

    // The head's connection level from the volume, the 3-D gains, occlusion and groups,
    // and the low-pass cutoff (MixChannelSoftwareLevels.cpp).
    MIX_RESULT ApplyLevel(float volume);
    // Reverb sends (MixChannelSoftwareLevels.cpp): connect the send unit into every reverb
    // unit, level the sends of one reverb (global, ambient, then kind-1 zones for all),
    // and forget connections a stop drops.
    MIX_RESULT ConnectSends();
    MIX_RESULT ConnectSend(ReverbI* reverb, int32_t instance);
    MIX_RESULT RefreshSends(ReverbI* reverb, int32_t kind, float volume);
    MIX_RESULT RefreshAllSends(float volume);
    void ForgetSends();
    // The cutoff the low-pass gets for the voice's angle and 3-D level (22050 for none).
    float Cutoff() const;
    int32_t SourceChannels() const;

    DSPFilter* m_head = nullptr;
    DSPWaveTable* m_waveTable = nullptr;
    DSPInputResampler* m_resampler = nullptr;
    DSPI* m_lowPass = nullptr;
    DSPI* m_sendUnit = nullptr;
    DSPConnectionI* m_groupConnection = nullptr;
    ChannelGroupI* m_connectedGroup = nullptr;
};

}  // namespace IMixer
