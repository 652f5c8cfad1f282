/*
 * Checks the frame that the mixer's built-in effects share: how a unit's fields are laid out, how
 * defaults and requested values pass through the parameter table's limits, the cosine lookup and
 * the channel mask helpers. A small probe effect records the calls it receives, so the first test
 * can see exactly what creation and SetParam deliver to an effect. The later tests list the real
 * effects through the system's registry, create them by type, run them over odd block lengths,
 * channel counts and masks, and read their parameters back as value and text.
 */
#include "Mixer/MixFxFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MixFxRig.h"
#include "MixTestUnits.h"
#include "Mixer/MixPlugin.h"

using namespace IMixer;

namespace {

// State of the probe effect. It has no initialiser and counts on the frame to hand it zero-filled
// memory, which m_zeroAtCreate records.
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
    // The index wraps at 3, so m_order holds only the latest three calls: a fourth call overwrites
    // slot 0. The creation order must therefore be read before any further SetParam.
    p->m_order[p->m_calls++ % 3] = index;
    return MIX_OK;
}

MIX_RESULT ProbeCreate(MIX_DSP_CALL_STATE* state) {
    FxProbe* p = FxConstruct<FxProbe>(state);
    // Sampled before FxApplyDefaults, because the defaults arrive through ProbeSet and would
    // already have raised m_calls to 3.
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
    // The low four address bits must be clear: the fields start on a 16-byte boundary.
    EXPECT_EQ(((uintptr_t)p) & 15u, 0u);

    // Each request passes the limits in PROBE_PARAMS before ProbeSet stores it. For index 0, with
    // range 0 to 1, a request of 2 arrives as 1 and -1 as 0; NaN lands on the minimum, here -5,
    // and 12 lies inside 10 to 20 and arrives unchanged.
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
    // The unit goes before the system that created it; p points into the unit's allocation and is
    // dead from here on.
    unit->Destroy(true);
    MixSystemRelease(system);
}

TEST(MixFxFrame, CosineTableFollowsTheCosineOverEveryQuadrantAndPeriod) {
    std::vector<FxCosTable> table(1);
    table[0].Fill();
    double worst = 0;
    // Covers six periods, three of them at negative phase. The stride is about 23.95 table steps,
    // so successive samples fall at different offsets inside a step and the truncation error is
    // seen near its largest, about 1.92e-4.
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
    // 0x0004 is the bit of channel 2, which counts only when at least three channels are in use;
    // with two channels it is outside the range looked at.
    EXPECT_TRUE(FxAnyActive(0x0004, 3));
    EXPECT_FALSE(FxAnyActive(0x0004, 2));
    EXPECT_TRUE(FxAllActive(0xFFFF, 16));
    EXPECT_FALSE(FxAllActive(0xFFFF, 17));  // channel 16 has no bit: it is never active
    // 0xFFFD clears bit 1, so the second of the two channels is off.
    EXPECT_FALSE(FxAllActive(0xFFFD, 2));
    EXPECT_FALSE(FxActive(0xFFFF, 16));
}

namespace {

// The effects of this library, in the order the registry lists them.
const char* const EFFECT_ORDER[16] = {
    "QMix Oscillator", "QMix Lowpass",       "QMix IT Lowpass", "QMix Lowpass Simple",
    "QMix Highpass",   "QMix Echo",          "QMix Flange",     "QMix Distortion",
    "QMix Normalize",  "QMix ParamEQ",       "QMix Pitch Shifter", "QMix Chorus",
    "QMix Reverb",     "QMix IT Echo",       "QMix Compressor", "SFX Reverb",
};

// The effects built in this file's neighbourhood: they pass inactive channels unchanged.
constexpr int32_t PASSING_TYPES[] = {FX_TYPE_LOWPASS, FX_TYPE_IT_LOWPASS, FX_TYPE_HIGHPASS, FX_TYPE_LOWPASS_SIMPLE,
                                     FX_TYPE_PARAMEQ, FX_TYPE_ECHO,       FX_TYPE_IT_ECHO,  FX_TYPE_FLANGE,
                                     FX_TYPE_CHORUS,  FX_TYPE_COMPRESSOR, FX_TYPE_NORMALIZE, FX_TYPE_DISTORTION};

}  // namespace

