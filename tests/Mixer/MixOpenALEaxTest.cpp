// EAX on the OpenAL output. OpenAL Soft offers no EAX, so the output's entry-point loader is
// faked at link time (tests/support/fakes/FakeMixOpenALLoad.cpp): OpenAL Soft plays, the
// fake names the EAX extensions and records every EAX property record the output sends.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "Mixer/MixOpenALRig.h"
#include "support/fakes/FakeMixOpenALLoad.h"

using namespace IMixer;

namespace {

// Checks which EAX property records the OpenAL output sends, in what order and with what bytes. A
// test starts a system whose fake loader names one of these extension lists, drives the output or
// a voice, and then reads the fake's shared state: m_calls for the order of calls, m_values for
// the bytes held per property set, property and source. m_refuse works the other way and makes
// chosen calls fail. Lists for newer generations name the older ones too, so the output has to
// look for the newest first.
const std::vector<std::string> EAX5 = {"EAX5.0", "EAX4.0", "EAX3.0", "EAX2.0"};
const std::vector<std::string> EAX4 = {"EAX4.0", "EAX3.0", "EAX2.0"};
const std::vector<std::string> EAX3 = {"EAX3.0", "EAX2.0"};
const std::vector<std::string> EAX2 = {"EAX2.0"};

// Lays 32-bit words out low byte first, the way the records lie in memory: Words({6, 2}) gives 06
// 00 00 00 02 00 00 00. Negative fields are cast to uint32_t by the caller, so -1000 becomes
// 0xFFFFFC18.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(w >> (8 * i)));
    return out;
}
std::vector<uint8_t> Guid(const MixGuid& id) { return std::vector<uint8_t>(id.bytes, id.bytes + 16); }
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Gives a float's bit pattern so that it can stand among the integer fields of Words. Records are
// therefore compared bit for bit, with no tolerance.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

// A call as text: "set 57E13437-...:0x8@0 [8]".
std::string Text(const FakeEaxCall& c) {
    char tail[48];
    // The longest tail is 45 characters and the terminator (8 hex digits, a 10-digit source and a
    // 20-digit size), so it fits the 48 bytes.
    snprintf(tail, sizeof tail, ":0x%x@%u [%zu]", c.m_property, c.m_source, c.m_value.size());
    return std::string(c.m_set ? "set " : "get ") + FakeGuidText(c.m_propertySet) + tail;
}
std::string Text(bool set, const MixGuid& id, uint32_t property, uint32_t source, size_t size) {
    // Formats an expected call through the same code as a recorded one. The value is just zeros of
    // the right size, because the text shows a record's length and not its bytes; contents need a
    // check of their own.
    return Text(FakeEaxCall{set, id, property, source, std::vector<uint8_t>(size)});
}

// A reverb record with values whose bytes are easy to read.
MixReverbProperties Reverb(int32_t instance) {
    MixReverbProperties p = {};
    p.m_instance = instance;
    p.m_environment = -1;  // sent as 0
    p.m_envSize = 7.5f;
    p.m_room = -1000;
    p.m_roomRolloff = 0.25f;
    p.m_flags = 0x13F;  // the low 8 bits go
    return p;
}

