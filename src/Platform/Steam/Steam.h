// The Steam client library stand-in: the few calls the Steam glue makes, answered by a
// provider picked by name. "absent" (the default) is a system without the library: it
// cannot be loaded and every query answers "not from Steam". "fake" plays a running Steam
// client for tests and is never picked by default. Callbacks are delivered only inside
// SteamRunCallbacks, on its caller's thread. One thread (the interactive one) uses it.
// Not here: loading the real library, which this system does not ship.
#pragma once

#include <cstdint>

// Callback ids and their records, as the library's interface versions define them.
constexpr uint32_t STEAM_CALLBACK_WEB_TICKET = 168;          // SteamWebTicketRecord
constexpr uint32_t STEAM_CALLBACK_KEYBOARD_DISMISSED = 738;  // one byte, no content
constexpr uint32_t STEAM_TICKET_MAX_BYTES = 2560;
constexpr uint32_t STEAM_RESULT_OK = 1;  // the library's success result
// The system error of a library that is not there ("module not found").
constexpr uint32_t STEAM_ERROR_MOD_NOT_FOUND = 126;

struct SteamWebTicketRecord {
    uint32_t ticket;  // the handle the request returned
    uint32_t result;  // STEAM_RESULT_OK or a failure
    int32_t ticketBytes;
    uint8_t ticketData[STEAM_TICKET_MAX_BYTES];
};
static_assert(sizeof(SteamWebTicketRecord) == 2572, "the library's record size");

// Picks the provider by name for the process; null picks the default. False, with the
// choice unchanged, for an unknown name. Before any other call.
bool SteamSelect(const char* name);
const char* SteamGetProviderName();

// Loading: 0, or the system's error; the library's file name is for logs.
uint32_t SteamLoad();
void SteamUnload();
const char* SteamGetLibraryName();
// 0 when a Steam client runs this game; anything else means it does not.
uint32_t SteamInit();
void SteamShutdown();

// Callbacks: each registration receives the records of its id during SteamRunCallbacks.
typedef void (*SteamCallbackFunc)(void* context, const void* record, uint32_t bytes);
void SteamRegisterCallback(uint32_t callbackId, SteamCallbackFunc func, void* context);
void SteamUnregisterCallback(uint32_t callbackId, SteamCallbackFunc func, void* context);
void SteamRunCallbacks();

// The user, friends and utilities interfaces.
uint64_t SteamUserGetSteamId();
uint32_t SteamUserRequestWebTicket(const char* identity);  // a ticket handle; 0 on failure
void SteamUserCancelTicket(uint32_t ticket);
const char* SteamFriendsGetPersonaName();  // UTF-8, never null
uint32_t SteamUtilsGetAppId();
bool SteamUtilsIsActive();
bool SteamUtilsIsSteamDeck();
// The floating keyboard over the given pixels; true when it is shown.
bool SteamUtilsShowKeyboard(uint32_t mode, int32_t x, int32_t y, int32_t width, int32_t height);
bool SteamUtilsDismissKeyboard();
