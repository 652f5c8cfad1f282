/*
 * Drives the DirectSound sound device against a simulated DirectSound machine, which records the
 * library calls it receives as text and can be told to fail a named call. A test installs a
 * machine, starts the device, calls it, then compares the recorded calls, the flags and bytes of
 * the buffers made, or the device's own counters with expected values. The device is one shared
 * object that outlives the tests, so settings, limits and an installed machine carry over unless
 * they are put back. Startup has to follow the installation, and the log is emptied before the
 * calls under test.
 */
#include "Engine/Sound/SndDevice.h"

#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndReverb.h"

#include <gtest/gtest.h>

#include "Platform/DSound/DSoundTestHooks.h"
#include "support/ByteWriter.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

// The sound settings the device reads, as each test sets them (the device is linked without
// the rest of the sound system).
namespace {
// Read through the functions below at the time of the call, so a test can change the mode between
// two sounds. In these tests mode 2 keeps sounds in software, mode 1 lets duplicates of 3-D sounds
// go to hardware, and mode 0 also puts new streams and flat duplicates there.
int s_voiceMode = 2;
int s_quality = 2;
// Its address serves as the window handle; the value is not used.
int s_window;
void* s_windowHandle = &s_window;
}  // namespace
int SndGetVoiceMode() { return s_voiceMode; }
int SndGetQuality() { return s_quality; }
void* SndGetWindow() { return s_windowHandle; }

namespace {

const DsGuid NO_VIRTUALIZATION = DsGuidMake(0xC241333F, 0x1C1B, 0x11D2, 0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA);
const DsGuid EAX2_LISTENER = DsGuidMake(0x0306A6A8, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const DsGuid EAX2_BUFFER = DsGuidMake(0x0306A6A7, 0xB224, 0x11D2, 0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22);
const DsGuid EAX3_LISTENER = DsGuidMake(0xA8FA6882, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const DsGuid EAX3_BUFFER = DsGuidMake(0xA8FA6881, 0xB476, 0x11D3, 0xBD, 0xB9, 0x00, 0xC0, 0xF0, 0x2D, 0xDF, 0x87);
const DsGuid EAX4_CONTEXT = DsGuidMake(0x1D4870AD, 0x0DEF, 0x43C0, 0xA4, 0x0C, 0x52, 0x36, 0x32, 0x29, 0x63, 0x42);
const DsGuid EAX4_SOURCE = DsGuidMake(0x1B86B823, 0x22DF, 0x4EAE, 0x8B, 0x3C, 0x12, 0x78, 0xCE, 0x54, 0x42, 0x27);
const DsGuid EAX4_SLOTS[] = {
    DsGuidMake(0xC4D79F1E, 0xF1AC, 0x436B, 0xA8, 0x1D, 0xA7, 0x38, 0xE7, 0x04, 0x54, 0x69),
    DsGuidMake(0x08C00E96, 0x74BE, 0x4491, 0x93, 0xAA, 0xE8, 0xAD, 0x35, 0xA4, 0x91, 0x17),
    DsGuidMake(0x1D433B88, 0xF0F6, 0x4637, 0x91, 0x9F, 0x60, 0xE7, 0xE0, 0x6B, 0x5E, 0xDD),
    DsGuidMake(0xEFFF08EA, 0xC7D8, 0x44AB, 0x93, 0xAD, 0x6D, 0xBD, 0x5F, 0x91, 0x00, 0x64),
};
// A property set counts towards an EAX level when it can be both read and written, so the complete
// sets carry both bits.
constexpr uint32_t BOTH = DS_PROPERTY_GET | DS_PROPERTY_SET;

// Which EAX versions the sound card's property sets offer.
std::vector<DsTestProperty> EaxSets(int version) {
    // Versions are cumulative and the order is fixed: version 3 gives the two EAX 2 sets at
    // indexes 0 and 1 and the two EAX 3 sets at 2 and 3. A test below changes entry 2 by index, so
    // inserting a set earlier would make it change the wrong one.
    std::vector<DsTestProperty> sets;
    if (version >= 2) sets.insert(sets.end(), {{EAX2_LISTENER, 1, BOTH}, {EAX2_BUFFER, 1, BOTH}});
    if (version >= 3) sets.insert(sets.end(), {{EAX3_LISTENER, 1, BOTH}, {EAX3_BUFFER, 1, BOTH}});
    if (version >= 4) {
        sets.push_back({EAX4_CONTEXT, 1, BOTH});
        for (const DsGuid& slot : EAX4_SLOTS) sets.push_back({slot, 0x10001, BOTH});
        sets.push_back({EAX4_SOURCE, 1, BOTH});
    }
    return sets;
}

// With eax 0 the machine has no property sets, which the device must report as level 0.
DsTestMachine Machine(int eax) {
    DsTestMachine m;
    m.devices = {{"Primary Sound Driver", false, {}},
                 {"Card", true, DsGuidMake(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)}};
    m.properties = EaxSets(eax);
    return m;
}

// Block align is channels x 2 because samples are 16 bits wide. The defaults give 2 bytes per
// frame and 22050 x 2 = 44100 bytes per second, so a 4000-byte buffer holds 2000 frames.
WAVEFORMATEX Format(uint16_t channels = 1, uint32_t rate = 22050) {
    WAVEFORMATEX f{};
    f.wFormatTag = 1;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = uint16_t(channels * 2);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    f.wBitsPerSample = 16;
    return f;
}

// Matches any substring, so the needle needs enough punctuation: ".Set(" finds a property write
// but not ".SetVolume(".
bool HasCall(const std::vector<std::string>& calls, const std::string& part) {
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(part) != std::string::npos; });
}

// Two upper-case digits per byte, the form in which the log shows written data; h has room for the
// two digits and the terminator.
std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string s;
    for (uint8_t b : bytes) {
        char h[3];
        snprintf(h, sizeof h, "%02X", b);
        s += h;
    }
    return s;
}

