/*
 * Tests sounds from creation to release, mostly with raw 16-bit images built in memory. Ramp makes
 * recognisable data, RawSound turns it into a sound, and Locked copies a byte range back out
 * through lock and unlock, so a test can compare what was stored with what was given. The fixture
 * gives each of its tests a new system and checks that the system releases without error. The
 * final test manages its own system, because it compares the memory in use before creation and
 * after release.
 */
#include "Mixer/MixSound.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Mixer/MixCodec.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

namespace {
// Each step adds 37 and the cast wraps to 16 bits: sample 1426 is 32762 and sample 1427 is -32737.
// As 37 is odd, no value repeats within 65536 samples, so data read from a wrong offset does not
// match by chance.
std::vector<int16_t> Ramp(size_t samples) {
    std::vector<int16_t> pcm(samples);
    for (size_t i = 0; i < samples; ++i) pcm[i] = (int16_t)(i * 37 - 20000);
    return pcm;
}

// The length passed on is in bytes, two for each sample. Some callers pass a temporary vector that
// dies right after the call, which works only in a mode that copies the image; with
// MIX_MODE_OPEN_MEMORY_POINT the vector must outlive the sound.
HMixSound RawSound(HMixSystem system, const std::vector<int16_t>& pcm, int32_t channels = 2,
                   uint32_t mode = MIX_TEST_GAME_MODE, MIX_RESULT want = MIX_OK) {
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)(pcm.size() * 2), channels);
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), mode, &info, &sound), want);
    return sound;
}

// Offset and length are in bytes. Only the first part of the lock is returned, so a range that
// came back split in two would give a short vector and fail the caller's comparison. The copy is
// made before the unlock, after which the pointers must not be used.
std::vector<int16_t> Locked(HMixSound sound, uint32_t offset, uint32_t bytes) {
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    EXPECT_EQ(MixSoundLock(sound, offset, bytes, &p1, &p2, &l1, &l2), MIX_OK);
    std::vector<int16_t> out((const int16_t*)p1, (const int16_t*)p1 + l1 / 2);
    EXPECT_EQ(MixSoundUnlock(sound, p1, p2, l1, l2), MIX_OK);
    return out;
}

class MixSound : public testing::Test {
protected:
    void SetUp() override { m_system = MixTestSoundSystem(); }
    // Runs after the test body, so sounds that a test leaves open are still there when the system
    // is released.
    void TearDown() override { EXPECT_EQ(MixSystemRelease(m_system), MIX_OK); }
    HMixSystem m_system = nullptr;
};
}  // namespace

TEST_F(MixSound, TheGamesRawSoundHasItsFramesAndMilliseconds) {
    // The three lengths follow from one another: 1411200 bytes at 4 bytes a frame are 352800
    // frames, and at 44100 a second those last 8000 ms.
    std::vector<int16_t> pcm = Ramp(1411200 / 2);  // eight seconds of 16-bit stereo at 44.1 kHz
    HMixSound sound = RawSound(m_system, pcm);
    ASSERT_NE(sound, nullptr);
    uint32_t frames = 0, ms = 0, bytes = 0;
    ASSERT_EQ(sound->GetLength(&frames, MIX_UNIT_PCM), MIX_OK);
    ASSERT_EQ(sound->GetLength(&ms, MIX_UNIT_MS), MIX_OK);
    ASSERT_EQ(sound->GetLength(&bytes, MIX_UNIT_PCM_BYTES), MIX_OK);
    EXPECT_EQ(frames, 352800u);
    EXPECT_EQ(ms, 8000u);
    EXPECT_EQ(bytes, 1411200u);
    int32_t type = 0, channels = 0, bits = 0;
    uint32_t format = 0;
    sound->GetFormat(&type, &format, &channels, &bits);
    EXPECT_EQ(type, MIX_CODEC_RAW);
    EXPECT_EQ(format, MIX_FORMAT_PCM16);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    // Reads the last 4000 bytes, which are 2000 samples or 1000 frames, so a load that stopped
    // early would show.
    EXPECT_EQ(Locked(sound, 1411200 - 4000, 4000), std::vector<int16_t>(pcm.end() - 2000, pcm.end()));
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
}

