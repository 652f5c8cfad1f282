/*
 * Starts and stops the network client, carries a web login from step to step and holds the account
 * state that the getters read. The web login reports through a callback on its own thread, which
 * puts a copy of the reply in a locked queue and posts an event. On the game thread the event
 * handler takes the results in order; each one starts the next step, asks the user for something
 * or ends the login with a posted result. The token step hands over to the login transaction,
 * which fills the account. NetGameClientInit has to run first, because it captures the event
 * context that results are posted to.
 */
#include "Game/Net/Cli/NetGameClient.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/OsCred.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Event/EvtRec.h"
#include "Engine/Text/Text.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Param/Param.h"
#include "Net/Msg/Msg.h"

// The network client's start and end, the web login's steps, the account state the login
// establishes and its getters, the saved login and the platform wrappers. The request
// operations and their transactions are in GcApiTrans.cpp.

namespace {

constexpr uint32_t GC_WEB_ERROR_42 = 42;
constexpr uint32_t GC_PLATFORM_ICON_FILE = 382144;
// Indexed by text type minus one: type 1 gives 79626, type 9 gives 79625.
const uint32_t GC_PLATFORM_TEXT_IDS[9] = {79626, 79624, 79627, 79628, 79629, 79630, 79631, 79632, 79625};

// The context that was active when NetGameClientInit ran.
EventContext* s_context;
// Set once the handler and the command tables are registered, so that a shutdown after a refused
// start does not remove what was never added.
bool s_registered;
// False when the web login could not be set up; the client still runs, but portal logins then fail
// at once.
bool s_portalReady;
// Borrowed from the test hook, not copied. Null means that the message layer's own record is used.
const void* s_keyRecord;
uint32_t s_keyRecordBytes;

GcAccount s_account;
Array<NetCharacterEntry> s_characters;
Array<NetNotice> s_notices;
Array<uint32_t> s_features;
Array<uint8_t> s_authData;
// Tells account data that has not come yet (pending) from data that came and is empty (0 with an
// empty array).
int32_t s_authDataError = GC_AUTH_DATA_PENDING;

// The web login in progress: the password only until the token step, the character to
// play and whether one was named.
char16_t s_password[NET_PASSWORD_CHARS];
char16_t s_playCharacter[NET_CHARACTER_NAME_CHARS];
// Handed to the login transaction, which sends online status 1 after a successful login when this
// is set.
bool s_autoPlay;
char16_t s_platformPath[4];

// The web login reports on its own threads; its results wait here for the game thread.
struct GcPortalResult {
    uint32_t operation;
    PortalWebError error;
    uint32_t value;                        // second factor: the authentication type; accounts: their count
    uint8_t token[16];                     // the web-login key of the token step
    char16_t alias[NET_LOGIN_NAME_CHARS];  // the only game account
};
// Guards s_portalResults and s_portalAccounts, which both threads touch; s_gameAccounts belongs to
// the game thread alone.
std::mutex s_portalLock;
Array<GcPortalResult> s_portalResults;
// The game-account names of the web login: as its thread hands them over (under the lock),
// and as the game thread keeps them once their result is taken.
struct GcAccountName {
    char16_t name[NET_LOGIN_NAME_CHARS];
};
Array<GcAccountName> s_portalAccounts;
Array<GcAccountName> s_gameAccounts;
constexpr uint32_t GC_APP_PORTAL_RESULT = 3;  // none: results wait in s_portalResults

// Runs on a failed login, when the token step reports and at shutdown, as nothing after those
// points needs the password.
void GcApiForgetPassword() { MemClearBytes(s_password, sizeof(s_password)); }

// A login that ends before the login transaction: code 14 with the error alone.
void GcApiLoginFailed(uint32_t error, const PortalWebError* webError, const char16_t* loginName) {
    GcApiForgetPassword();
    // Zeroed first, so that whatever is not filled in below reaches the listener as zero.
    NetLoginRecord record{};
    record.error = error;
    if (webError) record.webError = *webError;
    if (loginName) StrCopy(record.loginName, loginName, arrsize(record.loginName));
    GcApiPost(NET_RESULT_LOGIN, &record, sizeof(record));
}

// Serves the log line for operations that the result switch does not handle; a number without a
// case, such as 17, gives PORTAL_NOTIFY_UNKNOWN_CODE.
const char* GcPortalNotifyName(uint32_t operation) {
    switch (operation) {
        case 5: return "PORTAL_NOTIFY_MIGRATE_ACCOUNT";
        case 7: return "PORTAL_NOTIFY_AUTH_ASSOCIATE_DEVICE";
        case 8: return "PORTAL_NOTIFY_AUTH_DISASSOCIATE_DEVICE";
        case 9: return "PORTAL_NOTIFY_AUTH_PORTAL_ID";
        case 10: return "PORTAL_NOTIFY_REGISTER_PHONE";
        case 11: return "PORTAL_NOTIFY_AUTHZ_REQUEST";
        case 12: return "PORTAL_NOTIFY_GRANT_AUTHZ";
        case 13: return "PORTAL_NOTIFY_DENY_AUTHZ";
        case 14: return "PORTAL_NOTIFY_WHITELIST_IP";
        case 15: return "PORTAL_NOTIFY_PRESENCE_WHISPER";
        case 16: return "PORTAL_NOTIFY_PRESENCE_CHANNEL_TALK";
        default: return "PORTAL_NOTIFY_UNKNOWN_CODE";
    }
}

// The names the web login's thread handed over become the game thread's.
void GcApiTakeGameAccounts() {
    // Held over both steps, so that the web login's thread cannot refill the list between the copy
    // and the free.
    std::lock_guard<std::mutex> hold(s_portalLock);
    s_gameAccounts.Copy(s_portalAccounts.Ptr(), s_portalAccounts.Count());
    s_portalAccounts.Free();
}

// One web-login result, on the game thread.
void GcApiOnPortalResult(const GcPortalResult* result) {
    uint32_t error = result->error.code;
    switch (result->operation) {
        // The chain of a good login: this step asks for the game accounts, a single account asks
        // for its token, and the token submits the login transaction.
        case PORTAL_NOTIFY_LOGIN:
            // Code 42 is replaced by NET_ERROR_WEB_42 and any other code is passed on as it is;
            // the web error record goes along in both cases.
            if (error) GcApiLoginFailed(error == GC_WEB_ERROR_42 ? NET_ERROR_WEB_42 : error, &result->error, nullptr);
            else PortalWebGetGameAccounts(ProductGetCode());
            break;
        // Success here does not end the login: the authentication type is posted, and the login
        // goes on when NetGameClientPortalLoginSecondary submits the code.
        case PORTAL_NOTIFY_SECOND_FACTOR:
            if (error) GcApiLoginFailed(error == GC_WEB_ERROR_42 ? NET_ERROR_WEB_42 : error, &result->error, nullptr);
            else GcApiPost(NET_RESULT_WEB_SECONDARY, &result->value, sizeof(result->value));
            break;
        case PORTAL_NOTIFY_TOKEN: {
            GcApiForgetPassword();  // the token replaces it
            if (error) {
                LogMsgA(LOG_PERF, "Portal login failure");
                GcApiLoginFailed(error == GC_WEB_ERROR_42 ? NET_ERROR_WEB_42 : error, &result->error, nullptr);
                break;
            }
            // The login message takes both the user id and the key as 16 plain bytes, so the Guid
            // is converted first.
            Guid userId;
            PortalWebGetUserId(&userId);
            uint8_t platformId[16];
            GcGuidToBytes(userId.data1, userId.data2, userId.data3, userId.data4, platformId);
            // The transaction makes its own copy of the token, so the caller can wipe this result
            // as soon as the handler returns.
            GcApiSubmitLogin(platformId, result->token, s_account.loginKindText, s_playCharacter, s_autoPlay);
            break;
        }
        case PORTAL_NOTIFY_GAME_ACCOUNTS:
            // Taken before the outcome is looked at: after the several-accounts failure below,
            // NetGameClientGetGameAccounts still has names to offer.
            GcApiTakeGameAccounts();
            if (error || !result->value) {
                LogMsgA(LOG_ERROR, "No Tv1 account associated with this portal account");
                // An error from the web login and a plain count of 0 get different codes, so the
                // listener can tell a failed query from a login without a game account.
                GcApiLoginFailed(error ? NET_ERROR_NO_GAME_ACCOUNT_WEB : NET_ERROR_NO_GAME_ACCOUNT, nullptr,
                                 s_account.loginName);
            } else if (result->value > 1) {
                LogMsgA(LOG_ERROR, "Too many Tv1 accounts associated with this portal account (n=%u)", result->value);
                // Ends this attempt but keeps the names and the character to play, so
                // NetGameClientPortalChooseAccount can go on from here with one of them.
                GcApiLoginFailed(NET_ERROR_SEVERAL_GAME_ACCOUNTS, nullptr, nullptr);
            } else {
                StrCopy(s_account.webAccountName, result->alias, arrsize(s_account.webAccountName));
                PortalWebGetToken(ProductGetCode(), s_account.webAccountName);
            }
            break;
        // Ignored without ending the login, unlike the unknown operations below.
        case PORTAL_NOTIFY_RESERVED_6: break;
        default:
            LogMsgA(LOG_ERROR, "Unknown PortalNotify code = %s", GcPortalNotifyName(result->operation));
            GcApiLoginFailed(NET_ERROR_WEB_FAILED, nullptr, nullptr);
            break;
    }
}

void GcApiOnAppEvent(const EventRecord* event, const void* payload) {
    uint32_t code;
    if (event->bytes < 12) return;
    memcpy(&code, payload, sizeof(code));
    // Events with other codes leave here before the stop flag is set.
    if (code != GC_APP_PORTAL_RESULT) return;
    *event->stop = 1;
    // Empties the whole queue, since several results may have gathered by the time one event is
    // handled. The events posted for the others then find nothing left and only run the
    // transaction queue.
    for (;;) {
        GcPortalResult result;
        {
            std::lock_guard<std::mutex> hold(s_portalLock);
            if (!s_portalResults.Count()) break;
            result = s_portalResults[0];
            // With a single entry the move below copies zero bytes, so without this wipe the token
            // just taken would stay in the array's memory.
            MemClearBytes(s_portalResults.Ptr(), sizeof(result));
            memmove(s_portalResults.Ptr(), s_portalResults.Ptr() + 1, (s_portalResults.Count() - 1) * sizeof(result));
            s_portalResults.SetCount(s_portalResults.Count() - 1);
        }
        // Called with the lock released: the game-accounts case locks s_portalLock again, and a
        // std::mutex must not be locked twice by the same thread.
        GcApiOnPortalResult(&result);
        MemClearBytes(&result, sizeof(result));
    }
    GcTransRunQueue();
}

// Posts 0 when the event carries a ticket, and NET_ERROR_STEAM_TICKET when it carries none or
// there is no event. The ticket itself is not posted; NetGameClientSteamLogin asks the platform
// for it.
void GcApiOnPlatformEvent(const GcPlatformEvent* event, void*) {
    uint32_t error = event && event->ticket ? 0u : (uint32_t)NET_ERROR_STEAM_TICKET;
    GcApiPost(NET_RESULT_STEAM_TICKET, &error, sizeof(error));
}

void GcApiOnCredRead(const OsCredLogin* login, void*) {
    NetSavedLogin out{};
    if (!login) {
        out.error = NET_ERROR_NO_SAVED_LOGIN;
    } else {
        StrCopy(out.userName, login->userName, arrsize(out.userName));
        // The secret's length is in bytes and no terminator is expected. It is cut to
        // NET_PASSWORD_CHARS - 1 units, and the zeroed record supplies the terminator: 17 bytes
        // give 8 units, the odd byte being dropped.
        uint32_t chars = login->secretBytes / sizeof(char16_t);
        if (chars > NET_PASSWORD_CHARS - 1) chars = NET_PASSWORD_CHARS - 1;
        memcpy(out.password, login->secret, chars * sizeof(char16_t));
    }
    GcApiPost(NET_RESULT_SAVED_LOGIN_READ, &out, sizeof(out));
    // The record on the stack holds the saved password, so it is wiped once it has been posted.
    MemClearBytes(&out, sizeof(out));
}

// Like the delete callback below, reduces the outcome to 0 or one fixed error code.
void GcApiOnCredWrite(bool success, void*) {
    uint32_t error = success ? 0u : (uint32_t)NET_ERROR_SAVED_LOGIN_WRITE;
    GcApiPost(NET_RESULT_SAVED_LOGIN_WRITTEN, &error, sizeof(error));
}

void GcApiOnCredDelete(bool success, void*) {
    uint32_t error = success ? 0u : (uint32_t)NET_ERROR_SAVED_LOGIN_DELETE;
    GcApiPost(NET_RESULT_SAVED_LOGIN_DELETED, &error, sizeof(error));
}

// The character to play: the named one, or the current one.
void GcApiRememberCharacter(const char16_t* characterName) {
    // A null name means no automatic play, yet the login still carries the current character's
    // name, which may be empty.
    s_autoPlay = characterName != nullptr;
    StrCopy(s_playCharacter, characterName ? characterName : s_account.characterName, arrsize(s_playCharacter));
}

}  // namespace

