// A fake of the web login as the network client calls it: each call goes to the call log
// and answers from the knobs. The web login's results are the test's to hand in, through
// the client's notify function. Link it in place of GcPortalWeb.cpp.
#pragma once

#include <cstdint>

struct FakePortalKnobs {
    bool initFailed = false;  // PortalWebInit: the web login is not set up
    uint8_t userId[16] = {};  // PortalWebGetUserId, as its 16 bytes
    bool session = false;     // PortalWebHasSession
};

extern FakePortalKnobs g_fakePortal;
// The password PortalWebLogin was given last: the caller's own buffer, not a copy.
extern const char16_t* g_fakePortalPassword;
