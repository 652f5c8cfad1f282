// The reverb object: clamped records, the parameters a unit is sent, zone weights, and the
// ambient blend of zones at the listener.
#include "Mixer/MixReverb.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Mixer/MixDsp.h"
#include "Mixer/MixTestUnits.h"

using namespace IMixer;

namespace {
std::vector<int32_t> s_sent;  // parameter indices a test reverb unit was given

// Only the index is kept, since the tests ask which parameters were sent and not their values. The
// list is shared, so a test clears it before the call it wants to observe.
MIX_RESULT ReverbTestSetParam(MIX_DSP_CALL_STATE*, int32_t index, float) {
    s_sent.push_back(index);
    return MIX_OK;
}

// The instance travels inside the record: SetProperties and GetProperties take no other argument
// to select one, so a record passed in to be filled must carry it too.
MixReverbProperties Record(int32_t instance = 0) {
    MixReverbProperties p = MIX_REVERB_OFF;
    p.m_instance = instance;
    return p;
}
}  // namespace

// Instance 2 has no unit here, yet its record can be set and read back, so the object itself keeps
// the clamped values. Valid instances run from 0 to 3: both 4 and -1 are refused.
TEST(MixReverb, RecordsAreClampedAndInstancesChecked) {
    HMixSystem system = MixTestNrtSystem(256);
    ReverbI reverb;
    ASSERT_EQ(reverb.Init(system, false, 0, false), MIX_OK);
    struct Case {
        const char* what;
        void (*change)(MixReverbProperties*);
        void (*check)(const MixReverbProperties&);
    };
    // The lambdas capture nothing, which lets them convert to the plain function pointers of Case.
    const Case cases[] = {
        {"room 500", [](MixReverbProperties* p) { p->m_room = 500; },
         [](const MixReverbProperties& p) { EXPECT_EQ(p.m_room, 0); }},
        {"decay 50", [](MixReverbProperties* p) { p->m_decayTime = 50; },
         [](const MixReverbProperties& p) { EXPECT_EQ(p.m_decayTime, 20.0f); }},
        {"environment 40", [](MixReverbProperties* p) { p->m_environment = 40; },
         [](const MixReverbProperties& p) { EXPECT_EQ(p.m_environment, 25); }},
        {"low values",
         [](MixReverbProperties* p) {
             p->m_reflections = -20000;
             p->m_echoTime = 0;
             // NaN compares false with everything, so a clamp that only asks "below the minimum?"
             // or "above the maximum?" would let it through. It has to come out as 1000 like a
             // value that is too low.
             p->m_hfReference = NAN;
         },
         [](const MixReverbProperties& p) {
             EXPECT_EQ(p.m_reflections, -10000);
             EXPECT_EQ(p.m_echoTime, 0.075f);
             EXPECT_EQ(p.m_hfReference, 1000.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh record, so a field changed by one case cannot show up in
        // the next.
        MixReverbProperties p = Record(2);
        c.change(&p);
        ASSERT_EQ(reverb.SetProperties(&p), MIX_OK);
        MixReverbProperties got = Record(2);
        ASSERT_EQ(reverb.GetProperties(&got), MIX_OK);
        c.check(got);
    }
    MixReverbProperties bad = Record(4);
    EXPECT_EQ(reverb.SetProperties(&bad), MIX_ERR_REVERB_INSTANCE);
    EXPECT_EQ(reverb.CreateInstanceUnit(-1), MIX_ERR_REVERB_INSTANCE);
    // The per-channel table: instance 0 has one, instance 1 not until it gets a unit.
    EXPECT_EQ(reverb.SetChannelWetLevel(0, 3, 0.5f), MIX_OK);
    float wet = 0;
    EXPECT_EQ(reverb.GetChannelWetLevel(0, 3, &wet), MIX_OK);
    EXPECT_EQ(wet, 0.5f);
    EXPECT_EQ(reverb.SetChannelWetLevel(1, 3, 0.5f), MIX_ERR_REVERB_INSTANCE);
    // Channels count from 0, so m_channelCount is the first index outside the table.
    EXPECT_EQ(reverb.SetChannelWetLevel(0, system->m_channelCount, 0.5f), MIX_ERR_BAD_PARAM);
    // The reverb goes first, while the system it was initialised with still exists.
    reverb.Release();
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

// The record is set before the unit exists, so CreateInstanceUnit has to hand over what the object
// already holds. The block is then processed by calling the unit's own callback, without running
// the system's mixer.
TEST(MixReverb, InstanceUnitIsTheEnvironmentalReverbWithTheRecordApplied) {
    HMixSystem system = MixTestNrtSystem(256);
    ReverbI reverb;
    ASSERT_EQ(reverb.Init(system, false, 0, false), MIX_OK);
    MixReverbProperties p = Record(0);
    p.m_room = -1000;
    p.m_decayTime = 2.5f;
    p.m_density = 40;
    ASSERT_EQ(reverb.SetProperties(&p), MIX_OK);
    ASSERT_EQ(reverb.CreateInstanceUnit(0), MIX_OK);
    DSPI* unit = reverb.m_instances[0].m_unit;
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->m_desc.m_typeId, 18);
    EXPECT_STREQ(unit->m_desc.m_name, "SFX Reverb");
    float value = 0;
    char text[32];
    ASSERT_EQ(unit->GetParam(0, &value, text, sizeof text), MIX_OK);
    EXPECT_EQ(value, -10000.0f);  // the object's units give no dry signal
    // The record reaches the unit's coefficients at its next block.
    std::vector<float> in(2 * 256, 0.0f), out(in.size());
    ASSERT_EQ(unit->m_desc.m_process(&unit->m_state, in.data(), out.data(), 256, 2, 2), MIX_OK);
    const struct {
        int32_t index;
        float want;
    } applied[] = {{1, -1000}, {4, 2.5f}, {11, 40}};
    // Parameter 1 takes the room, 4 the decay time and 11 the density set above.
    for (const auto& a : applied) {
        SCOPED_TRACE(a.index);
        ASSERT_EQ(unit->GetParam(a.index, &value, text, sizeof text), MIX_OK);
        EXPECT_EQ(value, a.want);
    }
    reverb.Release();
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

// A unit with a recording callback is put straight into instance 1, in place of the one
// CreateInstanceUnit would make, so that every parameter SetProperties sends is seen.
TEST(MixReverb, AUnitIsSentOnlyWhatChanged) {
    HMixSystem system = MixTestNrtSystem(256);
    // The range is wide enough that no value of a record falls outside it. Fifteen entries cover
    // indices 0 to 14, the last being the one expected for m_lfReference.
    std::vector<MIX_DSP_PARAM> params(15, MIX_DSP_PARAM{-100000.0f, 100000.0f, 0.0f, "", "", nullptr});
    MIX_DSP_DESC desc = {};
    strcpy(desc.m_name, "test reverb");
    desc.m_version = 0x10100;
    desc.m_paramCount = 15;
    desc.m_params = params.data();
    desc.m_setParam = ReverbTestSetParam;
    ReverbI reverb;
    ASSERT_EQ(reverb.Init(system, false, 0, false), MIX_OK);
    ASSERT_EQ(system->CreateDsp(&desc, &reverb.m_instances[1].m_unit), MIX_OK);
    // Anything sent while the unit was being created does not count.
    s_sent.clear();
    MixReverbProperties p = Record(1);
    p.m_room = -1000;
    p.m_decayTime = 2.0f;
    p.m_lfReference = 300.0f;
    ASSERT_EQ(reverb.SetProperties(&p), MIX_OK);
    // Room, decay time and low-frequency reference differ from the held record and go out as 1, 4
    // and 14, in index order. The other fields still equal the "off" record and are not sent.
    EXPECT_EQ(s_sent, (std::vector<int32_t>{1, 4, 14}));
    EXPECT_TRUE(reverb.m_instances[1].m_unit->m_flags & DSPI_ACTIVE);
    s_sent.clear();
    ASSERT_EQ(reverb.SetProperties(&p), MIX_OK);
    EXPECT_TRUE(s_sent.empty());
    // The system's own reverb with no environment and no ambient set: the unit rests.
    ASSERT_EQ(reverb.SetEnabled(true), MIX_OK);
    EXPECT_FALSE(reverb.m_instances[1].m_unit->m_flags & DSPI_ACTIVE);
    reverb.Release();
    // The object owns the unit in its slot, even one the test put there: Release clears the
    // pointer.
    EXPECT_EQ(reverb.m_instances[1].m_unit, nullptr);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

// The zones here are never given to a system: weights and blends need only the kind, the 3-D
// attributes and the record of instance 0.
TEST(MixReverb, ZonesWeighByDistanceAndBlendAtTheListener) {
    ReverbI zone;
    zone.m_is3D = true;
    // With no position given the zone sits at the origin, so a listener's distance is simply the
    // length of its position.
    ASSERT_EQ(zone.Set3DAttributes(nullptr, 10, 20), MIX_OK);
    struct Case {
        float distance, gain, weight;
    };
    // The weight falls in a straight line from 1 at the minimum to 0 at the maximum: at 15 it is
    // (20 - 15) / (20 - 10) = 0.5. The gain falls much faster, to 10^-1.5, about 0.032 or -30 dB,
    // at the same place.
    const Case cases[] = {{5, 1, 1}, {10, 1, 1}, {15, std::pow(10.0f, -1.5f), 0.5f}, {20, 0, 0}, {25, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        // Starting from -1 shows that the zeros expected at 20 and beyond were really written.
        float gain = -1, weight = -1;
        zone.GetZoneWeight({0, c.distance, 0}, &gain, &weight);
        EXPECT_NEAR(gain, c.gain, 1e-6f);
        EXPECT_NEAR(weight, c.weight, 1e-6f);
    }
    ReverbI flat;  // not 3-D: everywhere fully
    float gain = 0, weight = 0;
    flat.GetZoneWeight({1000, 0, 0}, &gain, &weight);
    EXPECT_EQ(gain, 1.0f);
    EXPECT_EQ(weight, 1.0f);

    // One record blended alone comes back as itself in the blended fields.
    MixReverbProperties hall = Record();
    hall.m_environment = 5;
    hall.m_room = -2000;
    hall.m_reverb = -600;
    hall.m_decayTime = 3.5f;
    hall.m_hfReference = 4000.0f;
    hall.m_diffusion = 80.0f;
    ReverbI blend;
    blend.m_kind = REVERB_KIND_BLEND;
    blend.m_instances[0].m_properties = hall;
    ReverbI* zones[] = {&blend};
    MixReverbProperties out;
    // This zone is not 3-D yet, so its weight is 1 and nothing is left over for the ambient
    // record.
    ASSERT_TRUE(ReverbBlendZones(zones, 1, Record(), {0, 0, 0}, nullptr, true, &out));
    EXPECT_EQ(out.m_room, -2000);
    EXPECT_EQ(out.m_reverb, -600);
    EXPECT_FLOAT_EQ(out.m_decayTime, 3.5f);
    EXPECT_NEAR(out.m_hfReference, 4000.0f, 0.01f);
    EXPECT_FLOAT_EQ(out.m_diffusion, 80.0f);
    EXPECT_EQ(out.m_environment, 0);  // not blended
    // Half in the zone: the other half is the ambient reverb's room, off (-10000).
    blend.m_is3D = true;
    blend.Set3DAttributes(nullptr, 10, 20);
    ASSERT_TRUE(ReverbBlendZones(zones, 1, Record(), {15, 0, 0}, nullptr, true, &out));
    // Rooms are averaged as exp(room / 500), not as plain numbers: -2000 gives exp(-4) and -10000
    // gives exp(-20). The ambient half adds almost nothing, so the result is about -2347, where a
    // plain mean would be -6000.
    EXPECT_EQ(out.m_room, (int32_t)std::lround(500.0 * std::log(0.5 * std::exp(-4.0) + 0.5 * std::exp(-20.0))));
    // Half of 3.5: the ambient record adds nothing to this field.
    EXPECT_FLOAT_EQ(out.m_decayTime, 1.75f);
    EXPECT_FALSE(ReverbBlendZones(zones, 1, Record(), {15, 0, 0}, nullptr, false, &out));  // ambient not set
    // A sending zone learns its presence at the listener.
    ReverbI sends;
    sends.m_kind = REVERB_KIND_SENDS;
    sends.m_is3D = true;
    sends.Set3DAttributes(nullptr, 10, 20);
    ReverbI* one[] = {&sends};
    // The blend's result is not looked at here. What counts is the gain written into the zone
    // itself, which at distance 15 is the same 10^-1.5 as in the table above.
    ReverbBlendZones(one, 1, Record(), {0, 15, 0}, nullptr, false, &out);
    EXPECT_NEAR(sends.m_presenceGain, std::pow(10.0f, -1.5f), 1e-6f);
}