TEST(MixFxFrame, EffectsRegisterInTheirOrderAndCreateByType) {
    MixFxRig rig;
    int32_t count = 0;
    rig.m_system->m_registry->CountDsps(&count);
    // Never reset inside the loop: the registry's names must appear in the order of EFFECT_ORDER,
    // though entries may be absent. A name that is unknown or comes too early drives it to 16 and
    // fails the assertion below.
    size_t next = 0;
    int32_t found = 0;
    for (int32_t i = 0; i < count; ++i) {
        MIX_DSP_DESC* d = nullptr;
        ASSERT_EQ(rig.m_system->m_registry->GetDsp(i, &d), MIX_OK);
        while (next < 16 && strcmp(EFFECT_ORDER[next], d->m_name) != 0) ++next;
        ASSERT_LT(next, 16u) << d->m_name << " out of order";
        EXPECT_EQ(d->m_version, FX_VERSION);
        EXPECT_EQ(d->m_category, MIX_DSP_CAT_FILTER);
        // The oscillator fixes its output at one channel; the other effects declare 0.
        EXPECT_EQ(d->m_channels, strcmp(d->m_name, "QMix Oscillator") == 0 ? 1 : 0);
        ++found;
    }
    // The twelve passing types and the oscillator make 13. The other three names in the list may
    // be absent.
    EXPECT_GE(found, 13);
    for (int32_t type : PASSING_TYPES) EXPECT_NE(rig.Unit(type), nullptr);
    DSPI* unit = nullptr;
    for (int32_t type : {14, 15, 20}) EXPECT_EQ(rig.m_system->CreateDspByType(type, &unit), MIX_ERR_PLUGIN_MISSING);
}

// Every block length up to the system's and any channel count: finite output, inactive
// channels (and a null input) untouched.
TEST(MixFxFrame, EveryEffectSurvivesOddBlocksAndChannelCounts) {
    MixFxRig rig(44100, 1024);
    std::vector<int32_t> types(std::begin(PASSING_TYPES), std::end(PASSING_TYPES));
    types.push_back(FX_TYPE_OSCILLATOR);
    for (int32_t type : types) {
        for (int32_t channels : {1, 2, 3, 4, 5, 6, 7, 8}) {
            // 0xFFFA clears bits 0 and 2, so channels 0 and 2 are off while 1 and 3 upwards are
            // on; with a single channel this mask leaves nothing active.
            for (uint16_t mask : {(uint16_t)0xFFFF, (uint16_t)0xFFFA, (uint16_t)0}) {
                SCOPED_TRACE(testing::Message() << "type " << type << " channels " << channels << " mask " << mask);
                DSPI* unit = rig.Unit(type);
                unit->m_state.m_speakerMask = mask;
                std::vector<float> in = MixFxNoise((size_t)channels * 3000, (uint32_t)(type * 100 + channels));
                // One unit runs through all five lengths, so its delay lines and filter history
                // carry over from one length to the next.
                for (uint32_t block : {1u, 7u, 333u, 1023u, 1024u}) {
                    std::vector<float> out = rig.Run(unit, in, channels, block);
                    // Output samples are assigned to channels by their index, so the divisor must
                    // be the output's channel count, which for the oscillator is 1 whatever the
                    // input has.
                    int32_t outChannels = type == FX_TYPE_OSCILLATOR ? 1 : channels;
                    for (size_t i = 0; i < out.size(); ++i) {
                        ASSERT_TRUE(std::isfinite(out[i])) << i;
                        ASSERT_LE(std::fabs(out[i]), 64.0f) << i;
                        int32_t c = (int32_t)(i % (size_t)outChannels);
                        if (type != FX_TYPE_OSCILLATOR && !FxActive(mask, c)) {
                            ASSERT_EQ(out[i], in[i]) << i;
                        }
                    }
                }
                // Eight frames of eight channels fill the 64 floats; with fewer channels the rest
                // of the buffer must stay untouched too.
                std::vector<float> untouched(64, 7.0f);
                // The process callback is called straight through the descriptor below, so the
                // call state's unit pointer is set by hand first.
                unit->m_state.m_unit = unit;
                EXPECT_EQ(unit->m_desc.m_process(&unit->m_state, nullptr, untouched.data(), 8, channels, channels),
                          MIX_OK);
                EXPECT_EQ(untouched, std::vector<float>(64, 7.0f));
                unit->Destroy(true);
                // Drops the destroyed unit's pointer from the rig's list, so that nothing there
                // refers to freed memory. Destroying inside the loop also keeps the 13 x 8 x 3 =
                // 312 units from piling up.
                rig.m_units.pop_back();
            }
        }
    }
}

