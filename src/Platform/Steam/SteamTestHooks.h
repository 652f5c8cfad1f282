// Test knobs of the Steam stand-in's "fake" provider (SteamSelect("fake")): what the
// running client answers, what it was asked, and callbacks to deliver at the next
// SteamRunCallbacks.
#pragma once

#include <cstdint>

struct SteamFakeKnobs {
    uint32_t loadError = 0;   // SteamLoad
    uint32_t initResult = 0;  // SteamInit
    uint64_t steamId = 0;
    const char* personaName = "";
    uint32_t appId = 0;
    bool active = false;
    bool steamDeck = false;
    bool keyboardShows = true;  // the answer of SteamUtilsShowKeyboard
};

struct SteamFakeCalls {
    uint32_t loads, unloads, inits, shutdowns;
    uint32_t ticketRequests;
    uint32_t lastTicket;  // the handle the last request returned (1, 2, ...; 0 when refused)
    char lastIdentity[32];
    uint32_t cancels;
    uint32_t lastCancelled;
    uint32_t keyboardShows, keyboardDismissals;
    int32_t keyboardRect[4];  // x, y, width, height of the last show
    uint32_t keyboardMode;
};

// The knobs and the record of calls; SteamFakeReset restores both and drops queued
// callbacks. refuseTickets makes ticket requests return 0.
SteamFakeKnobs* SteamFakeGetKnobs();
const SteamFakeCalls* SteamFakeGetCalls();
void SteamFakeReset();
void SteamFakeRefuseTickets(bool refuse);
// Delivered, in order, at the next SteamRunCallbacks (bytes at most 4096).
void SteamFakeQueueCallback(uint32_t callbackId, const void* record, uint32_t bytes);
