// The ASIO output and its driver list over the recording ASIO stand-in: the sample
// conversions, the mix of a buffer switch through the speaker map, recording from the
// input channels, and how installed drivers are found, named and loaded.
#include "Mixer/MixOutputAsio.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"
#include "Mixer/MixTestFiles.h"
#include "Mixer/MixTestUnits.h"
#include "Platform/Asio/AsioTestHooks.h"

using namespace IMixer;

// Takes one value per sample type to the driver's bytes and back, checking the exact bytes, the
// strides and that neighbouring samples stay untouched.
TEST(MixAsio, EverySampleTypeConvertsBothWays) {
    struct TypeCase {
        int32_t type;
        float value;
        std::vector<uint8_t> bytes;  // what the driver gets for `value`
        float back;                  // what those bytes read back as
    };
    // Integer samples scale by the largest positive value and drop the fraction. For 16 bits, 0.5
    // * 32767 = 16383.5 becomes 16383, or 0x3FFF; -2.0 is first clamped to -1.0 and gives -32767,
    // or 0x8001. For 24 bits, -0.5 gives -4194303, or 0xC00001. The MSB rows hold the same numbers
    // with their bytes reversed.
    const std::vector<TypeCase> cases = {
        {ASIO_INT16_LSB, 0.5f, {0xFF, 0x3F}, 0.49997f},
        {ASIO_INT16_MSB, 0.5f, {0x3F, 0xFF}, 0.49997f},  // big-endian: swapped
        {ASIO_INT16_LSB, -2.0f, {0x01, 0x80}, -0.99997f},  // clamped to full scale
        {ASIO_INT24_LSB, 0.5f, {0xFF, 0xFF, 0x3F}, 0.5f},
        {ASIO_INT24_MSB, -0.5f, {0xC0, 0x00, 0x01}, -0.5f},
        {ASIO_INT32_LSB, 0.5f, {0xFF, 0xFF, 0xFF, 0x3F}, 0.5f},
        {ASIO_INT32_MSB, 0.5f, {0x3F, 0xFF, 0xFF, 0xFF}, 0.5f},
        {ASIO_FLOAT32_LSB, 0.5f, {0x00, 0x00, 0x00, 0x3F}, 0.5f},
        {ASIO_FLOAT32_MSB, 0.5f, {0x3F, 0x00, 0x00, 0x00}, 0.5f},
        {ASIO_FLOAT64_LSB, 0.5f, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, 0.5f},
        {ASIO_FLOAT64_MSB, 0.5f, {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}, 0.5f},
        // 32-bit words with 16 to 24 significant bits carry silence either way.
        {ASIO_INT32_LSB16, 0.5f, {0, 0, 0, 0}, 0.0f},
        {ASIO_INT32_LSB24, 0.5f, {0, 0, 0, 0}, 0.0f},
        {ASIO_INT32_MSB16, 0.5f, {0, 0, 0, 0}, 0.0f},
        {ASIO_INT32_MSB24, 0.5f, {0, 0, 0, 0}, 0.0f},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " value " << c.value);
        ASSERT_EQ((size_t)AsioSampleBytes(c.type), c.bytes.size());
        // Two frames of two mix channels: the second channel must be skipped by the stride.
        const float mix[4] = {c.value, 9.0f, c.value, 9.0f};
        // Filled with 0xAA so that a byte the conversion fails to write shows up, which matters
        // most for the types expected to write zeros.
        std::vector<uint8_t> buffer(2 * c.bytes.size(), 0xAA);
        // The 2 after the mix is the step between source samples and the last 2 is the frame
        // count. The driver's side is packed, one channel to a buffer, so the second frame follows
        // the first directly.
        AsioConvertToDriver(c.type, mix, 2, buffer.data(), 2);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + (long)c.bytes.size()), c.bytes);
        EXPECT_EQ(std::vector<uint8_t>(buffer.begin() + (long)c.bytes.size(), buffer.end()), c.bytes);
        // Here the stride applies to the output: one frame is written to back[0], and the 7.0 in
        // back[1] must survive because it belongs to another channel.
        float back[4] = {7.0f, 7.0f, 7.0f, 7.0f};
        std::vector<uint8_t> in = c.bytes;
        // Zero bytes would read as silence even through a working conversion, so the silent types
        // are fed nonzero bytes instead.
        if (c.back == 0.0f) std::fill(in.begin(), in.end(), 0x7F);  // any word reads as silence
        AsioConvertFromDriver(c.type, in.data(), back, 2, 1);
        EXPECT_NEAR(back[0], c.back, 1e-4);
        EXPECT_EQ(back[1], 7.0f);
    }
    // A type the standard does not define is left as the driver gave it.
    uint8_t untouched[4] = {1, 2, 3, 4};
    const float half = 0.5f;
    AsioConvertToDriver(5, &half, 1, untouched, 1);
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(untouched[3], 4);
}

