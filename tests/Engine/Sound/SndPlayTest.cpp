#include "Engine/Sound/SndPlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "Base/Rtl/Exe/File.h"
#include "Engine/Sound/SndCache.h"
#include "Engine/Sound/SndCacheTestHooks.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "SndPlayTestSupport.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// 22050 Hz mono 16-bit: 1152 bytes a frame, 44100 bytes a second.
constexpr uint32_t FRAME = 1152;

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return (size_t)std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.compare(0, prefix.size(), prefix) == 0; });
}

class SndPlayTest : public testing::Test {
protected:
    void SetUp() override {
        SndTestStart();
        m_results = SndDecodeTestResultCount();
        m_finishedBase = SndDecodeTestFinishedCount();
    }
    void TearDown() override {
        for (HSound h : m_handles) HandleClose(HandleOf(h));
        SndTestStop();
        SndLoadCategories(nullptr);  // back to the built-in voice ranges
        for (auto& [file, data] : m_held) {
            FileUnlockData(file, data);
            HandleClose(HandleOf(file));
        }
    }

    // Writes a sound file and reads it in, so the cache finds its data ready.
    std::u16string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream(m_temp.Path(name), std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
        std::u16string path = m_temp.Path16(name);
        HFile file = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
        m_held.emplace_back(file, FileLockData(file, nullptr));
        return path;
    }
    void Categories(const std::u16string& text) {
        std::u16string all = u"\xFEFF" + text;
        std::ofstream out(m_temp.Path("cat.ini"), std::ios::binary);
        for (char16_t c : all) out << (char)(c & 0xFF) << (char)(c >> 8);
        out.close();
        SndLoadCategories(m_temp.Path16("cat.ini").c_str());
    }
    HSound Keep(HSound h) {
        if (h) m_handles.push_back(h);
        return h;
    }
    HSound Play(const std::u16string& name, uint32_t flags) { return Keep(SndPlay(name.c_str(), flags)); }
    HSound Create(const std::u16string& name, SndPlayInfo info, const SndEnvelopes* env = nullptr) {
        return Keep(SndCreateSound(name.c_str(), &info, env));
    }
    // Waits for `decodes` more decode results, then updates once.
    void Decoded(uint32_t decodes = 1) {
        m_results += decodes;
        SndTestWaitResults(m_results);
        SndTestUpdate(0);
    }

    CTempDir m_temp;
    uint32_t m_results = 0;
    uint32_t m_finishedBase = 0;
    std::vector<HSound> m_handles;
    std::vector<std::pair<HFile, const void*>> m_held;
};

TEST_F(SndPlayTest, TwoRequestsShareOneDecodeAndBothStart) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    HSound first = Play(a, 0);
    HSound second = Play(a, 0);
    Decoded();
    std::vector<std::string> log = SndTestLog();
    EXPECT_EQ(CountPrefix(log, "CreateSound"), 1u);
    EXPECT_EQ(CountPrefix(log, "DuplicateSound #1"), 2u);
    // Type 0 from the default category, its volume -193 from the type's 0.8.
    EXPECT_EQ(CountPrefix(log, "Play #1 flags=0x20040000 volume=-193"), 2u);
    EXPECT_TRUE(SndIsPlaying(first));
    EXPECT_TRUE(SndIsPlaying(second));
}

TEST_F(SndPlayTest, PositionedAndPlainRequestsGetTheirOwnEntries) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    const float near[3] = {10, 0, 0};
    Play(a, 0);
    Keep(SndPlay3d(a.c_str(), 0, near, 0));
    Decoded(2);
    std::vector<std::string> log = SndTestLog();
    EXPECT_EQ(CountPrefix(log, "CreateSound"), 2u);
    EXPECT_EQ(CountPrefix(log, "Play"), 2u);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find("flags=0x20040400") != std::string::npos; }),
              1);  // positioned; the distance 0 was dropped
}

TEST_F(SndPlayTest, MissingFileIsLoggedAndItsSoundEndsAtOnce) {
    CLogCapture capture;
    HSound h = Play(m_temp.Path16("missing.mp3"), 0);
    EXPECT_TRUE(capture.Contains("Sound '" + m_temp.Path("missing.mp3") + "' not found"));
    EXPECT_FALSE(SndIsPlaying(h));
    // The entry remembers the miss: a second request neither logs nor waits.
    capture.Take();
    HSound again = Play(m_temp.Path16("missing.mp3"), 0);
    EXPECT_FALSE(capture.Contains("not found"));
    EXPECT_FALSE(SndIsPlaying(again));
}