// --- Shared state --------------------------------------------------------------------------

GcAccount* GcApiAccount() { return &s_account; }
// These calls give out the live objects, not copies; the account transactions fill, edit and free
// them through the pointers.
Array<NetCharacterEntry>* GcApiCharacters() { return &s_characters; }
Array<NetNotice>* GcApiNotices() { return &s_notices; }
Array<uint32_t>* GcApiFeatures() { return &s_features; }
Array<uint8_t>* GcApiAuthData() { return &s_authData; }
int32_t* GcApiAuthDataError() { return &s_authDataError; }

// Results are silently dropped while no context has been captured.
void GcApiPost(uint32_t code, const void* data, uint32_t bytes) {
    if (s_context) EventPost(s_context, 0, code, data, bytes);
}

// A record set by the test hook takes precedence over the one from the message layer.
const void* GcApiKeyRecord(uint32_t* bytes) {
    if (s_keyRecord) {
        *bytes = s_keyRecordBytes;
        return s_keyRecord;
    }
    return MsgConnGetKeyRecord(bytes);
}

// Forgets the account but keeps what belongs to the client: language, territory, server stats and
// latency samples are saved, the struct is zeroed and they are written back. The rest, login name
// and accountTerritory included, becomes zero. A field added to GcAccount is lost here too unless
// it is saved in the same way.
void GcApiResetAccount() {
    uint32_t language = s_account.language;
    uint32_t territory = s_account.territory;
    uint32_t stats[2] = {s_account.serverStats[0], s_account.serverStats[1]};
    uint32_t latency[GC_LATENCY_SAMPLES];
    memcpy(latency, s_account.latency, sizeof(latency));
    MemZero(&s_account, sizeof(s_account));
    s_account.language = language;
    s_account.territory = territory;
    memcpy(s_account.serverStats, stats, sizeof(stats));
    memcpy(s_account.latency, latency, sizeof(latency));
    s_characters.Free();
    s_features.Free();
    s_authData.Free();
    s_authDataError = GC_AUTH_DATA_PENDING;
}

