// Effects in the graph while the mixer thread runs it and the caller changes every
// parameter between and during its passes (run under ThreadSanitizer as well).
#include <gtest/gtest.h>

#include <vector>

#include "MixTestUnits.h"
#include "Mixer/MixFxFrame.h"
#include "Mixer/MixerTestHooks.h"

using namespace IMixer;

TEST(MixFxThreads, ParametersChangeWhileTheMixerRunsEveryEffect) {
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND), MIX_OK);
    ASSERT_EQ(MixSystemSetDspBufferSize(system, 256, 4), MIX_OK);
    ASSERT_EQ(MixSystemInit(system, 8, MIX_INIT_MIXER_FROM_UPDATE, nullptr), MIX_OK);
    // oscillator -> every other effect in a chain -> the master group's head.
    const int32_t types[] = {FX_TYPE_OSCILLATOR, FX_TYPE_LOWPASS, FX_TYPE_IT_LOWPASS, FX_TYPE_HIGHPASS,
                             FX_TYPE_LOWPASS_SIMPLE, FX_TYPE_PARAMEQ, FX_TYPE_ECHO, FX_TYPE_IT_ECHO,
                             FX_TYPE_FLANGE, FX_TYPE_CHORUS, FX_TYPE_COMPRESSOR, FX_TYPE_NORMALIZE,
                             FX_TYPE_DISTORTION};
    std::vector<DSPI*> chain;
    for (int32_t type : types) {
        DSPI* unit = nullptr;
        ASSERT_EQ(system->CreateDspByType(type, &unit), MIX_OK) << type;
        MixTestUnits().push_back(unit);
        unit->m_flags |= DSPI_ACTIVE;
        if (!chain.empty()) {
            ASSERT_EQ(unit->QueueConnect(chain.back(), true, nullptr, nullptr), MIX_OK);
        }
        chain.push_back(unit);
    }
    ASSERT_EQ(system->m_masterGroup->m_head->QueueConnect(chain.back(), true, nullptr, nullptr), MIX_OK);
    for (int pass = 0; pass < 12; ++pass) {
        ASSERT_EQ(MixSystemUpdate(system), MIX_OK);  // wakes the mixer for a pass
        for (DSPI* unit : chain) {
            int32_t count = 0;
            unit->ParamCount(&count);
            for (int32_t i = 0; i < count; ++i) {
                float min = 0, max = 0, value = 0;
                unit->ParamInfo(i, nullptr, nullptr, nullptr, 0, &min, &max);
                // Delay lengths change (and their lines are replaced) every pass.
                EXPECT_EQ(unit->SetParam(i, min + (max - min) * (float)((pass * 7 + i) % 10) / 40.0f), MIX_OK);
                EXPECT_EQ(unit->GetParam(i, &value, nullptr, 0), MIX_OK);
            }
        }
        ASSERT_EQ(MixTestWaitMixerPass(system), MIX_OK);
    }
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}