class MixOpenALEax : public MixOpenALRig {
protected:
    // A test may have called Finish itself. Running it again does no harm to the rig, since
    // ReleaseAll leaves no sounds and a null system behind.
    void TearDown() override { Finish(); }
    // A system on OpenAL Soft's loopback device that names `extensions`; not initialised.
    void Create(const std::vector<std::string>& extensions) {
        // The list is set before the system exists, so any query made while it is created already
        // sees these extensions.
        g_fakeOpenAL.m_extensions = extensions;
        MixOpenALRig::Create();
    }
    void Start(const std::vector<std::string>& extensions) {
        Create(extensions);
        Init();
    }
    // Ends the system so the next case makes its own; the fake forgets what it was told.
    void Finish() {
        // The system goes first, while the fake still holds its state; calls recorded during the
        // release are then dropped by the fake's reset and cannot show up in the next case.
        ReleaseAll();
        MixTestResetOpenALEaxSlots();
        g_fakeOpenAL.Reset();
    }
    std::vector<std::string> TakeCalls() {
        std::vector<std::string> out;
        for (const FakeEaxCall& c : g_fakeOpenAL.m_calls) out.push_back(Text(c));
        g_fakeOpenAL.m_calls.clear();
        return out;
    }
    // The bytes of the last set of `property`.
    std::vector<uint8_t> LastSet(uint32_t property) {
        // Searches from the newest call back and matches on the property number alone, not on the
        // property set or source. Property 1 is used by slots, listeners and sources alike, so the
        // last one sent wins. The result is empty if there was no such set since the calls were
        // last taken.
        for (auto c = g_fakeOpenAL.m_calls.rbegin(); c != g_fakeOpenAL.m_calls.rend(); ++c)
            if (c->m_set && c->m_property == property) return c->m_value;
        return {};
    }
    MIX_RESULT GlobalReverb(const MixReverbProperties& p) {
        // Calls the output's own reverb entry directly, so the result checked is the output's and
        // no system-level code stands between.
        return Output()->m_desc.m_reverbSetProperties(&Output()->m_state, p.m_instance, &p);
    }
    // A playing hardware voice of a looping tone (3-D unless asked otherwise).
    ChannelOpenAL* Voice(uint32_t dimension = MIX_MODE_3D) {
        // The samples stay zero: these tests read records, not audio. The buffer is static so that
        // it outlives the sound made from it.
        static int16_t s_pcm[4410];
        uint32_t mode = MIX_MODE_OPEN_RAW | MIX_MODE_OPEN_MEMORY | MIX_MODE_HARDWARE | MIX_MODE_LOOP_NORMAL | dimension;
        HMixSound sound = Sound(s_pcm, 4410, 1, mode);
        // The base must be named, because this class's Voice(dimension) hides the rig's
        // Voice(channel).
        return sound ? MixOpenALRig::Voice(Play(sound)) : nullptr;
    }
};

}  // namespace

TEST_F(MixOpenALEax, EachGenerationIsFoundNewestFirst) {
    struct Case {
        const char* m_name;
        std::vector<std::string> m_extensions;
        bool m_entries;
        uint32_t m_capsBit;
        int32_t m_capsVoices;
        int32_t m_level;
        int32_t m_voices;  // after init: the level's sources less the two of the stereo mix
    };
    // hw3d changes at init: before it the generation's nominal count is reported, after it what is
    // left of the sources in use. EAX 3 reports 64 and then 58, which is 60 sources less 2. In the
    // last row the extension is named but its entries are missing: caps bit and voice count stay
    // those of EAX 4, and just the level falls back to none.
    const Case cases[] = {
        {"no EAX", {}, true, 0, 8, OPENAL_EAX_NONE, 6},
        {"EAX 2", EAX2, true, 0x100, 32, OPENAL_EAX_2, 28},
        {"EAX 3", EAX3, true, 0x200, 64, OPENAL_EAX_3, 58},
        {"EAX 4", EAX4, true, 0x400, 64, OPENAL_EAX_4, 58},
        {"EAX 5", EAX5, true, 0x800, 128, OPENAL_EAX_5, 126},
        {"EAX 4 without its entries", EAX4, false, 0x400, 64, OPENAL_EAX_NONE, 58},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        Create(c.m_extensions);
        g_fakeOpenAL.m_eaxEntries = c.m_entries;
        uint32_t caps = 0;
        ASSERT_EQ(MixSystemGetDriverCaps(m_system, 0, &caps, nullptr, nullptr, nullptr), MIX_OK);
        // The mask keeps the four generation bits, and equality allows one of them at most: a
        // device naming all four extensions reports 0x800 alone, not 0xF00.
        EXPECT_EQ(caps & 0xF00, c.m_capsBit);
        int32_t hw2d = 0, hw3d = 0, total = 0;
        ASSERT_EQ(MixSystemGetHardwareChannels(m_system, &hw2d, &hw3d, &total), MIX_OK);
        EXPECT_EQ(hw3d, c.m_capsVoices);
        ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
        EXPECT_EQ(Output()->m_eaxLevel, c.m_level);
        ASSERT_EQ(MixSystemGetHardwareChannels(m_system, &hw2d, &hw3d, &total), MIX_OK);
        EXPECT_EQ(hw3d, c.m_voices);
        ChannelOpenAL* v = Output()->Voice(0);
        // Indexed by m_level, so the entries must stand in the order of the OPENAL_EAX_ values.
        // The plain voice is tested with typeid because a dynamic_cast to the base class would
        // succeed for the EAX voices too.
        const bool variant[OPENAL_EAX_COUNT] = {typeid(*v) == typeid(ChannelOpenAL),
                                                dynamic_cast<ChannelOpenALEax5*>(v) != nullptr,
                                                dynamic_cast<ChannelOpenALEax4*>(v) != nullptr,
                                                dynamic_cast<ChannelOpenALEax3*>(v) != nullptr,
                                                dynamic_cast<ChannelOpenALEax2*>(v) != nullptr};
        EXPECT_TRUE(variant[c.m_level]);
        Finish();
    }
}

