#include "Mixer/MixOutput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "Base/Rtl/Byte.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixerTestHooks.h"
#include "Mixer/MixTestUnits.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using namespace IMixer;

extern char** environ;

namespace {
// A polling device whose play cursor the test moves; it records the blocks it was given.
struct ProbeDevice {
    // Counted in frames, while the offsets recorded below are in bytes.
    uint32_t m_position = 0;
    std::vector<uint32_t> m_offsets;
    std::vector<uint8_t> m_ring;
};
// The callbacks receive only a MixOut, so they reach the probe through this pointer. It must be
// set before the first MixerPass and is valid only while the test that owns the probe runs.
ProbeDevice* s_probe;

MIX_RESULT ProbePosition(MixOut, uint32_t* frames) {
    *frames = s_probe->m_position;
    return MIX_OK;
}

// Hands out the range as one piece and leaves the second empty, so offset + length must stay
// inside the ring. Whole blocks of 1024 bytes at multiples of 1024 in a 4096-byte ring never wrap.
MIX_RESULT ProbeLock(MixOut, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    s_probe->m_offsets.push_back(offset);
    *p1 = s_probe->m_ring.data() + offset;
    *l1 = length;
    *p2 = nullptr;
    *l2 = 0;
    return MIX_OK;
}

// Reads the number after the first colon that follows the name; stod skips the padding before it
// and stops at the end of the number. The name must match sox's inner spacing exactly, and a
// missing one gives -1, which none of the expected values comes near.
double SoxField(const std::string& stat, const std::string& name) {
    size_t at = stat.find(name);
    if (at == std::string::npos) return -1;
    at = stat.find(':', at);
    return std::stod(stat.substr(at + 1));
}
}  // namespace

TEST(MixOutput, MixerPassCatchesUpToThePlayCursor) {
    HMixSystem system = MixTestNrtSystem(256);
    ProbeDevice probe;
    s_probe = &probe;
    // 256 frames x 4 bytes x 4 blocks.
    probe.m_ring.resize(256 * 4 * 4);
    OutputPolling output;
    output.m_system = system;
    output.m_state.m_output = &output;
    output.m_desc.m_getPosition = ProbePosition;
    output.m_desc.m_lock = ProbeLock;
    const uint32_t block = 256 * 4;  // bytes of a 16-bit stereo block
    ASSERT_EQ(output.MixerPass(), MIX_OK);
    EXPECT_TRUE(probe.m_offsets.empty());  // the cursor has not left block 0
    probe.m_position = 256 * 2 + 100;
    ASSERT_EQ(output.MixerPass(), MIX_OK);
    // Frame 612 lies in block 2 (612 / 256), so blocks 0 and 1 are behind the cursor and get
    // mixed, while the block being played is left alone.
    EXPECT_EQ(probe.m_offsets, (std::vector<uint32_t>{0, block}));
    probe.m_offsets.clear();
    probe.m_position = 256 + 7;  // a late wake: the cursor went round the ring
    ASSERT_EQ(output.MixerPass(), MIX_OK);
    // Frame 263 lies in block 1. Filling resumes at block 2, goes on through 3, wraps to 0 and
    // stops short of 1.
    EXPECT_EQ(probe.m_offsets, (std::vector<uint32_t>{2 * block, 3 * block, 0}));
    // Two blocks from the second pass and three from the third; the first pass mixed none.
    EXPECT_EQ(system->m_sampleClock.load(), 5u * 256);
    // The local output outlives the system released on the next line, so it drops its pointer
    // first.
    output.m_system = nullptr;
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixOutput, EachUpdateOfTheNonRealTimeOutputMixesOneBlock) {
    HMixSystem system = MixTestNrtSystem(1024);
    // This clock belongs to the library and not to the system, so only its advance is compared.
    uint64_t clock = MixLibrary().m_mixClock.load();
    for (int i = 0; i < 3; ++i) ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    EXPECT_EQ(system->m_sampleClock.load(), 3u * 1024);
    // 1024 frames at 48 kHz are 21.333 ms, added as 32.32 fixed point with carry.
    uint64_t advanced = MixLibrary().m_mixClock.load() - clock;
    // Three times 21.333 ms is 64 ms, but each step loses its fraction below 2^-32, so the sum
    // ends just under 64 and the whole part reads 63.
    EXPECT_EQ(advanced >> 32, 63u);
    EXPECT_NEAR((double)advanced / 4294967296.0, 64.0, 1e-6);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixOutput, MixerThreadRunsAPassPerUpdateWhileTheGraphChanges) {
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND), MIX_OK);
    ASSERT_EQ(MixSystemSetDspBufferSize(system, 256, 4), MIX_OK);
    ASSERT_EQ(MixSystemInit(system, 8, MIX_INIT_MIXER_FROM_UPDATE, nullptr), MIX_OK);
    MixTestTone tone = {440, 0.5, 48000, 0};
    DSPI* head = system->m_masterGroup->m_head;
    for (int i = 0; i < 20; ++i) {
        DSPI* unit = MixTestToneUnit(system, &tone);
        ASSERT_EQ(head->QueueConnect(unit, true, nullptr, nullptr), MIX_OK);  // carried out by the mixer
        ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
        // Without this wait the disconnect could be queued before the mixer had carried out the
        // connect.
        ASSERT_EQ(MixTestWaitMixerPass(system), MIX_OK);
        // No update follows the last round's disconnect, so the release comes straight after it.
        head->QueueDisconnect(unit);
    }
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

