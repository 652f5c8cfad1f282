/*
 * Forwards each public call to the chosen provider's function table, picking the default on first
 * use if nothing was selected. Callbacks take the opposite way: SteamRunCallbacks hands
 * SteamDeliver to the provider, which calls it with each due record, and SteamDeliver passes that
 * on to the matching registrations kept here. The choice and the registrations are unlocked static
 * state.
 */
#include "Platform/Steam/Steam.h"

#include <cstring>

#include "Platform/Steam/SteamSys.h"

// Tried in order for the default; test providers are on demand and come last.
static const SteamProvider* const STEAM_PROVIDERS[] = {&STEAM_PROVIDER_ABSENT, &STEAM_PROVIDER_FAKE};

// The chosen provider with its gaps filled from the absent one, so no call tests for null.
static SteamProvider s_active;
static bool s_chosen;

// Registrations; the glue has two.
struct SteamRegistration {
    uint32_t callbackId;
    SteamCallbackFunc func;
    void* context;
};
constexpr uint32_t STEAM_MAX_CALLBACKS = 8;
static SteamRegistration s_callbacks[STEAM_MAX_CALLBACKS];

#define STEAM_FILL(entry) \
    if (!b.entry) b.entry = STEAM_PROVIDER_ABSENT.entry

// Works on a copy because the provider tables are const. Only function entries are filled; the
// name, the on-demand flag and the library name stay the provider's own.
static void SteamUse(const SteamProvider* provider) {
    SteamProvider b = *provider;
    STEAM_FILL(Load);
    STEAM_FILL(Unload);
    STEAM_FILL(Init);
    STEAM_FILL(Shutdown);
    STEAM_FILL(RunCallbacks);
    STEAM_FILL(GetSteamId);
    STEAM_FILL(RequestWebTicket);
    STEAM_FILL(CancelTicket);
    STEAM_FILL(GetPersonaName);
    STEAM_FILL(GetAppId);
    STEAM_FILL(IsActive);
    STEAM_FILL(IsSteamDeck);
    STEAM_FILL(ShowKeyboard);
    STEAM_FILL(DismissKeyboard);
    s_active = b;
    s_chosen = true;
}

static const SteamProvider& SteamActive() {
    if (!s_chosen) SteamSelect(nullptr);
    return s_active;
}

bool SteamSelect(const char* name) {
    for (const SteamProvider* p : STEAM_PROVIDERS) {
        // A given name matches on-demand providers too, which is how "fake" is reached; null takes
        // the first that is not on demand, "absent". With no match s_active is untouched.
        if (name ? !strcmp(p->name, name) : !p->onDemand) {
            SteamUse(p);
            return true;
        }
    }
    return false;
}

const char* SteamGetProviderName() { return SteamActive().name; }
uint32_t SteamLoad() { return SteamActive().Load(); }
void SteamUnload() { SteamActive().Unload(); }
const char* SteamGetLibraryName() { return SteamActive().libraryName; }
uint32_t SteamInit() { return SteamActive().Init(); }
void SteamShutdown() { SteamActive().Shutdown(); }

// A null func marks a free slot. The same triple registered twice takes two slots and is called
// twice per record; with all eight slots taken, the call changes nothing.
void SteamRegisterCallback(uint32_t callbackId, SteamCallbackFunc func, void* context) {
    for (SteamRegistration& r : s_callbacks) {
        if (!r.func) {
            r = {callbackId, func, context};
            return;
        }
    }
}

void SteamUnregisterCallback(uint32_t callbackId, SteamCallbackFunc func, void* context) {
    for (SteamRegistration& r : s_callbacks) {
        // All three values must match, and every duplicate goes at once. Clearing func frees the
        // slot for a later registration.
        if (r.callbackId == callbackId && r.func == func && r.context == context) r = {};
    }
}

// Calls run in slot order, not always registration order: after A, B, C, removing A and adding D
// puts D first. The table never moves, so a callback may unregister during the loop, and an entry
// cleared ahead of it is skipped.
static void SteamDeliver(uint32_t callbackId, const void* record, uint32_t bytes) {
    for (const SteamRegistration& r : s_callbacks) {
        if (r.func && r.callbackId == callbackId) r.func(r.context, record, bytes);
    }
}

void SteamRunCallbacks() { SteamActive().RunCallbacks(SteamDeliver); }
uint64_t SteamUserGetSteamId() { return SteamActive().GetSteamId(); }
uint32_t SteamUserRequestWebTicket(const char* identity) { return SteamActive().RequestWebTicket(identity); }
void SteamUserCancelTicket(uint32_t ticket) { SteamActive().CancelTicket(ticket); }
const char* SteamFriendsGetPersonaName() { return SteamActive().GetPersonaName(); }
uint32_t SteamUtilsGetAppId() { return SteamActive().GetAppId(); }
bool SteamUtilsIsActive() { return SteamActive().IsActive(); }
bool SteamUtilsIsSteamDeck() { return SteamActive().IsSteamDeck(); }
bool SteamUtilsShowKeyboard(uint32_t mode, int32_t x, int32_t y, int32_t width, int32_t height) {
    return SteamActive().ShowKeyboard(mode, x, y, width, height);
}
bool SteamUtilsDismissKeyboard() { return SteamActive().DismissKeyboard(); }
