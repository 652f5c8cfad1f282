/*
 * Runs the DirectSound output against a simulated machine: a DsTestMachine describes the card,
 * DsTestInstall puts it in place, and the mixer then talks to it as if it were the real library.
 * The simulated library logs its calls as text, and DsTestTakeCalls hands over that log and
 * empties it, so a test drains it first to see just what the next step causes. Buffers are
 * numbered from 1 in order of creation, which makes DsTestBufferCount the number of the newest
 * one. DsTestFail makes a named call return a chosen error. Tests that change the machine install
 * it before they create the system that should see it.
 */
#include "Mixer/MixOutputDs.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Mixer/MixDsRig.h"
#include "Mixer/MixPlugin.h"
#include "support/TempDir.h"

using namespace IMixer;

namespace {

// Returns the output types in registry order, which the caller relies on for its first and tail
// checks. An entry that cannot be read is skipped, and if the count cannot be had it stays 0 and
// the list is empty.
std::vector<int32_t> RegisteredTypes(HMixSystem system) {
    std::vector<int32_t> types;
    int32_t count = 0;
    system->m_registry->CountOutputs(&count);
    for (int32_t i = 0; i < count; ++i) {
        MixOutputDescription* desc = nullptr;
        if (system->m_registry->GetOutput(i, &desc) == MIX_OK) types.push_back(desc->m_type);
    }
    return types;
}

// A machine whose system folder holds the newer graphics library: DirectSound version 9.
struct Version9 {
    // The folder belongs to this object, so the tests keep it as a local for as long as the
    // machine made from it is in use.
    CTempDir dir;
    // A single byte is enough: the presence of the file is what marks version 9, not anything read
    // from it.
    Version9() { std::ofstream(dir.Path("d3d9.dll")) << "x"; }
    DsTestMachine Machine() const {
        DsTestMachine m = MixDsMachine();
        m.systemDirectory = dir.Path().c_str();
        return m;
    }
};

}  // namespace

TEST(MixDsRegistry, TheOutputIsThereOnlyWhereTheLibraryLoads) {
    // Start with no simulated library, so that the load fails and the output must be absent from
    // the registry and refused when asked for by type.
    DsTestUninstall();
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_DSOUND), MIX_ERR_PLUGIN_MISSING);
    std::vector<int32_t> types = RegisteredTypes(system);
    EXPECT_EQ(std::count(types.begin(), types.end(), MIX_OUTPUT_DSOUND), 0);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);

    DsTestInstall(MixDsMachine());
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_DSOUND), MIX_OK);
    EXPECT_STREQ(system->m_output->m_desc.m_name, "QMix DirectSound Output");
    EXPECT_EQ(system->m_output->m_desc.m_version, 0x10100u);
    EXPECT_EQ(system->m_output->m_desc.m_polling, 1);
    types = RegisteredTypes(system);
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types.front(), MIX_OUTPUT_DSOUND);  // first of the device outputs
    // Takes everything from OpenAL to the end, so the comparison fixes both the order and the
    // absence of further outputs after these four. If OpenAL were not registered the tail would be
    // empty and the comparison would fail.
    std::vector<int32_t> tail(std::find(types.begin(), types.end(), MIX_OUTPUT_OPENAL), types.end());
    EXPECT_EQ(tail, (std::vector<int32_t>{MIX_OUTPUT_OPENAL, MIX_OUTPUT_WAVWRITER_NRT, MIX_OUTPUT_NOSOUND,
                                          MIX_OUTPUT_NOSOUND_NRT}));
    // Choosing automatically still never lands on DirectSound here.
    int32_t chosen = -1;
    ASSERT_EQ(MixOutputDefaultType(&chosen), MIX_OK);
    EXPECT_TRUE(chosen == MIX_OUTPUT_OPENAL || chosen == MIX_OUTPUT_NOSOUND) << chosen;
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    DsTestUninstall();
}

