// The web login: the dialogue with the publisher's web gate, which logs an account in (by
// password, a sign-on provider's ticket, or a domain account), takes a second factor,
// lists the account's game accounts and hands out the token for the authentication
// server. One operation at a time; every result goes to one notify function, called on
// the HTTP worker thread, or on the caller's thread when an operation cannot start.
// Any thread may start or cancel an operation. A password lives only in the run that
// sends it and is wiped when that run ends.
#pragma once

#include <cstdint>

#include "Base/Rtl/Str.h"

// Operations, the kinds of results, and the notification kinds of the gate's protocol
// that this client does not start (the network client names them in its logs).
enum PortalNotify : uint32_t {
    PORTAL_NOTIFY_LOGIN = 0,          // PortalWebError
    PORTAL_NOTIFY_SECOND_FACTOR = 1,  // PortalWebAuthResult: the account needs a second factor
    PORTAL_NOTIFY_TOKEN = 2,          // PortalWebTokenResult
    PORTAL_NOTIFY_RESERVED_3 = 3,
    PORTAL_NOTIFY_GAME_ACCOUNTS = 4,  // PortalWebAccountsResult
    PORTAL_NOTIFY_MIGRATE_ACCOUNT = 5,
    PORTAL_NOTIFY_RESERVED_6 = 6,
    PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE = 7,
    PORTAL_NOTIFY_AUTH_DISASSOCIATE_DEVICE = 8,
    PORTAL_NOTIFY_AUTH_PORTAL_ID = 9,
    PORTAL_NOTIFY_REGISTER_PHONE = 10,
    PORTAL_NOTIFY_AUTHZ_REQUEST = 11,
    PORTAL_NOTIFY_GRANT_AUTHZ = 12,
    PORTAL_NOTIFY_DENY_AUTHZ = 13,
    PORTAL_NOTIFY_WHITELIST_IP = 14,
    PORTAL_NOTIFY_PRESENCE_WHISPER = 15,
    PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK = 16,
    PORTAL_NOTIFIES = 17  // also "no operation active"
};

// Error codes of the web login itself; any other code is the gate's own.
enum PortalWebErrorCode : uint16_t {
    PORTAL_ERROR_NONE = 0,
    PORTAL_ERROR_CANCELLED = 1,   // cancelled, or no session for the operation
    PORTAL_ERROR_SERVER = 48,     // HTTP 5xx, or an outcome of no known class
    PORTAL_ERROR_NOT_FOUND = 52,  // HTTP 404
    PORTAL_ERROR_TRANSFER = 58,   // no reply: the certificate, the connection or the transfer failed
    PORTAL_ERROR_REFUSED = 243,   // any other HTTP status, or a reply without what was asked for
};

// Second-factor kinds, from the reply's "AuthType" (any case).
enum PortalAuthType : uint32_t {
    PORTAL_AUTH_NONE,
    PORTAL_AUTH_SMS,
    PORTAL_AUTH_SMARTPHONE,
    PORTAL_AUTH_VASCO,
    PORTAL_AUTH_EMAIL,
    PORTAL_AUTH_TOTP,
    PORTAL_AUTH_TYPES
};

// --- Operations ----------------------------------------------------------------------------

// Opens the HTTP client and sets the endpoint: with a host (the "portal" switch) that host
// over plain HTTP on the portal port parameter (6601 when 0), every path prefixed
// "/Spawned/WebGate"; with null or empty the publisher's gate over HTTPS. *failed is set
// when the HTTP client cannot start. Call once, before any other call.
void PortalWebInit(const char16_t* host, bool* failed);
// Drops whatever runs (no notification), closes the HTTP client, forgets the session and
// frees the game-account list. Never from the notify function. Nothing before PortalWebInit.
void PortalWebShutdown();

typedef void (*PortalWebNotifyFunc)(uint32_t operation, uint32_t bytes, const void* record, void* param);
void PortalWebSetNotify(PortalWebNotifyFunc notify, void* param);

// Each start requires the portal to be idle ("s_activeOperation == PORTAL_NOTIFIES").
// A login with the gate's own password; with an empty password and a login name
// "DOMAIN\user[;...]" the domain account logs in through NTLM instead.
void PortalWebLogin(const char16_t* loginName, const char16_t* password);
// A login through a sign-on provider with its ticket as the password. The login name is
// the 16-bit one, or the 8-bit one when that is null.
void PortalWebLoginProvider(const char16_t* provider, const char16_t* loginName, const char* loginNameA,
                            const char* password, bool allowCreate);
// These three need the session of a login; without one they notify code 1 at once.
void PortalWebSubmitSecondFactor(const char16_t* code, bool allowlistIp);
void PortalWebGetToken(const char16_t* gameCode, const char16_t* accountAlias);
void PortalWebGetGameAccounts(const char16_t* gameCode);
// Forgets the session and drops every late reply; an active operation is notified with
// code 1 (a PortalWebError). Any thread, but not from the notify function.
void PortalWebCancel();
// True while a login's session is kept (from the login's answer to a cancel or the shutdown).
// Any thread.
bool PortalWebHasSession();
// The user id of the last successful login (zero before one): the platform id of the
// authentication server's login. Any thread.
void PortalWebGetUserId(Guid* userId);

// --- Records -------------------------------------------------------------------------------

struct PortalWebError {
    uint16_t code;  // PortalWebErrorCode or the gate's
    uint16_t server;
    uint16_t module;
    uint16_t line;
};
static_assert(sizeof(PortalWebError) == 8);

struct PortalWebAuthResult {
    PortalWebError error;
    uint32_t authType;  // PortalAuthType
};

struct PortalWebTokenResult {
    PortalWebError error;
    Guid token;  // the key for the authentication server's login
};

struct PortalWebAccountsResult {
    PortalWebError error;
    const char16_t* const* aliases;  // kept until the next list or PortalWebShutdown
    uint32_t count;
};
