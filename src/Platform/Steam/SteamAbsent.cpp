#include "Platform/Steam/SteamSys.h"

// Provider "absent": this system has no Steam client library. Loading fails as a missing
// library does, and every query answers as the library's calls do without a Steam client.

namespace {

uint32_t AbsentLoad() { return STEAM_ERROR_MOD_NOT_FOUND; }
void AbsentUnload() {}
uint32_t AbsentInit() { return 1; }
void AbsentShutdown() {}
void AbsentRunCallbacks(SteamDeliverFunc) {}
uint64_t AbsentGetSteamId() { return 0; }
uint32_t AbsentRequestWebTicket(const char*) { return 0; }
void AbsentCancelTicket(uint32_t) {}
const char* AbsentGetPersonaName() { return ""; }
uint32_t AbsentGetAppId() { return 0; }
bool AbsentFalse() { return false; }
bool AbsentShowKeyboard(uint32_t, int32_t, int32_t, int32_t, int32_t) { return false; }

}  // namespace

const SteamProvider STEAM_PROVIDER_ABSENT = {
    .name = "absent",
    .onDemand = false,
    .libraryName = "libsteam_api.so",
    .Load = AbsentLoad,
    .Unload = AbsentUnload,
    .Init = AbsentInit,
    .Shutdown = AbsentShutdown,
    .RunCallbacks = AbsentRunCallbacks,
    .GetSteamId = AbsentGetSteamId,
    .RequestWebTicket = AbsentRequestWebTicket,
    .CancelTicket = AbsentCancelTicket,
    .GetPersonaName = AbsentGetPersonaName,
    .GetAppId = AbsentGetAppId,
    .IsActive = AbsentFalse,
    .IsSteamDeck = AbsentFalse,
    .ShowKeyboard = AbsentShowKeyboard,
    .DismissKeyboard = AbsentFalse,
};