TEST_F(SndPlayTest, QuietLoadIsDroppedAndALaterRequestLoadsAgain) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    g_sndTest.typeVolume[1] = 0.0f;
    HSound quiet = Play(a, 1);
    EXPECT_FALSE(SndIsPlaying(quiet));  // destroyed by the update of its own request
    EXPECT_TRUE(SndTestLog().empty());
    g_sndTest.typeVolume[1] = 0.8f;
    HSound loud = Play(a, 1);
    Decoded();
    EXPECT_TRUE(SndIsPlaying(loud));
    EXPECT_EQ(CountPrefix(SndTestLog(), "Play #1"), 1u);
}

TEST_F(SndPlayTest, DecodesAtTheBoundAreDroppedNotLeftWaiting) {
    g_sndTest.maxDecodes = 1;
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 400));
    std::u16string b = Write("b.mp3", SndTestMp3(1, 22050, 10));
    SndTestMp3Hold(true);  // keeps a's decode alive across b's request
    HSound first = Play(a, 0);
    HSound second = Play(b, 0);
    EXPECT_FALSE(SndIsPlaying(second));
    SndTestMp3Hold(false);
    Decoded();
    EXPECT_TRUE(SndIsPlaying(first));
}

struct StreamCase {
    uint32_t fileBytes;
    bool streams;
};
constexpr StreamCase STREAM_CASES[] = {{262144, false}, {262145, true}};

TEST_F(SndPlayTest, FilesAbove256KiBStream) {
    for (const StreamCase& c : STREAM_CASES) {
        SCOPED_TRACE(c.fileBytes);
        std::u16string name = Write(std::to_string(c.fileBytes) + ".mp3", SndTestMp3(1, 22050, 4, c.fileBytes - 14));
        SndTestLog();
        HSound h = Play(name, 0);
        Decoded();  // the whole-file decode, or the sound's own stream
        std::vector<std::string> log = SndTestLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log[0].find("flags=0x4") != std::string::npos, c.streams) << log[0];
        EXPECT_TRUE(SndIsPlaying(h));
        EXPECT_EQ(SndGetStreamingCount(), c.streams ? 1u : 0u);
        SndStop(h, 0);
    }
}

struct BudgetCase {
    uint32_t totalMb;
    int32_t deviceSetting;
    uint32_t budget;
};
constexpr BudgetCase BUDGET_CASES[] = {
    {271, 1, 16u << 20}, {272, 1, 32u << 20}, {399, 1, 32u << 20},
    {400, 1, 64u << 20}, {8192, 1, 64u << 20}, {8192, 5, 16u << 20},  // OpenAL keeps to 16 MiB
};

TEST(SndCache, BudgetFollowsMemorySize) {
    for (const BudgetCase& c : BUDGET_CASES) {
        SCOPED_TRACE(c.totalMb);
        EXPECT_EQ(SndCacheBudgetFor(c.totalMb, c.deviceSetting), c.budget);
    }
}

TEST_F(SndPlayTest, EvictionDropsIdleEntriesLeastRecentFirst) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 4; ++i) names.push_back(Write("e" + std::to_string(i) + ".mp3", SndTestMp3(1, 22050, 10)));
    std::u16string busy = Write("busy.mp3", SndTestMp3(1, 22050, 10));
    HSound loop = Play(busy, SND_FLAG_LOOPING);
    std::vector<HSound> shots;
    for (const std::u16string& n : names) shots.push_back(Play(n, 0));
    Decoded(5);
    EXPECT_EQ(SndCacheGetBytes(), 5 * 10 * FRAME);
    for (HSound h : shots) SndStop(h, 0);  // e0 is idle longest, e3 least
    SndTestUpdate(200);                     // the sweep lets the decode tasks go
    SndTestLog();
    // At exactly the budget eviction goes on: 5 entries at a budget of 4 leave 3.
    SndCacheSetBudgetBytes(4 * 10 * FRAME);
    SndTestUpdate(0);
    EXPECT_EQ(SndCacheGetBytes(), 3 * 10 * FRAME);
    EXPECT_EQ(CountPrefix(SndTestLog(), "ReleaseSound"), 2u);
    // e2 and e3 are still cached: playing them decodes nothing; e0 went first.
    SndCacheSetBudgetBytes(100 * 10 * FRAME);
    Play(names[2], 0);
    Play(names[3], 0);
    EXPECT_EQ(CountPrefix(SndTestLog(), "Play"), 2u);
    Play(names[0], 0);
    Decoded();
    std::vector<std::string> log = SndTestLog();
    EXPECT_EQ(CountPrefix(log, "CreateSound"), 1u);
    EXPECT_EQ(CountPrefix(log, "Play"), 1u);
    // An entry with a playing sound is never evicted.
    for (int i = 0; i < 4; ++i) SndTestUpdate(200);  // the one-shots end
    SndCacheSetBudgetBytes(1);
    SndTestUpdate(0);
    EXPECT_EQ(SndCacheGetBytes(), 10 * FRAME);
    EXPECT_TRUE(SndIsPlaying(loop));
    SndCacheSetBudget();
}