TEST(MixOutput, WavWriterWritesTheToneItMixed) {
    CTempDir dir;
    std::string path = dir.Path("tone.wav");
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_WAVWRITER_NRT), MIX_OK);
    // The WAV writer takes its file path through the last argument of init.
    ASSERT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, (void*)path.c_str()), MIX_OK);
    MixTestTone tone = {1000, 0.5, 48000, 0};
    ASSERT_EQ(system->m_masterGroup->m_head->QueueConnect(MixTestToneUnit(system, &tone), true, nullptr, nullptr),
              MIX_OK);
    const int updates = 47;
    for (int i = 0; i < updates; ++i) ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    // The release comes before the read, so the file is examined once the system writing it is
    // gone.
    ASSERT_EQ(MixTestRelease(system), MIX_OK);

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t data = updates * 1024 * 4;
    // 12 bytes of RIFF header, 8 + 40 of the fmt chunk and 8 of the data chunk header make 68.
    ASSERT_EQ(file.size(), 68u + data);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // A RIFF size leaves out its own first 8 bytes: 68 - 8 = 60, plus the data.
    EXPECT_EQ(ByteLoadLe32(&file[4]), data + 60);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(ByteLoadLe32(&file[16]), 40u);
    EXPECT_EQ(ByteLoadLe16(&file[20]), 1u);  // PCM
    EXPECT_EQ(ByteLoadLe16(&file[22]), 2u);
    EXPECT_EQ(ByteLoadLe32(&file[24]), 48000u);
    EXPECT_EQ(ByteLoadLe32(&file[28]), 192000u);
    EXPECT_EQ(ByteLoadLe16(&file[32]), 4u);
    EXPECT_EQ(ByteLoadLe16(&file[34]), 16u);
    // The extension size is zero although the chunk is 40 bytes long.
    EXPECT_EQ(ByteLoadLe16(&file[36]), 0u);
    EXPECT_EQ(std::string(file.begin() + 60, file.begin() + 64), "data");
    EXPECT_EQ(ByteLoadLe32(&file[64]), data);

    // An outside reader measures the left channel: 1 kHz, a mono tone of 0.5 panned to the
    // middle (x sqrt(0.5)), so an RMS of 0.25, for 47 blocks of 1024 frames.
    std::string stat;
    // sox prints its stat report on stderr, so that is the stream captured.
    RunProgram({"sox", path, "-n", "remix", "1", "stat"}, &stat, STDERR_FILENO);
    ASSERT_NE(stat.find("RMS"), std::string::npos) << stat;
    EXPECT_NEAR(SoxField(stat, "Length (seconds)"), 47 * 1024 / 48000.0, 1e-4);
    EXPECT_NEAR(SoxField(stat, "RMS     amplitude"), 0.25, 0.002);
    EXPECT_NEAR(SoxField(stat, "Rough   frequency"), 1000, 15);
}

