// The Steam glue: when a Steam client runs the game, a web-API ticket for the account's
// login, the floating keyboard for text entry on a controller (an input provider), the
// account's Steam id, and whether this is a Steam Deck. Without Steam every query answers
// false, null or empty and the client runs normally. Interactive thread only; Steam's
// callbacks arrive only inside the input provider's pump.
#pragma once

#include <cstdint>

// A result handed to the load's result function: type 0 is the web-API ticket's answer,
// with the ticket as lower-case hexadecimal text, or null when there is none. The text
// stays valid until the next request, a cancel or shutdown.
struct GcPlatformEvent {
    uint32_t type;
    const char* ticket;
};
typedef void (*GcPlatformResultFunc)(const GcPlatformEvent* event, void* param);

// The client description the login reports (296 bytes: memory and processors from the
// system report record, then two 16-bit texts).
struct GcClientDescription {
    uint32_t physicalMemoryMb;
    uint32_t logicalProcessors;
    char16_t platformName[16];  // "Windows", or "Steam Deck"
    char16_t clientText[128];   // "Tv/<build>.0 (Win32)"
};
static_assert(sizeof(GcClientDescription) == 296);

// Loads the Steam library and creates the glue; 1 when Steam runs the game, else 0 (the
// client goes on without Steam). *failed reports a library that could not be written
// beside the executable, which never happens here: the library is not taken from the
// archive.
int GcPlatformLoad(bool* failed, GcPlatformResultFunc resultFunc, void* param);
// Removes the glue and unloads the library; nothing when it was not loaded.
void GcPlatformShutdown();

// Asks for a ticket for the identity "auth", cancelling a pending one; the answer comes
// through the result function during a later pump (at once when Steam refuses). Fatal
// without Steam ("s_steamManager").
void GcPlatformRequestWebTicket();
// Cancels a pending ticket and wipes the last ticket text; nothing without Steam.
void GcPlatformCancelWebTicket();
// The last ticket text, or null. Fatal without Steam ("s_steamManager").
const char* GcPlatformGetWebTicket();

bool GcPlatformIsSteamDeck();  // false without Steam
// Tells the glue that the game resumed after a pause (its frames stopped for a while);
// nothing without Steam.
void GcPlatformNotifyResume(uint32_t resumed);
// Whether Steam runs the game and reports itself active; false without Steam.
bool GcPlatformIsActive();
void GcPlatformGetDescription(GcClientDescription* out);
const char16_t* GcPlatformGetName();  // "Steam"
// The account's 64-bit Steam id in decimal; empty without Steam.
const char* GcPlatformGetAccountId();