// The device on an installed DirectSound machine, started with software voices.
class SndDs : public testing::Test {
protected:
    void SetUp() override { Start(Machine(3)); }
    // Shutdown comes before the uninstall so that the device releases its objects while the
    // simulated library is still there. The rest restores the defaults, because the device and the
    // settings above are shared with the next test.
    void TearDown() override {
        m_device->Shutdown();
        DsTestUninstall();
        s_voiceMode = 2;
        s_quality = 2;
        s_windowHandle = &s_window;
        m_device->SetEaxLevelLimit(5);
        m_device->SetOption(256);
        m_device->SetForceStereo(0);
    }
    // Shuts down first because SetUp has already started the device on another machine. The
    // startup calls are thrown away at the end, so a test that wants to see them must call
    // Initialize itself.
    void Start(const DsTestMachine& machine) {
        m_device->Shutdown();
        DsTestInstall(machine);
        ASSERT_EQ(m_device->Initialize(), 1);
        DsTestTakeCalls();
    }
    // Buffers are numbered from 1 in the order they are made, so the count is also the number of
    // the newest one.
    DsTestBufferInfo Last() {
        DsTestBufferInfo info{};
        EXPECT_TRUE(DsTestBuffer(DsTestBufferCount(), &info));
        return info;
    }
    CSndDevice* m_device = SndDsDevice();
};

}  // namespace

// Uses plain TEST because the fixture would install a machine first, while the opening check needs
// none. It therefore has to uninstall the machine itself at the end.
TEST(SndDsStart, FailsWithoutTheLibraryOrAWindow) {
    EXPECT_EQ(SndDsDevice()->Initialize(), 0);  // no DirectSound library on this system
    DsTestInstall(Machine(0));
    s_windowHandle = nullptr;
    EXPECT_EQ(SndDsDevice()->Initialize(), 0);
    s_windowHandle = &s_window;
    DsTestFail("Device.CreateSoundBuffer", DS_ERR_GENERIC);  // no primary buffer in either form
    EXPECT_EQ(SndDsDevice()->Initialize(), 0);
    std::vector<std::string> calls = DsTestTakeCalls();
    // A normal start describes its buffer with 36 bytes; the 20-byte description is the shorter
    // form tried when creation is refused. Flags 0x11 ask for a primary buffer with 3-D control,
    // 0x1 for one without.
    EXPECT_TRUE(HasCall(calls, "size 20, flags 0x11"));
    // The comma is needed: without it the text would also match the 0x11 call checked above.
    EXPECT_TRUE(HasCall(calls, "size 20, flags 0x1,"));
    // A start that fails after loading the library must unload it again.
    EXPECT_TRUE(HasCall(calls, "Free(dsound.dll)"));
    DsTestUninstall();
}

