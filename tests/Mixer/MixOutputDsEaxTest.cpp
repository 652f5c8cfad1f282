#include "Mixer/MixOutputDs.h"

#include <gtest/gtest.h>

#include "Mixer/MixDsRig.h"

using namespace IMixer;

namespace {

// The published property sets and effect.
const DsGuid EAX20_LISTENER = DsGuidMake(0x0306A6A8, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const DsGuid EAX20_BUFFER = DsGuidMake(0x0306A6A7, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const DsGuid EAX30_LISTENER = DsGuidMake(0xA8FA6882, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const DsGuid EAX30_BUFFER = DsGuidMake(0xA8FA6881, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const DsGuid EAX40_CONTEXT = DsGuidMake(0x1D4870AD, 0x0DEF, 0x43C0, 0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42);
const DsGuid EAX40_SLOT0 = DsGuidMake(0xC4D79F1E, 0xF1AC, 0x436B, 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69);
const DsGuid EAX40_SLOT1 = DsGuidMake(0x08C00E96, 0x74BE, 0x4491, 0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17);
const DsGuid EAX40_SLOT2 = DsGuidMake(0x1D433B88, 0xF0F6, 0x4637, 0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD);
const DsGuid EAX40_SLOT3 = DsGuidMake(0xEFFF08EA, 0xC7D8, 0x44AB, 0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64);
const DsGuid EAX40_SOURCE = DsGuidMake(0x1B86B823, 0x22DF, 0x4EAE, 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27);
const DsGuid EAX_REVERB = DsGuidMake(0x0CF95C8F, 0xA3CC, 0x4849, 0xB0, 0xB6, 0x83, 0x2E, 0xCC, 0x18, 0x22, 0xDF);
constexpr uint32_t GS = DS_PROPERTY_GET | DS_PROPERTY_SET;
// -10000 as a 32-bit integer is 0xFFFFD8F0, and the lowest byte comes first in memory. The probes
// write this to the room level once a generation is accepted and that property is supported.
const char* const ROOM_MUTED = "F0D8FFFF";  // -10000

// Writes the bytes in memory order as upper-case hex, the form the payloads have in the recorded
// lines, so the result can be pasted into an expected payload.
std::string Hex(const DsGuid& id) {
    std::string s;
    char two[3];
    for (uint8_t b : id.bytes) {
        snprintf(two, sizeof two, "%02X", b);
        s += two;
    }
    return s;
}

// The bytes a recorded Set carried: "PropertySetN.Set({...}, 0x1, <hex>)".
size_t PayloadBytes(const std::string& line) {
    // The payload runs from the last ", " to the closing bracket. The 3 takes off that separator
    // and the bracket, and two digits make a byte: ", F0D8FFFF)" is 11 characters, so (11 - 3) / 2
    // = 4 bytes.
    size_t at = line.rfind(", ");
    return at == std::string::npos ? 0 : (line.size() - at - 3) / 2;
}

std::vector<uint8_t> GuidValue(const DsGuid& id) { return std::vector<uint8_t>(id.bytes, id.bytes + 16); }

// Describes a card with the EAX 4 context, four effect slots and the source properties. Slots 2
// and 3 can also be asked which effect they hold (0x10002), and answer with the reverb.
DsTestMachine Eax4Card() {
    DsTestMachine m = MixDsMachine();
    // Tests change entries by position, so the order is fixed: 3 and 4 load an effect into slots 2
    // and 3, and 11 is the effect slot 2 says it holds. Insert new entries at the end.
    m.properties = {{EAX40_CONTEXT, 1, GS},         {EAX40_SLOT0, 0x10001, GS}, {EAX40_SLOT1, 0x10001, GS},
                    {EAX40_SLOT2, 0x10001, GS},     {EAX40_SLOT3, 0x10001, GS}, {EAX40_SOURCE, 1, GS},
                    {EAX40_SOURCE, 27, GS},         {EAX40_SLOT0, 5, GS},       {EAX40_SLOT0, 1, GS},
                    {EAX40_SLOT2, 1, GS},           {EAX40_SLOT3, 1, GS},
                    {EAX40_SLOT2, 0x10002, GS, DS_OK, GuidValue(EAX_REVERB)},
                    {EAX40_SLOT3, 0x10002, GS, DS_OK, GuidValue(EAX_REVERB)}};
    return m;
}

// Describes an older card that supports just the given listener properties, plus property 1 of the
// voice buffer. It has no EAX 4 entries, so the probe has to fall back.
DsTestMachine MaskCard(const DsGuid& listener, const DsGuid& buffer, std::vector<uint32_t> properties) {
    DsTestMachine m = MixDsMachine();
    for (uint32_t p : properties) m.properties.push_back({listener, p, GS});
    m.properties.push_back({buffer, 1, GS});
    return m;
}

// Builds the expected text of a support query. The set number counts property sets in the order
// they were opened, so it also shows how many were tried before.
std::string QueryLine(int set, const DsGuid& id, uint32_t property) {
    char tail[32];
    snprintf(tail, sizeof tail, ", 0x%x)", property);
    return "PropertySet" + std::to_string(set) + ".QuerySupport(" + DsTestGuidText(id) + tail;
}

// The same for a Set, with the payload given as hex in memory order.
std::string SetLine(int set, const DsGuid& id, uint32_t property, const std::string& bytes) {
    char middle[32];
    snprintf(middle, sizeof middle, ", 0x%x, ", property);
    return "PropertySet" + std::to_string(set) + ".Set(" + DsTestGuidText(id) + middle + bytes + ")";
}

// A reverb record with values whose bytes are easy to read.
MixReverbProperties Reverb(int32_t instance) {
    // Starting from zero keeps the fields not set here at 0, which shows as 00000000 in the
    // expected payloads.
    MixReverbProperties p = {};
    p.m_instance = instance;
    p.m_environment = -1;  // sent as 0
    p.m_envSize = 1.0f;
    p.m_envDiffusion = 1.0f;
    p.m_room = -1000;
    p.m_roomHF = -100;
    p.m_decayTime = 2.0f;
    p.m_decayHFRatio = 0.5f;
    p.m_reflections = -2000;
    p.m_reverb = 200;
    p.m_airAbsorptionHF = -5.0f;
    p.m_flags = 0x13F;  // the low 8 bits go
    return p;
}

// Adds what the reverb tests share: a filter on the recorded calls, the global reverb call and a
// playing 3-D voice.
class MixDsEax : public MixDsTest {
protected:
    // What was asked of property sets, in order.
    std::vector<std::string> PropertyCalls() {
        // Taking the calls empties the record, so each use sees only what happened since the last
        // one. Calls on other objects taken along the way are dropped.
        std::vector<std::string> out;
        for (const std::string& c : DsTestTakeCalls())
            if (c.rfind("PropertySet", 0) == 0) out.push_back(c);
        return out;
    }
    // A null record is passed on as it is, with instance 0, so the output's own check can be
    // tested.
    MIX_RESULT GlobalReverb(const MixReverbProperties* p) {
        return Desc().m_reverbSetProperties(State(), p ? p->m_instance : 0, p);
    }
    // A 3-D hardware voice, playing.
    ChannelDSound* Voice3D() {
        // Static storage outlives this helper, so the samples stay valid for as long as the sound
        // may use them.
        static int16_t s_pcm[64];
        HMixSound sound = Sound(s_pcm, sizeof s_pcm, MIX_DS_HW_3D);
        HMixChannel channel = 0;
        EXPECT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
        return Voice(channel);
    }
};

}  // namespace

TEST_F(MixDsEax, ProbesTryTheGenerationsNewestFirst) {
    // Each case gives the whole expected conversation. A generation whose first query fails has
    // its property set released before the next opens another, which is why EAX 3 is asked on set
    // 2 and EAX 2 on set 3. The EAX 3 card lacks property 6, so the queries stop there even though
    // 7 exists, and the level still stands. The EAX 2 card has property 0 alone, which is enough
    // for the level; no room level is written to it.
    const struct {
        const char* what;
        DsTestMachine machine;
        int32_t level;
        uint32_t caps;
        std::vector<std::string> calls;
    } cases[] = {
        {"EAX 4",
         Eax4Card(),
         MIX_DS_EAX_4,
         0x401,
         {QueryLine(1, EAX40_CONTEXT, 1), QueryLine(1, EAX40_SLOT0, 0x10001), QueryLine(1, EAX40_SLOT1, 0x10001),
          QueryLine(1, EAX40_SLOT2, 0x10001), QueryLine(1, EAX40_SLOT3, 0x10001), QueryLine(1, EAX40_SOURCE, 1),
          SetLine(1, EAX40_SLOT0, 5, ROOM_MUTED)}},
        {"EAX 3",
         MaskCard(EAX30_LISTENER, EAX30_BUFFER, {0, 1, 2, 3, 4, 5, 7}),
         MIX_DS_EAX_3,
         0x201,
         {QueryLine(1, EAX40_CONTEXT, 1), "PropertySet1.Release()", QueryLine(2, EAX30_LISTENER, 0),
          QueryLine(2, EAX30_LISTENER, 1), QueryLine(2, EAX30_LISTENER, 2), QueryLine(2, EAX30_LISTENER, 3),
          QueryLine(2, EAX30_LISTENER, 4), QueryLine(2, EAX30_LISTENER, 5), QueryLine(2, EAX30_LISTENER, 6),
          SetLine(2, EAX30_LISTENER, 5, ROOM_MUTED)}},
        {"EAX 2, its first property only",
         MaskCard(EAX20_LISTENER, EAX20_BUFFER, {0}),
         MIX_DS_EAX_2,
         0x101,
         {QueryLine(1, EAX40_CONTEXT, 1), "PropertySet1.Release()", QueryLine(2, EAX30_LISTENER, 0),
          "PropertySet2.Release()", QueryLine(3, EAX20_LISTENER, 0), QueryLine(3, EAX20_LISTENER, 1)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DsTestInstall(c.machine);
        ASSERT_EQ(MixSystemCreate(&m_system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_DSOUND), MIX_OK);
        uint32_t caps = 0;
        // Asked before the system is initialised, so the output has to open the device, probe it
        // and close it again for this answer alone.
        ASSERT_EQ(MixSystemGetDriverCaps(m_system, 0, &caps, nullptr, nullptr, nullptr), MIX_OK);
        EXPECT_EQ(caps, c.caps);
        DsTestInstall(c.machine);  // the query closed everything: the record starts afresh
        ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
        EXPECT_EQ(Ds()->m_eaxLevel, c.level);
        EXPECT_EQ(PropertyCalls(), c.calls);
        EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
        // Cleared so that the released handle is not used again before the next case makes its
        // own.
        m_system = nullptr;
    }
}

TEST_F(MixDsEax, WithoutThreeDHardwareNothingIsProbed) {
    DsTestMachine m = Eax4Card();
    // The card offers all of EAX 4, so an empty list of property calls shows that the missing 3-D
    // buffers alone stop the probe.
    m.caps.freeHw3DStreamingBuffers = 0;
    DsTestInstall(m);
    ASSERT_EQ(Open(), MIX_OK);
    EXPECT_EQ(Ds()->m_eaxLevel, MIX_DS_EAX_NONE);
    EXPECT_TRUE(PropertyCalls().empty());
    MixReverbProperties p = Reverb(0);
    EXPECT_EQ(GlobalReverb(&p), MIX_OK);  // nothing to send to
}

TEST_F(MixDsEax, GlobalReverbOfEax2IsItsFiftySixByteRecord) {
    DsTestInstall(MaskCard(EAX20_LISTENER, EAX20_BUFFER, {0, 1, 11, 12, 13, 2, 3, 5, 6, 7, 8, 9, 10, 14, 4, 15}));
    ASSERT_EQ(Open(), MIX_OK);
    // Drops the calls made while opening, so that the comparison below sees the reverb call alone.
    DsTestTakeCalls();
    MixReverbProperties p = Reverb(0);
    ASSERT_EQ(GlobalReverb(&p), MIX_OK);
    // The 56 bytes are 14 words in the card's order, lowest byte first. -1000 becomes 18FCFFFF,
    // -100 becomes 9CFFFFFF, 2.0 becomes 00000040 and -5.0 becomes 0000A0C0. The environment of -1
    // goes out as 0, and the flags 0x13F keep only 0x3F. The set is number 3 because the two newer
    // generations were tried first.
    EXPECT_EQ(PropertyCalls(), (std::vector<std::string>{SetLine(
                                   1 + 2, EAX20_LISTENER, 1,
                                   "18FCFFFF" "9CFFFFFF" "00000000" "00000040" "0000003F" "30F8FFFF" "00000000"
                                   "C8000000" "00000000" "00000000" "0000803F" "0000803F" "0000A0C0" "3F000000")}));
    EXPECT_EQ(GlobalReverb(nullptr), MIX_ERR_BAD_PARAM);
    // A Set the driver refuses is reported as a bad parameter, the same result as a null record.
    DsTestFail("PropertySet.Set", DS_ERR_GENERIC);
    EXPECT_EQ(GlobalReverb(&p), MIX_ERR_BAD_PARAM);
}

TEST_F(MixDsEax, GlobalReverbNeedsTheAllParametersProperty) {
    // Property 0 is enough to be taken for EAX 2, but the whole record goes through property 1.
    // Here the call fails, unlike on a machine with no EAX at all, where it succeeds and sends
    // nothing.
    DsTestInstall(MaskCard(EAX20_LISTENER, EAX20_BUFFER, {0}));
    ASSERT_EQ(Open(), MIX_OK);
    MixReverbProperties p = Reverb(0);
    EXPECT_EQ(GlobalReverb(&p), MIX_ERR_UNSUPPORTED);
}

// Instance 1 goes to slot 2, instance 2 to slot 3, and other numbers such as 3 to slot 0. Slots 2
// and 3 must hold the reverb effect before they take its parameters.
TEST_F(MixDsEax, Eax4ReverbGoesToTheInstancesSlot) {
    DsTestMachine m = Eax4Card();
    // Entry 4 is slot 3's load property; only the last step of the test reaches it.
    m.properties[4].setResult = DS_ERR_GENERIC;  // FX slot 3 would not take the effect...
    DsTestInstall(m);
    ASSERT_EQ(Open(), MIX_OK);
    DsTestTakeCalls();
    MixReverbProperties p = Reverb(1);
    ASSERT_EQ(GlobalReverb(&p), MIX_OK);
    std::vector<std::string> calls = PropertyCalls();
    ASSERT_EQ(calls.size(), 2u);
    // The load carries the effect's id followed by three words, 0, 1 and 1, and must come before
    // the parameters.
    EXPECT_EQ(calls[0], SetLine(1, EAX40_SLOT2, 0x10001, Hex(EAX_REVERB) + "00000000" "01000000" "01000000"));
    EXPECT_NE(calls[1].find("PropertySet1.Set(" + DsTestGuidText(EAX40_SLOT2) + ", 0x1, 00000000"), std::string::npos);
    // The EAX 4 record is 28 words of four bytes, twice the length of the EAX 2 record.
    EXPECT_EQ(PayloadBytes(calls[1]), 112u);
    ASSERT_EQ(GlobalReverb(&p), MIX_OK);  // loaded once for the process
    // Only the parameters go out the second time, because the effect is already in the slot.
    EXPECT_EQ(PropertyCalls().size(), 1u);
    p.m_instance = 3;  // no slot of its own
    ASSERT_EQ(GlobalReverb(&p), MIX_OK);
    calls = PropertyCalls();
    // A single call, so slot 0 gets its parameters without an effect being loaded first.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find(DsTestGuidText(EAX40_SLOT0) + ", 0x1,"), std::string::npos);
    // ...but someone loaded it already: FX slot 3 answers with the effect.
    p.m_instance = 2;
    // The load fails, the output then reads back what the slot holds, finds the reverb and carries
    // on.
    EXPECT_EQ(GlobalReverb(&p), MIX_OK);
}

// The counterpart of the fallback above: the load fails too, but the effect read back is not the
// reverb, so the instance is refused.
TEST_F(MixDsEax, Eax4SlotThatCannotHoldTheEffectIsRefused) {
    DsTestMachine m = Eax4Card();
    m.properties[3].setResult = DS_ERR_GENERIC;     // FX slot 2 refuses the effect
    m.properties[11].value = GuidValue(EAX40_SLOT1);  // and holds something else
    DsTestInstall(m);
    ASSERT_EQ(Open(), MIX_OK);
    MixReverbProperties p = Reverb(1);
    EXPECT_EQ(GlobalReverb(&p), MIX_ERR_REVERB_INSTANCE);
}

// The flags 0x8, 0x10 and 0x20 choose instances 0, 1 and 2. For each choice the voice first names
// its slots through property 27 (0x1b), then sends the record with those bits taken out.
TEST_F(MixDsEax, Eax4VoicesNameTheirSlots) {
    DsTestInstall(Eax4Card());
    ASSERT_EQ(Open(), MIX_OK);
    ChannelDSound* voice = Voice3D();
    ASSERT_TRUE(voice);
    MixChannelReverb record = MIX_CHANNEL_REVERB_DEFAULT;
    record.m_direct = -500;
    record.m_flags = 0x38 | 0x2;
    // A voice has places for two slots, so choosing all three instances at once is refused.
    EXPECT_EQ(voice->SetReverbProperties(&record), MIX_ERR_UNSUPPORTED);  // all three instances
    // The slots follow the order of the bits, lowest first. With no bit set the voice goes to slot
    // 0, the same as with 0x8.
    const struct {
        uint32_t bits;
        const DsGuid* first;
        const DsGuid* second;
    } cases[] = {{0x8 | 0x10, &EAX40_SLOT0, &EAX40_SLOT2}, {0x8 | 0x20, &EAX40_SLOT0, &EAX40_SLOT3},
                 {0x8, &EAX40_SLOT0, nullptr},          {0x10 | 0x20, &EAX40_SLOT2, &EAX40_SLOT3},
                 {0x20, &EAX40_SLOT3, nullptr},         {0, &EAX40_SLOT0, nullptr}};
    // An unused second place is sent as sixteen zero bytes, so the payload keeps its length of two
    // ids.
    static const DsGuid s_none = {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bits);
        record.m_flags = c.bits | 0x2;
        DsTestTakeCalls();
        ASSERT_EQ(voice->SetReverbProperties(&record), MIX_OK);
        std::vector<std::string> calls = MixDsCalls(DsTestTakeCalls(), ".Set(");
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_NE(calls[0].find(", 0x1b, " + Hex(*c.first) + Hex(c.second ? *c.second : s_none) + ")"),
                  std::string::npos)
            << calls[0];
        // -500 is 0xFFFFFE0C, so its bytes read 0CFEFFFF.
        EXPECT_NE(calls[1].find(", 0x1, 0CFEFFFF"), std::string::npos) << calls[1];
        EXPECT_NE(calls[1].find("02000000)"), std::string::npos) << calls[1];  // the instance bits are gone
        MixChannelReverb back = {};
        ASSERT_EQ(voice->GetReverbProperties(&back), MIX_OK);
        EXPECT_EQ(back.m_direct, -500);
        // The instance bits never reach the card, so they have to be put back on reading. 0x1A
        // (0x8, 0x10 and 0x2) returns as 0x1A, while 0x2 alone returns as 0xA, since choosing none
        // means instance 0.
        EXPECT_EQ(back.m_flags, 0x2 | ((c.bits & 0x38) ? c.bits : 0x8));
    }
}

TEST_F(MixDsEax, OcclusionReachesTheCardThroughTheVoiceRecord) {
    DsTestInstall(MaskCard(EAX30_LISTENER, EAX30_BUFFER, {0, 1, 5}));
    ASSERT_EQ(Open(), MIX_OK);
    ChannelDSound* voice = Voice3D();
    ASSERT_TRUE(voice);
    MixChannelReverb start = MIX_CHANNEL_REVERB_DEFAULT;
    // Gives the voice a known record first, so that the last check can tell the fields occlusion
    // must leave alone.
    ASSERT_EQ(voice->SetReverbProperties(&start), MIX_OK);
    ASSERT_EQ(voice->Set3DOcclusion(0.5f, 0.0f), MIX_OK);
    MixChannelReverb back = {};
    ASSERT_EQ(voice->GetReverbProperties(&back), MIX_OK);
    // Half occluded leaves a gain of 0.5, and 2000 * log10(0.5) is about -602 hundredths of a
    // decibel. A quarter of that is -150.5, which rounds down to -151 for the direct level. The
    // reverb occlusion of 0 leaves the room at 0.
    EXPECT_EQ(back.m_directHF, -602);
    EXPECT_EQ(back.m_direct, -151);  // a quarter, rounded down
    EXPECT_EQ(back.m_room, 0);
    EXPECT_EQ(back.m_occlusionLFRatio, start.m_occlusionLFRatio);  // the rest stays
}

TEST_F(MixDsEax, Eax2VoicesReadBackWithoutTheFieldsTheyCannotHold) {
    DsTestInstall(MaskCard(EAX20_LISTENER, EAX20_BUFFER, {0, 1}));
    ASSERT_EQ(Open(), MIX_OK);
    ChannelDSound* voice = Voice3D();
    ASSERT_TRUE(voice);
    MixChannelReverb record = MIX_CHANNEL_REVERB_DEFAULT;
    // The room level exists in the EAX 2 voice record; exclusion and this rolloff factor do not.
    // The values differ from the defaults so that their loss can be seen.
    record.m_room = -300;
    record.m_exclusion = -700;
    record.m_rolloffFactor = 2.0f;
    DsTestTakeCalls();
    ASSERT_EQ(voice->SetReverbProperties(&record), MIX_OK);
    std::vector<std::string> calls = MixDsCalls(DsTestTakeCalls(), ".Set(");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find(DsTestGuidText(EAX20_BUFFER) + ", 0x1, "), std::string::npos);
    // 13 words of four bytes. What the shorter record cannot hold is dropped without an error and
    // reads back as 0.
    EXPECT_EQ(PayloadBytes(calls[0]), 52u);
    MixChannelReverb back = {};
    ASSERT_EQ(voice->GetReverbProperties(&back), MIX_OK);
    EXPECT_EQ(back.m_room, -300);
    EXPECT_EQ(back.m_exclusion, 0);
    EXPECT_EQ(back.m_rolloffFactor, 0.0f);
    EXPECT_EQ(voice->SetReverbProperties(nullptr), MIX_ERR_BAD_PARAM);
}

TEST_F(MixDsEax, VoicesWithoutAPropertySetAreRefused) {
    DsTestMachine m = Eax4Card();
    DsTestInstall(m);
    ASSERT_EQ(Open(), MIX_OK);
    ChannelDSound* voice = Voice3D();
    ASSERT_TRUE(voice);
    // Set up once the voice is already playing, so only a property set asked for after this point
    // can meet the fault.
    DsTestFail("3DBuffer.QueryPropertySet", DS_ERR_UNSUPPORTED);
    MixChannelReverb record = MIX_CHANNEL_REVERB_DEFAULT;
    EXPECT_EQ(voice->SetReverbProperties(&record), MIX_ERR_UNSUPPORTED);
}

// Capture.

class MixDsCapture : public MixDsTest {
protected:
    // The output is open before the sound is made, since the sound needs a system. Most tests here
    // then call Start and work on the running capture.
    void SetUp() override {
        MixDsTest::SetUp();
        ASSERT_EQ(Open(), MIX_OK);
        // 44100 frames of 16-bit stereo at 22050 Hz.
        m_pcm.assign(44100 * 2, 0);
        // Two channels of two bytes make 4 bytes a frame, so the sound is 44100 * 4 = 176400 bytes
        // or two seconds long. The offsets in the tests below come from this length.
        m_sound = Sound(m_pcm.data(), (uint32_t)m_pcm.size() * 2, MIX_TEST_GAME_MODE, 2, MIX_FORMAT_PCM16, 22050);
    }
    void TearDown() override {
        // The sound is released before the base class takes the system down, and the check covers
        // a SetUp that stopped before making it.
        if (m_sound) {
            EXPECT_EQ(MixSoundRelease(m_sound), MIX_OK);
        }
        MixDsTest::TearDown();
    }
    // Records into the shared sound with looping on. Device 0 is the only one there is; the
    // parameter lets a test ask for one that does not exist.
    MIX_RESULT Start(int32_t driver = 0) { return Desc().m_recordStart(State(), driver, m_sound, true); }
    std::vector<int16_t> m_pcm;
    HMixSound m_sound = nullptr;
};

TEST_F(MixDsCapture, DevicesLeaveOutTheDefaultEntry) {
    int32_t count = 0;
    ASSERT_EQ(Desc().m_recordGetNumDrivers(State(), &count), MIX_OK);
    EXPECT_EQ(count, 1);
    char name[32];
    uint8_t id[16];
    ASSERT_EQ(Desc().m_recordGetDriverInfo(State(), 0, name, sizeof name, id), MIX_OK);
    EXPECT_STREQ(name, "Microphone");
    EXPECT_EQ(memcmp(id, MIX_DS_MIC.bytes, 16), 0);
    // With a count of 1, index 1 is the first that is out of range.
    EXPECT_EQ(Desc().m_recordGetDriverInfo(State(), 1, name, sizeof name, id), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(Desc().m_recordGetNumDrivers(State(), nullptr), MIX_ERR_BAD_PARAM);
}

TEST_F(MixDsCapture, TheBufferHasTheSoundsFormatAndLength) {
    ASSERT_EQ(Start(), MIX_OK);
    DsTestCaptureInfo info = {};
    ASSERT_TRUE(DsTestCapture(&info));
    // The capture buffer is as long as the sound: 44100 frames * 4 bytes. The rate in bytes
    // follows in the same way, 22050 * 4 = 88200.
    EXPECT_EQ(info.bytes, 176400u);
    EXPECT_EQ(info.format.formatTag, DS_WAVE_EXTENSIBLE);
    EXPECT_EQ(info.format.channels, 2);
    EXPECT_EQ(info.format.samplesPerSec, 22050u);
    EXPECT_EQ(info.format.blockAlign, 4);
    EXPECT_EQ(info.format.avgBytesPerSec, 88200u);
    EXPECT_EQ(info.format.bitsPerSample, 16);
    // The 22 bytes an extensible format adds after the plain header: the valid bits, the channel
    // mask and the sub-format, which here names PCM.
    EXPECT_EQ(info.format.extraBytes, 22);
    EXPECT_EQ(info.format.validBits, 16);
    EXPECT_EQ(info.format.channelMask, 0u);
    EXPECT_EQ(DsTestGuidText(info.format.subFormat), "{00000001-0000-0010-8000-00AA00389B71}");
    EXPECT_TRUE(info.started && info.looping);
    ASSERT_EQ(Desc().m_recordStop(State()), MIX_OK);
    std::vector<std::string> calls = DsTestTakeCalls();
    // Stopping gives back the buffer and the device, so a later start opens both anew.
    EXPECT_TRUE(MixDsHas(calls, "CaptureBuffer1.Release()"));
    EXPECT_TRUE(MixDsHas(calls, "CaptureDevice1.Release()"));
}

TEST_F(MixDsCapture, PositionFollowsTheReadCursorInsideTheSound) {
    ASSERT_EQ(Start(), MIX_OK);
    // 4000 bytes at 4 bytes a frame move the cursor to frame 1000.
    std::vector<uint8_t> data(4000, 0x11);
    DsTestCaptureFeed(data.data(), (uint32_t)data.size());
    uint32_t frames = 0;
    ASSERT_EQ(Desc().m_recordGetPosition(State(), &frames), MIX_OK);
    EXPECT_EQ(frames, 1000u);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    // 176000 + 800 passes the end at 176400, so the lock comes in two parts: the last 400 bytes
    // and the first 400.
    ASSERT_EQ(Desc().m_recordLock(State(), 176000, 800, &p1, &p2, &l1, &l2), MIX_OK);
    EXPECT_EQ(l1, 400u);
    EXPECT_EQ(l2, 400u);
    EXPECT_EQ(((uint8_t*)p2)[0], 0x11);  // the ring's start, where the data arrived
    EXPECT_EQ(Desc().m_recordUnlock(State(), p1, p2, l1, l2), MIX_OK);
    DsTestCaptureSetCursor(176400);  // a driver that runs past the end
    // Starts at 7 to show that a failing call still sets the position to 0 and does not leave the
    // old value. The cursor at 176400 equals the length, which is already outside the sound.
    frames = 7;
    EXPECT_EQ(Desc().m_recordGetPosition(State(), &frames), MIX_ERR_OUTPUT_DRIVER);
    EXPECT_EQ(frames, 0u);
}

TEST_F(MixDsCapture, RefusedLocksAreReported) {
    ASSERT_EQ(Start(), MIX_OK);
    const struct {
        DS_RESULT fault;
        MIX_RESULT want;
    } cases[] = {{DS_ERR_GENERIC, MIX_ERR_OUTPUT_DRIVER}, {DS_ERR_INVALID_PARAM, MIX_ERR_BAD_PARAM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        DsTestFail("CaptureBuffer.Lock", c.fault);
        // The outputs start out set, so the check below proves that a refused lock clears all four
        // and leaves no pointer a caller might write through.
        void *p1 = &m_pcm, *p2 = &m_pcm;
        uint32_t l1 = 1, l2 = 1;
        EXPECT_EQ(Desc().m_recordLock(State(), 0, 64, &p1, &p2, &l1, &l2), c.want);
        EXPECT_TRUE(!p1 && !p2 && !l1 && !l2);
    }
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    // The offset equals the length, one past the last byte, and is refused.
    EXPECT_EQ(Desc().m_recordLock(State(), 176400, 64, &p1, &p2, &l1, &l2), MIX_ERR_BAD_PARAM);
}

TEST_F(MixDsCapture, StartFailuresGiveTheirResults) {
    EXPECT_EQ(Desc().m_recordStart(State(), 0, nullptr, true), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(Start(1), MIX_ERR_BAD_PARAM);
    // The calls are listed in the order a start makes them, so each later fault leaves more to
    // undo. A refused buffer is reported as a format problem, the other two as driver errors.
    const struct {
        const char* call;
        MIX_RESULT want;
    } cases[] = {{"DirectSoundCaptureCreate8", MIX_ERR_OUTPUT_DRIVER},
                 {"CaptureDevice.CreateCaptureBuffer", MIX_ERR_FORMAT},
                 {"CaptureBuffer.Start", MIX_ERR_OUTPUT_DRIVER}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        DsTestFail(c.call, DS_ERR_GENERIC);
        EXPECT_EQ(Start(), c.want);
        // The fault is lifted before the next case, so that each start fails at its own call and
        // not at an earlier one.
        DsTestFail(c.call, DS_OK);
        // A start that fails must release what it had already opened and clear both members, or
        // the next start would find a capture still in place.
        EXPECT_FALSE(Ds()->m_captureBuffer || Ds()->m_captureDevice);  // nothing left open
    }
}
