/*
 * Records the network client's calls to the web login and does no work behind them: a login, token
 * or account request ends with its log line. No notify function is kept, so the test itself must
 * call the client's one to deliver a result. The session and user id are answered from the knobs,
 * whatever calls came before.
 */
#include "support/fakes/FakePortalWeb.h"

#include <cstring>

#include "Game/Net/Cli/GcPortalWeb.h"
#include "support/CallLog.h"

FakePortalKnobs g_fakePortal;
const char16_t* g_fakePortalPassword;

void PortalWebInit(const char16_t* host, bool* failed) {
    CallLogAdd("PortalWebInit(" + CallLogUtf8(host) + ")");
    *failed = g_fakePortal.initFailed;
}
void PortalWebShutdown() { CallLogAdd("PortalWebShutdown"); }
void PortalWebSetNotify(PortalWebNotifyFunc, void*) {}
void PortalWebLogin(const char16_t* loginName, const char16_t* password) {
    CallLogAdd("PortalWebLogin(" + CallLogUtf8(loginName) + ")");  // never the password
    // Just the pointer is kept, so it shows what the caller's buffer holds now, and it may be read
    // only while that buffer exists.
    g_fakePortalPassword = password;
}
void PortalWebLoginProvider(const char16_t* provider, const char16_t*, const char* loginName, const char*, bool) {
    CallLogAdd("PortalWebLoginProvider(" + CallLogUtf8(provider) + "," + loginName + ")");
}
void PortalWebSubmitSecondFactor(const char16_t* code, bool) {
    CallLogAdd("PortalWebSubmitSecondFactor(" + CallLogUtf8(code) + ")");
}
void PortalWebGetToken(const char16_t* gameCode, const char16_t* alias) {
    CallLogAdd("PortalWebGetToken(" + CallLogUtf8(gameCode) + "," + CallLogUtf8(alias) + ")");
}
void PortalWebGetGameAccounts(const char16_t* gameCode) {
    CallLogAdd("PortalWebGetGameAccounts(" + CallLogUtf8(gameCode) + ")");
}
void PortalWebCancel() { CallLogAdd("PortalWebCancel"); }
bool PortalWebHasSession() { return g_fakePortal.session; }
void PortalWebGetUserId(Guid* userId) {
    const uint8_t* b = g_fakePortal.userId;
    // The first three fields are little-endian: bytes 33 22 11 00 give data1 0x00112233. The cast
    // on the top byte keeps its shift out of the sign bit of int.
    userId->data1 = b[0] | b[1] << 8 | b[2] << 16 | (uint32_t)b[3] << 24;
    userId->data2 = (uint16_t)(b[4] | b[5] << 8);
    userId->data3 = (uint16_t)(b[6] | b[7] << 8);
    memcpy(userId->data4, b + 8, 8);
}
