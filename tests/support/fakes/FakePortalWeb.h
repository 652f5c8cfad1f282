// Fakes of the web login, the Steam glue and the platform libraries as the network client
// calls them: each call goes to the call log and answers from the knobs. The web login's
// results are the test's to hand in, through the client's notify procedure.
#pragma once

#include <cstdint>
#include <string>

struct FakePortalKnobs {
    bool initFailed = false;          // PortalWebInit: the web login is not set up
    const char* webTicket = nullptr;  // GcPlatformGetWebTicket
    const char* accountId = "";       // GcPlatformGetAccountId
    bool steamDeck = false;           // GcPlatformIsSteamDeck
    uint8_t userId[16] = {};          // PortalWebGetUserId, as its 16 bytes
};

extern FakePortalKnobs g_fakePortal;
// The password PortalWebLogin was given last: the caller's own buffer, not a copy.
extern const char16_t* g_fakePortalPassword;