TEST_F(SndDs, StartsWithThePrimaryBufferListenerAndChannelCounts) {
    Start(Machine(0));
    m_device->Shutdown();
    DsTestInstall(Machine(0));
    // Forcing stereo is what puts SetSpeakerConfig(4) into the expected calls; TearDown turns it
    // off again.
    m_device->SetForceStereo(1);
    // Called directly rather than through Start, which would drop the calls compared below.
    ASSERT_EQ(m_device->Initialize(), 1);
    std::vector<std::string> calls = DsTestTakeCalls();
    // The order is part of the check. The distance factor 0.0254 is metres per inch, and the byte
    // rates follow from the formats: 44100 x 4 = 176400 for the stereo primary buffer, 44100 x 2 =
    // 88200 for the small mono one.
    const char* const EXPECTED[] = {
        "Load(dsound.dll)",
        "DirectSoundCreate8(default)",
        "Device1.GetSpeakerConfig()",
        "Device1.SetSpeakerConfig(4)",
        "Device1.SetCooperativeLevel(window, 2)",
        "Device1.CreateSoundBuffer(size 36, flags 0x11, 0 bytes, no format) -> Buffer1",
        "Buffer1.QueryInterface(3DListener)",
        "Listener1.SetDistanceFactor(0.0254, deferred)",
        "Listener1.SetRolloffFactor(1, deferred)",
        "Buffer1.SetFormat(tag 1, 2 ch, 44100 Hz, 16 bits, align 4, 176400 B/s)",
        "Buffer1.Play(0, 0x1)",
        "Device1.CreateSoundBuffer(size 36, flags 0x100b4, 16 bytes, tag 0x1, 1 ch, 44100 Hz, 16 bits, align 2, "
        "88200 B/s) -> Buffer2",
    };
    // Compares just the beginning of the log, as more calls may follow; the size check keeps the
    // loop inside it.
    ASSERT_GE(calls.size(), std::size(EXPECTED));
    for (size_t i = 0; i < std::size(EXPECTED); ++i) EXPECT_EQ(calls[i], EXPECTED[i]);
    EXPECT_EQ(m_device->GetChannelCount3d(), 256);  // the machine never runs out of voices
    EXPECT_EQ(m_device->GetChannelCount2d(), 256);
    EXPECT_EQ(m_device->GetEaxLevel(), 0);
    EXPECT_STREQ(m_device->GetDeviceName(), "Unknown Device");
    // Buffers made while starting up must not stay in the hardware voice count.
    EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 0);
}

TEST_F(SndDs, SpeakerLayoutFollowsTheConfiguration) {
    const std::pair<uint32_t, int> CASES[] = {{DS_SPEAKER_STEREO, 0}, {DS_SPEAKER_QUAD, 1}, {DS_SPEAKER_SURROUND, 2},
                                              {DS_SPEAKER_5POINT1, 3}, {DS_SPEAKER_7POINT1, 4},
                                              {0x00050000 | DS_SPEAKER_5POINT1, 3}};  // geometry in the high word
    for (auto [config, layout] : CASES) {
        SCOPED_TRACE(config);
        DsTestMachine m = Machine(0);
        // Has to be set before Start, which installs the machine and then initializes the device
        // on it.
        m.speakerConfig = config;
        Start(m);
        EXPECT_EQ(m_device->GetSpeakerLayout(), layout);
    }
}

