// The web login, the Steam glue and the platform libraries as the network client calls
// them, until their modules come: NetCliLeast.cpp gives each the least body (no web gate,
// no Steam, no library to write). Replaced by those modules' own headers.
#pragma once

#include <cstdint>

struct Guid;

// --- Web login -----------------------------------------------------------------------------

// Operations of the web login and their result records, each beginning with NetWebError.
enum PortalOperation : uint32_t {
    PORTAL_OP_LOGIN = 0,          // 8 bytes
    PORTAL_OP_SECOND_FACTOR = 1,  // 12: then u32 authentication type
    PORTAL_OP_TOKEN = 2,          // 24: then the 16-byte token
    PORTAL_OP_GAME_ACCOUNTS = 4,  // 16: then a pointer to the aliases and u32 count
};
// operation, record bytes, record, parameter. Any thread.
typedef void (*PortalNotifyProc)(uint32_t operation, uint32_t bytes, const void* record, void* param);

void PortalWebInit(const char16_t* host, bool* failed);
void PortalWebSetNotify(PortalNotifyProc notify, void* param);
void PortalWebLogin(const char16_t* loginName, const char16_t* password);
void PortalWebLoginProvider(const char16_t* provider, const char16_t* loginName, const char* loginNameA,
                            const char* password, bool allowCreate);
void PortalWebSubmitSecondFactor(const char16_t* code, bool allowlistIp);
void PortalWebGetToken(const char16_t* gameCode, const char16_t* accountAlias);
void PortalWebGetGameAccounts(const char16_t* gameCode);
void PortalWebCancel();
// The user id of the last successful web login (zero when none).
void PortalWebGetUserId(Guid* userId);
void WebShutdown();

// --- Steam glue ----------------------------------------------------------------------------

// The web-API ticket result: {0, lower-case hexadecimal ticket or null}.
struct GcPlatformTicket {
    uint32_t error;
    const char* ticket;
};
typedef void (*GcPlatformResultProc)(const GcPlatformTicket* result, void* param);

int GcPlatformLoad(bool* failed, GcPlatformResultProc resultProc, void* param);
void GcPlatformShutdown();
void GcPlatformRequestWebTicket();
void GcPlatformCancelWebTicket();
const char* GcPlatformGetWebTicket();
bool GcPlatformIsSteamDeck();
const char16_t* GcPlatformGetName();
const char* GcPlatformGetAccountId();

// --- Platform libraries --------------------------------------------------------------------

void GcCopyNotices();
int GcLoadGles(bool* accessDenied);
void GcUnloadGles();
int GcLoadOpenAl(bool* accessDenied);
void GcUnloadOpenAl();
