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
#include "Engine/Map/Map.h"
#include "Engine/Sound/SndReverb.h"
#include "Engine/Sound/SndSettingsUse.h"
#include "Engine/Sound/SndStartInternal.h"

SndTestSettings g_sndTest;

// --- The sound settings, as the tests set them ----------------------------------------------
CSndDevice* SndGetDevice() { return g_sndTest.nullDevice ? SndNullDevice() : SndMuteDevice(); }
bool SndIsNullDevice() { return g_sndTest.nullDevice; }
uint32_t SndGetNow() { return g_sndTest.now; }
uint32_t SndGetElapsed() { return g_sndTest.elapsed; }
float SndGetTypeVolume(uint32_t type) { return g_sndTest.typeVolume[type]; }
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

// --- The map, as the occlusion tests set it ------------------------------------------------
int MapIsCreated() { return g_sndTest.mapBlocks >= 0.0f; }
int MapQueryLine(const float*, const float*, uint32_t, float* fraction, float) {
    ++g_sndTest.mapQueries;
    *fraction = g_sndTest.mapBlocks;
    return g_sndTest.mapBlocks < 1.0f;
}

// --- The stand-in decoder ----------------------------------------------------------------------
namespace {

struct FakeState {
    uint32_t channels, rate, framesLeft;
    uint16_t value;
};
static_assert(sizeof(FakeState) <= MP3_DECODER_BYTES);
std::atomic<uint32_t> s_opens;

}  // namespace

void Mp3Startup() {}
void Mp3Shutdown() {}
void Mp3SetForceScalar(bool) {}
uint32_t Mp3GetBlockBytes(uint32_t sampleRate, uint32_t channels, uint32_t bytesPerSample) {
    return (sampleRate < 32000 ? 576u : 1152u) * channels * bytesPerSample;
}

int Mp3Open(Mp3Decoder* decoder, const void* data, uint32_t bytes, Mp3WaveFormat* format) {
    const uint8_t* p = (const uint8_t*)data;
    if (bytes < 14 || memcmp(p, "FMP3", 4) != 0) return 0;
    ++s_opens;
    FakeState* st = (FakeState*)decoder->m_state;
    st->channels = ByteLoadLe16(p + 4);
    st->rate = ByteLoadLe32(p + 6);
    st->framesLeft = ByteLoadLe32(p + 10);
    st->value = 1;
    if (format) {
        format->m_formatTag = 1;
        format->m_channels = (uint16_t)st->channels;
        format->m_samplesPerSec = st->rate;
        format->m_blockAlign = (uint16_t)(2 * st->channels);
        format->m_avgBytesPerSec = st->rate * format->m_blockAlign;
        format->m_bitsPerSample = 16;
        format->m_extraSize = 0;
    }
    return 1;
}

int Mp3Read(Mp3Decoder* decoder, uint8_t** dst, uint32_t* dstBytes) {
    FakeState* st = (FakeState*)decoder->m_state;
    if (!st->framesLeft) return 0;
    uint32_t bytes = Mp3GetBlockBytes(st->rate, st->channels, 2);
    if (*dstBytes < bytes) {
        --st->framesLeft;
        return MP3_READ_NO_ROOM;
    }
    for (uint32_t i = 0; i < bytes; i += 2) ByteStoreLe16(*dst + i, st->value++);
    *dst += bytes;
    *dstBytes -= bytes;
    --st->framesLeft;
    return 1;
}

std::vector<uint8_t> SndTestMp3(uint16_t channels, uint32_t rate, uint32_t frames, uint32_t pad) {
    std::vector<uint8_t> out(14 + pad);
    memcpy(out.data(), "FMP3", 4);
    ByteStoreLe16(out.data() + 4, channels);
    ByteStoreLe32(out.data() + 6, rate);
    ByteStoreLe32(out.data() + 10, frames);
    return out;
}

std::vector<uint8_t> SndTestTrimmed(uint32_t head, uint32_t tail, const std::vector<uint8_t>& mp3) {
    std::vector<uint8_t> out(11);
    out[0] = 'A';
    out[1] = 'M';
    out[2] = 'P';
    ByteStoreLe32(out.data() + 3, head);
    ByteStoreLe32(out.data() + 7, tail);
    out.insert(out.end(), mp3.begin(), mp3.end());
    return out;
}

uint32_t SndTestMp3Opens() { return s_opens; }

// --- Running ------------------------------------------------------------------------------------
void SndTestStart() {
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
    EXPECT_EQ(SndMuteLiveSoundCount(), 0u);
    SndMuteLogEnable(false);
    SndMuteDevice()->Shutdown();
}

void SndTestUpdate(uint32_t ms) {
    g_sndTest.now += ms;
    g_sndTest.elapsed = ms > 200 ? 200 : ms;
    static const float FRONT[3] = {0, 1, 0};
    SndGetDevice()->SetListener(g_sndTest.listener, FRONT);
    SndDecodeSweep();
    SndCheckCompletion();
    SndCacheUpdatePending();
    SndUpdateVoices();
    SndUpdateEnvelopes();
    SndUpdateSoundEnvironments();
    SndCacheEvict();
}

void SndTestSettle(uint32_t count) {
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
        auto it = ids.emplace(id, (unsigned)ids.size() + 1).first;
        line = line.substr(0, hash + 1) + std::to_string(it->second) + line.substr(end);
    }
    return lines;
}

void SndTestWaitResults(uint32_t count) { ASSERT_TRUE(SndDecodeTestWaitResults(count, 60000)); }