TEST_F(SndPlayTest, CapOf256LetsOnlyMoreImportantSoundsIn) {
    Categories(u"[default]\r\nMinSounds = 1000\r\nMaxSounds = 1000\r\n");
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    HSound oldest = Play(a, 0);
    Decoded();
    for (int i = 1; i < 255; ++i) Play(a, 0);
    EXPECT_EQ(SndGetQueuedSoundCount(), 255u);
    HSound plain = Play(a, 0);  // the 256th: no less important sound to push out
    EXPECT_FALSE(SndIsPlaying(plain));
    EXPECT_EQ(SndGetQueuedSoundCount(), 255u);
    HSound looping = Play(a, SND_FLAG_LOOPING);
    EXPECT_TRUE(SndIsPlaying(looping));
    EXPECT_FALSE(SndIsPlaying(oldest));  // the least important, first queued, made room
    EXPECT_EQ(SndGetQueuedSoundCount(), 255u);
}

TEST_F(SndPlayTest, CategoryLimitStopsFurtherStarts) {
    Categories(u"[ui]\r\nMinSounds = 2\r\nMaxSounds = 2\r\n");
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    SndPlayInfo info = {};
    info.flags = SND_FLAG_CATEGORY;
    info.categoryId = SndCategoryIdFromName(u"ui");
    HSound one = Create(a, info);
    HSound two = Create(a, info);
    Decoded();
    HSound three = Create(a, info);
    EXPECT_TRUE(SndIsPlaying(one));
    EXPECT_TRUE(SndIsPlaying(two));
    EXPECT_FALSE(SndIsPlaying(three));
    EXPECT_EQ(SndGetCategory(info.categoryId)->GetNumPlaying(), 2);
}

TEST_F(SndPlayTest, VoicePassGivesTheVoiceToTheNearest) {
    Categories(u"[amb]\r\nMinSounds = 1\r\nMaxSounds = 1\r\n");
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    SndPlayInfo info = {};
    info.flags = SND_FLAG_CATEGORY | SND_FLAG_LOOPING | SND_FLAG_3D;
    info.categoryId = SndCategoryIdFromName(u"amb");
    info.position[0] = 100;
    Create(a, info);
    info.position[0] = -300;
    Create(a, info);
    Decoded();  // both wait virtual; the pass of this update voices the nearer one
    std::vector<std::string> log = SndTestLog();
    EXPECT_EQ(CountPrefix(log, "DuplicateSound"), 1u);
    EXPECT_EQ(CountPrefix(log, "Play"), 1u);
    EXPECT_EQ(SndGetQueuedSoundCount(), 1u);
    g_sndTest.listener[0] = -250;
    SndTestUpdate(10);
    log = SndTestLog();
    EXPECT_EQ(CountPrefix(log, "DuplicateSound"), 1u);  // the second takes a voice
    EXPECT_EQ(CountPrefix(log, "ReleaseSound"), 1u);    // the first gave its voice back
    EXPECT_EQ(SndGetQueuedSoundCount(), 1u);
}

TEST_F(SndPlayTest, FarLoopTakesAVoiceOnlyInRange) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    const float far[3] = {1000, 0, 0};
    HSound h = Keep(SndPlay3d(a.c_str(), SND_FLAG_LOOPING, far, 10));  // range 40 x 10 units
    Decoded();
    EXPECT_EQ(CountPrefix(SndTestLog(), "Play"), 0u);
    EXPECT_TRUE(SndIsPlaying(h));  // alive, without a voice
    g_sndTest.listener[0] = 700;
    SndTestUpdate(10);
    EXPECT_EQ(CountPrefix(SndTestLog(), "Play #1 flags=0x00041410"), 1u);  // a voice is not counted
}