TEST(MixOutput, WavWriterStopsCleanlyWhenTheFileIsFull) {
    CTempDir dir;
    std::string path = dir.Path("full.wav");
    // Room for three blocks of 4096 bytes and 100 bytes more. The fourth block does not fit and is
    // left out whole, yet all five updates must still return MIX_OK.
    MixTestSetWavDataLimit(3 * 1024 * 4 + 100);
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_WAVWRITER_NRT), MIX_OK);
    ASSERT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, (void*)path.c_str()), MIX_OK);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
    ASSERT_EQ(MixTestRelease(system), MIX_OK);
    // Reset before the file is checked, so a failed assertion there cannot leave the limit on for
    // later tests.
    MixTestSetWavDataLimit(0);
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t data = 3 * 1024 * 4;  // whole blocks only
    ASSERT_EQ(file.size(), 68u + data);
    EXPECT_EQ(ByteLoadLe32(&file[4]), data + 60);
    EXPECT_EQ(ByteLoadLe32(&file[64]), data);
}

TEST(MixOutput, NoSoundOutputReportsOneDriver) {
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND), MIX_OK);
    int32_t count = 0;
    // Driver queries need a chosen output but no MixSystemInit.
    ASSERT_EQ(MixSystemGetDriverCount(system, &count), MIX_OK);
    EXPECT_EQ(count, 1);
    char name[8];
    ASSERT_EQ(MixSystemGetDriverInfo(system, 0, name, sizeof name, nullptr), MIX_OK);
    // The name is cut to fill all eight bytes with no terminator, so the string is built with an
    // explicit length.
    EXPECT_EQ(std::string(name, 8), "NoSound ");
    EXPECT_EQ(MixSystemGetDriverInfo(system, 1, name, sizeof name, nullptr), MIX_ERR_BAD_PARAM);
    uint32_t caps = 0;
    int32_t lo = -1, hi = -1, mode = -1;
    ASSERT_EQ(MixSystemGetDriverCaps(system, 0, &caps, &lo, &hi, &mode), MIX_OK);
    EXPECT_EQ(caps, 0xFCu);
    EXPECT_EQ(mode, MIX_SPEAKERMODE_STEREO);
    EXPECT_EQ(MixSystemSetOutput(system, 3), MIX_ERR_PLUGIN_MISSING);
    EXPECT_EQ(MixTestRelease(system), MIX_OK);
}

namespace {
// Makes a new system for each call, because the registry is built with the first choice of output;
// m_registry is read only after that choice. The checks are EXPECT, as ASSERT cannot be used in a
// function that returns a value.
std::vector<std::string> RegisteredOutputs() {
    HMixSystem system = nullptr;
    EXPECT_EQ(MixSystemCreate(&system), MIX_OK);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_NOSOUND_NRT), MIX_OK);
    std::vector<std::string> names;
    int32_t count = 0;
    EXPECT_EQ(system->m_registry->CountOutputs(&count), MIX_OK);
    for (int32_t i = 0; i < count; ++i) {
        MixOutputDescription* desc = nullptr;
        EXPECT_EQ(system->m_registry->GetOutput(i, &desc), MIX_OK);
        // Copied into a string, so the names outlast the system released below.
        names.push_back(desc->m_name);
    }
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    return names;
}
}  // namespace