TEST_F(MixOpenALEax, Eax5OpensItsSessionAndReadsTheSpeakers) {
    // The session record {EAX 5, two sends} goes to the context at init.
    Start(EAX5);
    ASSERT_FALSE(g_fakeOpenAL.m_calls.empty());
    // A reference into the fake's list, so its checks must come before Finish clears it. Being the
    // front entry, the session has to be the first property call of all.
    const FakeEaxCall& session = g_fakeOpenAL.m_calls.front();
    EXPECT_EQ(Text(session), Text(true, MIX_EAX50_CONTEXT, 8, 0, 8));
    EXPECT_EQ(session.m_value, Words({6, 2}));
    Finish();

    // The device's speaker configuration as a speaker mode, asked before init.
    Create(EAX5);
    struct Case {
        int32_t m_config;
        int32_t m_mode;
    };
    for (const Case& c : {Case{0, 2}, Case{1, 2}, Case{2, 3}, Case{3, 5}, Case{4, 0}, Case{5, 6}, Case{9, 2}}) {
        SCOPED_TRACE(c.m_config);
        // The same system is asked each time with a new value, so the configuration has to be read
        // afresh on every query. The unlisted value 9 gives 2, as 0 and 1 do.
        g_fakeOpenAL.SetValue(MIX_EAX50_CONTEXT, 7, 0, Words({(uint32_t)c.m_config}));
        int32_t mode = -1;
        ASSERT_EQ(MixSystemGetDriverCaps(m_system, 0, nullptr, nullptr, nullptr, &mode), MIX_OK);
        EXPECT_EQ(mode, c.m_mode);
    }
    // A context that refuses the session reports stereo.
    g_fakeOpenAL.SetValue(MIX_EAX50_CONTEXT, 7, 0, Words({3}));
    // Refuses the set of property 8, the session. Configuration 3 alone would give mode 5, so a
    // result of 2 can come only from the refusal.
    g_fakeOpenAL.m_refuse = {{true, 8}};
    int32_t mode = -1;
    ASSERT_EQ(MixSystemGetDriverCaps(m_system, 0, nullptr, nullptr, nullptr, &mode), MIX_OK);
    EXPECT_EQ(mode, 2);
}

TEST_F(MixOpenALEax, Eax5GlobalReverbLoadsItsSlotOnce) {
    Start(EAX5);
    // Drops what init sent, so the lists below hold just the calls of the reverb.
    TakeCalls();
    OutputOpenAL* o = Output();
    const uint32_t mix0 = o->m_sources[o->m_mixSourceIndex].m_name, mix1 = o->m_sources[o->m_mixSourceIndex + 1].m_name;
    ASSERT_EQ(GlobalReverb(Reverb(2)), MIX_OK);
    // The mix sources take no reverb; the slot is free, so the effect is loaded into it.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Text(true, MIX_EAX50_SOURCE, 7, mix0, 4),
                                                     Text(true, MIX_EAX50_SOURCE, 7, mix1, 4),
                                                     Text(false, MIX_EAX50_SLOT2, 0x10004, 0, 4),
                                                     Text(true, MIX_EAX50_SLOT2, 0x10001, 0, 36),
                                                     Text(true, MIX_EAX50_SLOT2, 1, 0, 112)}));
    // Stored values are keyed by the property set's 16 raw bytes, the property and the source (0
    // for a slot). The load record is a 16-byte GUID and five words, the 36 bytes seen in the call
    // list.
    EXPECT_EQ(g_fakeOpenAL.m_values.at({std::string((const char*)MIX_EAX50_SLOT2.bytes, 16), 0x10001, 0}),
              Guid(MIX_EAX_REVERB_EFFECT) + Words({0, 1, 3, 0, Bits(0.25f)}));
    std::vector<uint8_t> record = g_fakeOpenAL.m_values.at({std::string((const char*)MIX_EAX50_SLOT2.bytes, 16), 1, 0});
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.begin() + 16), Words({0, Bits(7.5f), 0, (uint32_t)-1000}));
    // The record ends with the room rolloff and the flags: 0x13F cut to its low 8 bits is 0x3F.
    EXPECT_EQ(std::vector<uint8_t>(record.end() - 8, record.end()), Words({Bits(0.25f), 0x3F}));
    // Once muted and once loaded, only the record goes.
    ASSERT_EQ(GlobalReverb(Reverb(2)), MIX_OK);
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{Text(true, MIX_EAX50_SLOT2, 1, 0, 112)}));
}