// The level found is the highest version whose every property set answers both ways, within
// the limit; reverb is written with at most the EAX 3 record.
TEST_F(SndDs, EaxProbeAnswersTheHighestFullVersion) {
    struct Case {
        int offered, limit, level;
        const DsGuid* reverbSet;
        uint32_t reverbBytes;
    };
    // Offered 4 with limit 5 reports level 4 but still writes reverb to the EAX 3 listener.
    // Offered 4 with limit 3 reports 3, and offered 3 with limit 2 falls back to the 56-byte EAX 2
    // record.
    const Case CASES[] = {
        {0, 5, 0, nullptr, 0},         {2, 5, 2, &EAX2_LISTENER, 56}, {3, 5, 3, &EAX3_LISTENER, 112},
        {4, 5, 4, &EAX3_LISTENER, 112}, {4, 3, 3, &EAX3_LISTENER, 112}, {3, 2, 2, &EAX2_LISTENER, 56},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << "offered " << c.offered << " limit " << c.limit);
        // The limit must be in place before Start, because the level is settled during startup.
        m_device->SetEaxLevelLimit(c.limit);
        Start(Machine(c.offered));
        EXPECT_EQ(m_device->GetEaxLevel(), c.level);
        SndReverbProps props{};
        m_device->SetReverbEnvironment(&props);
        std::vector<std::string> calls = DsTestTakeCalls();
        if (!c.reverbSet) {
            EXPECT_FALSE(HasCall(calls, ".Set("));
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        std::string prefix = ".Set(" + DsTestGuidText(*c.reverbSet) + ", 0x1, ";
        ASSERT_NE(calls[0].find(prefix), std::string::npos) << calls[0];
        // What follows the prefix is the data in hex and one closing bracket, hence the - 1. At
        // two digits per byte, 112 bytes must leave 224 digits.
        EXPECT_EQ(calls[0].size() - calls[0].find(prefix) - prefix.size() - 1, c.reverbBytes * 2);
    }
}

TEST_F(SndDs, AnEaxSetWithoutReadBackDoesNotCount) {
    DsTestMachine m = Machine(2);
    // EAX 3 can be written here but not read, and its buffer set is complete, so the missing read
    // access alone must bring the level down to 2.
    m.properties.push_back({EAX3_LISTENER, 1, DS_PROPERTY_SET});
    m.properties.push_back({EAX3_BUFFER, 1, BOTH});
    Start(m);
    EXPECT_EQ(m_device->GetEaxLevel(), 2);
}

// The EAX 3 reverb record, value by value.
TEST_F(SndDs, ReverbRecordPinsItsLayout) {
    SndReverbProps p{.room = -1000, .roomHF = -100, .roomLF = -10, .roomRolloffFactor = 0.5f, .decayTime = 1.49f,
                     .decayHFRatio = 0.83f, .decayLFRatio = 1.0f, .reflections = -2602, .reflectionsDelay = 0.007f,
                     .reflectionsPan = {1, 2, 3}, .echoTime = 0.25f, .echoDepth = 0.0f, .modulationTime = 0.25f,
                     .modulationDepth = 0.0f, .reverb = 200, .reverbDelay = 0.011f, .reverbPan = {4, 5, 6},
                     .environmentDiffusion = 1.0f, .airAbsorptionHF = -5.0f};
    m_device->SetReverbEnvironment(&p);
    // 28 values of four bytes, 112 in total. Environment 0, size 7.5, the two references and flags
    // 0x20 have no field in the properties above, so the device supplies them. The room rolloff
    // moves from near the front of the properties to the next-to-last place.
    std::vector<uint8_t> want =
        CByteWriter()
            .U32(0).F32(7.5f).F32(1.0f)                                      // environment, size, diffusion
            .U32(uint32_t(-1000)).U32(uint32_t(-100)).U32(uint32_t(-10))     // room, HF, LF
            .F32(1.49f).F32(0.83f).F32(1.0f)                                 // decay time, HF and LF ratios
            .U32(uint32_t(-2602)).F32(0.007f).F32(1).F32(2).F32(3)           // reflections, delay, pan
            .U32(200).F32(0.011f).F32(4).F32(5).F32(6)                       // reverb, delay, pan
            .F32(0.25f).F32(0.0f).F32(0.25f).F32(0.0f).F32(-5.0f)            // echo, modulation, air absorption
            .F32(5000.0f).F32(250.0f).F32(0.5f).U32(0x20)                    // references, room rolloff, flags
            .Vec();
    std::vector<std::string> calls = DsTestTakeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "PropertySet1.Set(" + DsTestGuidText(EAX3_LISTENER) + ", 0x1, " + Hex(want) + ")");
}

