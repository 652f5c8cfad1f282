// The one interface every Steam provider fills in; Steam.cpp holds the table and fills an
// entry a provider leaves null with the absent library's answer.
#pragma once

#include "Platform/Steam/Steam.h"

// Provider callbacks are handed to this for delivery during RunCallbacks.
typedef void (*SteamDeliverFunc)(uint32_t callbackId, const void* record, uint32_t bytes);

struct SteamProvider {
    const char* name;         // picked through SteamSelect
    bool onDemand;            // never the default
    const char* libraryName;  // for logs
    uint32_t (*Load)();
    void (*Unload)();
    uint32_t (*Init)();
    void (*Shutdown)();
    void (*RunCallbacks)(SteamDeliverFunc deliver);
    uint64_t (*GetSteamId)();
    uint32_t (*RequestWebTicket)(const char* identity);
    void (*CancelTicket)(uint32_t ticket);
    const char* (*GetPersonaName)();
    uint32_t (*GetAppId)();
    bool (*IsActive)();
    bool (*IsSteamDeck)();
    bool (*ShowKeyboard)(uint32_t mode, int32_t x, int32_t y, int32_t width, int32_t height);
    bool (*DismissKeyboard)();
};

extern const SteamProvider STEAM_PROVIDER_ABSENT;
extern const SteamProvider STEAM_PROVIDER_FAKE;
