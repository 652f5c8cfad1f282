// The reverbs and the pitch shifter as units of a system: found by type, and every block
// length and channel count they may be given, with inactive channels passing unchanged.
#include "Mixer/MixFxFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Mixer/MixSystem.h"
#include "Mixer/MixTestUnits.h"

using namespace IMixer;

namespace {
struct UnitCase {
    int32_t type;
    const char* name;
};
constexpr UnitCase UNIT_CASES[] = {
    {FX_TYPE_SFX_REVERB, "SFX Reverb"},
    {FX_TYPE_REVERB, "QMix Reverb"},
    {FX_TYPE_PITCH_SHIFTER, "QMix Pitch Shifter"},
};
}  // namespace

TEST(MixFxUnits, SurviveOddBlocksAndOneToEightChannels) {
    HMixSystem system = MixTestNrtSystem(1024);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> noise(-1, 1);
    for (const UnitCase& c : UNIT_CASES) {
        SCOPED_TRACE(c.name);
        DSPI* unit = nullptr;
        ASSERT_EQ(system->CreateDspByType(c.type, &unit), MIX_OK);
        EXPECT_STREQ(unit->m_desc.m_name, c.name);
        if (c.type == FX_TYPE_PITCH_SHIFTER) {
            ASSERT_EQ(unit->SetParam(3, 8), MIX_OK);  // keep eight channels
        }
        for (int32_t channels = 1; channels <= 8; ++channels) {
            for (uint32_t length : {1u, 7u, 255u, 1023u, 1024u}) {
                for (uint16_t mask : {uint16_t(0xFFFF), uint16_t(0x5555)}) {
                    SCOPED_TRACE(testing::Message() << channels << " channels, " << length << " frames, mask " << mask);
                    unit->m_state.m_speakerMask = mask;
                    // Exactly the block: the sanitizers see any access past it.
                    std::vector<float> in(size_t(length) * size_t(channels)), out(in.size());
                    for (float& x : in) x = noise(rng);
                    ASSERT_EQ(unit->m_desc.m_process(&unit->m_state, in.data(), out.data(), length, channels, channels),
                              MIX_OK);
                    for (size_t i = 0; i < out.size(); ++i) {
                        ASSERT_TRUE(std::isfinite(out[i]));
                        if (!FxActive(mask, int32_t(i % size_t(channels)))) {
                            ASSERT_EQ(out[i], in[i]);
                        }
                    }
                }
            }
        }
        ASSERT_EQ(unit->m_desc.m_process(&unit->m_state, nullptr, nullptr, 16, 2, 2), MIX_OK);  // no input
        EXPECT_EQ(unit->Destroy(true), MIX_OK);
    }
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}