TEST_F(SndDs, ARefusedReverbWriteEndsReverbUntilTheNextStart) {
    DsTestMachine m = Machine(3);
    // The set still answers as readable and writable, so the probe accepts level 3 and the refusal
    // first shows when reverb is written.
    m.properties[2].setResult = DS_ERR_GENERIC;  // the EAX 3 listener set
    Start(m);
    SndReverbProps props{};
    m_device->SetReverbEnvironment(&props);
    // Discards the calls of the refused first write, so that the check below sees the second
    // attempt alone.
    DsTestTakeCalls();
    m_device->SetReverbEnvironment(&props);
    EXPECT_FALSE(HasCall(DsTestTakeCalls(), ".Set("));
}

// How a buffer is made: its flags, its 3-D algorithm and whether it counts as hardware.
TEST_F(SndDs, CreateSoundChoosesFlagsByPlayFlagsVoiceModeAndQuality) {
    struct Case {
        uint32_t flags;
        int voiceMode, quality;
        uint32_t want;
        const DsGuid* algorithm;
        int hardware;
    };
    const DsGuid ZERO{};
    // The flags add up from 0x8088, a plain software sound. Pan and frequency add 0x40 and 0x20,
    // streaming adds 0x10000, and 3-D adds 0x20010, giving 0x28098. Hardware replaces 0x8 with
    // 0x4. The no-virtualization algorithm is expected for the software 3-D sound at quality 2,
    // not at 3 or 5.
    const Case CASES[] = {
        {0, 2, 2, 0x8088, &ZERO, 0},
        {SND_FLAG_PAN | SND_FLAG_FREQUENCY, 2, 2, 0x80E8, &ZERO, 0},
        {SND_FLAG_STREAMING, 2, 2, 0x18088, &ZERO, 0},
        {SND_FLAG_STREAMING, 0, 2, 0x18084, &ZERO, 1},
        {SND_FLAG_3D | SND_FLAG_PAN, 2, 2, 0x28098, &NO_VIRTUALIZATION, 0},  // positional: no pan
        {SND_FLAG_3D, 2, 3, 0x28098, &ZERO, 0},
        {SND_FLAG_3D, 2, 5, 0x28098, &ZERO, 0},
        {SND_FLAG_3D | SND_FLAG_STREAMING, 0, 0, 0x38094, &ZERO, 1},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " mode " << c.voiceMode << " q " << c.quality);
        s_voiceMode = c.voiceMode;
        s_quality = c.quality;
        WAVEFORMATEX format = Format();
        SndDeviceSound* sound = m_device->CreateSound(c.flags, &format, 4000, nullptr);
        ASSERT_NE(sound, nullptr);
        DsTestBufferInfo info = Last();
        EXPECT_EQ(info.flags, c.want);
        EXPECT_TRUE(DsGuidEqual(info.algorithm3d, *c.algorithm));
        EXPECT_EQ(m_device->GetHardwareVoicesInUse(), c.hardware);
        m_device->ReleaseSound(sound);
        // Releasing must give the hardware voice back, or later sounds would run into the limit
        // too early.
        EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 0);
    }
}

TEST_F(SndDs, CreateSoundWithDataFillsTheBuffer) {
    std::vector<uint8_t> data(1000);
    // The byte wraps at 256, so index 37 holds 259 - 256 = 3. As 7 and 256 share no factor, the
    // pattern repeats after 256 bytes, and a copy shifted by less than that would show.
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
    WAVEFORMATEX format = Format();
    SndDeviceSound* sound = m_device->CreateSound(0, &format, uint32_t(data.size()), data.data());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(DsTestBufferData(DsTestBufferCount()), data);
    m_device->ReleaseSound(sound);

    CLogCapture log;
    DsTestFail("Buffer.Lock", DS_ERR_GENERIC);
    EXPECT_EQ(m_device->CreateSound(0, &format, uint32_t(data.size()), data.data()), nullptr);
    EXPECT_TRUE(log.Contains("DsDev::CreateSound() lock failed 0x3"));
    // Clears the lock failure, so that the next attempt fails at buffer creation and not at the
    // lock.
    DsTestFail("Buffer.Lock", DS_OK);
    DsTestFail("Device.CreateSoundBuffer", DS_ERR_NO_DRIVER);
    EXPECT_EQ(m_device->CreateSound(0, &format, uint32_t(data.size()), data.data()), nullptr);
    EXPECT_TRUE(log.Contains("DsDevice::CreateSound() failed 0x6"));
    EXPECT_EQ(m_device->HasDeviceError(), 1);
    m_device->ClearDeviceError();
    EXPECT_EQ(m_device->HasDeviceError(), 0);
}