TEST_F(MixDsTest, DriversLeaveOutTheDefaultEntry) {
    ASSERT_EQ(MixSystemCreate(&m_system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_DSOUND), MIX_OK);
    int32_t count = 0;
    ASSERT_EQ(MixSystemGetDriverCount(m_system, &count), MIX_OK);
    EXPECT_EQ(count, 2);
    // Four characters and the terminator: a longer driver name has to be cut to fit. Index 1 is
    // the second real card because the default entry is not counted, which leaves 0 and 1 as the
    // valid indexes and makes 2 a bad parameter.
    char name[5];
    uint8_t id[16] = {};
    ASSERT_EQ(MixSystemGetDriverInfo(m_system, 1, name, sizeof name, id), MIX_OK);
    EXPECT_STREQ(name, "Card");  // cut short, and terminated
    EXPECT_EQ(memcmp(id, MIX_DS_CARD2.bytes, 16), 0);
    EXPECT_EQ(MixSystemGetDriverInfo(m_system, 2, name, sizeof name, id), MIX_ERR_BAD_PARAM);
}

// One simulated card and what the mixer should report for it. The first group of numbers goes into
// the machine's caps, the want fields are compared with the answers of the two queries.
struct CapsCase {
    const char* what;
    uint32_t flags, free2d, max3d, free3d;
    bool version9;
    uint32_t wantCaps;
    int32_t wantMin, wantMax, want2d, want3d;
};
// Each row changes one thing that decides the report. With no free 2-D buffers the count becomes
// 32 instead of 0. An emulated driver loses its 3-D voices although 8 are free, and gets the wide
// 100 to 200000 range in place of the card's 8000 to 96000. A 3-D maximum of 201 is not believed,
// so the 8 free voices count as 0 and the hardware bit 0x1 is gone.
constexpr CapsCase CAPS_CASES[] = {
    {"3-D hardware", 0, 16, 64, 8, false, 0x1, 8000, 96000, 16, 8},
    {"no mixing buffers free", 0, 0, 64, 8, false, 0x1, 8000, 96000, 32, 8},
    {"emulated driver", DS_CAPS_EMULATED_DRIVER, 0, 64, 8, false, 0x2, 100, 200000, 32, 0},
    {"unbelievable 3-D count", 0, 16, 201, 8, false, 0x0, 100, 200000, 16, 0},
    {"version 9 formats", 0, 16, 0, 0, true, 0xFC, 100, 200000, 16, 0},
};

TEST_F(MixDsTest, CapabilitiesFollowTheCard) {
    Version9 v9;
    for (const CapsCase& c : CAPS_CASES) {
        SCOPED_TRACE(c.what);
        DsTestMachine m = c.version9 ? v9.Machine() : MixDsMachine();
        // The rate range and the other fixed values are the same for each row, so a different
        // range in the result comes from the mixer's own decision and not from the card.
        m.caps = {96, c.flags, 8000, 96000, 64, c.free2d, c.max3d, c.free3d};
        DsTestInstall(m);
        HMixSystem system = nullptr;
        ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_DSOUND), MIX_OK);
        uint32_t caps = 0;
        int32_t lo = 0, hi = 0, mode = 0, hw2d = 0, hw3d = 0, total = 0;
        ASSERT_EQ(MixSystemGetDriverCaps(system, 0, &caps, &lo, &hi, &mode), MIX_OK);
        ASSERT_EQ(MixSystemGetHardwareChannels(system, &hw2d, &hw3d, &total), MIX_OK);
        EXPECT_EQ(caps, c.wantCaps);
        EXPECT_EQ(lo, c.wantMin);
        EXPECT_EQ(hi, c.wantMax);
        EXPECT_EQ(hw2d, c.want2d);
        EXPECT_EQ(hw3d, c.want3d);
        EXPECT_EQ(total, c.want2d + c.want3d);
        // The query leaves nothing open.
        EXPECT_TRUE(MixDsHas(DsTestTakeCalls(), "Free(dsound.dll)"));
        EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    }
}

