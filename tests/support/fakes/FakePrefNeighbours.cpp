/*
 * Puts the preference code on a clock that moves when the test says so. Timers are queued against
 * the fake time, and FakePrefAdvanceTo fires those that fall due, which may lead the code to send
 * its data; each send is kept with its time and its bytes. The account, device and adapter reads
 * come from the knobs. The timers are private to this code and outlive a test that leaves some
 * queued.
 */
#include "support/fakes/FakePrefNeighbours.h"

#include <algorithm>
#include <cmath>

#include "Engine/Event/Event.h"
#include "Engine/Gr/Gr.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Net/Cli/NetGameClient.h"

FakePrefKnobs g_fakePref;
std::vector<FakePrefSend> g_fakeAuthSends;
std::vector<FakePrefSend> g_fakeCharSends;

namespace {

struct Timer {
    EventHandler handler;
    uintptr_t param;
    uint32_t dueMs;
    float seconds;
};
std::vector<Timer> s_timers;

}  // namespace

uint32_t FakePrefClock() { return g_fakePref.nowMs; }

void FakePrefAdvanceTo(uint32_t nowMs) {
    for (;;) {
        // Picks the earliest timer, and among equal times the one added first. The search starts
        // afresh each round because a handler may have added or removed timers.
        auto next = std::min_element(s_timers.begin(), s_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.dueMs < b.dueMs; });
        if (next == s_timers.end() || next->dueMs > nowMs) break;
        // Copied and taken off the list before its handler runs: the handler may add a timer,
        // which can move the vector's storage, and a timer fires once unless it is added again.
        Timer t = *next;
        s_timers.erase(next);
        // The handler sees the time its timer was due, not the target. Advancing from 0 to 1000
        // with a timer due at 250 runs it at 250, and one it adds for 0.5 seconds then fires at
        // 750 in the same call. The max keeps an overdue timer from turning the clock back.
        g_fakePref.nowMs = std::max(g_fakePref.nowMs, t.dueMs);
        EventTimerPayload payload{t.param, t.seconds};
        EventRecord rec{0, EVENT_TIMER, sizeof(payload), nullptr, nullptr};
        t.handler(&rec, &payload);
    }
    g_fakePref.nowMs = nowMs;
}

std::vector<uint32_t> FakePrefTimerDues() {
    std::vector<uint32_t> dues;
    for (const Timer& t : s_timers) dues.push_back(t.dueMs);
    return dues;
}

void EventTimerAdd(float seconds, EventHandler handler, uintptr_t param) {
    // Rounds to whole milliseconds from the present fake time: 0.25 seconds added at 1000 is due
    // at 1250.
    s_timers.push_back(Timer{handler, param, g_fakePref.nowMs + (uint32_t)std::lround(seconds * 1000.0f), seconds});
}

void EventTimerRemove(EventHandler handler, uintptr_t param) {
    auto at = std::find_if(s_timers.begin(), s_timers.end(),
                           [&](const Timer& t) { return t.handler == handler && t.param == param; });
    // Takes out one timer, the first with this handler and parameter; a second one added alike
    // stays queued, and no match is no error.
    if (at != s_timers.end()) s_timers.erase(at);
}

bool EventIsPlayback() { return g_fakePref.playback; }
// What the UI root needs of the event loop here.
void EventAddHandler(uint32_t, EventHandler, int32_t) {}
void EventRemoveHandler(uint32_t, EventHandler) {}
void EventContextQuit() {}
void EventSetFrameRate(uint32_t fps) { g_fakePref.frameRate = fps; }

int NetGameClientSendAuthData(uint32_t bytes, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    // The bytes are copied, so the caller may reuse its buffer. The send is recorded even when the
    // knob makes it answer failure.
    g_fakeAuthSends.push_back(FakePrefSend{g_fakePref.nowMs, std::vector<uint8_t>(p, p + bytes)});
    return g_fakePref.authSendResult;
}

uint32_t NetGameClientGetAccountTerritory() { return g_fakePref.territory; }

bool CharCliSendPrefs(uint32_t bytes, const void* data) {
    const uint8_t* p = (const uint8_t*)data;
    g_fakeCharSends.push_back(FakePrefSend{g_fakePref.nowMs, std::vector<uint8_t>(p, p + bytes)});
    return g_fakePref.charSendResult;
}

// GR_MODES, the count of modes, stands for no valid mode when there is no device.
uint32_t GrDeviceGetMode(HGrDevice) { return g_fakePref.device ? 0 : GR_MODES; }

uint32_t GrDeviceGetMetric(HGrDevice, uint32_t metric) { return g_fakePref.device ? g_fakePref.metrics[metric] : 0; }

bool GrEnumAdapter(uint32_t, uint32_t, uint32_t, char16_t*, uint32_t* flags, const GrAdapterData** data) {
    static GrAdapterData s_data;
    if (flags) *flags = 0;
    // Both outputs are cleared before the adapter check, so a failed call leaves no stale values.
    if (data) *data = nullptr;
    if (!g_fakePref.adapter) return false;
    // One static record serves each call, so the next successful call overwrites what an earlier
    // pointer shows.
    s_data = GrAdapterData{g_fakePref.adapterCaps, g_fakePref.adapterMemory};
    if (data) *data = &s_data;
    return true;
}