TEST_F(SndDs, WithoutAListenerAPositionalSoundPans) {
    // Set after SetUp has started the device, so it takes a second Initialize on the same machine
    // for the listener query to fail.
    DsTestFail("Buffer.QueryListener", DS_ERR_UNSUPPORTED);
    m_device->Shutdown();
    ASSERT_EQ(m_device->Initialize(), 1);
    WAVEFORMATEX format = Format();
    SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_3D | SND_FLAG_PAN, &format, 4000, nullptr);
    ASSERT_NE(sound, nullptr);
    // 0x8088 plus 0x40 for pan. With a listener the same request gives 0x28098, which has 3-D
    // control and no pan.
    EXPECT_EQ(Last().flags, 0x80C8u);
    m_device->ReleaseSound(sound);
}

// Duplicates: a hardware copy where the voice mode allows and the limit is not reached,
// else the system's duplicate, except in full hardware mode.
TEST_F(SndDs, DuplicateSoundCopiesInHardwareOrDuplicates) {
    struct Case {
        int voiceMode;
        uint32_t flags;
        int limit;
        const char* want;  // "hardware", "duplicate" or "none"
    };
    // The limit decides between otherwise equal cases: in mode 1 a 3-D copy goes to hardware at
    // 256 and becomes a system duplicate at 0, while mode 0 at limit 0 yields no copy.
    const Case CASES[] = {
        {2, 0, 256, "duplicate"},        {2, SND_FLAG_3D, 256, "duplicate"}, {1, 0, 256, "duplicate"},
        {1, SND_FLAG_3D, 256, "hardware"}, {0, 0, 256, "hardware"},          {0, 0, 0, "none"},
        {1, SND_FLAG_3D, 0, "duplicate"},
    };
    std::vector<uint8_t> data(400, 0x5A);
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << "mode " << c.voiceMode << " flags " << c.flags << " limit " << c.limit);
        s_voiceMode = c.voiceMode;
        m_device->SetOption(c.limit);
        WAVEFORMATEX format = Format();
        SndDeviceSound* sound = m_device->CreateSound(c.flags, &format, uint32_t(data.size()), data.data());
        ASSERT_NE(sound, nullptr);
        // Read before duplicating, because the copy becomes the newest buffer.
        int32_t original = DsTestBufferCount();
        DsTestBufferInfo originalInfo = Last();
        SndDeviceSound* copy = m_device->DuplicateSound(sound);
        std::string want = c.want;
        if (want == "none") {
            EXPECT_EQ(copy, nullptr);
        } else {
            ASSERT_NE(copy, nullptr);
            DsTestBufferInfo info = Last();
            EXPECT_EQ(DsTestBufferData(DsTestBufferCount()), data);
            if (want == "hardware") {
                // Numbers start at 1, so 0 means a buffer of its own, which had to be filled with
                // the original's data.
                EXPECT_EQ(info.duplicateOf, 0);
                EXPECT_EQ(info.flags, (originalInfo.flags & ~DS_BUFFER_LOC_SOFTWARE) | DS_BUFFER_LOC_HARDWARE);
                // One voice, not two: the copy is in hardware while the original stays in
                // software.
                EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 1);
            } else {
                EXPECT_EQ(info.duplicateOf, original);
                EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 0);
            }
            m_device->ReleaseSound(copy);
        }
        m_device->ReleaseSound(sound);
        EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 0);
    }
}

