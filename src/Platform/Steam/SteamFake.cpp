/*
 * Answers the provider calls from a static set of knobs, read anew at each call, and counts or
 * records most of them for the test to inspect. Queued callbacks wait here until FakeRunCallbacks
 * hands them to the delivery function it is given. All this state outlives a single test, so
 * SteamFakeReset is what separates one test from the next.
 */
#include <cstring>
#include <vector>

#include "Platform/Steam/SteamSys.h"
#include "Platform/Steam/SteamTestHooks.h"

// Provider "fake": a running Steam client for tests, answering from the knobs and keeping
// a record of the calls.

namespace {

// Owns a copy of the record, so the buffer given to SteamFakeQueueCallback need not last until
// delivery.
struct FakeCallback {
    uint32_t callbackId;
    std::vector<uint8_t> record;
};

SteamFakeKnobs s_knobs;
SteamFakeCalls s_calls;
bool s_refuseTickets;
uint32_t s_nextTicket = 1;
std::vector<FakeCallback> s_queue;

uint32_t FakeLoad() {
    ++s_calls.loads;
    return s_knobs.loadError;
}
void FakeUnload() { ++s_calls.unloads; }
uint32_t FakeInit() {
    ++s_calls.inits;
    return s_knobs.initResult;
}
void FakeShutdown() { ++s_calls.shutdowns; }

void FakeRunCallbacks(SteamDeliverFunc deliver) {
    // The queue is emptied before delivery, so a callback that queues another or resets the fake
    // cannot disturb this loop; what it queues waits for the next run.
    std::vector<FakeCallback> due;
    due.swap(s_queue);
    for (const FakeCallback& c : due) deliver(c.callbackId, c.record.data(), (uint32_t)c.record.size());
}

uint64_t FakeGetSteamId() { return s_knobs.steamId; }

uint32_t FakeRequestWebTicket(const char* identity) {
    ++s_calls.ticketRequests;
    // At most 31 characters are kept and the zeroed last byte ends the string; a null identity is
    // recorded as empty.
    strncpy(s_calls.lastIdentity, identity ? identity : "", sizeof(s_calls.lastIdentity) - 1);
    // A refusal uses up no number: handle 1, then a refused 0, then handle 2.
    s_calls.lastTicket = s_refuseTickets ? 0 : s_nextTicket++;
    return s_calls.lastTicket;
}

void FakeCancelTicket(uint32_t ticket) {
    ++s_calls.cancels;
    s_calls.lastCancelled = ticket;
}

const char* FakeGetPersonaName() { return s_knobs.personaName; }
uint32_t FakeGetAppId() { return s_knobs.appId; }
bool FakeIsActive() { return s_knobs.active; }
bool FakeIsSteamDeck() { return s_knobs.steamDeck; }

bool FakeShowKeyboard(uint32_t mode, int32_t x, int32_t y, int32_t width, int32_t height) {
    ++s_calls.keyboardShows;
    s_calls.keyboardMode = mode;
    s_calls.keyboardRect[0] = x;
    s_calls.keyboardRect[1] = y;
    s_calls.keyboardRect[2] = width;
    s_calls.keyboardRect[3] = height;
    // Two fields share this name: the one in s_calls counts requests, even those answered false,
    // and the one in s_knobs is the answer.
    return s_knobs.keyboardShows;
}

bool FakeDismissKeyboard() {
    ++s_calls.keyboardDismissals;
    return true;
}

}  // namespace

SteamFakeKnobs* SteamFakeGetKnobs() { return &s_knobs; }
const SteamFakeCalls* SteamFakeGetCalls() { return &s_calls; }

// Assigns in place, so pointers from the two getters stay valid and show the restored values.
void SteamFakeReset() {
    s_knobs = SteamFakeKnobs();
    s_calls = SteamFakeCalls();
    s_refuseTickets = false;
    s_nextTicket = 1;
    s_queue.clear();
}

void SteamFakeRefuseTickets(bool refuse) { s_refuseTickets = refuse; }

void SteamFakeQueueCallback(uint32_t callbackId, const void* record, uint32_t bytes) {
    // A record of 4096 bytes is queued; one of 4097 is dropped without a report.
    if (bytes > 4096) return;
    const uint8_t* data = (const uint8_t*)record;
    s_queue.push_back({callbackId, std::vector<uint8_t>(data, data + bytes)});
}

const SteamProvider STEAM_PROVIDER_FAKE = {
    .name = "fake",
    .onDemand = true,
    .libraryName = "libsteam_api.so",
    .Load = FakeLoad,
    .Unload = FakeUnload,
    .Init = FakeInit,
    .Shutdown = FakeShutdown,
    .RunCallbacks = FakeRunCallbacks,
    .GetSteamId = FakeGetSteamId,
    .RequestWebTicket = FakeRequestWebTicket,
    .CancelTicket = FakeCancelTicket,
    .GetPersonaName = FakeGetPersonaName,
    .GetAppId = FakeGetAppId,
    .IsActive = FakeIsActive,
    .IsSteamDeck = FakeIsSteamDeck,
    .ShowKeyboard = FakeShowKeyboard,
    .DismissKeyboard = FakeDismissKeyboard,
};
