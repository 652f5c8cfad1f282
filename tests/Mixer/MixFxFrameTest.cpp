#include "Mixer/MixFxFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixTestUnits.h"
#include "Mixer/MixPlugin.h"

using namespace IMixer;

namespace {

struct FxProbe {
    float m_values[3];
    int32_t m_order[3];
    int32_t m_calls;
    bool m_zeroAtCreate;
};

const MIX_DSP_PARAM PROBE_PARAMS[3] = {
    {0, 1, 0.25f, "A", "", "first"},
    {-5, 5, -2, "B", "ms", "second"},
    {10, 20, 15, "C", "hz", "third"},
};

MIX_RESULT ProbeSet(MIX_DSP_CALL_STATE* state, int32_t index, float value) {
    FxProbe* p = FxObject<FxProbe>(state);
    p->m_values[index] = value;
    p->m_order[p->m_calls++ % 3] = index;
    return MIX_OK;
}

MIX_RESULT ProbeCreate(MIX_DSP_CALL_STATE* state) {
    FxProbe* p = FxConstruct<FxProbe>(state);
    p->m_zeroAtCreate = p->m_calls == 0 && p->m_values[0] == 0;
    return FxApplyDefaults(state);
}

MIX_DSP_DESC ProbeDesc() {
    MIX_DSP_DESC d = FxDescribe("Probe", 99, FxInstanceSize<FxProbe>(), PROBE_PARAMS, 3);
    d.m_create = ProbeCreate;
    d.m_setParam = ProbeSet;
    return d;
}

}  // namespace

TEST(MixFxFrame, CreateAppliesEveryDefaultInOrderThroughTheClamp) {
    HMixSystem system = MixTestNrtSystem();
    MIX_DSP_DESC desc = ProbeDesc();
    DSPI* unit = nullptr;
    ASSERT_EQ(system->CreateDsp(&desc, &unit), MIX_OK);
    FxProbe* p = FxObject<FxProbe>(&unit->m_state);
    EXPECT_TRUE(p->m_zeroAtCreate);
    EXPECT_EQ(p->m_calls, 3);
    EXPECT_EQ(p->m_order[0], 0);
    EXPECT_EQ(p->m_order[2], 2);
    EXPECT_FLOAT_EQ(p->m_values[1], -2);
    EXPECT_EQ(unit->m_state.m_speakerMask, 0xFFFF);
    // The fields sit inside the unit's allocation, past the unit base.
    EXPECT_GE((char*)p, (char*)unit + sizeof(DSPFilter));
    EXPECT_EQ(((uintptr_t)p) & 15u, 0u);

    struct Clamp {
        int32_t index;
        float value, want;
    } cases[] = {{0, 2, 1}, {0, -1, 0}, {1, NAN, -5}, {2, 25, 20}, {2, 12, 12}};
    for (const Clamp& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_EQ(unit->SetParam(c.index, c.value), MIX_OK);
        EXPECT_FLOAT_EQ(p->m_values[c.index], c.want);
    }
    EXPECT_EQ(unit->SetParam(3, 0), MIX_ERR_BAD_PARAM);  // the effect never sees it
    unit->Destroy(true);
    MixSystemRelease(system);
}

TEST(MixFxFrame, CosineTableFollowsTheCosineOverEveryQuadrantAndPeriod) {
    std::vector<FxCosTable> table(1);
    table[0].Fill();
    double worst = 0;
    for (double x = -3.0; x <= 3.0; x += 0.000731) {
        worst = std::fmax(worst, std::fabs(table[0].Cos((float)x) - cos(2 * M_PI * x)));
        worst = std::fmax(worst, std::fabs(table[0].Sin((float)x) - sin(2 * M_PI * x)));
    }
    // One table step is 2pi/32768 radians: the lookup truncates to it.
    EXPECT_LT(worst, 2.5e-4);
    EXPECT_FLOAT_EQ(table[0].Cos(0), 1.0f);
    EXPECT_NEAR(table[0].Cos(0.5f), -1.0f, 1e-6);
    EXPECT_FLOAT_EQ(table[0].Cos(1e30f), 1.0f);  // out of the conversion's range: phase 0
}

TEST(MixFxFrame, ActiveChannelsStopAtSixteen) {
    EXPECT_TRUE(FxAnyActive(0x0004, 3));
    EXPECT_FALSE(FxAnyActive(0x0004, 2));
    EXPECT_TRUE(FxAllActive(0xFFFF, 16));
    EXPECT_FALSE(FxAllActive(0xFFFF, 17));  // channel 16 has no bit: it is never active
    EXPECT_FALSE(FxAllActive(0xFFFD, 2));
    EXPECT_FALSE(FxActive(0xFFFF, 16));
}