// Samples stand newest first, and the oldest falls off the end. With three slots, {30, 20, 10} and
// a new 40 become {40, 30, 20}.
void GcApiAddLatency(uint32_t ms) {
    memmove(s_account.latency + 1, s_account.latency, (GC_LATENCY_SAMPLES - 1) * sizeof(uint32_t));
    s_account.latency[0] = ms;
    GcApiPost(NET_RESULT_LATENCY, nullptr, 0);
}

// An entry is a little-endian word with the feature's id in the low 16 bits and its count in the
// high 16: 0x00030005 is feature 5 with count 3. Bytes short of a whole word are ignored, so 10
// bytes give 2 entries.
void GcApiSetFeatures(const uint8_t* entries, uint32_t bytes) {
    uint32_t count = bytes / sizeof(uint32_t);
    s_features.SetCount(count);
    for (uint32_t i = 0; i < count; ++i) s_features[i] = ByteLoadLe32(entries + 4 * i);
    // Sorted by id alone, because the binary search in NetGameClientGetAccountFeatureCount relies
    // on that order.
    std::stable_sort(s_features.Ptr(), s_features.Term(),
                     [](uint32_t a, uint32_t b) { return (a & 0xFFFF) < (b & 0xFFFF); });
}

// The pointer leads into the list itself, so writing through it edits the character, as delete and
// rename do. Null when no name matches.
NetCharacterEntry* GcApiFindCharacter(const char16_t* name) {
    for (uint32_t i = 0; i < s_characters.Count(); ++i)
        if (!StrCmp(s_characters[i].name, name)) return &s_characters[i];
    return nullptr;
}