TEST_F(MixOpenALEax, SlotsThatCannotTakeTheReverbAreRefused) {
    struct Case {
        const char* m_name;
        // Calls the fake rejects: true for a set or false for a get, then the property. {false,
        // 0x10004} fails reading the lock while sets still pass.
        std::vector<std::pair<bool, uint32_t>> m_refuse;
        bool m_lockedWithAnother;
        MIX_RESULT m_want;
    };
    struct Generation {
        std::vector<std::string> m_extensions;
        std::vector<Case> m_cases;
    };
    // A slot that cannot be had gives MIX_ERR_REVERB_INSTANCE, a refused record
    // MIX_ERR_OUTPUT_DRIVER. For EAX 2 the mute case has to come first: sources are muted once per
    // start, so after a reverb has gone through, property 4 is not sent again and could not fail.
    const Generation generations[] = {
        {EAX5,
         {{"EAX 5: the lock cannot be read", {{false, 0x10004}}, false, MIX_ERR_REVERB_INSTANCE},
          {"EAX 5: locked with another effect", {}, true, MIX_ERR_REVERB_INSTANCE},
          {"EAX 5: the effect cannot be loaded", {{true, 0x10001}}, false, MIX_ERR_REVERB_INSTANCE},
          {"EAX 5: the record is refused", {{true, 1}}, false, MIX_ERR_OUTPUT_DRIVER}}},
        {EAX4,
         {{"EAX 4: the lock cannot be read", {{false, 0x10004}}, false, MIX_ERR_REVERB_INSTANCE},
          {"EAX 4: the record is refused", {{true, 1}}, false, MIX_ERR_OUTPUT_DRIVER}}},
        {EAX3, {{"EAX 3: the record is refused", {{true, 1}}, false, MIX_ERR_OUTPUT_DRIVER}}},
        {EAX2,
         {{"EAX 2: a source cannot be muted", {{true, 4}}, false, MIX_ERR_INTERNAL},
          {"EAX 2: the record is refused", {{true, 1}}, false, MIX_ERR_OUTPUT_DRIVER}}},
    };
    for (const Generation& g : generations) {
        Start(g.m_extensions);
        for (const Case& c : g.m_cases) {
            SCOPED_TRACE(c.m_name);
            g_fakeOpenAL.m_refuse = c.m_refuse;
            // Forgets the lock and effect of the case before. Otherwise the locked slot of the
            // second EAX 5 case would make the third fail at the lock and never reach the load.
            g_fakeOpenAL.m_values.clear();
            if (c.m_lockedWithAnother) {
                g_fakeOpenAL.SetValue(MIX_EAX50_SLOT1, 0x10004, 0, Words({1}));
                // Instance 1 uses slot 1. The context's GUID serves here as an effect that is not
                // the reverb.
                g_fakeOpenAL.SetValue(MIX_EAX50_SLOT1, 0x10002, 0, Guid(MIX_EAX50_CONTEXT));
            }
            EXPECT_EQ(GlobalReverb(Reverb(1)), c.m_want);
            // A slot once loaded is not loaded again, so the next case on this system needs the
            // slots as new to go through lock and load.
            MixTestResetOpenALEaxSlots();
        }
        Finish();
    }
}

