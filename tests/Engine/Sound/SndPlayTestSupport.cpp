/*
 * Runs the sound code on settings, a value store and a map that are plain data here, so a test
 * steers it by changing g_sndTest between updates. SndTestStart resets g_sndTest and starts the
 * mute device and the decode thread; SndTestUpdate then drives the passes one frame at a time, and
 * SndTestLog returns what the device recorded. SndTestStop takes everything down and checks for
 * device sounds left alive.
 */
#include "SndPlayTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>

#include "Base/Rtl/Byte.h"
#include "Engine/Sound/Mp3/Mp3.h"
#include "Engine/Sound/SndCache.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDecode.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Engine/Sound/SndPlay.h"
#include "Engine/Sound/SndReverb.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndStartInternal.h"

SndTestSettings g_sndTest;

// --- The sound settings, as the tests set them ----------------------------------------------
CSndDevice* SndGetDevice() { return g_sndTest.nullDevice ? SndNullDevice() : SndMuteDevice(); }
bool SndIsNullDevice() { return g_sndTest.nullDevice; }
uint32_t SndGetNow() { return g_sndTest.now; }
uint32_t SndGetElapsed() { return g_sndTest.elapsed; }
float SndGetTypeVolume(uint32_t type) { return g_sndTest.typeVolume[type]; }
// Kept apart from typeVolume: a test that changes a type's linear level leaves its units at -193
// unless it sets both.
int32_t SndGetTypeVolumeUnits(uint32_t type) { return g_sndTest.typeUnits[type]; }
bool SndIsAppAudible() { return g_sndTest.audible; }
int SndGetMaxDecodes() { return (int)g_sndTest.maxDecodes; }
uint32_t SndGetFaderStep() { return g_sndTest.faderStep; }
int SndGetDecodeSteps() { return (int)g_sndTest.decodeSteps; }
float SndGetMoveThreshold() { return g_sndTest.moveThreshold; }
const float* SndGetListenerPosition() { return g_sndTest.listener; }
void SndMarkListenerDirty() {}
float SndGetMaxDistanceScaleSq() { return g_sndTest.maxDistanceScaleSq; }
float SndGetMaxDistanceSq() { return g_sndTest.maxDistanceSq; }
int32_t SndGetDeviceSetting() { return g_sndTest.deviceSetting; }
float SndGetNowSeconds() { return (float)g_sndTest.now / 1000.0f; }
float SndGetElapsedSeconds() { return (float)g_sndTest.elapsed / 1000.0f; }
int SndGetQuality() { return g_sndTest.quality; }
int SndGetReverbEnabled() { return g_sndTest.reverb; }
int32_t SndGetEnvironmentUnits() { return 0; }
// The environment record's own limits and defaults are not what these tests look at.
void SndInitSoundEnv(SndSoundEnvProps* props) { *props = SndSoundEnvProps(); }
void SndClampSoundEnv(SndSoundEnvProps*) {}

// What script hosts reach beyond the playing sounds (their own tests run the real ones).
static std::map<uint32_t, int32_t> s_testStore;
void SndSetValue(uint32_t key, int32_t value) { s_testStore[key] = value; }
// Looks before it reads, as operator[] would add an entry; a key never set gives 0. SndTestStart
// does not clear the store.
int32_t SndGetValue(uint32_t key) { return s_testStore.count(key) ? s_testStore[key] : 0; }
int32_t SndGetMusicMode() { return SndGetValue(SND_KEY_MUSIC_MODE); }
void SndSetMusicMode(int32_t mode, int32_t track) {
    SndSetValue(SND_KEY_MUSIC_MODE, mode);
    SndSetValue(SND_KEY_MUSIC_TRACK, track);
}
void SndInvokeCallback(uint32_t) {}
void SndFadeTypeVolume(uint32_t, float, uint32_t) {}
void SndFadeEnvironment(float, uint32_t) {}
void SndBlendReverbSources(const SndReverbSource*, uint32_t) {}
uint32_t SndGetReverbPresetCount() { return 0; }