// The record must stay alive for as long as it is set; passing null goes back to the message
// layer's record.
void GcTestSetKeyRecord(const void* record, uint32_t bytes) {
    s_keyRecord = record;
    s_keyRecordBytes = bytes;
}

void GcTestGetRecvTables(uint32_t key, const MsgRecvDef** defs, uint32_t* count) {
    switch (key) {
        case GC_PROTOCOL_AUTH: GcAuthGetRecvTable(defs, count); break;
        case GC_PROTOCOL_GAME: GcGameGetRecvTable(defs, count); break;
        default: FATAL_SWITCH(key);
    }
}

// --- Lifecycle -----------------------------------------------------------------------------

int NetGameClientInit(uint32_t defaultPort) {
    // The start returns 0 when a platform library was denied and 1 otherwise.
    s_context = EventContextGetActive();
    GcQueueCreate();
    // Neither the saved password nor a web-login step's result may reach a recording.
    EvtRecMarkSecretApp(NET_RESULT_SAVED_LOGIN_READ);
    GcCopyNotices();
    // A failure here does not fail the start; it only leaves s_portalReady false.
    bool failed = false;
    PortalWebInit(ParamGetString(PARAM_STRING_PORTAL), &failed);
    s_portalReady = !failed;
    bool denied = false;
    bool anyDenied = false;
    GcPlatformLoad(&denied, GcApiOnPlatformEvent, nullptr);
    // A denial is collected rather than returned at once, so the remaining libraries are still
    // tried.
    anyDenied |= denied;
    if (ParamGetFlag(PARAM_FLAG_GLES)) {
        GcLoadGles(&denied);
        anyDenied |= denied;
    }
    if (!ParamGetFlag(PARAM_FLAG_QMIX)) {
        GcLoadOpenAl(&denied);
        anyDenied |= denied;
    }
    // Comes before the registrations, so a refused start leaves s_registered false and shutdown
    // has none of them to undo.
    if (anyDenied) return 0;
    ParamSetFlag(PARAM_FLAG_FQDN, ParamGetFlag(PARAM_FLAG_NOFQDN) ? 0 : 1);
    GcAuthCmdRegister();
    GcGameCmdRegister();
    s_registered = true;
    GcConnInit(defaultPort);
    GcSrvInit();
    EventAddHandler(EVENT_APP, GcApiOnAppEvent, 1);
    int32_t territory = InGetTerritory();
    // A negative territory changes nothing and is not logged; one past the range is logged and
    // ignored. The conversion to unsigned is thus made only for 0 to NET_TERRITORIES - 1.
    if (territory >= (int32_t)NET_TERRITORIES)
        LogMsgA(LOG_ERROR, "Install territory %d ignored: outside 0 to %u", territory, NET_TERRITORIES - 1);
    else if (territory >= 0) s_account.territory = s_account.accountTerritory = (uint32_t)territory;
    ExeAddr cached;
    GcConnLoadLastAuthAddress(&cached);
    // The connection to the auth server is begun now, ahead of any login, with the address stored
    // last time.
    GcConnConnectAuth(0, &cached);
    return 1;
}