TEST_F(SndPlayTest, OneShotsEndWithTheirDeviceSoundOrTheirTimeOut) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));  // 261 ms
    HSound plain = Play(a, 0);
    SndPlayInfo info = {};
    info.flags = SND_FLAG_TIMEOUT;
    info.timeoutMs = 3000;
    HSound timed = Create(a, info);
    Decoded();
    SndTestUpdate(200);
    EXPECT_TRUE(SndIsPlaying(plain));
    SndTestUpdate(200);  // the device sound ends; the check looks at one live sound a frame
    SndTestUpdate(200);
    EXPECT_FALSE(SndIsPlaying(plain));
    EXPECT_TRUE(SndIsPlaying(timed));
    for (int i = 0; i < 12; ++i) SndTestUpdate(200);  // 3000 ms from its start
    EXPECT_FALSE(SndIsPlaying(timed));
}

TEST_F(SndPlayTest, HandleRules) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    EXPECT_EQ(SndPlay(a.c_str(), SND_FLAG_NO_HANDLE), nullptr);
    HSound loop = SndPlay(a.c_str(), SND_FLAG_LOOPING);
    HSound shot = SndPlay(a.c_str(), 0);
    Decoded();
    EXPECT_EQ(CountPrefix(SndTestLog(), "Play"), 3u);
    EXPECT_EQ(SndGetQueuedSoundCount(), 3u);
    HandleClose(HandleOf(loop));  // a looping sound ends with its handle
    EXPECT_EQ(SndGetQueuedSoundCount(), 2u);
    HandleClose(HandleOf(shot));  // a one-shot plays on
    EXPECT_EQ(SndGetQueuedSoundCount(), 2u);
    SndTestUpdate(200);
    SndTestUpdate(200);
    EXPECT_EQ(SndGetQueuedSoundCount(), 0u);
}

TEST_F(SndPlayTest, NullDeviceGivesAHandleWithoutSound) {
    g_sndTest.nullDevice = true;
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    HSound h = Play(a, 0);
    ASSERT_NE(h, nullptr);
    EXPECT_FALSE(SndIsPlaying(h));
}

TEST_F(SndPlayTest, StereoFilePlaysUnpositioned) {
    std::u16string a = Write("a.mp3", SndTestMp3(2, 22050, 10));
    const float near[3] = {10, 0, 0};
    Keep(SndPlay3d(a.c_str(), 0, near, 100));
    Decoded();
    EXPECT_EQ(CountPrefix(SndTestLog(), "Play #1 flags=0x20041000"), 1u);
}

TEST_F(SndPlayTest, StopWithFadeHandsTheSoundToAFade) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    HSound h = Play(a, SND_FLAG_LOOPING);
    Decoded();
    SndStop(h, 20);
    EXPECT_FALSE(SndIsPlaying(h));
    ASSERT_TRUE(SndDecodeTestWaitFinished(m_finishedBase + 2, 60000));  // the decode, then the fade
    EXPECT_EQ(SndMuteLiveSoundCount(), 1u);
    SndTestUpdate(200);
    std::vector<std::string> log = SndTestLog();
    auto last = std::find_if(log.rbegin(), log.rend(), [](const std::string& l) { return l.rfind("SetVolume", 0) == 0; });
    ASSERT_NE(last, log.rend());
    EXPECT_EQ(*last, "SetVolume #1 -10000");  // the fade ends silent
    EXPECT_EQ(log.back(), "ReleaseSound #1");  // and lets its reference go with the sweep
    EXPECT_EQ(SndMuteLiveSoundCount(), 1u);    // the cache keeps the sample
}

struct EnvelopeStep {
    uint32_t dt;
    float value;
    bool finished;
};