TEST_F(MixDsTest, SpeakerConfigurationBecomesTheSpeakerMode) {
    // Pairs of the card's speaker setting and the expected mode. 0x10008 has a bit set above the
    // low word and still gives 6, the same as DS_SPEAKER_7POINT1, while 9 is not recognised and
    // must leave the mode untouched.
    const struct {
        uint32_t config;
        int32_t mode;
    } cases[] = {{DS_SPEAKER_HEADPHONE, 2}, {DS_SPEAKER_MONO, 1},     {DS_SPEAKER_QUAD, 3},
                 {DS_SPEAKER_STEREO, 2},    {DS_SPEAKER_SURROUND, 4}, {DS_SPEAKER_5POINT1, 5},
                 {DS_SPEAKER_7POINT1, 6},   {0x10008, 6},             {9, 0}};  // 0: the caller's default stays
    for (const auto& c : cases) {
        SCOPED_TRACE(c.config);
        DsTestMachine m = MixDsMachine();
        m.speakerConfig = c.config;
        DsTestInstall(m);
        HMixSystem system = nullptr;
        ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_DSOUND), MIX_OK);
        int32_t mode = 0;
        uint32_t caps = 0;
        int32_t hw2d = 0, hw3d = 0, total = 0, lo = 0, hi = 0;
        mode = 0;
        // Straight through the slot, so the caller's default (0 here) shows when kept.
        ASSERT_EQ(system->m_output->m_desc.m_getDriverCapsEx2(&system->m_output->m_state, 0, &caps, &lo, &hi, &mode,
                                                             &hw2d, &hw3d, &total),
                  MIX_OK);
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    }
}

TEST_F(MixDsTest, TheRingHoldsAtLeastHalfASecond) {
    // Half a second at 48000 Hz is 24000 frames. Blocks of 1024 need 23.4, so 4 are raised to 24.
    // Ten blocks of 4096 are 40960 frames and stay as asked. Fifty blocks of 480 are exactly 24000
    // and are enough, but 49 are 23520 and become 50.
    const struct {
        uint32_t length;
        int32_t blocks, wantBlocks;
    } cases[] = {{1024, 4, 24}, {4096, 10, 10}, {480, 50, 50}, {480, 49, 50}};
    for (const auto& c : cases) {
        // Puts both numbers in the trace, so the two rows with length 480 can be told apart: 48050
        // and 48049.
        SCOPED_TRACE(c.length * 100 + (uint32_t)c.blocks);
        DsTestInstall(MixDsMachine());
        ASSERT_EQ(Open(c.length, c.blocks), MIX_OK);  // 48000 Hz, 16-bit stereo
        // The output remembers how many blocks it added to the request: 20 for the first row, 1
        // for the last, 0 where the request was already long enough.
        EXPECT_EQ(m_system->m_output->m_blockOffset, c.wantBlocks - c.blocks);
        DsTestBufferInfo mix = {};
        // No sound has been made yet, so the newest buffer is the mix buffer. Its size counts 4
        // bytes per frame: 1024 * 24 * 4 = 98304 for the first row.
        ASSERT_TRUE(DsTestBuffer(DsTestBufferCount(), &mix));
        EXPECT_EQ(mix.bytes, c.length * (uint32_t)c.wantBlocks * 4);
        EXPECT_TRUE(mix.playing && mix.looping);
        EXPECT_EQ(mix.frequency, 48000u);
        EXPECT_EQ(mix.volume, 0);
        EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
        m_system = nullptr;
    }
}