TEST_F(SndDs, PlaySetsVolumePanFrequencyAndDistances) {
    s_voiceMode = 2;
    WAVEFORMATEX format = Format();
    SndDeviceSound* flat = m_device->CreateSound(SND_FLAG_PAN | SND_FLAG_FREQUENCY, &format, 4000, nullptr);
    // The name is taken right after creation, while the count still points at this buffer.
    const std::string f = "Buffer" + std::to_string(DsTestBufferCount());
    SndDeviceSound* placed = m_device->CreateSound(SND_FLAG_3D, &format, 4000, nullptr);
    const std::string p = "Buffer" + std::to_string(DsTestBufferCount());
    ASSERT_TRUE(flat && placed);
    // The distances expected below match products with the last value: 0.3 x 480 = 144 for the
    // minimum and 40 x 480 = 19200 for the maximum.
    m_device->Set3dSettings(1.5f, 0.3f, 40.0f, 480.0f);
    DsTestTakeCalls();
    SndPlayInfo info{};
    info.flags = SND_FLAG_PAN | SND_FLAG_FREQUENCY | SND_FLAG_LOOPING;
    // Below the range on purpose: the device must clamp it to -10000. Pan is scaled by 10000, so
    // -1 becomes -10000 and 0.25 becomes 2500; the frequency is 22050 x 0.5 = 11025.
    info.volume = -12000;
    info.pan = -1.0f;
    info.frequencyRatio = 0.5f;
    m_device->Play(&info, &format, flat);
    info = {};
    info.flags = SND_FLAG_3D;
    info.position[0] = 10;
    m_device->Play(&info, &format, placed);
    m_device->SetPan(flat, 0.25f);
    // 3-D interface 1 was the EAX probe's.
    const std::vector<std::string> want = {
        f + ".SetVolume(-10000)", f + ".SetPan(-10000)", f + ".SetFrequency(11025)", f + ".Play(0, 0x1)",
        p + ".SetVolume(0)", p + ".QueryInterface(3DBuffer)", "3DBuffer2.SetMinDistance(144, deferred)",
        "3DBuffer2.SetMaxDistance(19200, deferred)", "3DBuffer2.SetPosition(10 0 0, deferred)", p + ".Play(0, 0x0)",
        "3DBuffer2.Release()", f + ".SetPan(2500)",
    };
    // Compares the whole log, so an extra call fails as well. Settings must come before Play, and
    // the 3-D interface fetched for a placed sound must be released again.
    EXPECT_EQ(DsTestTakeCalls(), want);
    m_device->ReleaseSound(flat);
    m_device->ReleaseSound(placed);
}

TEST_F(SndDs, ALostBufferIsRestoredAndLockedOnceMore) {
    WAVEFORMATEX format = Format();
    SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_STREAMING, &format, 1000, nullptr);
    ASSERT_NE(sound, nullptr);
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    DsTestFail("Buffer.Lock", DS_ERR_BUFFER_LOST);
    // The range runs past the end of the 1000-byte buffer: 1000 - 900 = 100 bytes lie in the first
    // part and the other 200 start again at offset 0.
    EXPECT_EQ(m_device->Lock(sound, 900, 300, &part1, &bytes1, &part2, &bytes2), 1);
    EXPECT_EQ(bytes1, 100u);
    EXPECT_EQ(bytes2, 200u);
    EXPECT_TRUE(HasCall(DsTestTakeCalls(), ".Restore()"));
    m_device->Unlock(sound, part1, bytes1, part2, bytes2, 300);
    DsTestFail("Buffer.Lock", DS_ERR_BUFFER_LOST);
    // With the restore refused too, Lock has to give up and return 0.
    DsTestFail("Buffer.Restore", DS_ERR_GENERIC);
    EXPECT_EQ(m_device->Lock(sound, 0, 300, &part1, &bytes1, &part2, &bytes2), 0);
    m_device->ReleaseSound(sound);
}

TEST_F(SndDs, ALostDriverIsADeviceError) {
    WAVEFORMATEX format = Format();
    SndDeviceSound* sound = m_device->CreateSound(0, &format, 1000, nullptr);
    ASSERT_NE(sound, nullptr);
    SndPlayInfo info{};
    m_device->Play(&info, &format, sound);
    // Shows that the sound really was playing, so the 0 below comes from the lost driver.
    EXPECT_EQ(m_device->IsPlaying(sound), 1);
    DsTestFail("Buffer.GetStatus", DS_ERR_NO_DRIVER);
    EXPECT_EQ(m_device->IsPlaying(sound), 0);
    EXPECT_EQ(m_device->HasDeviceError(), 1);
    m_device->ClearDeviceError();
    EXPECT_EQ(m_device->HasDeviceError(), 0);
    m_device->ReleaseSound(sound);
}

