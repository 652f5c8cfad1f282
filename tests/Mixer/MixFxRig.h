// Runs built-in effects on generated signals: units made by type on a system over the
// non-real-time no-sound output, fed block by block through their read callback, and a
// single-bin measure of a tone's amplitude.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "MixTestUnits.h"
#include "Mixer/MixFxFrame.h"

struct MixFxRig {
    explicit MixFxRig(int32_t rate = 48000, uint32_t blockLength = 1024) {
        EXPECT_EQ(MixSystemCreate(&m_system), MIX_OK);
        EXPECT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_NOSOUND_NRT), MIX_OK);
        EXPECT_EQ(MixSystemSetDspBufferSize(m_system, blockLength, 4), MIX_OK);
        m_system->m_outputRate = rate;
        EXPECT_EQ(MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
        m_system->FlushRequests(true);
    }
    ~MixFxRig() {
        for (IMixer::DSPI* u : m_units) u->Destroy(true);
        MixSystemRelease(m_system);
    }
    IMixer::DSPI* Unit(int32_t type) {
        IMixer::DSPI* unit = nullptr;
        EXPECT_EQ(m_system->CreateDspByType(type, &unit), MIX_OK) << "type " << type;
        if (unit) m_units.push_back(unit);
        return unit;
    }
    void Set(IMixer::DSPI* unit, int32_t index, float value) { EXPECT_EQ(unit->SetParam(index, value), MIX_OK); }
    // Runs `in` (interleaved, `channels` wide) through the unit in blocks of `block` frames.
    std::vector<float> Run(IMixer::DSPI* unit, const std::vector<float>& in, int32_t channels, uint32_t block = 1024,
                           int32_t outChannels = 0) {
        if (outChannels == 0) outChannels = unit->m_desc.m_channels ? unit->m_desc.m_channels : channels;
        uint32_t frames = (uint32_t)(in.size() / (size_t)channels);
        std::vector<float> out((size_t)frames * (size_t)outChannels);
        for (uint32_t f = 0; f < frames; f += block) {
            uint32_t n = frames - f < block ? frames - f : block;
            unit->m_state.m_unit = unit;
            EXPECT_EQ(unit->m_desc.m_process(&unit->m_state, const_cast<float*>(in.data()) + (size_t)f * channels,
                                             out.data() + (size_t)f * outChannels, n, channels, outChannels),
                      MIX_OK);
        }
        return out;
    }
    HMixSystem m_system = nullptr;
    std::vector<IMixer::DSPI*> m_units;
};

// `frames` frames of a sine of `amplitude` at `frequency`, in every one of `channels`.
inline std::vector<float> MixFxTone(double frequency, double rate, uint32_t frames, int32_t channels = 1,
                                    double amplitude = 0.5) {
    std::vector<float> v((size_t)frames * (size_t)channels);
    for (uint32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c)
            v[(size_t)f * channels + c] = (float)(amplitude * sin(2 * M_PI * frequency * f / rate));
    return v;
}

// The amplitude of the `frequency` component of channel `channel` over frames [from, to).
inline double MixFxAmplitude(const std::vector<float>& v, int32_t channels, int32_t channel, double frequency,
                             double rate, uint32_t from, uint32_t to) {
    std::complex<double> sum = 0;
    for (uint32_t f = from; f < to; ++f)
        sum += (double)v[(size_t)f * channels + channel] * std::polar(1.0, -2 * M_PI * frequency * f / rate);
    return 2.0 * std::abs(sum) / (to - from);
}

// Seeded white noise in [-1, 1).
inline std::vector<float> MixFxNoise(size_t samples, uint32_t seed = 12345) {
    std::vector<float> v(samples);
    for (float& x : v) {
        seed = seed * 1664525u + 1013904223u;
        x = (float)((seed >> 8) / 8388608.0 - 1.0);
    }
    return v;
}