TEST_F(MixDsTest, InitFailuresCloseTheOutputWithTheirResult) {
    // The same generic error is injected at each step, so the result expected here depends on
    // which step failed and not on the error code.
    const struct {
        const char* call;
        MIX_RESULT want;
    } cases[] = {{"DirectSoundCreate8", MIX_ERR_OUTPUT_INIT},
                 {"Device.SetCooperativeLevel", MIX_ERR_OUTPUT_BUSY},
                 {"Device.CreateSoundBuffer", MIX_ERR_OUTPUT_BUFFER},
                 {"Buffer.SetFormat", MIX_ERR_OUTPUT_FORMAT},
                 {"Load.dsound.dll", MIX_ERR_OUTPUT_INIT},
                 {"Buffer.Play", MIX_ERR_OUTPUT_DRIVER}};  // the start: the core closes the system
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        DsTestInstall(MixDsMachine());
        ASSERT_EQ(MixSystemCreate(&m_system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_DSOUND), MIX_OK);
        // Set after the output is chosen, because choosing it also opens the library for its
        // queries; the fault is meant to strike MixSystemInit.
        DsTestFail(c.call, DS_ERR_GENERIC);
        EXPECT_EQ(MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), c.want);
        if (m_system->m_output) {
            EXPECT_FALSE(Ds()->m_device);
            EXPECT_FALSE(Ds()->m_loaded);
        }
        std::vector<std::string> calls = DsTestTakeCalls();
        // When the load itself fails there is nothing to free, so the attempt is the last entry in
        // the log. In the other cases freeing the library must come last, after whatever the
        // failed step had already created is released.
        const char* last = std::string(c.call) == "Load.dsound.dll" ? "Load(dsound.dll)" : "Free(dsound.dll)";
        EXPECT_EQ(calls.back(), last);  // nothing is left held
        EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
        m_system = nullptr;
    }
    // With the default entry left out of the driver list, this machine has no drivers at all, and
    // opening must fail although the library loads.
    DsTestMachine none = MixDsMachine();
    none.devices.resize(1);  // only the default entry
    DsTestInstall(none);
    EXPECT_EQ(Open(), MIX_ERR_OUTPUT_INIT);
}

TEST_F(MixDsTest, TheMixLandsInTheDeviceBuffer) {
    ASSERT_EQ(Open(), MIX_OK);
    // A constant level makes the result easy to judge: a frame of the ring is either this level or
    // silence, whatever the position in the sound.
    std::vector<int16_t> pcm(2 * 44100, 8000);  // one second of stereo at a constant level
    HMixSound sound = Sound(pcm.data(), (uint32_t)pcm.size() * 2, MIX_TEST_GAME_LOOP, 2);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    int32_t mixBuffer = 0;
    // Sounds made after the start add their own buffers: find the looping mix buffer.
    for (int32_t i = 1; i <= DsTestBufferCount(); ++i) {
        DsTestBufferInfo info = {};
        // Loop and size together identify it: 24 blocks of 1024 frames at 4 bytes is what the ring
        // becomes when four blocks are requested.
        if (DsTestBuffer(i, &info) && info.looping && info.bytes == 1024u * 24 * 4) mixBuffer = i;
    }
    DsTestAdvance(100);  // 4800 frames: the cursor is in block 4
    ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);
    ASSERT_EQ(MixTestWaitMixerPass(m_system), MIX_OK);
    std::vector<uint8_t> ring = DsTestBufferData(mixBuffer);
    // A frame counts as mixed within 2 of the level and as silent at exactly 0. Anything else is
    // counted in neither, so a damaged or half-written frame shows up as a shortfall in the sum
    // below.
    size_t mixed = 0, silent = 0;
    for (size_t f = 0; f + 4 <= ring.size(); f += 4) {
        // Puts each little-endian 16-bit sample together from its two bytes. The cast comes last,
        // since the shifted value is an int and would otherwise lose its sign.
        int16_t left = (int16_t)(ring[f] | ring[f + 1] << 8), right = (int16_t)(ring[f + 2] | ring[f + 3] << 8);
        EXPECT_EQ(left, right);
        if (left == 0) ++silent;
        else if (std::abs(left - 8000) <= 2) ++mixed;
    }
    EXPECT_EQ(mixed % 1024, 0u);  // whole blocks
    EXPECT_GE(mixed, 5u * 1024);
    EXPECT_EQ(mixed + silent, ring.size() / 4);
    ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixDsTest, WithoutAWindowTheDesktopIsUsedAndSamplesTakeGlobalFocus) {
    // Its address serves as a window handle; the output only has to see that it is not null.
    int ownWindow = 0;
    for (void* window : {(void*)nullptr, (void*)&ownWindow}) {
        SCOPED_TRACE(window ? "window" : "none");
        DsTestInstall(MixDsMachine());
        ASSERT_EQ(Open(1024, 4, window), MIX_OK);
        std::vector<std::string> calls = DsTestTakeCalls();
        EXPECT_TRUE(MixDsHas(calls, std::string("Device1.SetCooperativeLevel(") + (window ? "window" : "desktop") + ", 2)"));
        int16_t pcm[64] = {};
        HMixSound sound = Sound(pcm, sizeof pcm, MIX_DS_HW_2D);
        // The newest buffer is now the sample's, not the mix buffer. The global focus flag is
        // checked apart from the rest because it is the one bit that differs between the two
        // passes.
        DsTestBufferInfo info = {};
        ASSERT_TRUE(DsTestBuffer(DsTestBufferCount(), &info));
        EXPECT_EQ((info.flags & DS_BUFFER_GLOBAL_FOCUS) != 0, window == nullptr);
        EXPECT_EQ(info.flags & ~DS_BUFFER_GLOBAL_FOCUS, 0x100A0u | 0x40000 | 0x40);  // deferred location, pan
        ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
        EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
        m_system = nullptr;
    }
}