// Each case starts from a valid record and spoils one field or adds one mode bit, so the error
// returned belongs to that change alone.
TEST_F(MixSound, CreationRefusesWhatItCannotOpen) {
    std::vector<int16_t> pcm = Ramp(400);
    struct Case {
        const char* what;
        uint32_t mode;
        void (*change)(MixCreateSoundInfo*);
        MIX_RESULT result;
    };
    const Case cases[] = {
        {"record of another size", MIX_TEST_GAME_MODE, [](MixCreateSoundInfo* i) { i->m_size = 107; }, MIX_ERR_BAD_PARAM},
        {"raw without channels", MIX_TEST_GAME_MODE, [](MixCreateSoundInfo* i) { i->m_channels = 0; }, MIX_ERR_BAD_PARAM},
        {"raw without a rate", MIX_TEST_GAME_MODE, [](MixCreateSoundInfo* i) { i->m_defaultFrequency = 0; },
         MIX_ERR_BAD_PARAM},
        {"raw without a format", MIX_TEST_GAME_MODE, [](MixCreateSoundInfo* i) { i->m_format = 0; }, MIX_ERR_BAD_PARAM},
        {"a block format in software", MIX_TEST_GAME_MODE, [](MixCreateSoundInfo* i) { i->m_format = 6; },
         MIX_ERR_FORMAT},
        {"more channels than the mixer takes", MIX_TEST_GAME_MODE, [](MixCreateSoundInfo* i) { i->m_channels = 8; },
         MIX_ERR_TOO_MANY_CHANNELS},
        {"compressed raw data in software", MIX_TEST_GAME_MODE | MIX_MODE_COMPRESSED_SAMPLE, nullptr, MIX_ERR_FORMAT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MixCreateSoundInfo info = MixTestRawInfo((uint32_t)(pcm.size() * 2));
        // A null change means that the mode alone causes the refusal, as in the compressed case.
        if (c.change) c.change(&info);
        // A non-null start value is needed here: with null, a creation that failed without
        // touching the result would pass unnoticed.
        HMixSound sound = (HMixSound)&info;  // must come back null
        EXPECT_EQ(MixSystemCreateSound(m_system, (const char*)pcm.data(), c.mode, &info, &sound), c.result);
        EXPECT_EQ(sound, nullptr);
    }
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(m_system, "https://host/a.wav", MIX_MODE_SOFTWARE, nullptr, &sound),
              MIX_ERR_UNSUPPORTED);  // network streams speak plain HTTP only
    EXPECT_EQ(MixSystemCreateSound(m_system, nullptr, MIX_TEST_GAME_MODE, nullptr, &sound), MIX_ERR_BAD_PARAM);
}

// In each case the set bits must all be present afterwards and the clear bits all absent; other
// bits are not checked.
TEST_F(MixSound, CreationSettlesCompetingModeBits) {
    std::vector<int16_t> pcm = Ramp(400);
    struct Case {
        uint32_t mode, set, clear;
    };
    // In the positional case the sum is 0x81851: the 8 of the 2-D bit plus the added 8 makes 0x10,
    // the 3-D bit. A rolloff bit is dropped from a 2-D sound, but with neither dimension given it
    // makes the sound 3-D. Hardware requests end up in software.
    const Case cases[] = {
        {MIX_TEST_GAME_MODE, MIX_MODE_SOFTWARE | MIX_MODE_2D | MIX_MODE_LOOP_OFF, MIX_MODE_3D},
        // the game's positional sounds: 0x1849 + 0x80008 carries 2-D into 3-D, world-relative
        {MIX_TEST_GAME_MODE + 0x80008, MIX_MODE_3D | MIX_MODE_3D_WORLD_RELATIVE, MIX_MODE_2D},
        {MIX_TEST_GAME_MODE | MIX_MODE_3D_LINEAR_ROLLOFF, MIX_MODE_2D, MIX_MODE_3D | MIX_MODE_3D_LINEAR_ROLLOFF},
        {(MIX_TEST_GAME_MODE & ~MIX_MODE_2D) | MIX_MODE_3D_LINEAR_ROLLOFF, MIX_MODE_3D | MIX_MODE_3D_LINEAR_ROLLOFF, 0},
        {(MIX_TEST_GAME_MODE & ~MIX_MODE_SOFTWARE) | MIX_MODE_HARDWARE, MIX_MODE_SOFTWARE, MIX_MODE_HARDWARE},
        {MIX_TEST_GAME_MODE | MIX_MODE_LOOP_NORMAL, MIX_MODE_LOOP_OFF, MIX_MODE_LOOP_NORMAL},  // off wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.mode);
        HMixSound sound = RawSound(m_system, pcm, 2, c.mode);
        ASSERT_NE(sound, nullptr);
        uint32_t mode = 0;
        sound->GetMode(&mode);
        EXPECT_EQ(mode & c.set, c.set);
        EXPECT_EQ(mode & c.clear, 0u);
        MixSoundRelease(sound);
    }
}