namespace {
// Fills in a driver that can be listed and created. Tests change single fields afterwards to make
// it fail at a chosen stage; a null description stands for a driver registered without one.
AsioTestDriver Driver(const char* key, const char* classId, const char* description) {
    AsioTestDriver d = {};
    d.key = key;
    d.classId = classId;
    d.description = description;
    d.serverExists = true;
    return d;
}

class MixAsioOutput : public testing::Test {
protected:
    void SetUp() override {
        AsioTestReset();
        AsioTestDriver d = Driver("Stand-in", "{11111111-2222-3333-4444-555555555555}", "Stand-in ASIO");
        // The driver's buffers are numbered inputs first, so these two inputs put output channel n
        // at buffer 2 + n, which Out relies on.
        d.inputTypes = {ASIO_INT16_LSB, ASIO_INT16_LSB};
        d.outputTypes = {ASIO_FLOAT32_LSB, ASIO_INT16_LSB, ASIO_INT24_LSB, ASIO_INT16_MSB};
        AsioTestAdd(d);
        MixTestInstallStandInOutputs(true);
        ASSERT_EQ(MixSystemCreate(&m_system), MIX_OK);
        ASSERT_EQ(MixSystemSetOutput(m_system, MIX_OUTPUT_ASIO), MIX_OK);
        MixTestInstallStandInOutputs(false);  // the registry is made with the first choice
        // Makes the driver buffer 256 frames long, the figure behind the last frame checked (255)
        // and the recording length of two blocks.
        ASSERT_EQ(MixSystemSetDspBufferSize(m_system, 256, 4), MIX_OK);
    }
    void TearDown() override {
        EXPECT_EQ(MixTestRelease(m_system), MIX_OK);
        // Releasing the system must also have released the driver object; a count above zero means
        // the output kept a reference.
        EXPECT_EQ(AsioTestLiveDrivers(), 0);
        AsioTestReset();
    }
    void Init() {
        ASSERT_EQ(MixSystemInit(m_system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_OK);
        // Pending requests are carried out before the generator is connected to the master group's
        // head, so the graph is settled when the unit joins it.
        m_system->FlushRequests(true);
        ASSERT_EQ(m_system->m_masterGroup->m_head->QueueConnect(MixTestUnit(m_system, 2, &m_generator, "levels"), true,
                                                                nullptr, nullptr),
                  MIX_OK);
    }
    // Reads one output sample back as a float, so the tests can compare channels of different
    // types in the same terms. It looks at buffer half 0 only, which is why the tests that use it
    // switch to half 0.
    float Out(int32_t channel, int32_t frame) {
        const uint8_t* half = AsioTestBuffer(2 + channel, 0);
        float value = 0;
        // Must list the types in the order SetUp gives them to the driver, or the bytes are read
        // in the wrong format.
        int32_t type = std::vector<int32_t>{ASIO_FLOAT32_LSB, ASIO_INT16_LSB, ASIO_INT24_LSB, ASIO_INT16_MSB}[(size_t)channel];
        // The offset is the frame times the sample size: frame 255 of the 24-bit channel starts at
        // byte 765.
        AsioConvertFromDriver(type, half + (size_t)frame * (size_t)AsioSampleBytes(type), &value, 1, 1);
        return value;
    }

    HMixSystem m_system = nullptr;
    // One level for each mix channel, different in size and sign, so a swapped or doubled channel
    // cannot pass for the right one.
    MixTestGenerator m_generator = {{0.25f, -0.5f}, 0};
};
}  // namespace

TEST_F(MixAsioOutput, ABufferSwitchMixesOneDriverBufferIntoEveryChannelsType) {
    Init();
    EXPECT_EQ(m_system->m_outputRate, 48000);
    // The mix is float whatever the driver's types are; conversion to each channel's own type
    // happens in the buffer switch.
    EXPECT_EQ(m_system->m_outputFormat, (uint32_t)MIX_FORMAT_PCMFLOAT);
    ASSERT_EQ(m_system->m_asioChannelNameCount, 4);
    EXPECT_STREQ(m_system->m_asioChannelNames[3], "Out 4");
    ASSERT_TRUE(AsioTestBufferSwitch(0));
    // The first and last frame of the 256-frame buffer, to show that the switch fills all of it.
    for (int32_t frame : {0, 255}) {
        SCOPED_TRACE(frame);
        EXPECT_FLOAT_EQ(Out(0, frame), 0.25f);
        EXPECT_NEAR(Out(1, frame), -0.5f, 1e-4);
        // The driver's channels beyond the mix's two keep their silence.
        EXPECT_EQ(Out(2, frame), 0.0f);
        EXPECT_EQ(Out(3, frame), 0.0f);
    }
    // The map sends mix channel 1 to both, then silence (8) to the second.
    m_system->m_asioSpeakerMap[0] = 1;
    // The map is indexed by driver channel and holds the mix channel to play there. It is read at
    // each switch, so a change takes effect without another init.
    m_system->m_asioSpeakerMap[1] = 8;
    ASSERT_TRUE(AsioTestBufferSwitch(0));
    EXPECT_NEAR(Out(0, 10), -0.5f, 1e-6);
    EXPECT_EQ(Out(1, 10), 0.0f);
    std::vector<std::string> calls = AsioTestCalls();
    size_t ready = 0;
    for (const std::string& c : calls) ready += c == "OutputReady";
    EXPECT_EQ(ready, 3u);  // the notice at init, then once per switch
}

TEST_F(MixAsioOutput, DriverMessagesAreAnsweredAsTheHostSupportsThem) {
    Init();
    struct MessageCase {
        int32_t selector, value, reply;
    };
    // The first selector asks whether the message given as the value is handled. Its answer has to
    // agree with what the message itself gets: a buffer size change is reported as unsupported,
    // and sending one with 512 is answered with 0.
    const MessageCase cases[] = {
        {ASIO_MSG_SELECTOR_SUPPORTED, ASIO_MSG_RESET_REQUEST, 1},
        {ASIO_MSG_SELECTOR_SUPPORTED, ASIO_MSG_BUFFER_SIZE_CHANGE, 0},
        {ASIO_MSG_SELECTOR_SUPPORTED, 9, 1},
        {ASIO_MSG_SELECTOR_SUPPORTED, 10, 0},
        {ASIO_MSG_ENGINE_VERSION, 0, 2},
        {ASIO_MSG_SUPPORTS_TIME_INFO, 0, 1},
        {ASIO_MSG_BUFFER_SIZE_CHANGE, 512, 0},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selector << " " << c.value);
        EXPECT_EQ(AsioTestMessage(c.selector, c.value), c.reply);
    }
}