TEST_F(MixDsTest, VolumeAndPanBecomeMillibels) {
    Version9 v9;
    DsTestInstall(v9.Machine());
    ASSERT_EQ(Open(), MIX_OK);
    int16_t pcm16[64] = {};
    float pcmFloat[64] = {};
    HMixSound sound16 = Sound(pcm16, sizeof pcm16, MIX_DS_HW_2D);
    HMixSound soundFloat = Sound(pcmFloat, sizeof pcmFloat, MIX_DS_HW_2D, 1, MIX_FORMAT_PCMFLOAT);
    HMixChannel c16 = 0, cFloat = 0;
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound16, true, &c16), MIX_OK);
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, soundFloat, true, &cFloat), MIX_OK);
    ChannelDSound* v16 = Voice(c16);
    ChannelDSound* vFloat = Voice(cFloat);
    ASSERT_TRUE(v16 && vFloat);
    // Hundredths of a decibel, 2000 * log10(volume): 0.5 gives -602. A volume of 0.000001 would
    // give -12000 and is held at -10000. Silence is -10000 for the 16-bit voice but -8000 for the
    // float one.
    const struct {
        bool isFloat;
        float volume;
        int32_t want;
    } volumes[] = {{false, 1.0f, 0}, {false, 0.0f, -10000}, {true, 0.0f, -8000},
                   {false, 0.5f, -602}, {false, 0.000001f, -10000}};
    for (const auto& c : volumes) {
        SCOPED_TRACE(c.volume);
        ChannelDSound* v = c.isFloat ? vFloat : v16;
        DsTestTakeCalls();
        ASSERT_EQ(v->SetVolume(c.volume), MIX_OK);
        std::vector<std::string> calls = MixDsCalls(DsTestTakeCalls(), ".SetVolume(");
        ASSERT_EQ(calls.size(), 1u);
        // The brackets are part of the search, so that an expected 0 does not match the last digit
        // of -10000.
        EXPECT_NE(calls[0].find("(" + std::to_string(c.want) + ")"), std::string::npos) << calls[0];
    }
    // The louder side stays at full level and the other is lowered by 2000 * log10(1 - |pan|),
    // with the sign giving the side: 0.5 leaves half on the left, hence 602. At either end the
    // logarithm has no value and the limit of 10000 is used.
    const struct {
        float pan;
        int32_t want;
    } pans[] = {{-1.0f, -10000}, {0.0f, 0}, {1.0f, 10000}, {0.5f, 602}, {-0.5f, -602}};
    for (const auto& c : pans) {
        SCOPED_TRACE(c.pan);
        DsTestTakeCalls();
        ASSERT_EQ(v16->SetPan(c.pan, 1.0f), MIX_OK);
        std::vector<std::string> calls = MixDsCalls(DsTestTakeCalls(), ".SetPan(");
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_NE(calls[0].find("(" + std::to_string(c.want) + ")"), std::string::npos) << calls[0];
    }
}