// The cases share one sound, so each starts from the bits the case before left behind. That is why
// the second can check that loop-off goes away, and the last that the reserved bit set just before
// it is cleared. The order of the table matters.
TEST_F(MixSound, SetModeKeepsOneOfEachCompetingGroup) {
    HMixSound sound = RawSound(m_system, Ramp(400));
    struct Case {
        uint32_t given, set, clear;
    };
    const Case cases[] = {
        {MIX_MODE_LOOP_OFF | MIX_MODE_LOOP_NORMAL, MIX_MODE_LOOP_OFF, MIX_MODE_LOOP_NORMAL},
        {MIX_MODE_LOOP_NORMAL | MIX_MODE_LOOP_BIDI, MIX_MODE_LOOP_NORMAL, MIX_MODE_LOOP_BIDI | MIX_MODE_LOOP_OFF},
        {MIX_MODE_3D_LOG_ROLLOFF | MIX_MODE_3D_LINEAR_ROLLOFF, MIX_MODE_3D_LOG_ROLLOFF, MIX_MODE_3D_LINEAR_ROLLOFF},
        {MIX_MODE_3D_LINEAR_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF, MIX_MODE_3D_LINEAR_ROLLOFF,
         MIX_MODE_3D_LOG_ROLLOFF | MIX_MODE_3D_CUSTOM_ROLLOFF},
        {MIX_MODE_3D_HEAD_RELATIVE | MIX_MODE_3D_WORLD_RELATIVE, MIX_MODE_3D_HEAD_RELATIVE, MIX_MODE_3D_WORLD_RELATIVE},
        {MIX_MODE_2D | MIX_MODE_3D, MIX_MODE_2D, MIX_MODE_3D},
        {MIX_MODE_3D | MIX_MODE_RESERVED_31, MIX_MODE_3D | MIX_MODE_RESERVED_31, MIX_MODE_2D},
        {MIX_MODE_LOOP_BIDI, MIX_MODE_LOOP_BIDI, MIX_MODE_RESERVED_31},  // not given: cleared again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.given);
        ASSERT_EQ(sound->SetMode(c.given), MIX_OK);
        uint32_t mode = 0;
        sound->GetMode(&mode);
        EXPECT_EQ(mode & c.set, c.set);
        EXPECT_EQ(mode & c.clear, 0u);
    }
    // The loop count also steers the mode: 0 turns looping off, and -1 selects normal looping and
    // is read back as -1.
    ASSERT_EQ(sound->SetLoopCount(0), MIX_OK);
    uint32_t mode = 0;
    sound->GetMode(&mode);
    EXPECT_TRUE(mode & MIX_MODE_LOOP_OFF);
    ASSERT_EQ(sound->SetLoopCount(-1), MIX_OK);
    sound->GetMode(&mode);
    EXPECT_TRUE(mode & MIX_MODE_LOOP_NORMAL);
    int32_t count = 0;
    sound->GetLoopCount(&count);
    EXPECT_EQ(count, -1);
    MixSoundRelease(sound);
}