TEST_F(MixAsioOutput, RecordingFillsTwoBlocksOfInputAndStopsUnlessLooping) {
    Init();
    // 1024 stereo frames, twice the 512 the output records into. The length checked below comes
    // from the driver's two blocks of 256 and not from this sound.
    std::vector<int16_t> pcm(1024 * 2);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 2, 48000);
    HMixSound sound = nullptr;
    ASSERT_EQ(MixSystemCreateSound(m_system, (const char*)pcm.data(), MIX_TEST_GAME_MODE, &info, &sound), MIX_OK);
    Output* output = m_system->m_output;
    MixOut state = &output->m_state;
    // Recording is started through the output's own function table, past the public calls, so the
    // test has to set m_recording itself.
    ASSERT_EQ(output->m_desc.m_recordStart(state, 0, sound, false), MIX_OK);
    EXPECT_EQ(output->m_recordLength, 512u);
    output->m_recording = true;  // the core's mark
    // Each half gets its own left level, so the order of the blocks can be seen: 8192 / 32768 =
    // 0.25 in half 0 and 16384 / 32768 = 0.5 in half 1. The right side is -0.5 in both.
    for (int32_t half = 0; half < 2; ++half) {
        int16_t* left = (int16_t*)AsioTestBuffer(0, half);
        int16_t* right = (int16_t*)AsioTestBuffer(1, half);
        for (int32_t i = 0; i < 256; ++i) {
            left[i] = (int16_t)(8192 * (half + 1));
            right[i] = -16384;
        }
    }
    ASSERT_TRUE(AsioTestBufferSwitch(0));
    uint32_t position = 0;
    ASSERT_EQ(output->m_desc.m_recordGetPosition(state, &position), MIX_OK);
    EXPECT_EQ(position, 256u);
    ASSERT_TRUE(AsioTestBufferSwitch(1));
    ASSERT_EQ(output->m_desc.m_recordGetPosition(state, &position), MIX_OK);
    EXPECT_EQ(position, 0u);  // wrapped after the second switch
    EXPECT_FALSE(output->m_recording);  // and stopped: no loop
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    // Offsets and lengths are in bytes: 512 frames of two floats make 4096. Starting at 0 the
    // range does not wrap, so all of it comes in the first part.
    ASSERT_EQ(output->m_desc.m_recordLock(state, 0, 512 * 2 * 4, &p1, &p2, &l1, &l2), MIX_OK);
    ASSERT_EQ(l1, 4096u);
    // The recording is kept as interleaved floats, although both the driver's inputs and the sound
    // are 16-bit.
    const float* frames = (const float*)p1;
    EXPECT_FLOAT_EQ(frames[0], 0.25f);  // frame 0, left: the first switch's input
    EXPECT_FLOAT_EQ(frames[1], -0.5f);
    // Frame 300 is frame 44 of the second block, since 300 - 256 = 44.
    EXPECT_FLOAT_EQ(frames[2 * 300], 0.5f);  // frame 300: the second switch's
    // 4096 is the first offset past the recording, so it is refused and not wrapped to the start.
    EXPECT_EQ(output->m_desc.m_recordLock(state, 4096, 4, &p1, &p2, &l1, &l2), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
}

