#include "Game/Net/Cli/NetCliLeast.h"

#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// No web gate, no Steam client and no libraries in the archive yet: the web login reports
// that it is not set up, Steam is absent, and nothing needs writing beside the program.

void PortalWebInit(const char16_t*, bool* failed) { *failed = true; }
void PortalWebSetNotify(PortalNotifyProc, void*) {}
void PortalWebLogin(const char16_t*, const char16_t*) {}
void PortalWebLoginProvider(const char16_t*, const char16_t*, const char*, const char*, bool) {}
void PortalWebSubmitSecondFactor(const char16_t*, bool) {}
void PortalWebGetToken(const char16_t*, const char16_t*) {}
void PortalWebGetGameAccounts(const char16_t*) {}
void PortalWebCancel() {}
void PortalWebGetUserId(Guid* userId) { MemZero(userId, sizeof(*userId)); }
void WebShutdown() {}

int GcPlatformLoad(bool* failed, GcPlatformResultProc, void*) {
    *failed = false;
    return 0;
}
void GcPlatformShutdown() {}
void GcPlatformRequestWebTicket() {}
void GcPlatformCancelWebTicket() {}
const char* GcPlatformGetWebTicket() { return nullptr; }
bool GcPlatformIsSteamDeck() { return false; }
const char16_t* GcPlatformGetName() { return u"Steam"; }
const char* GcPlatformGetAccountId() { return ""; }

void GcCopyNotices() {}
int GcLoadGles(bool* accessDenied) {
    *accessDenied = false;
    return 0;
}
void GcUnloadGles() {}
int GcLoadOpenAl(bool* accessDenied) {
    *accessDenied = false;
    return 0;
}
void GcUnloadOpenAl() {}