TEST(MixFxFrame, ParameterTexts) {
    MixFxRig rig;
    // Pairs the value requested with the value and text reported. The two differ where the effect
    // limits or snaps a request, as 6.7 becomes 6, and the text may use another scale, as 0.25
    // reads "25.0".
    struct Case {
        int32_t type, index;
        float set, value;
        const char* text;
    } cases[] = {
        {FX_TYPE_ECHO, 0, 250, 250, "250.00"},      {FX_TYPE_ECHO, 1, 0.25f, 0.25f, "25.0"},
        {FX_TYPE_ECHO, 2, 6.7f, 6, "6"},            {FX_TYPE_ECHO, 4, 2, 1, "100.0"},
        {FX_TYPE_IT_ECHO, 0, 30, 30, "30.0"},       {FX_TYPE_IT_ECHO, 4, 0.6f, 1, "on"},
        {FX_TYPE_IT_ECHO, 4, 0.4f, 0, "off"},       {FX_TYPE_IT_ECHO, 2, 0.5f, 1, "1.00"},
        {FX_TYPE_FLANGE, 1, 0.5f, 0.5f, "50.0"},    {FX_TYPE_FLANGE, 3, 2.5f, 2.5f, "2.50"},
        {FX_TYPE_CHORUS, 7, 0.126f, 0.126f, "0.13"}, {FX_TYPE_COMPRESSOR, 0, -70, -60, "-60.00"},
        {FX_TYPE_COMPRESSOR, 2, 10, 20, "20.00"},   {FX_TYPE_NORMALIZE, 2, 150000, 100000, "100000.00"},
        {FX_TYPE_DISTORTION, 0, 0.333f, 0.333f, "0.33"}, {FX_TYPE_OSCILLATOR, 1, 440, 440, "440.00"},
        {FX_TYPE_PARAMEQ, 0, 30000, 22000, "22000.00"},  // the row's maximum comes before half the rate
        {FX_TYPE_HIGHPASS, 0, 30000, 22000, "22000.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " index " << c.index);
        DSPI* unit = rig.Unit(c.type);
        rig.Set(unit, c.index, c.set);
        float value = -1;
        char text[17];
        // Filled with a non-zero character so that the string comparison succeeds only if GetParam
        // writes the terminator itself.
        memset(text, 'x', sizeof text);
        EXPECT_EQ(unit->GetParam(c.index, &value, text, sizeof text), MIX_OK);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_STREQ(text, c.text);
    }
    // At 32000 the equaliser's centre stops 100 Hz under half the rate, the high-pass 10 Hz.
    rig.m_system->m_outputRate = 32000;
    struct Top {
        int32_t type;
        float want;
    } tops[] = {{FX_TYPE_PARAMEQ, 15900}, {FX_TYPE_HIGHPASS, 15990}};
    for (const Top& t : tops) {
        DSPI* unit = rig.Unit(t.type);
        // 20000 is below the parameter's own maximum of 22000, so the limit taken from the rate
        // decides: 16000 - 100 = 15900 and 16000 - 10 = 15990.
        rig.Set(unit, 0, 20000);
        float value = 0;
        EXPECT_EQ(unit->GetParam(0, &value, nullptr, 0), MIX_OK);
        EXPECT_FLOAT_EQ(value, t.want);
    }
}