// Follows one driver list from building to destruction: which drivers it counts, how names are cut
// to a buffer, and how the current driver survives failed loads. The steps share that current
// driver, so their order matters.
TEST(MixAsioList, OnlyDriversWithAServerAreListedUnderTheirNames) {
    AsioTestReset();
    AsioTestAdd(Driver("Alpha", "{A0000000-0000-0000-0000-000000000001}", "Alpha ASIO"));
    AsioTestAdd(Driver("Beta", "{B0000000-0000-0000-0000-000000000002}", "Beta ASIO"));
    AsioTestAdd(Driver("Gamma Key", "{c0000000-0000-0000-0000-000000000003}", nullptr));
    AsioTestAdd(Driver("Delta", "{D0000000-0000-0000-0000-000000000004}", "A driver name of exactly forty character"));
    AsioTestDriver broken = Driver("Epsilon", "{E0000000-0000-0000-0000-000000000005}", "Epsilon ASIO");
    // Its server file exists but its object cannot be made. It still counts as listed, because
    // building the list does not create drivers; the failure shows only on load.
    broken.createFails = true;
    AsioTestAdd(broken);
    AsioTestDriver gone = Driver("Zeta", "{F0000000-0000-0000-0000-000000000006}", "Zeta ASIO");
    gone.serverExists = false;
    AsioTestAdd(gone);

    AsioDriverList* list = AsioDriverListCreate();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(AsioDriverListCount(list), 5);  // Zeta's server file is missing
    struct NameCase {
        int32_t id, size;
        const char* want;
    };
    // The size includes the terminator. With 32 there is room for 31 characters, so the
    // 40-character name becomes 28 characters and three dots. With 3 only two dots fit, and with 1
    // just the terminator.
    const NameCase names[] = {
        {0, 32, "Alpha ASIO"},
        {2, 32, "Gamma Key"},  // no description: the key's name
        {3, 32, "A driver name of exactly for..."},  // 28 characters and the dots
        {3, 3, ".."},  // too small for a cut: dots only
        {3, 1, ""},
    };
    for (const NameCase& c : names) {
        SCOPED_TRACE(testing::Message() << c.id << " size " << c.size);
        char buffer[64];
        // The fill lets the check at buffer[c.size] notice a terminator or dot written one place
        // too far.
        memset(buffer, 'x', sizeof buffer);
        ASSERT_EQ(AsioDriverListGetName(list, c.id, buffer, c.size), ASIO_OK);
        EXPECT_STREQ(buffer, c.want);
        EXPECT_EQ(buffer[c.size], 'x');  // nothing written past the size
    }
    char buffer[32];
    EXPECT_EQ(AsioDriverListGetName(list, 0, nullptr, 32), ASIO_LIST_ERR_BAD_PARAM);
    EXPECT_EQ(AsioDriverListGetName(list, 9, buffer, 32), ASIO_LIST_ERR_NOT_FOUND);

    CAsioDriver* driver = nullptr;
    EXPECT_EQ(AsioDriverListOpen(list, 0, nullptr), ASIO_LIST_ERR_BAD_PARAM);
    EXPECT_EQ(AsioDriverListOpen(list, 9, &driver), ASIO_LIST_ERR_NOT_FOUND);
    // Loading goes by the listed name and also opens the driver, so opening the same entry by its
    // number is then refused.
    ASSERT_TRUE(AsioDriverListLoad(list, "Alpha ASIO"));
    EXPECT_EQ(AsioDriverListOpen(list, 0, &driver), ASIO_LIST_ERR_ALREADY_OPEN);
    // A driver whose object cannot be made leaves the one before current.
    EXPECT_FALSE(AsioDriverListLoad(list, "Epsilon ASIO"));
    ASSERT_TRUE(AsioDriverListCurrentName(list, buffer));
    EXPECT_STREQ(buffer, "Alpha ASIO");
    // Zeta was left out when the list was built, so its name finds nothing to load.
    EXPECT_FALSE(AsioDriverListLoad(list, "Zeta ASIO"));
    AsioDriverInfo info = {};
    EXPECT_EQ(AsioHostInit(&info), ASIO_OK);
    // The driver reports its own name here, which differs from the listed "Alpha ASIO" it was
    // loaded by.
    EXPECT_STREQ(info.m_name, "Alpha");
    EXPECT_STREQ(info.m_errorMessage, "No ASIO Driver Error");
    EXPECT_EQ(AsioHostExit(), ASIO_OK);
    int32_t in = -1, out = -1;
    // After the exit no driver is current. The counts start at -1 each, so a sum of 0 shows that
    // the failing call cleared them.
    EXPECT_EQ(AsioHostGetChannels(&in, &out), ASIO_ERR_NOT_PRESENT);
    EXPECT_EQ(in + out, 0);
    AsioDriverListDestroy(list);
    // Epsilon's failed load must not have left an object behind either.
    EXPECT_EQ(AsioTestLiveDrivers(), 0);
    AsioTestReset();
}