void NetGameClientShutdown() {
    // The order matters: transactions go first, then the connections are closed and waited for,
    // and only after that are the handlers, command tables and queue taken down.
    GcTransDestroyAll();
    if (MsgQueue* queue = GcApiQueue()) MsgQueueFlush(queue);
    GcSrvDisconnectAll();
    GcConnShutdown();
    GcSrvCloseAll();
    GcConnWaitIdle();
    if (s_registered) {
        s_registered = false;
        EventRemoveHandler(EVENT_APP, GcApiOnAppEvent);
        EventRemoveHandler(EVENT_APP, GcSrvOnAppEvent);
        GcAuthCmdUnregister();
        GcGameCmdUnregister();
    }
    // Stopped before its lists are cleared at the end, because its callback adds to them.
    PortalWebShutdown();
    GcPlatformShutdown();
    GcUnloadGles();
    GcUnloadOpenAl();
    GcQueueDestroy();
    GcApiForgetPassword();
    s_gameAccounts.Free();
    std::lock_guard<std::mutex> hold(s_portalLock);
    // Results nobody took may hold a token, so their bytes are wiped before the memory is given
    // back.
    MemClearBytes(s_portalResults.Ptr(), s_portalResults.Bytes());
    s_portalResults.Free();
    s_portalAccounts.Free();
}

void NetGameClientSetAuthServer(const char16_t* text) {
    ExeAddr address;
    // Text that does not parse as an address removes an earlier override instead of leaving it in
    // force.
    if (ExeAddrFromString(&address, text, 6112)) {
        LogMsgA(LOG_PERF, "AuthSrv (%S)", text);
        GcConnSetAuthOverride(&address);
    } else {
        GcConnSetAuthOverride(nullptr);
    }
}

