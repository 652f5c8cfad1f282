// What the cache, decode and play tests share: knobs for the sound settings they read
// (faked here at link time), a stand-in for the MP3 decoder whose "files" say how many
// frames they hold, sound files written into a scratch folder, and one sound update.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine/Sound/SndDevice.h"

struct SndTestSettings {
    float typeVolume[5] = {0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
    int32_t typeUnits[5] = {-193, -193, -193, -193, -193};
    bool audible = true;
    uint32_t maxDecodes = 10;
    uint32_t faderStep = 40;
    uint32_t decodeSteps = 8;
    float moveThreshold = 576.0f;
    float listener[3] = {0, 0, 0};
    float maxDistanceScaleSq = 40.0f * 40.0f;
    float maxDistanceSq = (40.0f * 480.0f) * (40.0f * 480.0f);
    int32_t deviceSetting = 3;
    int quality = 2;
    int reverb = 0;
    float mapBlocks = -1.0f;  // below 0: no map; else where the line query finds a blocker (1: none)
    uint32_t mapQueries = 0;
    bool nullDevice = false;
    uint32_t now = 1000;  // SndTestStart moves it on from the previous test's
    uint32_t elapsed = 0;
    uint32_t epoch = 0;  // counts SndTestStart calls
};
// Reset to the defaults above by SndTestStart.
extern SndTestSettings g_sndTest;

// A stand-in MP3 file: "FMP3", u16 channels, u32 rate, u32 frames, then `pad` zero bytes.
// Each frame decodes to 1152 samples (576 below 32000 Hz) per channel of 16-bit PCM whose
// values count up from 1. Data not starting with "FMP3" does not open.
// Waits until `count` decode results in all were published.
void SndTestWaitResults(uint32_t count);

std::vector<uint8_t> SndTestMp3(uint16_t channels, uint32_t rate, uint32_t frames, uint32_t pad = 0);
// The same behind a trim header.
std::vector<uint8_t> SndTestTrimmed(uint32_t head, uint32_t tail, const std::vector<uint8_t>& mp3);
// Times the stand-in decoder's Mp3Open was called with a "FMP3" file.
uint32_t SndTestMp3Opens();

// Makes the mute device current and running, turns its log on and starts the decode
// thread. SndTestStop undoes it and checks that every device sound was released.
void SndTestStart();
void SndTestStop();
// One sound update of `ms` milliseconds, in the update's order: the device's clock, the
// sweep, completions, loads, voices, envelopes, eviction.
void SndTestUpdate(uint32_t ms);
// Waits until `count` decode tasks in all have finished, then runs one update of 0 ms.
void SndTestSettle(uint32_t count);
// The mute device's record since the last call, with sound ids renumbered 1.. in order of
// first appearance, so a test's lines do not depend on the sounds of the tests before it.
std::vector<std::string> SndTestLog();