TEST_F(MixDsTest, VoicesPlayDuplicatesOfTheSampleBuffer) {
    ASSERT_EQ(Open(), MIX_OK);
    int16_t pcm[64] = {};
    HMixSound sound = Sound(pcm, sizeof pcm, MIX_DS_HW_2D);
    // Read before anything plays, since each voice adds a buffer of its own and the count moves
    // on.
    int32_t sampleBuffer = DsTestBufferCount();
    DsTestTakeCalls();
    HMixChannel a = 0, b = 0;
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &a), MIX_OK);
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &b), MIX_OK);
    std::vector<std::string> calls = DsTestTakeCalls();
    std::vector<std::string> duplicates = MixDsCalls(calls, "DuplicateSoundBuffer(Buffer" + std::to_string(sampleBuffer) + ")");
    ASSERT_EQ(duplicates.size(), 2u);
    // Played on hardware voices (location 2), each on its own duplicate.
    const std::string first = "Buffer" + std::to_string(sampleBuffer + 1), second = "Buffer" + std::to_string(sampleBuffer + 2);
    EXPECT_TRUE(MixDsHas(calls, first + ".Play(0, 0x2)"));
    EXPECT_TRUE(MixDsHas(calls, second + ".Play(0, 0x2)"));
    ASSERT_EQ(MixChannelStop(a), MIX_OK);
    calls = DsTestTakeCalls();
    EXPECT_TRUE(MixDsHas(calls, first + ".Stop()"));
    EXPECT_TRUE(MixDsHas(calls, first + ".Release()"));
    ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixDsTest, SoftwareLocatedVoicesPlayInSoftware) {
    DsTestMachine m = MixDsMachine();
    m.caps.freeHwMixingStreamingBuffers = 0;
    DsTestInstall(m);
    ASSERT_EQ(Open(), MIX_OK);
    int16_t pcm[64] = {};
    // The loop mode has to be replaced, not added, so the off bit is cleared first. Looping shows
    // as 0x1 in the play flags next to 0x4 for software, where a hardware voice has 0x2.
    HMixSound sound = Sound(pcm, sizeof pcm, (MIX_DS_HW_2D & ~MIX_MODE_LOOP_OFF) | MIX_MODE_LOOP_NORMAL);
    DsTestTakeCalls();
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    EXPECT_EQ(MixDsCalls(DsTestTakeCalls(), ".Play(0, 0x5)").size(), 1u);  // software, looping
    ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixDsTest, ThreeDSettingsWaitForTheUpdateToCommitThem) {
    ASSERT_EQ(Open(), MIX_OK);
    int16_t pcm[64] = {};
    HMixSound sound = Sound(pcm, sizeof pcm, MIX_DS_HW_3D);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    ChannelDSound* voice = Voice(channel);
    ASSERT_TRUE(voice && voice->m_buffer3d);
    // A 3-D voice is placed by its position, so the pan call is refused.
    EXPECT_EQ(voice->SetPan(0.5f, 1.0f), MIX_ERR_FORMAT);
    // Sent now so that the log afterwards holds nothing but what the new position causes.
    ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);  // the first listener record
    DsTestTakeCalls();
    MixVector at{1, 2, 3};
    ASSERT_EQ(MixChannelSet3dAttributes(channel, &at, nullptr), MIX_OK);
    std::vector<std::string> set = MixDsCalls(DsTestTakeCalls(), ".SetAllParameters(");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_NE(set[0].find("pos 1 2 3,"), std::string::npos) << set[0];
    EXPECT_NE(set[0].find(", deferred)"), std::string::npos) << set[0];
    // The number of the 3-D buffer is taken from the logged call, which lets the test look at the
    // applied values without assuming how those buffers are numbered.
    int32_t number = 0;
    ASSERT_EQ(sscanf(set[0].c_str(), "3DBuffer%d.", &number), 1);
    Ds3DBufferParams applied = {};
    ASSERT_TRUE(DsTest3DBuffer(number, &applied));
    // The deferred call has been made, but the card still uses the old position; z turns to 3 only
    // after the update commits it.
    EXPECT_EQ(applied.position.z, 0.0f);
    ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);
    EXPECT_EQ(MixDsCalls(DsTestTakeCalls(), ".CommitDeferredSettings()").size(), 1u);
    ASSERT_TRUE(DsTest3DBuffer(number, &applied));
    EXPECT_EQ(applied.position.z, 3.0f);
    // Nothing changed since: no listener record, no commit.
    ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);
    EXPECT_TRUE(DsTestTakeCalls().empty());
    ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixDsTest, TwoListenersSendTheDefaultOrientationAndRecomputeVoices) {
    ASSERT_EQ(Open(), MIX_OK);
    // Set directly in the system. The listener is then given a position and direction far from the
    // default, so that sending the default below cannot be a coincidence.
    m_system->m_listenerCount = 2;
    MixVector facing{1, 0, 0}, up{0, 1, 0}, at{5, 0, 0};
    ASSERT_EQ(MixSystemSet3dListener(m_system, 0, &at, nullptr, &facing, &up), MIX_OK);
    int16_t pcm[64] = {};
    HMixSound sound = Sound(pcm, sizeof pcm, MIX_DS_HW_3D);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    DsTestTakeCalls();
    ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);
    std::vector<std::string> calls = DsTestTakeCalls();
    std::vector<std::string> listener = MixDsCalls(calls, "Listener1.SetAllParameters(");
    ASSERT_EQ(listener.size(), 1u);
    // With two listeners there is no single position to give the card, so it gets an origin
    // looking along z, not the (5, 0, 0) set above.
    EXPECT_NE(listener[0].find("pos 0 0 0, vel 0 0 0, fwd 0 0 1, up 0 1 0"), std::string::npos) << listener[0];
    // The first pass checks the update made above and the second checks the next one, when nothing
    // has moved. With one listener such an update makes no calls, but here the voice is still read
    // and written each time.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(MixDsCalls(calls, "3DBuffer").size(), 2u);  // read and sent again
        ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);
        calls = DsTestTakeCalls();
    }
    ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixDsTest, EightBitDataIsUnsignedOnTheCard) {
    ASSERT_EQ(Open(), MIX_OK);
    // Signed samples are moved up by 128: 0 becomes 0x80, 127 becomes 0xFF, -128 becomes 0x00 and
    // -1 becomes 0x7F. The values cover the middle and both ends of the range.
    const int8_t pcm[4] = {0, 127, -128, -1};
    HMixSound sound = Sound(pcm, sizeof pcm, MIX_DS_HW_2D, 1, MIX_FORMAT_PCM8);
    EXPECT_EQ(DsTestBufferData(DsTestBufferCount()), (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));
    ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixDsTest, SamplesTheCardCannotHoldAreRefused) {
    Version9 v9;
    DsTestInstall(v9.Machine());
    ASSERT_EQ(Open(), MIX_OK);
    // 96 bytes are a whole number of frames in each format used here: 32 of mono 24-bit and 12 of
    // stereo 32-bit. The refusals are therefore about the format and not the length.
    uint8_t data[96] = {};
    Sound(data, sizeof data, MIX_DS_HW_3D, 1, MIX_FORMAT_PCM24, 44100, MIX_ERR_FORMAT);
    Sound(data, sizeof data, MIX_DS_HW_3D, 2, MIX_FORMAT_PCM32, 44100, MIX_ERR_FORMAT);
    HMixSound wide = Sound(data, sizeof data, MIX_DS_HW_2D, 1, MIX_FORMAT_PCM24);  // fine in 2-D from version 9
    DsTestBufferInfo info = {};
    ASSERT_TRUE(DsTestBuffer(DsTestBufferCount(), &info));
    EXPECT_EQ(info.format.formatTag, DS_WAVE_EXTENSIBLE);
    EXPECT_EQ(info.format.channelMask, 0x3u);  // the stereo speaker mode's
    EXPECT_EQ(info.format.validBits, 24);
    ASSERT_EQ(MixSoundRelease(wide), MIX_OK);
    // Current and total start at 1 so that a value left unwritten is noticed, above all the total,
    // which is expected to be 0.
    uint32_t current = 1, peak = 0, total = 1;
    ASSERT_EQ(Desc().m_getSoundRam(State(), &current, &peak, &total), MIX_OK);
    EXPECT_EQ(current, 1024u * 24 * 4);  // the mix buffer stays
    // The peak keeps the released sample: 98304 bytes for the ring and 96 for the data make 98400,
    // while the current figure has gone back to 98304.
    EXPECT_EQ(peak, 1024u * 24 * 4 + 96);
    EXPECT_EQ(total, 0u);
}

