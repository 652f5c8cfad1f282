// Small DSP units and a system for the mixing tests: generators that write a constant per
// channel and count their runs, on a system over the non-real-time no-sound output (no
// device, no thread: a test pulls the graph itself).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Mixer/Mixer.h"
#include "Mixer/MixDsp.h"
#include "Mixer/MixGroup.h"
#include "Mixer/MixSystem.h"

struct MixTestGenerator {
    float m_values[8];
    int m_runs;
};

inline MIX_RESULT MixTestGenerate(IMixer::MIX_DSP_CALL_STATE* state, float*, float* out, uint32_t length, int32_t,
                                  int32_t channels) {
    MixTestGenerator* g = (MixTestGenerator*)state->m_unit->m_desc.m_userData;
    ++g->m_runs;
    for (uint32_t f = 0; f < length; ++f)
        for (int32_t c = 0; c < channels; ++c) out[f * (uint32_t)channels + (uint32_t)c] = g->m_values[c];
    return MIX_OK;
}

// Units the tests made, destroyed by MixTestRelease before their system goes.
inline std::vector<IMixer::DSPI*>& MixTestUnits() {
    static std::vector<IMixer::DSPI*> s_units;
    return s_units;
}

inline MIX_RESULT MixTestRelease(HMixSystem system) {
    for (IMixer::DSPI* unit : MixTestUnits()) unit->Destroy(true);
    MixTestUnits().clear();
    return MixSystemRelease(system);
}

// A generator of `channels` channels (0: a plain unit that only mixes its inputs).
inline IMixer::DSPI* MixTestUnit(HMixSystem system, int32_t channels, MixTestGenerator* generator, const char* name) {
    IMixer::MIX_DSP_DESC desc = {};
    strncpy(desc.m_name, name, sizeof desc.m_name - 1);
    desc.m_version = 0x10100;
    desc.m_channels = channels;
    if (generator) {
        desc.m_process = MixTestGenerate;
        desc.m_userData = generator;
    }
    IMixer::DSPI* unit = nullptr;
    EXPECT_EQ(system->CreateDsp(&desc, &unit), MIX_OK);
    if (unit) unit->m_flags |= IMixer::DSPI_ACTIVE;
    if (unit) MixTestUnits().push_back(unit);
    return unit;
}

inline HMixSystem MixTestNrtSystem(uint32_t blockLength = 1024) {
    HMixSystem system = nullptr;
    EXPECT_EQ(MixSystemCreate(&system), MIX_OK);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT), MIX_OK);
    EXPECT_EQ(MixSystemSetDspBufferSize(system, blockLength, 4), MIX_OK);
    EXPECT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
    system->FlushRequests(true);
    return system;
}

// One block of the whole graph in the output format (16-bit stereo by default).
inline std::vector<int16_t> MixTestPull(HMixSystem system, uint32_t frames) {
    std::vector<int16_t> out(frames * (uint32_t)system->m_speakerChannels);
    EXPECT_EQ(IMixer::OutputReadFromMixer(&system->m_output->m_state, out.data(), frames), MIX_OK);
    return out;
}

// A sine generator of one channel.
struct MixTestTone {
    double m_frequency, m_amplitude, m_rate, m_phase;
};

inline MIX_RESULT MixTestToneProcess(IMixer::MIX_DSP_CALL_STATE* state, float*, float* out, uint32_t length, int32_t,
                                     int32_t) {
    MixTestTone* t = (MixTestTone*)state->m_unit->m_desc.m_userData;
    for (uint32_t f = 0; f < length; ++f) {
        out[f] = (float)(t->m_amplitude * std::sin(t->m_phase));
        t->m_phase += 2 * M_PI * t->m_frequency / t->m_rate;
        if (t->m_phase > 2 * M_PI) t->m_phase -= 2 * M_PI;
    }
    return MIX_OK;
}

inline IMixer::DSPI* MixTestToneUnit(HMixSystem system, MixTestTone* tone) {
    IMixer::MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "test tone");
    desc.m_version = 0x10100;
    desc.m_channels = 1;
    desc.m_process = MixTestToneProcess;
    desc.m_userData = tone;
    IMixer::DSPI* unit = nullptr;
    EXPECT_EQ(system->CreateDsp(&desc, &unit), MIX_OK);
    if (unit) unit->m_flags |= IMixer::DSPI_ACTIVE;
    if (unit) MixTestUnits().push_back(unit);
    return unit;
}