TEST(MixOutput, StandInOutputsTakeTheirPlacesOnlyWhenInstalled) {
    const std::vector<std::string> normal = {"QMix WASAPI Output", "QMix OpenAL Output",
                                             "QMix WavWriter Output - Non real-time", "QMix NoSound Output",
                                             "QMix NoSound Output - Non real-time"};
    EXPECT_EQ(RegisteredOutputs(), normal);
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    // A refused choice leaves the system usable: the WASAPI choice after these two still succeeds.
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_WINMM), MIX_ERR_PLUGIN_MISSING);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_ASIO), MIX_ERR_PLUGIN_MISSING);
    EXPECT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_WASAPI), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);

    MixTestInstallStandInOutputs(true);
    std::vector<std::string> installed = RegisteredOutputs();
    MixTestInstallStandInOutputs(false);
    const std::vector<std::string> want = {"QMix WinMM Output", "QMix WASAPI Output", "QMix ASIO Output",
                                           "QMix OpenAL Output", "QMix WavWriter Output - Non real-time",
                                           "QMix NoSound Output", "QMix NoSound Output - Non real-time"};
    EXPECT_EQ(installed, want);

    // Automatic choice stays with OpenAL (or no sound without a device), never WASAPI.
    int32_t type = -1;
    ASSERT_EQ(MixOutputDefaultType(&type), MIX_OK);
    EXPECT_TRUE(type == MIX_OUTPUT_OPENAL || type == MIX_OUTPUT_NOSOUND) << type;
}

TEST(MixOutput, DeviceOutputsDescribeTheSlotsTheyFill) {
    // Which operations each output offers decides how the core drives it.
    struct DescCase {
        MixOutputDescription* (*desc)();
        const char* name;
        int32_t type, polling;
        const char* slots;  // one letter per slot below: x filled, - empty
    };
    // getNumDrivers getDriverName getDriverCaps init close update getHandle getPosition lock
    // unlock getDriverInfo initEx getDriverCapsEx start stop, then the eight record slots.
    const DescCase cases[] = {
        {MixOutputDescWinMm, "QMix WinMM Output", MIX_OUTPUT_WINMM, 1, "xxxxx-xxx---- xx xx-xxxx-"},
        {MixOutputDescWasapi, "QMix WASAPI Output", MIX_OUTPUT_WASAPI, 0, "x---x-xxxxxxx xx xxxxxxx-"},
        {MixOutputDescAsio, "QMix ASIO Output", MIX_OUTPUT_ASIO, 0, "xxxxx-x------ xx xx-xxxxx"},
    };
    for (const DescCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MixOutputDescription& d = *c.desc();
        EXPECT_STREQ(d.m_name, c.name);
        EXPECT_EQ(d.m_version, 0x10100u);
        EXPECT_EQ(d.m_type, c.type);
        // Only WinMM polls, and it fills getPosition and lock, the two calls a MixerPass makes on
        // the probe above. ASIO fills neither.
        EXPECT_EQ(d.m_polling, c.polling);
        // The order here must match the letters in the table; a slot added or moved also shifts
        // the group breaks at 13 and 15.
        const void* slots[] = {(void*)d.m_getNumDrivers, (void*)d.m_getDriverName, (void*)d.m_getDriverCaps,
                               (void*)d.m_init, (void*)d.m_close, (void*)d.m_update, (void*)d.m_getHandle,
                               (void*)d.m_getPosition, (void*)d.m_lock, (void*)d.m_unlock, (void*)d.m_getDriverInfo,
                               (void*)d.m_initEx, (void*)d.m_getDriverCapsEx, (void*)d.m_start, (void*)d.m_stop,
                               (void*)d.m_recordGetNumDrivers, (void*)d.m_recordGetDriverInfo,
                               (void*)d.m_recordGetDriverCaps, (void*)d.m_recordStart, (void*)d.m_recordStop,
                               (void*)d.m_recordGetPosition, (void*)d.m_recordLock, (void*)d.m_recordUnlock};
        std::string got;
        for (size_t i = 0; i < sizeof slots / sizeof slots[0]; ++i) {
            // Breaks the string before start and before the first record slot, giving groups of
            // 13, 2 and 8 letters.
            if (i == 13 || i == 15) got += ' ';
            got += slots[i] ? 'x' : '-';
        }
        EXPECT_EQ(got, c.slots);
        EXPECT_FALSE(d.m_getDriverCapsEx2 || d.m_createSample || d.m_getSampleMaxChannels || d.m_postMix ||
                     d.m_reverbSetProperties);
    }
}