TEST_F(MixDsTest, SampleLocksMapTheCardsRefusals) {
    ASSERT_EQ(Open(), MIX_OK);
    int16_t pcm[64] = {};
    HMixSound sound = Sound(pcm, sizeof pcm, MIX_DS_HW_2D);
    // Here the card's own error code picks the result, unlike the failures during start, where the
    // step does.
    const struct {
        DS_RESULT fault;
        MIX_RESULT want;
    } cases[] = {{DS_ERR_BUFFER_LOST, MIX_ERR_OUTPUT_DRIVER}, {DS_ERR_INVALID_PARAM, MIX_ERR_BAD_PARAM}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        DsTestFail("Buffer.Lock", c.fault);
        // Start with pointers and lengths that are not zero, so the check below proves that a
        // failed lock clears all four. A caller that ignored the result would otherwise write
        // through stale values.
        void *p1 = &pcm, *p2 = &pcm;
        uint32_t l1 = 1, l2 = 1;
        EXPECT_EQ(MixSoundLock(sound, 0, 16, &p1, &p2, &l1, &l2), c.want);
        EXPECT_TRUE(!p1 && !p2 && !l1 && !l2);
    }
    DsTestFail("Buffer.Lock", DS_OK);
    ASSERT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixDsTest, ASampleTheCardWillNotTakeIsNotHandedOut) {
    ASSERT_EQ(Open(), MIX_OK);
    int16_t pcm[64] = {};
    // The two faults strike on either side of the buffer's creation. When creating fails there is
    // nothing to undo, but when the unlock fails the buffer already exists and has to be released
    // again.
    const char* faults[] = {"Buffer.Unlock", "Device.CreateSoundBuffer"};
    const MIX_RESULT wants[] = {MIX_ERR_OUTPUT_DRIVER, MIX_ERR_OUTPUT_BUFFER};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(faults[i]);
        DsTestFail(faults[i], DS_ERR_GENERIC);
        EXPECT_EQ(Sound(pcm, sizeof pcm, MIX_DS_HW_2D, 1, MIX_FORMAT_PCM16, 44100, wants[i]), nullptr);
        DsTestFail(faults[i], DS_OK);
        // The memory count shows whether the failed sample was given back: 98304 bytes is the ring
        // alone. The peak and total may be passed as null when they are not wanted.
        uint32_t current = 0;
        ASSERT_EQ(Desc().m_getSoundRam(State(), &current, nullptr, nullptr), MIX_OK);
        EXPECT_EQ(current, 1024u * 24 * 4);  // only the mix buffer is held
    }
}
