// The wavetable unit: the leaf of the graph for every sample a software voice plays. It
// reads the sample data in place through the resampling kernels, forwards or backwards,
// follows the voice's loop points, loop count and loop mode, steps through the entries of a
// sentence, and starts and stops on exact sample-clock values. Pulled on the mixer thread;
// the voice changes its frequency, position, clocks and sound under the system's mix lock.
#pragma once

#include <cstdint>

#include "Mixer/MixDsp.h"

namespace IMixer {

class ChannelReal;
class SoundI;

class DSPWaveTable : public DSPI {
public:
    // Writes the block at the sample's channel count: the kernel's frames, zeros before a
    // start clock, after a stop clock and after the end. MIX_ERR_BAD_PARAM without a sound.
    MIX_RESULT Pull(float* in, float** out, uint32_t* length, int32_t channels, int32_t* outChannels,
                    int32_t speakerMode) override;
    // Frequency 0, direction forwards, the system's output rate.
    MIX_RESULT Setup(const MIX_DSP_DESC* desc) override;

    // Hz; a negative value plays backwards. A positive one turns playing forwards again
    // unless the voice loops back and forth (it keeps the direction it bounced into).
    MIX_RESULT SetFrequency(float hz);
    // Frames of the whole sound, clamped to its length. MIX_ERR_BAD_PARAM without a sound.
    MIX_RESULT SetPosition(uint32_t frames);
    // The voice and the sound it plays from now on; position, direction and clocks return
    // to their start values.
    void Attach(ChannelReal* channel, SoundI* sound);

    // The description callbacks of the unit kind: set-position, and the parameters it does
    // not have (MIX_ERR_BAD_PARAM).
    static MIX_RESULT DescSetPosition(MIX_DSP_CALL_STATE* state, uint32_t position);
    static MIX_RESULT DescSetParam(MIX_DSP_CALL_STATE* state, int32_t index, float value);
    static MIX_RESULT DescGetParam(MIX_DSP_CALL_STATE* state, int32_t index, float* value, char* text);

    uint64_t m_position = 0;  // 32.32, in frames of the whole sound (a sentence's entries in a row)
    uint64_t m_speed = 0;     // 32.32, always the magnitude
    int32_t m_direction = 0;  // 0 forwards, 1 backwards
    float m_frequency = 0.0f;
    ChannelReal* m_channel = nullptr;  // its mode, loop points and count, sentence entry
    SoundI* m_sound = nullptr;
    uint64_t m_startClock = 0, m_stopClock = 0;  // sample-clock values, 0 for none
    int32_t m_outputRate = 48000;
};

}  // namespace IMixer