void NetGameClientDisconnect() {
    GcTransCancel(GC_TRANS_TYPE_ACCOUNT | GC_TRANS_TYPE_GAME);
    GcTransRunQueue();
    GcAuthLogout();
    GcApiResetAccount();
    // The reset has just emptied the character name, so this is 0 and listeners learn that no one
    // is playing.
    uint32_t playing = NetGameClientIsPlaying();
    GcApiPost(NET_RESULT_LOGIN_STATE, &playing, sizeof(playing));
}

void NetGameClientCancel(uint32_t mode) {
    LogMsg(LOG_PERF, u"%S", "NetGameClientCancel");
    // The web steps run before a login transaction exists, so cancelling a login has to stop them
    // separately.
    if (mode == GC_TRANS_LOGIN) PortalWebCancel();
    GcTransCancel(mode);
    GcTransRunQueue();
}

// --- Login ---------------------------------------------------------------------------------

void GcApiOnPortalEvent(uint32_t operation, uint32_t bytes, const void* record, void*) {
    // Builds the result in a local and takes the lock only to hand data over, as the game thread
    // may be reading the lists at the same time.
    GcPortalResult result{};
    result.operation = operation;
    // A cancelled or failed step may hand over the bare error record whatever its kind.
    if (record && bytes >= sizeof(PortalWebError)) MemCopy(&result.error, record, sizeof(PortalWebError));
    switch (operation) {
        case PORTAL_NOTIFY_SECOND_FACTOR:
            // The record's size shows whether the step's own fields follow the error; when they do
            // not, the value stays 0.
            if (bytes >= sizeof(PortalWebAuthResult)) result.value = ((const PortalWebAuthResult*)record)->authType;
            break;
        case PORTAL_NOTIFY_TOKEN:
            if (bytes >= sizeof(PortalWebTokenResult)) {
                const Guid& token = ((const PortalWebTokenResult*)record)->token;
                GcGuidToBytes(token.data1, token.data2, token.data3, token.data4, result.token);
            }
            break;
        case PORTAL_NOTIFY_GAME_ACCOUNTS:
            if (bytes >= sizeof(PortalWebAccountsResult)) {
                // The list belongs to the web login and goes with its next reply: copy now.
                const PortalWebAccountsResult* accounts = (const PortalWebAccountsResult*)record;
                result.value = accounts->count;
                // Only a single account needs its name in the result, since the handler then asks
                // for its token without asking the user.
                if (accounts->count == 1 && accounts->aliases && accounts->aliases[0])
                    StrCopy(result.alias, accounts->aliases[0], arrsize(result.alias));
                std::lock_guard<std::mutex> hold(s_portalLock);
                s_portalAccounts.Free();
                for (uint32_t i = 0; accounts->aliases && i < accounts->count; ++i) {
                    // Null names are left out of the list but still counted in the result: 3
                    // accounts with one null name give 2 names and are handled as several
                    // accounts.
                    if (!accounts->aliases[i]) continue;
                    GcAccountName* name = s_portalAccounts.New();
                    MemZero(name, sizeof(*name));
                    StrCopy(name->name, accounts->aliases[i], arrsize(name->name));
                }
            }
            break;
        default: break;
    }
    {
        // Queued before the event is posted; otherwise the game thread could find the queue empty
        // and the result would lie there until another event came.
        std::lock_guard<std::mutex> hold(s_portalLock);
        s_portalResults.Add(result);
    }
    MemClearBytes(&result, sizeof(result));
    GcApiPost(GC_APP_PORTAL_RESULT, nullptr, 0);
}