// Only hardware buffers with 3-D control take a sound environment.
TEST_F(SndDs, SoundEnvironmentGoesToHardwarePositionalBuffers) {
    // In mode 0 the streaming 3-D sound goes to hardware, but the one without streaming stays in
    // software, which gives the test one of each.
    s_voiceMode = 0;
    WAVEFORMATEX format = Format();
    SndDeviceSound* hardware = m_device->CreateSound(SND_FLAG_3D | SND_FLAG_STREAMING, &format, 4000, nullptr);
    SndDeviceSound* software = m_device->CreateSound(SND_FLAG_3D, &format, 4000, nullptr);
    ASSERT_TRUE(hardware && software);
    SndSoundEnvProps props{-100, -200, -300, -400, 0.5f, -500, 0.25f, 0.3f, -600, 0.4f, -700, 0.6f};
    DsTestTakeCalls();
    m_device->SetSoundEnvironment(software, &props);
    EXPECT_FALSE(HasCall(DsTestTakeCalls(), ".Set("));
    m_device->SetSoundEnvironment(hardware, &props);
    // 18 values of four bytes. The order differs from the properties: -500 comes fifth, and the
    // 0.5 and 0.25 given above do not appear in the record.
    std::vector<uint8_t> want = CByteWriter()
                                    .U32(uint32_t(-100)).U32(uint32_t(-200)).U32(uint32_t(-300)).U32(uint32_t(-400))
                                    .U32(uint32_t(-500)).F32(0.3f).U32(uint32_t(-600)).F32(0.4f)
                                    .F32(1.5f).F32(1.0f).U32(uint32_t(-700)).F32(0.6f)
                                    .U32(0).F32(0.0f).F32(0.0f).F32(0.0f).F32(1.0f).U32(7)
                                    .Vec();
    std::vector<std::string> calls = DsTestTakeCalls();
    EXPECT_TRUE(HasCall(calls, ".Set(" + DsTestGuidText(EAX3_BUFFER) + ", 0x1, " + Hex(want) + ")"));
    m_device->ReleaseSound(hardware);
    m_device->ReleaseSound(software);
}

TEST_F(SndDs, ShutdownReleasesEverythingAndTheLibrary) {
    // TearDown shuts the device down once more, so Shutdown must also work on a device already
    // stopped.
    m_device->Shutdown();
    std::vector<std::string> calls = DsTestTakeCalls();
    for (const char* part : {"Buffer1.Release()", "PropertySet1.Release()", "Listener1.Release()", "Device1.Release()",
                             "Free(dsound.dll)"})
        EXPECT_TRUE(HasCall(calls, part)) << part;
    // The library must go last, since releasing the objects still runs its code.
    EXPECT_EQ(calls.back(), "Free(dsound.dll)");
}

// The decode thread makes and frees streaming buffers while the interactive thread does the
// same: the hardware count stays exact.
TEST_F(SndDs, HardwareCountHoldsUnderTwoThreads) {
    s_voiceMode = 0;
    WAVEFORMATEX format = Format();
    // Each round raises the hardware count by one and must lower it by one. The added reference
    // means that the first release has to keep the sound and the second one frees it. Over both
    // threads that makes 400 sounds, and a single lost update would leave the count off zero.
    auto churn = [&] {
        for (int i = 0; i < 200; ++i) {
            SndDeviceSound* sound = m_device->CreateSound(SND_FLAG_STREAMING, &format, 256, nullptr);
            ASSERT_NE(sound, nullptr);
            m_device->AddRefSound(sound);
            m_device->ReleaseSound(sound);
            m_device->ReleaseSound(sound);
        }
    };
    std::thread other(churn);
    churn();
    other.join();
    // Read after the join, when no other thread can still change the count.
    EXPECT_EQ(m_device->GetHardwareVoicesInUse(), 0);
}