// The end of a range is the last frame played, so 1000 frames end at 999. The cases run on one
// sound, and a refused call must leave the range of the case before it: 10..10 still reads 0..999,
// and the sentence unit still reads 44..441.
TEST_F(MixSound, LoopRangeEndsAtTheLastFrame) {
    HMixSound sound = RawSound(m_system, Ramp(2000));  // 1000 stereo frames
    struct Case {
        uint32_t start, startUnit, end, endUnit;
        MIX_RESULT result;
        uint32_t wantStart, wantEnd;
    };
    // Units are converted to frames first and rounded down: 400 bytes are 100 frames, and 1 ms is
    // 44.1, so 44. An end of 5000 is cut to 999. A start of 1200 lies outside the sound and
    // becomes 0, while 500..20 is refused because both lie inside but in the wrong order.
    const Case cases[] = {
        {0, MIX_UNIT_PCM, 0, MIX_UNIT_PCM, MIX_OK, 0, 999},  // 0..0: the whole sound
        {10, MIX_UNIT_PCM, 10, MIX_UNIT_PCM, MIX_ERR_BAD_PARAM, 0, 999},
        {500, MIX_UNIT_PCM, 20, MIX_UNIT_PCM, MIX_ERR_BAD_PARAM, 0, 999},
        {1200, MIX_UNIT_PCM, 300, MIX_UNIT_PCM, MIX_OK, 0, 300},  // a start past the end: 0
        {400, MIX_UNIT_PCM_BYTES, 5000, MIX_UNIT_PCM, MIX_OK, 100, 999},
        {1, MIX_UNIT_MS, 10, MIX_UNIT_MS, MIX_OK, 44, 441},
        {1, MIX_UNIT_SENTENCE, 10, MIX_UNIT_PCM, MIX_ERR_FORMAT, 44, 441},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        EXPECT_EQ(sound->SetLoopRange(c.start, c.startUnit, c.end, c.endUnit), c.result);
        uint32_t start = 0, end = 0;
        ASSERT_EQ(sound->GetLoopRange(&start, MIX_UNIT_PCM, &end, MIX_UNIT_PCM), MIX_OK);
        EXPECT_EQ(start, c.wantStart);
        EXPECT_EQ(end, c.wantEnd);
    }
    MixSoundRelease(sound);
}

