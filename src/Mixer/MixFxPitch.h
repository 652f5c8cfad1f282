// The pitch shifter's own fields and operations: a short-time Fourier phase vocoder that
// cuts each channel into Hann-windowed frames overlapping four times, moves every bin to
// its shifted frequency with phase-coherent resynthesis and overlap-adds the result, so
// pitch changes while duration does not. The output lags the input by a frame less one
// sample.
// Usable inside an effect unit (zero-filled, freed without a destructor: Release frees
// the channel and work memory) and on its own in tests. Read runs on the mixer thread;
// set-parameter must not run during a read (the unit holds the DSP lock around it).
#pragma once

#include <cstdint>

#include "Mixer/MixFxFrame.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

enum : int32_t {
    PITCH_PARAM_PITCH = 0,
    PITCH_PARAM_FFT_SIZE,
    PITCH_PARAM_OVERLAP,
    PITCH_PARAM_MAX_CHANNELS,
    PITCH_PARAM_COUNT,
};
extern const MIX_DSP_PARAM PITCH_SHIFTER_PARAMS[PITCH_PARAM_COUNT];

constexpr int32_t PITCH_MAX_FFT = 4096;
constexpr int32_t PITCH_MIN_FFT = 256;
constexpr int32_t PITCH_OVERLAP = 4;  // the only overlap: other values are taken as 4

struct PitchShiftChannel {
    float m_inputFifo[PITCH_MAX_FFT];
    float m_outputFifo[PITCH_MAX_FFT];
    float m_lastPhase[PITCH_MAX_FFT / 2 + 4];
    float m_sumPhase[PITCH_MAX_FFT / 2 + 4];
    float m_outputAccumulator[2 * PITCH_MAX_FFT];
    const float* m_window;
    const FxCosTable* m_cos;
    int32_t m_rover, m_fftSize, m_fftSizeLog2;
    bool m_phasesStale;

    void Clear();
};

// The transform's scratch. Each shifter has its own, so shifters of two systems may run at
// once on their own mixer threads.
struct PitchShiftWork {
    float m_transform[2 * PITCH_MAX_FFT];  // interleaved real and imaginary
    float m_analysisMagnitude[PITCH_MAX_FFT], m_analysisFrequency[PITCH_MAX_FFT];
    float m_synthesisMagnitude[PITCH_MAX_FFT], m_synthesisFrequency[PITCH_MAX_FFT];
};

struct EffectPitchShifter {
    // Fills the cosine table; MIX_ERR_NO_MEMORY when the work memory cannot be had. The
    // defaults follow through the unit's set-parameter (or ApplyDefaults).
    MIX_RESULT Create();
    MIX_RESULT ApplyDefaults(int32_t rate, int32_t outputChannels);
    // `rate` and `outputChannels` are the system's format (channels are kept for
    // maxChannels when set, else for the output's count). MIX_ERR_NO_MEMORY when the
    // channel memory cannot be had (the old channels are gone then; reads pass through).
    MIX_RESULT SetParameter(int32_t index, float value, int32_t rate, int32_t outputChannels);
    MIX_RESULT GetParameter(int32_t index, float* value, char* text);
    MIX_RESULT Read(const float* in, float* out, uint32_t length, int32_t channels, uint16_t activeMask);
    MIX_RESULT Reset();
    void Release();

    FxCosTable m_cos;
    float m_window[PITCH_MAX_FFT];
    float m_pitch;
    int32_t m_fftSize, m_overlap, m_maxChannels;
    PitchShiftChannel* m_channels;
    PitchShiftWork* m_work;
    int32_t m_outputRate, m_channelCount, m_fftSizeLog2;

private:
    void BuildWindow();
    void ProcessChannel(PitchShiftChannel* ch, const float* in, float* out, uint32_t n, int32_t stride);
    void Frame(PitchShiftChannel* ch);
    void Transform(float* buffer, int32_t sign);
};

}  // namespace IMixer