TEST(SndEnvelope, HoldsItsFirstKeyAndInterpolates) {
    SndEnvelope env;
    ASSERT_TRUE(SndEnvelopeAddKey(&env, -1000, 500));  // preceded by the same value at 0
    ASSERT_TRUE(SndEnvelopeAddKey(&env, 0, 1500));
    EXPECT_FALSE(SndEnvelopeAddKey(&env, 5, 1000));  // earlier than the last key
    const EnvelopeStep steps[] = {
        {0, -1000, false}, {400, -1000, false}, {600, -500, false}, {499, -1.0f, false}, {1, 0, true}, {100, 0, true},
    };
    for (const EnvelopeStep& s : steps) {
        SCOPED_TRACE(env.elapsed + s.dt);
        EXPECT_FLOAT_EQ(SndEnvelopeAdvance(&env, s.dt), s.value);
        EXPECT_EQ(SndEnvelopeFinished(&env), s.finished);
    }
}

TEST_F(SndPlayTest, VolumeEnvelopeStepsTheDeviceVolume) {
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 100));
    SndEnvelopes env;
    SndEnvelopeAddKey(&env.volume, -1000, 0);
    SndEnvelopeAddKey(&env.volume, 0, 100);
    SndPlayInfo info = {};
    info.flags = SND_FLAG_VOLUME_ENVELOPE;
    HSound h = Create(a, info, &env);
    Decoded();
    EXPECT_EQ(CountPrefix(SndTestLog(), "Play #1 flags=0x200c0000 volume=-1193"), 1u);
    SndTestUpdate(50);
    SndTestUpdate(50);
    SndTestUpdate(50);
    std::vector<std::string> volumes;
    for (const std::string& line : SndTestLog())
        if (line.rfind("SetVolume", 0) == 0) volumes.push_back(line);
    EXPECT_EQ(volumes, (std::vector<std::string>{"SetVolume #1 -693", "SetVolume #1 -193"}));
    EXPECT_TRUE(SndIsPlaying(h));
}

}  // namespace

namespace {

struct OcclusionCase {
    float x;       // the sound at (x, 0, -120): level with the ear, x units away
    float target;  // the linear level the occlusion takes
};
const OcclusionCase OCCLUSION_CASES[] = {
    {100, 1.0f},                                 // too near to be occluded
    {241, 0.4f - 0.2f * (241.0f * 241.0f) / 35942400.0f},  // just past the near limit: about 0.4
    {6000, 0.2f},                                // far: held at 0.2
};

TEST_F(SndPlayTest, OccludedSoundsAreHeldDownByDistance) {
    g_sndTest.reverb = 1;
    g_sndTest.quality = 3;
    g_sndTest.mapBlocks = 0.5f;  // a wall half way
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    for (const OcclusionCase& c : OCCLUSION_CASES) {
        const float pos[3] = {c.x, 0, -120};
        Keep(SndPlay3d(a.c_str(), 0, pos, 0));
    }
    Decoded();
    std::vector<std::string> env;
    for (const std::string& line : SndTestLog())
        if (line.rfind("SetSoundEnvironment", 0) == 0) env.push_back(line);
    ASSERT_GE(env.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(OCCLUSION_CASES[i].x);
        EXPECT_EQ(env[i], "SetSoundEnvironment #1 occlusion=" + std::to_string(SndVolumeToUnits(OCCLUSION_CASES[i].target)));
    }
    EXPECT_EQ(g_sndTest.mapQueries, 2u);  // the near sound needs no query
}

}  // namespace

namespace {

TEST_F(SndPlayTest, CapMayPushOutAWaitingSoundOfTheSameFile) {
    Categories(u"[default]\r\nMinSounds = 1000\r\nMaxSounds = 1000\r\n");
    std::u16string a = Write("a.mp3", SndTestMp3(1, 22050, 10));
    Play(a, 1);
    Decoded();
    for (int i = 1; i < 254; ++i) Play(a, 1);
    std::u16string b = Write("b.mp3", SndTestMp3(1, 22050, 10));
    SndTestMp3Hold(true);  // both of b's sounds wait for its decode
    HSound loop = Play(b, SND_FLAG_LOOPING);
    HSound shot = Play(b, 0);  // the least important of all 256, waiting behind the loop
    EXPECT_EQ(SndGetQueuedSoundCount(), 256u);
    SndTestMp3Hold(false);
    Decoded();  // the loop's start pushes out the one-shot the same update was about to start
    EXPECT_TRUE(SndIsPlaying(loop));
    EXPECT_FALSE(SndIsPlaying(shot));
    EXPECT_EQ(SndGetQueuedSoundCount(), 255u);
}

}  // namespace