TEST_F(MixOpenALEax, OlderGenerationsSendTheirListenerRecords) {
    struct Case {
        const char* m_name;
        std::vector<std::string> m_extensions;
        int32_t m_instance;
        MixGuid m_target;
        uint32_t m_muteProperty;
        const MixGuid* m_muteSet;
        size_t m_bytes;
    };
    const Case cases[] = {
        {"EAX 4, instance 0: slot 0, nothing to load", EAX4, 0, MIX_EAX40_SLOT0, 7, &MIX_EAX40_SOURCE, 112},
        {"EAX 3", EAX3, 0, MIX_EAX30_LISTENER, 7, &MIX_EAX30_BUFFER, 112},
        {"EAX 2", EAX2, 0, MIX_EAX20_LISTENER, 4, &MIX_EAX20_BUFFER, 56},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m_name);
        Start(c.m_extensions);
        TakeCalls();
        ASSERT_EQ(GlobalReverb(Reverb(c.m_instance)), MIX_OK);
        std::vector<std::string> calls = TakeCalls();
        // Every source, voices' and mix's, is muted once before the record goes.
        ASSERT_EQ(calls.size(), (size_t)Output()->m_sourceCount + 1);
        EXPECT_EQ(calls.front(), Text(true, *c.m_muteSet, c.m_muteProperty, Output()->m_sources[0].m_name, 4));
        EXPECT_EQ(calls.back(), Text(true, c.m_target, 1, 0, c.m_bytes));
        ASSERT_EQ(GlobalReverb(Reverb(c.m_instance)), MIX_OK);
        EXPECT_EQ(TakeCalls().size(), 1u);
        Finish();
    }
    // EAX 4's other instances load FX slots 2 and 3 with {effect, volume 0, lock 1, flags 1}.
    Start(EAX4);
    ASSERT_EQ(GlobalReverb(Reverb(2)), MIX_OK);
    // Here instance 2 lands in slot 3, one further than on EAX 5, where it takes slot 2.
    EXPECT_EQ(g_fakeOpenAL.m_values.at({std::string((const char*)MIX_EAX40_SLOT3.bytes, 16), 0x10001, 0}),
              Guid(MIX_EAX_REVERB_EFFECT) + Words({0, 1, 1}));
}

TEST_F(MixOpenALEax, VoicesSendTheirRecordsToEverySource) {
    Start(EAX4);
    TakeCalls();
    ChannelOpenAL* v = Voice();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->m_sourceCount, 1);
    const uint32_t s = v->m_sources[0]->m_name;
    // Taking its source, the voice resets it: slot 0 only, nothing occluded.
    std::vector<std::string> calls = TakeCalls();
    ASSERT_GE(calls.size(), 2u);
    // The slots are chosen first (two GUIDs, 32 bytes), then the record of 18 words, 72 bytes,
    // follows.
    EXPECT_EQ(calls[0], Text(true, MIX_EAX40_SOURCE, 27, s, 32));
    EXPECT_EQ(calls[1], Text(true, MIX_EAX40_SOURCE, 1, s, 72));
    std::vector<uint8_t> reset = g_fakeOpenAL.m_values.at({std::string((const char*)MIX_EAX40_SOURCE.bytes, 16), 1, s});
    EXPECT_EQ(reset, Words({0, 0, 0, 0, 0, 0, 0, Bits(0.25f), Bits(1.5f), Bits(1.0f), 0, Bits(1.0f), 0, Bits(1.0f), 0, 0,
                            0, 7}));

    // A record for instance 3 alone goes to FX slot 3; its own flag bits replace the source's.
    g_fakeOpenAL.SetValue(MIX_EAX40_SOURCE, 22, s, Words({0xF0}));
    MixChannelReverb record = MIX_CHANNEL_REVERB_DEFAULT;
    record.m_room = -600;
    // 0x20 picks the instance, the same FX slot 3 that global instance 2 loads on EAX 4; 0x5 holds
    // the record's own flags.
    record.m_flags = 0x20 | 0x5;
    ASSERT_EQ(v->SetReverbProperties(&record), MIX_OK);
    EXPECT_EQ(g_fakeOpenAL.m_values.at({std::string((const char*)MIX_EAX40_SOURCE.bytes, 16), 27, s}),
              Guid(MIX_EAX40_SLOT3) + Guid(MIX_EAX_NULL));
    std::vector<uint8_t> sent = LastSet(1);
    ASSERT_EQ(sent.size(), 72u);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 8, sent.begin() + 12), Words({(uint32_t)-600}));
    // The source's 0xF0 is kept and its low bits become 5, giving 0xF5. The flags read back below
    // are 0x25, so the source's other bits do not leak into the caller's record.
    EXPECT_EQ(std::vector<uint8_t>(sent.end() - 4, sent.end()), Words({0xF5}));
    MixChannelReverb back = {};
    ASSERT_EQ(v->GetReverbProperties(&back), MIX_OK);
    EXPECT_EQ(back.m_room, -600);
    EXPECT_EQ(back.m_flags, 0x20u | 0x5u);
    // Three instances at once are more than a source can send to.
    record.m_flags = 0x8 | 0x10 | 0x20;
    EXPECT_EQ(v->SetReverbProperties(&record), MIX_ERR_UNSUPPORTED);
    // A refused record is the output's failure.
    g_fakeOpenAL.m_refuse = {{true, 1}};
    record.m_flags = 0x8;
    EXPECT_EQ(v->SetReverbProperties(&record), MIX_ERR_OUTPUT_DRIVER);
}