// --- The map, as the occlusion tests set it ------------------------------------------------
static int TestMapIsCreated() { return g_sndTest.mapBlocks >= 0.0f; }
// Ignores the line's ends: mapBlocks 0.5 is a hit half way along whatever line is asked for, 1 is
// a clear line. A clear line counts as a query too.
static int TestMapQueryLine(const float*, const float*, uint32_t, float* fraction, float) {
    ++g_sndTest.mapQueries;
    *fraction = g_sndTest.mapBlocks;
    return g_sndTest.mapBlocks < 1.0f;
}
static const SndMapQuery s_testMapQuery = {TestMapIsCreated, TestMapQueryLine};

// --- Running ------------------------------------------------------------------------------------
void SndTestStart() {
    SndSetMapQuery(&s_testMapQuery);
    // Epoch and clock are saved first, because the reset below would set both back to their
    // defaults.
    uint32_t epoch = g_sndTest.epoch + 1;
    uint32_t now = g_sndTest.now;
    g_sndTest = SndTestSettings();
    g_sndTest.epoch = epoch;
    // The clock never runs back between tests: the sweep keeps its last time.
    g_sndTest.now = now + 1000;
    SndMuteDevice()->Initialize();
    SndMuteLogEnable(true);
    SndDecodeStart();
}

void SndTestStop() {
    SndDestroyAllSounds();
    SndDecodeStop();
    SndCacheDestroy();
    SndDestroyCategories();
    // Checked after the cache is destroyed, since the cache keeps its samples alive even when no
    // sound plays them.
    EXPECT_EQ(SndMuteLiveSoundCount(), 0u);
    SndMuteLogEnable(false);
    SndMuteDevice()->Shutdown();
}

void SndTestUpdate(uint32_t ms) {
    g_sndTest.now += ms;
    // A step of 500 ms moves the clock by 500 but reports only 200 elapsed.
    g_sndTest.elapsed = ms > 200 ? 200 : ms;
    static const float FRONT[3] = {0, 1, 0};
    SndGetDevice()->SetListener(g_sndTest.listener, FRONT);
    SndDecodeSweep();
    SndCheckCompletion();
    SndCacheUpdatePending();
    SndUpdateVoices();
    SndUpdateEnvelopes();
    SndUpdateSoundEnvironments();
    // Eviction comes last, so an entry whose sound got its voice in this update already counts as
    // in use.
    SndCacheEvict();
}

void SndTestSettle(uint32_t count) {
    // A failed ASSERT leaves only this function: the update is skipped but the calling test runs
    // on.
    ASSERT_TRUE(SndDecodeTestWaitFinished(count, 60000));
    SndTestUpdate(0);
}

std::vector<std::string> SndTestLog() {
    static std::map<unsigned long, unsigned> ids;
    static uint32_t stamp = ~0u;
    if (stamp != g_sndTest.epoch) {  // a new test numbers from 1 again
        ids.clear();
        stamp = g_sndTest.epoch;
    }
    std::vector<std::string> lines = SndMuteLogTake();
    for (std::string& line : lines) {
        size_t hash = line.find('#');
        if (hash == std::string::npos) continue;
        size_t end = hash + 1;
        while (end < line.size() && isdigit((unsigned char)line[end])) ++end;
        unsigned long id = std::stoul(line.substr(hash + 1, end - hash - 1));
        // emplace leaves a known id's number alone, and size() + 1 is the next free one: ids 41,
        // 43, 41 become 1, 2, 1. The map outlives the call, so a sound keeps its number for the
        // whole test.
        auto it = ids.emplace(id, (unsigned)ids.size() + 1).first;
        line = line.substr(0, hash + 1) + std::to_string(it->second) + line.substr(end);
    }
    return lines;
}

void SndTestWaitResults(uint32_t count) { ASSERT_TRUE(SndDecodeTestWaitResults(count, 60000)); }