// Two policies are tested. Single values out of range are pulled to the nearest limit and the call
// succeeds, while values that contradict each other, such as a maximum distance below the minimum,
// are refused and the old ones stay.
TEST_F(MixSound, SettersClampAndRangesFailUnchanged) {
    HMixSound sound = RawSound(m_system, Ramp(400));
    ASSERT_EQ(sound->SetPlaybackDefaults(22050, 2.0f, -3.0f, 300), MIX_OK);
    float frequency = 0, volume = 0, pan = 0;
    int32_t priority = 0;
    sound->GetPlaybackDefaults(&frequency, &volume, &pan, &priority);
    EXPECT_EQ(frequency, 22050.0f);
    EXPECT_EQ(volume, 1.0f);
    EXPECT_EQ(pan, -1.0f);
    // The priority limit is 256, not 255: the 300 given above is cut to it.
    EXPECT_EQ(priority, 256);
    ASSERT_EQ(sound->SetDistanceRange(2, 50), MIX_OK);
    EXPECT_EQ(sound->SetDistanceRange(5, 1), MIX_ERR_BAD_PARAM);
    float lo = 0, hi = 0;
    sound->GetDistanceRange(&lo, &hi);
    EXPECT_EQ(lo, 2.0f);
    EXPECT_EQ(hi, 50.0f);
    ASSERT_EQ(sound->SetConeShape(-10, 400, 1.5f), MIX_OK);
    float inside = 1, outside = 0, outsideVolume = 0;
    sound->GetConeShape(&inside, &outside, &outsideVolume);
    EXPECT_EQ(inside, 0.0f);
    EXPECT_EQ(outside, 360.0f);
    EXPECT_EQ(outsideVolume, 1.0f);
    // In each point x is the distance and y the volume. Distances must rise strictly, so the
    // repeated 10 in flat is refused, and a volume of 1.5 is above the limit of 1.
    const MixVector rising[] = {{0, 1, 0}, {10, 0.5f, 0}, {20, 0, 0}};
    const MixVector flat[] = {{0, 1, 0}, {10, 0.5f, 0}, {10, 0, 0}};
    const MixVector loud[] = {{0, 1, 0}, {10, 1.5f, 0}};
    EXPECT_EQ(sound->SetRolloffPoints(rising, 3), MIX_OK);
    EXPECT_EQ(sound->SetRolloffPoints(flat, 3), MIX_ERR_BAD_PARAM);  // distances must rise
    EXPECT_EQ(sound->SetRolloffPoints(loud, 2), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(sound->SetRolloffPoints(rising, -1), MIX_ERR_BAD_PARAM);
    MixSoundRelease(sound);
}

TEST_F(MixSound, MarkersKeepOffsetOrder) {
    HMixSound sound = RawSound(m_system, Ramp(2000));
    ASSERT_EQ(sound->AddMarker(100, MIX_UNIT_PCM, "first 100", nullptr), MIX_OK);
    ASSERT_EQ(sound->AddMarker(50, MIX_UNIT_PCM, "fifty", nullptr), MIX_OK);
    // 400 bytes of 16-bit stereo are also frame 100, so this marker ties with the first one. Equal
    // offsets must keep the order in which they were added.
    ASSERT_EQ(sound->AddMarker(400, MIX_UNIT_PCM_BYTES, "second 100", nullptr), MIX_OK);
    EXPECT_EQ(sound->AddMarker(1, MIX_UNIT_SENTENCE, "x", nullptr), MIX_ERR_BAD_PARAM);
    const char* names[] = {"fifty", "first 100", "second 100"};
    int32_t count = 0;
    sound->GetMarkerCount(&count);
    // A count of 3 also shows that the refused sentence marker was not added.
    ASSERT_EQ(count, 3);
    for (int32_t i = 0; i < 3; ++i) {
        MixSyncPoint* p = nullptr;
        ASSERT_EQ(sound->GetMarker(i, &p), MIX_OK);
        // Numbers follow the sorted place, not the order of adding: "fifty" was added second and
        // must be number 0.
        EXPECT_EQ(p->m_number, i);
        char name[32];
        uint32_t ms = 0;
        sound->DescribeMarker(p, name, sizeof name, &ms, MIX_UNIT_MS);
        EXPECT_STREQ(name, names[i]);
        // Rounded down: 50 frames are 1.13 ms and 100 frames are 2.27 ms.
        EXPECT_EQ(ms, i == 0 ? 1u : 2u);  // 50 and 100 frames at 44.1 kHz
    }
    MixSyncPoint* first = nullptr;
    ASSERT_EQ(sound->GetMarker(0, &first), MIX_OK);
    EXPECT_EQ(sound->RemoveMarker(first), MIX_OK);
    sound->GetMarkerCount(&count);
    EXPECT_EQ(count, 2);
    MixSoundRelease(sound);
}

// Checks both directions of the split: loading separates the channels into mono samples, a lock
// weaves them together again, and an unlock writes changes back to the sample they belong to.
TEST_F(MixSound, SplitSamplesLockAsOneInterleavedBlock) {
    // An output whose samples hold one channel: a stereo sound becomes two mono samples.
    m_system->m_softwareOutput->m_desc.m_getSampleMaxChannels = [](MixOut, uint32_t, uint32_t) -> int32_t { return 1; };
    std::vector<int16_t> pcm = Ramp(20000);  // 10000 frames: loaded in several pieces
    HMixSound sound = RawSound(m_system, pcm);
    ASSERT_NE(sound, nullptr);
    ASSERT_EQ(sound->m_subSampleCount, 2);
    for (int32_t c = 0; c < 2; ++c) {
        SampleSoftware* mono = (SampleSoftware*)sound->m_subSamples[c];
        EXPECT_EQ(mono->m_channels, 1);
        const int16_t* data = (const int16_t*)mono->m_data;
        EXPECT_EQ(data[0], pcm[(size_t)c]);
        // Sample i of channel c comes from place 2 i + c in the image, so the last frame, 9999, is
        // at 19998 + c.
        EXPECT_EQ(data[9999], pcm[19998 + (size_t)c]);
    }
    // Byte 8000 is sample 4000, and 4000 bytes are 2000 samples, which gives frames 2000 to 2999
    // in left-right order.
    EXPECT_EQ(Locked(sound, 8000, 4000), std::vector<int16_t>(pcm.begin() + 4000, pcm.begin() + 6000));
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    // Eight bytes are two stereo frames, so index 3 below is the right channel of frame 1. After
    // the unlock it must appear at index 1 of the second mono sample.
    ASSERT_EQ(MixSoundLock(sound, 0, 8, &p1, &p2, &l1, &l2), MIX_OK);
    ((int16_t*)p1)[3] = 1234;  // frame 1, right channel
    ASSERT_EQ(MixSoundUnlock(sound, p1, p2, l1, l2), MIX_OK);
    EXPECT_EQ(((const int16_t*)((SampleSoftware*)sound->m_subSamples[1])->m_data)[1], 1234);
    // A lock never passes the interleaving buffer.
    EXPECT_EQ(MixSoundLock(sound, 0, 16388, &p1, &p2, &l1, &l2), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
}

TEST_F(MixSound, DataComesFromWhereTheModeSays) {
    // The caller's read callback fills a user sound.
    MixCreateSoundInfo info = MixTestRawInfo(4000, 1, 8000);
    // The ramp starts again at 0 on every call, so the comparison below holds only if the 4000
    // bytes are asked for in a single call.
    info.m_pcmRead = [](HMixSound, void* data, uint32_t bytes) -> MIX_RESULT {
        for (uint32_t i = 0; i < bytes / 2; ++i) ((int16_t*)data)[i] = (int16_t)(7 * i);
        return MIX_OK;
    };
    HMixSound user = nullptr;
    ASSERT_EQ(MixSystemCreateSound(m_system, nullptr, MIX_MODE_OPEN_USER | MIX_MODE_SOFTWARE, &info, &user), MIX_OK);
    std::vector<int16_t> want(2000);
    for (int32_t i = 0; i < 2000; ++i) want[(size_t)i] = (int16_t)(7 * i);
    EXPECT_EQ(Locked(user, 0, 4000), want);
    MixSoundRelease(user);

    // A raw image used in place is not copied.
    std::vector<int16_t> pcm = Ramp(400);
    // The sound keeps using this vector's memory, so pcm must stay alive and must not be resized
    // until the release.
    HMixSound point = RawSound(m_system, pcm, 2, (MIX_TEST_GAME_MODE & ~MIX_MODE_OPEN_MEMORY) | MIX_MODE_OPEN_MEMORY_POINT);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(((SampleSoftware*)point)->m_data, (uint8_t*)pcm.data());
    MixSoundRelease(point);

    // Opening only describes the data.
    HMixSound described = RawSound(m_system, pcm, 2, MIX_TEST_GAME_MODE | MIX_MODE_OPEN_ONLY);
    // The lock works but reads zeros. The image starts at -20000, so zeros mean that no data was
    // loaded, although the length is already known.
    EXPECT_EQ(Locked(described, 0, 8), std::vector<int16_t>(4, 0));
    uint32_t frames = 0;
    described->GetLength(&frames, MIX_UNIT_PCM);
    EXPECT_EQ(frames, 200u);
    MixSoundRelease(described);
}

TEST(MixSoundLife, SoundsStillOpenGoWithTheirSystem) {
    // Taken before the system exists, so the comparison at the end covers the system, the sound
    // and the channel together.
    uint32_t before = MixMem().BytesInUse();
    HMixSystem system = MixTestSoundSystem();
    std::vector<int16_t> pcm = Ramp(4000);
    HMixSound sound = RawSound(system, pcm);
    HMixChannel channel = 0;
    // The channel is left playing, so the release also has to deal with a sound that is in use.
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);  // the sound was never released by the caller
    EXPECT_EQ(MixMem().BytesInUse(), before);
}