TEST(MixAsioList, ADriverThatRefusesInitFailsTheOutputAndIsReleased) {
    AsioTestReset();
    AsioTestDriver d = Driver("Refuser", "{12345678-0000-0000-0000-000000000001}", "Refuser ASIO");
    // Unlike createFails, this lets the object be made and then refuse to start, so the output
    // holds a driver it has to give back.
    d.initFails = true;
    d.outputTypes = {ASIO_INT16_LSB, ASIO_INT16_LSB};
    AsioTestAdd(d);
    MixTestInstallStandInOutputs(true);
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_ASIO), MIX_OK);
    MixTestInstallStandInOutputs(false);  // the registry is made with the first choice
    EXPECT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_ERR_OUTPUT_INIT);
    // Checked before the system is released: the failed init must let go of the driver itself.
    EXPECT_EQ(AsioTestLiveDrivers(), 0);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    AsioTestReset();

    // Without any driver the output has nothing to offer.
    MixTestInstallStandInOutputs(true);
    // The reset above emptied the driver list, so this second system finds ASIO with nothing
    // installed.
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_ASIO), MIX_OK);
    MixTestInstallStandInOutputs(false);  // the registry is made with the first choice
    int32_t count = -1;
    // Counting succeeds and gives 0, so an empty list is an ordinary answer; only the init that
    // needs a driver fails.
    EXPECT_EQ(MixSystemGetDriverCount(system, &count), MIX_OK);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_ERR_OUTPUT_INIT);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}
