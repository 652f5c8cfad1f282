// Fakes of what the preferences drive: event timers on a clock the test moves, the two
// block senders, the account territory and the graphics device's answers.
#pragma once

#include <cstdint>
#include <vector>

struct FakePrefKnobs {
    uint32_t nowMs = 1000;       // the clock PrTestSetClock is given (FakePrefClock)
    bool playback = false;       // EventIsPlayback
    int authSendResult = 1;      // NetGameClientSendAuthData
    bool charSendResult = true;  // CharCliSendPrefs
    uint32_t territory = 0;      // NetGameClientGetAccountTerritory
    bool device = false;         // GrDeviceGetMode: a device exists
    uint32_t metrics[26] = {};   // GrDeviceGetMetric
    bool adapter = false;        // GrEnumAdapter answers
    uint32_t adapterCaps = 0;
    uint32_t adapterMemory = 0;
    uint32_t frameRate = 0;  // the last EventSetFrameRate
};

struct FakePrefSend {
    uint32_t atMs;
    std::vector<uint8_t> block;
};

extern FakePrefKnobs g_fakePref;
extern std::vector<FakePrefSend> g_fakeAuthSends;  // every NetGameClientSendAuthData call
extern std::vector<FakePrefSend> g_fakeCharSends;  // every CharCliSendPrefs call

uint32_t FakePrefClock();
// Moves the clock to nowMs, running each timer that falls due on the way at its due time.
void FakePrefAdvanceTo(uint32_t nowMs);
// Due times of the pending timers, in ms of the fake clock.
std::vector<uint32_t> FakePrefTimerDues();