TEST_F(MixOpenALEax, Eax5VoicesResetSpeakersSlotsAndRecord) {
    Start(EAX5);
    TakeCalls();
    ChannelOpenAL* v = Voice();
    ASSERT_NE(v, nullptr);
    const uint32_t s = v->m_sources[0]->m_name;
    // Reads what the fake now holds for this source. A property that was never sent makes at()
    // throw, which fails the test.
    auto value = [&](uint32_t property) {
        return g_fakeOpenAL.m_values.at({std::string((const char*)MIX_EAX50_SOURCE.bytes, 16), property, s});
    };
    const uint32_t muted = (uint32_t)MIX_EAX_MUTED;
    EXPECT_EQ(value(29), Words({1, muted, 2, muted, 3, muted, 4, muted, 5, muted, 7, muted, 8, muted, 9, muted}));
    EXPECT_EQ(value(27), Guid(MIX_EAX50_SLOT0) + Guid(MIX_EAX_NULL) + Guid(MIX_EAX_NULL) + Guid(MIX_EAX_NULL));
    std::vector<uint8_t> record = value(1);
    ASSERT_EQ(record.size(), 76u);
    EXPECT_EQ(std::vector<uint8_t>(record.end() - 8, record.end()), Words({23, Bits(1.0f)}));
    // Instances 1 and 3 address FX slots 1 and 3.
    MixChannelReverb r = MIX_CHANNEL_REVERB_DEFAULT;
    r.m_flags = 0x10 | 0x40 | 0x2;
    ASSERT_EQ(v->SetReverbProperties(&r), MIX_OK);
    // Chosen slots are packed to the front in rising order and the rest of the four entries are
    // null.
    EXPECT_EQ(value(27), Guid(MIX_EAX50_SLOT1) + Guid(MIX_EAX50_SLOT3) + Guid(MIX_EAX_NULL) + Guid(MIX_EAX_NULL));
    MixChannelReverb back = {};
    ASSERT_EQ(v->GetReverbProperties(&back), MIX_OK);
    EXPECT_EQ(back.m_flags, 0x10u | 0x40u | 0x2u);
}

TEST_F(MixOpenALEax, OcclusionGoesThroughTheVoiceRecordWithEaxAndTheGainWithout) {
    Start(EAX3);
    ChannelOpenAL* v = Voice();
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->Set3DOcclusion(0.5f, 0.75f), MIX_OK);
    MixChannelReverb back = {};
    ASSERT_EQ(v->GetReverbProperties(&back), MIX_OK);
    // The gain left by an occlusion of 0.5 is 1 - 0.5 = 0.5, or -602.06, cut to -602. The reverb's
    // 0.75 leaves 0.25, hence -1204 for the room.
    EXPECT_EQ(back.m_directHF, -602);  // 2000 x log10(0.5)
    // The shift rounds down: -602 >> 2 is -151, where a division by 4 would give -150.
    EXPECT_EQ(back.m_direct, -602 >> 2);
    EXPECT_EQ(back.m_room, -1204);  // 2000 x log10(0.25)
    Finish();
    // The plain level has no records at all: 2-D voices need 3-D, 3-D ones are unsupported.
    Start({});
    ChannelOpenAL* flat = Voice(MIX_MODE_2D);
    ChannelOpenAL* spatial = Voice(MIX_MODE_3D);
    MixChannelReverb r = MIX_CHANNEL_REVERB_DEFAULT;
    // Both voices lack reverb records here, so the differing results show that a 2-D voice is
    // turned away for its mode before support is considered.
    EXPECT_EQ(flat->SetReverbProperties(&r), MIX_ERR_NEEDS_3D);
    EXPECT_EQ(spatial->GetReverbProperties(&r), MIX_ERR_UNSUPPORTED);
}