void NetGameClientPortalLogin(const char16_t* loginName, const char16_t* password, const char16_t* characterName) {
    // An account transaction still under way is cancelled first, before the new login overwrites
    // the login names and password kept here.
    GcTransCancel(GC_TRANS_TYPE_ACCOUNT);
    GcTransRunQueue();
    if (!s_portalReady) {
        GcApiLoginFailed(NET_ERROR_WEB_NOT_SET_UP, nullptr, nullptr);
        return;
    }
    GcApiRememberCharacter(characterName);
    s_gameAccounts.Free();
    PortalWebSetNotify(GcApiOnPortalEvent, nullptr);
    // Without a name or a password the login step is left out and the accounts are asked for at
    // once, which suits a web session that is still open.
    if (!loginName || !password) {
        PortalWebGetGameAccounts(ProductGetCode());
        return;
    }
    StrCopy(s_account.loginKindText, u"Portal", arrsize(s_account.loginKindText));
    StrCopy(s_account.loginName, loginName, arrsize(s_account.loginName));
    StrCopy(s_password, password, arrsize(s_password));
    // Has to follow GcApiRememberCharacter, which reads this same field when the caller named no
    // character.
    StrCopy(s_account.characterName, s_playCharacter, arrsize(s_account.characterName));
    PortalWebLogin(s_account.loginName, s_password);
}

const char16_t* NetGameClientGetPlatformDisplayName() { return s_account.platformDisplayName; }

bool NetGameClientHasPortalSession() { return s_portalReady && PortalWebHasSession(); }

// Needs a web ticket already in hand, so NetGameClientPlatformRequestTicket must have been
// answered with error 0 first; without a ticket this is fatal.
void NetGameClientSteamLogin(bool allowCreate, const char16_t* characterName, const char16_t* displayName) {
    const char* ticket = GcPlatformGetWebTicket();
    ASSERT_TEXT(ticket, "authToken");
    GcApiRememberCharacter(characterName);
    // Longer names are cut at the field's end, as the dialog that asks never gives one.
    StrCopy(s_account.platformDisplayName, displayName ? displayName : u"", arrsize(s_account.platformDisplayName));
    // The same callback as for a login by name, so the replies go through the same queue and
    // steps.
    PortalWebSetNotify(GcApiOnPortalEvent, nullptr);
    StrCopy(s_account.loginKindText, GcPlatformGetName(), arrsize(s_account.loginKindText));
    PortalWebLoginProvider(s_account.loginKindText, nullptr, GcPlatformGetAccountId(), ticket, allowCreate);
}

void NetGameClientPortalLoginSecondary(const char16_t* code, bool allowlistIp) {
    PortalWebSubmitSecondFactor(code, allowlistIp);
}

// Continues a login that ended with NET_ERROR_SEVERAL_GAME_ACCOUNTS: the name is one from
// NetGameClientGetGameAccounts, and the token step follows as it does for a single account.
void NetGameClientPortalChooseAccount(const char16_t* accountName) {
    StrCopy(s_account.webAccountName, accountName, arrsize(s_account.webAccountName));
    PortalWebGetToken(ProductGetCode(), s_account.webAccountName);
}

void NetGameClientPlatformAccountLink() {
    ASSERT_TEXT(GcPlatformGetWebTicket(), "authToken");
    NetPlatformLinkResult result{};
    result.error = NET_ERROR_PLATFORM_LINK;
    GcApiPost(NET_RESULT_PLATFORM_LINK, &result, sizeof(result));
}

bool NetGameClientPlatformLinkOffered() { return false; }

// --- Account state -------------------------------------------------------------------------

uint32_t NetGameClientGetAccountTerritory() { return s_account.accountTerritory; }
uint32_t NetGameClientGetLoginType() { return 0; }

// Returns 0 and the value from the server's hello, or -1 both ways while there is none.
int32_t NetGameClientGetRegion(int32_t* region) {
    uint32_t value = 0;
    if (!GcAuthGetHelloValue(&value)) {
        *region = -1;
        return -1;
    }
    *region = (int32_t)value;
    return 0;
}

void NetGameClientGetGameAccounts(NetGameAccounts* out) {
    // Gives out the list in place: GcAccountName is nothing but one name array, so the structs can
    // be viewed as rows of names. The pointer holds until a new login or shutdown frees the list
    // or new names replace it.
    out->names = reinterpret_cast<const char16_t(*)[NET_LOGIN_NAME_CHARS]>(s_gameAccounts.Ptr());
    out->count = s_gameAccounts.Count();
}

uint32_t NetGameClientGetTerritory() { return s_account.territory; }
// A login fills the plain and the effective rights with the same values.
uint64_t NetGameClientGetAccountRights(bool effective) {
    return effective ? s_account.rightsEffective[0] : s_account.rights[0];
}
uint64_t NetGameClientGetAccountRights2(bool effective) {
    return effective ? s_account.rightsEffective[1] : s_account.rights[1];
}

// Binary search over the half-open range [low, high). With ids {2, 5, 9} and featureId 5, mid is
// (0 + 3) / 2 = 1, which matches, and the upper 16 bits are returned. An unknown id or an empty
// list gives 0.
uint32_t NetGameClientGetAccountFeatureCount(uint32_t featureId) {
    uint32_t low = 0, high = s_features.Count();
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        uint32_t id = s_features[mid] & 0xFFFF;
        if (id == featureId) return s_features[mid] >> 16;
        if (id < featureId) low = mid + 1;
        else high = mid;
    }
    return 0;
}

uint32_t NetGameClientGetLoginKind() { return s_account.loginKind; }

void NetGameClientGetLoginName(char16_t* buffer, uint32_t chars) {
    ASSERT(buffer);
    StrCopy(buffer, s_account.loginName, chars);
}

void NetGameClientGetDeviceId(uint8_t guid[16]) {
    ASSERT(guid);
    GcClientGetDeviceId(guid);
}

int32_t NetGameClientGetServerInfo(uint32_t* value) {
    if (GcAuthGetHelloValue(value)) return 0;
    uint32_t connId = 0;
    int32_t error = GcAuthQueryError(&connId);
    *value = 0xFFFFFFFF;
    // Returns -1 when the connection has no error to report, so that a result of 0 always means
    // that the value is valid.
    return error ? error : -1;
}

void NetGameClientGetLatency(uint32_t* latest, uint32_t* average) {
    *latest = s_account.latency[0];
    // A zero marks an unused slot and is left out: {40, 20, 0, 0} averages 60 / 2 = 30, not 15.
    // The 64-bit sum keeps large samples from overflowing.
    uint64_t sum = 0;
    uint32_t count = 0;
    for (uint32_t sample : s_account.latency) {
        if (!sample) continue;
        sum += sample;
        ++count;
    }
    *average = count ? (uint32_t)(sum / count) : 0;
}

void NetGameClientSetServerStats(uint32_t a, uint32_t b) {
    s_account.serverStats[0] = a;
    s_account.serverStats[1] = b;
}

void NetGameClientGetServerStats(uint32_t* a, uint32_t* b) {
    *a = s_account.serverStats[0];
    *b = s_account.serverStats[1];
}

// Compares the 16-byte ids one after another. Returns 0 and leaves *info untouched when none
// matches.
uint32_t NetGameClientGetNotice(const uint8_t key[16], NetNotice* info) {
    ASSERT(info);
    for (uint32_t i = 0; i < s_notices.Count(); ++i) {
        if (memcmp(s_notices[i].id, key, sizeof(s_notices[i].id))) continue;
        *info = s_notices[i];
        return 1;
    }
    return 0;
}

// Needs both a current character and a logged-in connection; it is therefore 0 while a character
// select is under way, as sending that clears the name.
uint32_t NetGameClientIsPlaying() { return s_account.characterName[0] && GcAuthIsLoggedIn() ? 1 : 0; }

void NetGameClientGetClientDescription(GcClientDescription* out) { GcPlatformGetDescription(out); }

uint32_t NetGameClientGetCounter() { return s_account.counter; }
void NetGameClientIncrementCounter() { ++s_account.counter; }

// --- Saved login and platform --------------------------------------------------------------

void NetGameClientCredRead() { OsCredRead(GcApiOnCredRead, nullptr); }

// The outcome comes as a posted event from GcApiOnCredWrite; the read and the delete answer in the
// same way.
void NetGameClientCredWrite(const char16_t* userName, const char16_t* password) {
    OsCredWrite(userName, password, GcApiOnCredWrite, nullptr);
}

void NetGameClientCredDelete() { OsCredDelete(GcApiOnCredDelete, nullptr); }

void NetGameClientPlatformRequestTicket() { GcPlatformRequestWebTicket(); }
void NetGameClientPlatformCancelTicket() { GcPlatformCancelWebTicket(); }

// Type 0 gives the path of the icon file, in a static buffer that the next such call rewrites;
// types 1 to 9 give texts, and any other type is fatal.
const char16_t* NetGameClientGetPlatformText(uint32_t type) {
    uint32_t string = type;
    switch (string) {
        case 0: MakeArchiveFilePath(GC_PLATFORM_ICON_FILE, s_platformPath); return s_platformPath;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9: return TextCode(GC_PLATFORM_TEXT_IDS[string - 1]);
        default: FATAL_SWITCH(string);
    }
}
