/*
 * Runs one web operation at a time against the gate, each as a chain of HTTP requests whose reply
 * functions send the next request or report the result. A login creates a session, posts the
 * account under it and, for a domain account, answers one NTLM challenge; the second factor, the
 * token and the game-account list are single posts under that session. Requests leave through
 * PortalWebSend and return through PortalWebOnReply, and a run's result goes out through
 * PortalWebNotifyRun, which compares generations. One lock guards the shared session, user id,
 * account list and notify function; PortalWebInit must come first, since it prepares that lock.
 */
#include "Game/Net/Cli/GcPortalWeb.h"

#include "Base/Os/Win32/OsCritSect.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Base64.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/MemClear.h"
#include "Game/Net/Cli/GcPortalWebXml.h"
#include "Game/Net/Cli/Win32/Win32GcWeb.h"
#include "Game/Param/Param.h"
#include "Net/Sspi/Win32/Sspi.h"

// Runs: each start takes the current generation; PortalWebCancel advances it, and every
// reply of an older generation is dropped. A login run owns its record (with the password)
// from start to its last reply; the other operations carry only their generation.

namespace {

// The publisher's gate; a deployment value under the reserved ".example" domain until the
// service has its own.
constexpr char PORTAL_GATE_HOST[] = "webgate.ostrelan.example";
constexpr char PORTAL_PATH_PREFIX[] = "/Spawned/WebGate";
constexpr uint16_t PORTAL_DEFAULT_PORT = 6601;  // of the portal switch when its port parameter is 0
constexpr char PORTAL_SCHEME[] = "Ostrelan";
// Sent by the request that creates a session, and by a request that finds its session already
// forgotten.
constexpr char PORTAL_NO_SESSION[] = "Ostrelan 0";

constexpr uint32_t PORTAL_HOST_BYTES = 128;
constexpr uint32_t PORTAL_AUTH_BYTES = 128;
constexpr uint32_t PORTAL_PROVIDER_BYTES = 64;
constexpr uint32_t PORTAL_LOGIN_BYTES = 128;
constexpr uint32_t PORTAL_PASSWORD_BYTES = 202;  // of the gate's own password, in UTF-8
// A provider's ticket is far below this; the bound keeps a wrong one from sizing anything.
constexpr uint32_t PORTAL_TICKET_BYTES = 8192;
constexpr uint32_t PORTAL_TEXT_BYTES = 256;  // of a decoded reply text we keep (ids, sessions, aliases)

// Login flags.
constexpr uint32_t PORTAL_LOGIN_NO_CREATE = 1;
constexpr uint32_t PORTAL_LOGIN_NO_SYNC = 2;

// Indexed by PortalAuthType: PortalWebOnLogin reports the index of the matching name as the kind,
// so the order here has to follow the enum.
const char* const PORTAL_AUTH_NAMES[PORTAL_AUTH_TYPES] = {"None", "SMS", "Smartphone", "Vasco", "Email", "Totp"};

// Travels as the context pointer through the requests of one login. It is zeroed raw memory for
// which no constructor or destructor runs, so its fields must stay plain.
struct PortalLogin {
    uint32_t generation;
    uint32_t flags;
    // Set from the first NTLM token until the challenge is answered; while it is set,
    // PortalWebOnLogin takes a good reply for a challenge.
    CSspiContext* ntlm;
    char provider[PORTAL_PROVIDER_BYTES];
    char loginName[PORTAL_LOGIN_BYTES];
    char* password;  // Base64 text of the password, its own allocation
    // Size of the whole allocation, used to wipe it and to size the request body.
    uint32_t passwordBytes;
};

CCritSect s_lock;  // guards the state below up to the endpoint
bool s_lockReady;
// PORTAL_NOTIFIES while idle. This is the operation that was started, which can differ from the
// one reported: a login may end as a second-factor notice, and a second factor as a login.
uint32_t s_activeOperation = PORTAL_NOTIFIES;
// Advanced by a cancel and by a shutdown, not by a start, so undisturbed runs that follow one
// another share a number.
uint32_t s_generation;
char s_authorization[PORTAL_AUTH_BYTES];  // "Ostrelan <session>"
const char* s_session;                    // the session inside s_authorization, or null
Guid s_userId;
// Owns its strings; the list handed out in a PortalWebAccountsResult is this array's own storage.
Array<char16_t*> s_gameAccounts;

PortalWebNotifyFunc s_notify;
void* s_notifyParam;

// The endpoint, set at init and only read afterwards.
char s_host[PORTAL_HOST_BYTES];
uint16_t s_port;
bool s_secure;
bool s_pathPrefix;

// --- Results ---------------------------------------------------------------------------

PortalWebError PortalWebErrorOf(uint16_t code) { return PortalWebError{code, 0, 0, 0}; }

// Hands a run's result to the notify function when the run is still the current one and
// its operation is still active; the portal is idle afterwards.
void PortalWebNotifyRun(uint32_t generation, uint32_t operation, const void* record, uint32_t bytes) {
    // The check and the step to idle share one hold of the lock, so when a reply and a cancel
    // race, just one of them reports.
    s_lock.Enter();
    bool current = generation == s_generation && s_activeOperation != PORTAL_NOTIFIES;
    if (current) s_activeOperation = PORTAL_NOTIFIES;
    PortalWebNotifyFunc notify = s_notify;
    void* param = s_notifyParam;
    s_lock.Leave();
    // Called outside the lock and with the portal already idle, so the notify function can start
    // the next operation from inside the call.
    if (current && notify) notify(operation, bytes, record, param);
}

// Wraps a bare error in the record type of its operation, with the payload left empty. The default
// case passes the error itself, which is the login's record.
void PortalWebNotifyError(uint32_t generation, uint32_t operation, const PortalWebError& error) {
    switch (operation) {
        case PORTAL_NOTIFY_SECOND_FACTOR: {
            PortalWebAuthResult r{error, 0};
            PortalWebNotifyRun(generation, operation, &r, sizeof(r));
            break;
        }
        case PORTAL_NOTIFY_TOKEN: {
            PortalWebTokenResult r{error, {}};
            PortalWebNotifyRun(generation, operation, &r, sizeof(r));
            break;
        }
        case PORTAL_NOTIFY_GAME_ACCOUNTS: {
            PortalWebAccountsResult r{error, nullptr, 0};
            PortalWebNotifyRun(generation, operation, &r, sizeof(r));
            break;
        }
        default: PortalWebNotifyRun(generation, operation, &error, sizeof(error)); break;
    }
}

// The answer can be out of date as soon as the lock is left; PortalWebNotifyRun compares again
// before it reports.
bool PortalWebIsCurrent(uint32_t generation) {
    s_lock.Enter();
    bool current = generation == s_generation;
    s_lock.Leave();
    return current;
}

// Marks the start of an operation and returns its generation.
uint32_t PortalWebStart(uint32_t operation) {
    s_lock.Enter();
    ASSERT(s_activeOperation == PORTAL_NOTIFIES);
    s_activeOperation = operation;
    uint32_t generation = s_generation;
    s_lock.Leave();
    return generation;
}

// Starts an operation that needs the session; without one it is notified at once with
// code 1 and false is returned.
bool PortalWebStartWithSession(uint32_t operation, uint32_t* generation) {
    s_lock.Enter();
    ASSERT(s_activeOperation == PORTAL_NOTIFIES);
    // Marked active even when there is no session, because PortalWebNotifyRun drops a result while
    // the portal is idle. The error notice below then makes it idle again.
    s_activeOperation = operation;
    *generation = s_generation;
    bool has = s_session != nullptr;
    s_lock.Leave();
    if (!has) PortalWebNotifyError(*generation, operation, PortalWebErrorOf(PORTAL_ERROR_CANCELLED));
    return has;
}

// The caller holds s_lock. Both fields go together, as s_session points into s_authorization.
void PortalWebForgetSession() {
    MemClearBytes(s_authorization, sizeof(s_authorization));
    s_session = nullptr;
}

void PortalWebFreeAccounts(Array<char16_t*>* list) {
    for (uint32_t i = 0; i < list->Count(); ++i) MemFree((*list)[i]);
    list->Free();
}

// Takes a record at any stage of a login, so ntlm and password may still be null. The password is
// wiped by its own size because it lies outside the record.
void PortalWebFreeLogin(PortalLogin* login) {
    delete login->ntlm;
    MemClearBytes(login->loginName, sizeof(login->loginName));
    if (login->password) {
        MemClearBytes(login->password, login->passwordBytes);
        MemFree(login->password);
    }
    MemClearBytes(login, sizeof(*login));
    MemFree(login);
}

// Ends a login run with its result. The record (and the password in it) goes first, so
// nothing of it is left once the result is out.
void PortalWebEndLogin(PortalLogin* login, uint32_t operation, const void* record, uint32_t bytes) {
    // Copied out first, because the record is gone by the time the result is reported. For the
    // same reason the result passed in must not lie inside the login.
    uint32_t generation = login->generation;
    PortalWebFreeLogin(login);
    PortalWebNotifyRun(generation, operation, record, bytes);
}

void PortalWebEndLogin(PortalLogin* login, const PortalWebError& error) {
    PortalWebEndLogin(login, PORTAL_NOTIFY_LOGIN, &error, sizeof(error));
}

// --- Requests --------------------------------------------------------------------------

// A request body. Bodies carry passwords, so the storage is sized once for the texts it
// will hold, never moves (a move would leave a copy behind) and is wiped when it goes.
class CPortalBody {
public:
    // Takes the length of the values before escaping; the 512 on top leaves room for the fixed
    // markup and the terminator. The zero stored at once gives the first Text call a terminator to
    // remove.
    explicit CPortalBody(uint32_t valueChars) {
        m_text.SetCapacity(PortalXmlEscapedSize(valueChars) + 512, 0);
        m_capacity = m_text.Capacity();
        m_text.Add(0);
    }
    ~CPortalBody() { MemClearBytes(m_text.Ptr(), m_text.Capacity()); }
    CPortalBody(const CPortalBody&) = delete;
    CPortalBody& operator=(const CPortalBody&) = delete;

    // Appends markup as it stands, so anything that may hold special characters has to go through
    // Value. The old terminator comes off and a new one goes on, which keeps the text a valid C
    // string between calls.
    void Text(const char* literal) {
        m_text.SetCount(m_text.Count() - 1);
        m_text.Append(literal, StrLenA(literal));
        m_text.Add(0);
        CheckInPlace();
    }
    void Value(const char* text) {  // escaped
        PortalXmlAppendEscaped(&m_text, text);
        CheckInPlace();
    }
    // The UTF-8 copy may hold a second-factor code, so it is wiped before its array is released.
    void Value16(const char16_t* text) {
        Array<char> utf8;
        utf8.SetCount(StrUtf8Size(text));
        StrUnicodeToUtf8(utf8.Ptr(), text, utf8.Count());
        Value(utf8.Ptr());
        MemClearBytes(utf8.Ptr(), utf8.Count());
    }
    const char* Ptr() const { return m_text.Ptr(); }
    uint32_t Chars() const { return m_text.Count() - 1; }

private:
    // The sizes callers give cover every text they write, escaped.
    void CheckInPlace() { ASSERT_TEXT(m_text.Capacity() == m_capacity, "m_text.Capacity() == m_capacity"); }

    // Ends in a zero after each append; Chars leaves that zero out of the length sent.
    Array<char> m_text;
    // The capacity right after construction; a different value later means the array has grown.
    uint32_t m_capacity;
};

// With an error code set, xml is null and bytes is 0, so a handler has to test the code before it
// parses.
typedef void (*PortalReplyFunc)(void* context, const PortalWebError& error, const char* xml, uint32_t bytes);

// Carries a reply function and its context through the web client's single user pointer; made in
// PortalWebSend and deleted in PortalWebOnReply.
struct PortalCall {
    PortalReplyFunc reply;
    void* context;
};

// The reply check: the HTTP outcome as an error record (code 0: read the reply).
PortalWebError PortalWebParseError(uint32_t result, const WebResponse* response) {
    // The response is read only for a completed request, so it need not exist for the other
    // outcomes.
    if (result != WEB_RESULT_COMPLETED) {
        return PortalWebErrorOf(result == WEB_RESULT_FAILED ? PORTAL_ERROR_TRANSFER : PORTAL_ERROR_SERVER);
    }
    uint32_t status = response->statusCode;
    if (status >= 200 && status <= 299) return PortalWebErrorOf(PORTAL_ERROR_NONE);
    if (status == 404) return PortalWebErrorOf(PORTAL_ERROR_NOT_FOUND);
    if (status >= 500 && status <= 599) return PortalWebErrorOf(PORTAL_ERROR_SERVER);
    // Any other status, such as 403, may explain itself in an Error element: one whose code is 17
    // gives 17, while a body without such an element ends as 243.
    PortalWebError error = PortalWebErrorOf(0);
    PortalXmlReadError((const char*)response->data, response->bytes, &error);
    // A refusal never reads as success, whatever the error element says or lacks.
    if (!error.code) error.code = PORTAL_ERROR_REFUSED;
    return error;
}

void PortalWebOnReply(uint32_t result, const WebResponse* response, void* userData) {
    PortalCall call = *(PortalCall*)userData;
    delete (PortalCall*)userData;
    PortalWebError error = PortalWebParseError(result, response);
    if (error.code) call.reply(call.context, error, nullptr, 0);
    else call.reply(call.context, error, (const char*)response->data, response->bytes);
}

// The context passes to the reply function, which may run on another thread before this call
// returns, so a caller must not touch a login record afterwards.
void PortalWebSend(const char* path, const CPortalBody* body, PortalReplyFunc reply, void* context, bool useSession,
                   uint32_t method) {
    char target[PORTAL_HOST_BYTES + 64];
    // For a portal host, "/session/create.xml" becomes "/Spawned/WebGate/session/create.xml".
    StrPrintfA(target, arrsize(target), "%s%s", s_pathPrefix ? PORTAL_PATH_PREFIX : "", path);
    char authorization[PORTAL_AUTH_BYTES];
    // Copied under the lock, because a cancel on another thread may wipe s_authorization at any
    // moment. If the session is already gone, the request still goes out with "Ostrelan 0" and its
    // result is dropped by generation.
    s_lock.Enter();
    StrCopyA(authorization, useSession && s_session ? s_authorization : PORTAL_NO_SESSION, arrsize(authorization));
    s_lock.Leave();
    WebHeader header{"Authorization", authorization};
    LogMsg(LOG_PERF, u"%S host %S target %S", "BeginRequest", s_host, target);
    WebRequest(s_host, s_secure, method, s_port, target, &header, 1, body ? body->Ptr() : nullptr,
               body ? body->Chars() : 0, PortalWebOnReply, new PortalCall{reply, context});
    MemClearBytes(authorization, sizeof(authorization));
}

// A child's decoded text; false when it is missing or too long to be what was asked for.
bool PortalWebText(const PortalXmlParam& param, char* dst, uint32_t dstChars) {
    return param.text && PortalXmlDecode(param.text, param.chars, dst, dstChars);
}

// Stores the id only after it has parsed as a GUID, so a bad reply leaves the earlier id in place.
bool PortalWebParseUserId(const PortalXmlParam& param) {
    char text[PORTAL_TEXT_BYTES];
    Guid id;
    if (!PortalWebText(param, text, arrsize(text)) || !GuidFromString(&id, text)) return false;
    s_lock.Enter();
    s_userId = id;
    s_lock.Leave();
    return true;
}

// --- Login -----------------------------------------------------------------------------

void PortalWebOnLogin(void* context, const PortalWebError& error, const char* xml, uint32_t bytes);

// An NTLM login's first token, Base64 in *keyData; the context's status when it fails.
uint32_t PortalWebStartNtlm(PortalLogin* login, Array<char>* keyData) {
    // The name must hold a backslash, which PortalWebOnSession has checked. "CORP\ann;x" splits
    // into the domain "CORP" (4 characters) and the user "ann" (3 characters); without a semicolon
    // the user runs to the end.
    const char* name = login->loginName;
    const char* slash = StrChrA(name, '\\');
    const char* user = slash + 1;
    const char* userEnd = StrChrA(user, ';');
    uint32_t userChars = userEnd ? (uint32_t)(userEnd - user) : StrLenA(user);
    // Kept in the record before its first use, so that PortalWebFreeLogin releases it when a step
    // below fails.
    login->ntlm = SspiCreate("NTLM", true);
    uint32_t status = login->ntlm->AcquireCredentials(user, userChars, name, (uint32_t)(slash - name), nullptr, 0);
    Array<uint8_t> token;
    bool complete = false;
    if (!status) status = login->ntlm->Step(nullptr, 0, &token, &complete);
    if (!status && !token.Count()) status = SSPI_RESULT_FAILED;  // nothing to send the gate
    if (status) return status;
    keyData->SetCount(Base64EncodeSize(token.Count()));
    Base64Encode(token.Count(), token.Ptr(), keyData->Count(), keyData->Ptr());
    return 0;
}

// Second step of a login: keeps the new session for this and later operations, then posts the
// account under it. The record either moves on to PortalWebOnLogin or is freed here.
void PortalWebOnSession(void* context, const PortalWebError& error, const char* xml, uint32_t bytes) {
    PortalLogin* login = (PortalLogin*)context;
    PortalXmlParam session{"Session", nullptr, 0};
    char sessionText[PORTAL_AUTH_BYTES];
    PortalWebError result = error;
    // PortalXmlFindElements also succeeds when the child is missing, so the text needs its own
    // test. A session of more than 127 bytes does not fit and is refused.
    if (!result.code && (!PortalXmlFindElements(xml, bytes, &session, 1) ||
                         !PortalWebText(session, sessionText, arrsize(sessionText)))) {
        result = PortalWebErrorOf(PORTAL_ERROR_REFUSED);
    }
    if (result.code) {
        PortalWebEndLogin(login, result);
        return;
    }
    // The generation is compared and the session stored in one hold of the lock; otherwise a
    // cancel in between would forget the old session and then see this one appear.
    s_lock.Enter();
    bool current = login->generation == s_generation;
    if (current) {
        StrPrintfA(s_authorization, arrsize(s_authorization), "%s %.*s", PORTAL_SCHEME, (int)PORTAL_AUTH_BYTES,
                   sessionText);
        // The scheme's size counts its terminating zero, 9 in all, which makes up for the space:
        // in "Ostrelan abc" offset 9 is the "a".
        s_session = s_authorization + sizeof(PORTAL_SCHEME);
    }
    s_lock.Leave();
    MemClearBytes(sessionText, sizeof(sessionText));
    // The cancel or shutdown that made this run outdated has already settled its notice, so the
    // record goes silently.
    if (!current) {
        PortalWebFreeLogin(login);
        return;
    }

    // NTLM needs all three: no provider, an empty password and a backslash in the name. With a
    // password, "CORP\ann" is sent as an ordinary login name.
    bool ntlm = !login->provider[0] && !login->password[0] && StrChrA(login->loginName, '\\');
    Array<char> keyData;
    if (ntlm) {
        uint32_t status = PortalWebStartNtlm(login, &keyData);
        if (status) {
            PortalWebEndLogin(login, PortalWebErrorOf((uint16_t)status));
            return;
        }
    }
    // Each value counts with its length before escaping. A value added below has to be added here
    // too, or the body may outgrow its storage and trip the assertion in CPortalBody.
    CPortalBody body(StrLenA(login->loginName) + StrLenA(login->provider) + login->passwordBytes + keyData.Count() + 8);
    body.Text("<Request>\n\t<GameCode>");
    body.Value(ProductGetCodeA());
    body.Text("</GameCode>\n\t<LoginName>");
    body.Value(login->loginName);
    body.Text("</LoginName>\n");
    // The provider is tested first, so an empty ticket still goes out as a provider login and not
    // as NTLM.
    if (login->provider[0]) {
        body.Text("\t<Provider>");
        body.Value(login->provider);
        body.Text("</Provider>\n\t<Password>");
        body.Value(login->password);
        body.Text("</Password>\n");
    } else if (ntlm) {
        body.Text("\t<Provider>Ad</Provider>\n\t<KeyData>");
        body.Value(keyData.Ptr());
        body.Text("</KeyData>\n");
    } else {
        body.Text("\t<Provider>Portal</Provider>\n\t<Password>");
        body.Value(login->password);
        body.Text("</Password>\n");
    }
    if (login->flags & PORTAL_LOGIN_NO_CREATE) body.Text("\t<NoCreate />\n");
    if (login->flags & PORTAL_LOGIN_NO_SYNC) body.Text("\t<NoSync />\n");
    body.Text("</Request>\n");
    // From here on the record belongs to PortalWebOnLogin.
    PortalWebSend("/users/login.xml", &body, PortalWebOnLogin, login, true, WEB_METHOD_POST);
}

// An NTLM login's reply: the gate's challenge goes to the context, and its answer back.
void PortalWebContinueNtlm(PortalLogin* login, const char* xml, uint32_t bytes) {
    PortalXmlParam params[] = {{"Session", nullptr, 0}, {"KeyData", nullptr, 0}};
    // The result needs no test: a failed search leaves both texts null, which the next check
    // refuses.
    PortalXmlFindElements(xml, bytes, params, arrsize(params));
    char session[PORTAL_AUTH_BYTES];
    if (!PortalWebText(params[0], session, arrsize(session)) || !params[1].text) {
        PortalWebEndLogin(login, PortalWebErrorOf(PORTAL_ERROR_REFUSED));
        return;
    }
    // Base64 needs no entities; a reply's key data is decoded as it stands.
    Array<uint8_t> challenge;
    // Sized from the text length first, then cut to the count the decoder returns, so that Step
    // sees just the decoded bytes.
    challenge.SetCount(Base64DecodeSize(params[1].chars));
    challenge.SetCount(Base64Decode(params[1].chars, params[1].text, challenge.Count(), challenge.Ptr()));
    Array<uint8_t> token;
    bool complete = false;
    uint32_t status = login->ntlm->Step(challenge.Ptr(), challenge.Count(), &token, &complete);
    if (status || !token.Count() || !PortalWebIsCurrent(login->generation)) {
        PortalWebEndLogin(login, PortalWebErrorOf((uint16_t)status));
        return;
    }
    // The context has done its work after one answer. Clearing the pointer is what makes
    // PortalWebOnLogin read the next reply as the final one instead of another challenge.
    delete login->ntlm;
    login->ntlm = nullptr;
    Array<char> keyData;
    keyData.SetCount(Base64EncodeSize(token.Count()));
    Base64Encode(token.Count(), token.Ptr(), keyData.Count(), keyData.Ptr());
    CPortalBody body(StrLenA(session) + keyData.Count());
    body.Text("<Request>\n\t<Session>");
    body.Value(session);
    body.Text("</Session>\n\t<KeyData>");
    body.Value(keyData.Ptr());
    body.Text("</KeyData>\n</Request>\n");
    MemClearBytes(session, sizeof(session));
    PortalWebSend("/my_account/upgrade_login.xml", &body, PortalWebOnLogin, login, true, WEB_METHOD_POST);
}

// Serves the reply to the posted account and, for NTLM, also the reply to the answered challenge;
// login->ntlm tells the two apart.
void PortalWebOnLogin(void* context, const PortalWebError& error, const char* xml, uint32_t bytes) {
    PortalLogin* login = (PortalLogin*)context;
    if (error.code) {
        PortalWebEndLogin(login, error);
        return;
    }
    if (login->ntlm) {
        PortalWebContinueNtlm(login, xml, bytes);  // frees the record unless it continues
        return;
    }
    PortalXmlParam params[] = {{"UserId", nullptr, 0}, {"AuthType", nullptr, 0}};
    PortalXmlFindElements(xml, bytes, params, arrsize(params));
    // Without an AuthType the login is complete and the reply must hold a valid user id. With one,
    // the account still needs its second factor and the user id is not read.
    if (!params[1].text) {
        uint16_t code = PortalWebParseUserId(params[0]) ? PORTAL_ERROR_NONE : PORTAL_ERROR_REFUSED;
        return PortalWebEndLogin(login, PortalWebErrorOf(code));
    }
    char authType[PORTAL_TEXT_BYTES];
    // PORTAL_AUTH_TYPES means no match. "totp" matches the last name and gives 5; an unlisted or
    // overlong text keeps the starting value and is refused.
    uint32_t type = PORTAL_AUTH_TYPES;
    if (PortalWebText(params[1], authType, arrsize(authType))) {
        for (uint32_t i = 0; i < PORTAL_AUTH_TYPES; ++i) {
            if (!StrCmpIA(authType, PORTAL_AUTH_NAMES[i])) type = i;
        }
    }
    if (type == PORTAL_AUTH_TYPES) return PortalWebEndLogin(login, PortalWebErrorOf(PORTAL_ERROR_REFUSED));
    PortalWebAuthResult result{PortalWebErrorOf(0), type};
    // Ends the run but leaves the session in place, since PortalWebSubmitSecondFactor needs it.
    PortalWebEndLogin(login, PORTAL_NOTIFY_SECOND_FACTOR, &result, sizeof(result));
}

// Zeroed memory gives an empty provider and null pointers. PortalWebSetPassword has to follow
// before the start, even for an empty password, because PortalWebOnSession reads the password's
// first character.
PortalLogin* PortalWebNewLogin(const char16_t* provider, uint32_t flags) {
    PortalLogin* login = (PortalLogin*)MEM_ALLOC_ZERO(sizeof(PortalLogin));
    login->flags = flags;
    if (provider) StrUnicodeToUtf8(login->provider, provider, arrsize(login->provider));
    return login;
}

// Call it once for a record, as a second call would lose the first allocation. The caller still
// has to wipe its own plain text.
void PortalWebSetPassword(PortalLogin* login, const char* utf8, uint32_t bytes) {
    login->passwordBytes = Base64EncodeSize(bytes);
    login->password = (char*)MEM_ALLOC(login->passwordBytes);
    Base64Encode(bytes, utf8, login->passwordBytes, login->password);
}

// First step of either kind of login. The request carries no session because it asks for one.
void PortalWebStartLogin(PortalLogin* login) {
    login->generation = PortalWebStart(PORTAL_NOTIFY_LOGIN);
    PortalWebSend("/session/create.xml", nullptr, PortalWebOnSession, login, false, WEB_METHOD_GET);
}

// --- Other operations --------------------------------------------------------------------

uint32_t PortalWebGenerationOf(void* context) { return (uint32_t)(uintptr_t)context; }

// A good reply completes the login, so success is reported as PORTAL_NOTIFY_LOGIN, while a failure
// keeps the second-factor record.
void PortalWebOnSecondFactor(void* context, const PortalWebError& error, const char* xml, uint32_t bytes) {
    uint32_t generation = PortalWebGenerationOf(context);
    if (error.code) return PortalWebNotifyError(generation, PORTAL_NOTIFY_SECOND_FACTOR, error);
    PortalXmlParam userId{"UserId", nullptr, 0};
    // The generation is tested before the id is stored, because PortalWebParseUserId does not look
    // at it. An outdated reply falls through to the refusal below, which PortalWebNotifyRun drops.
    if (PortalXmlFindElements(xml, bytes, &userId, 1) && PortalWebIsCurrent(generation) &&
        PortalWebParseUserId(userId)) {
        return PortalWebNotifyError(generation, PORTAL_NOTIFY_LOGIN, PortalWebErrorOf(0));
    }
    PortalWebNotifyError(generation, PORTAL_NOTIFY_SECOND_FACTOR, PortalWebErrorOf(PORTAL_ERROR_REFUSED));
}

void PortalWebOnToken(void* context, const PortalWebError& error, const char* xml, uint32_t bytes) {
    uint32_t generation = PortalWebGenerationOf(context);
    if (error.code) return PortalWebNotifyError(generation, PORTAL_NOTIFY_TOKEN, error);
    PortalXmlParam token{"Token", nullptr, 0};
    char text[PORTAL_TEXT_BYTES];
    PortalWebTokenResult result{PortalWebErrorOf(0), {}};
    if (!PortalXmlFindElements(xml, bytes, &token, 1) || !PortalWebText(token, text, arrsize(text)) ||
        !GuidFromString(&result.token, text)) {
        result.error.code = PORTAL_ERROR_REFUSED;
    }
    MemClearBytes(text, sizeof(text));
    PortalWebNotifyRun(generation, PORTAL_NOTIFY_TOKEN, &result, sizeof(result));
    // Wiped as soon as the notify function returns, so a receiver has to copy the token during the
    // call.
    MemClearBytes(&result, sizeof(result));
}

// Gives the list its own UTF-16 copy of one alias. Text beyond 255 bytes is cut off instead of
// failing the whole list.
void PortalWebAddAlias(void* context, const char* text, uint32_t chars) {
    char utf8[PORTAL_TEXT_BYTES];
    PortalXmlDecode(text, chars, utf8, arrsize(utf8));
    uint32_t units = StrLenA(utf8) + 1;  // UTF-8 never takes fewer bytes than UTF-16 units
    char16_t* alias = (char16_t*)MEM_ALLOC(units * sizeof(char16_t));
    StrUtf8ToUnicode(alias, utf8, units);
    ((Array<char16_t*>*)context)->Add(alias);
}

void PortalWebOnGameAccounts(void* context, const PortalWebError& error, const char* xml, uint32_t bytes) {
    uint32_t generation = PortalWebGenerationOf(context);
    if (error.code) return PortalWebNotifyError(generation, PORTAL_NOTIFY_GAME_ACCOUNTS, error);
    Array<char16_t*> list;
    if (!PortalXmlForEachAlias(xml, bytes, PortalWebAddAlias, &list)) {
        return PortalWebNotifyError(generation, PORTAL_NOTIFY_GAME_ACCOUNTS, PortalWebErrorOf(PORTAL_ERROR_REFUSED));
    }
    // The count is taken now because the local list is emptied below.
    PortalWebAccountsResult result{PortalWebErrorOf(0), nullptr, list.Count()};
    s_lock.Enter();
    bool current = generation == s_generation;
    if (current) {
        PortalWebFreeAccounts(&s_gameAccounts);
        // The strings change owner by pointer, so freeing the local list releases just its array.
        // The aliases pointer is read after the last Add, since adding may move the storage.
        for (uint32_t i = 0; i < list.Count(); ++i) s_gameAccounts.Add(list[i]);
        list.Free();
        result.aliases = s_gameAccounts.Ptr();
    }
    s_lock.Leave();
    if (!current) return PortalWebFreeAccounts(&list);
    PortalWebNotifyRun(generation, PORTAL_NOTIFY_GAME_ACCOUNTS, &result, sizeof(result));
}

// The generation itself is the context, packed into the pointer, so the reply has nothing to free;
// PortalWebGenerationOf unpacks it.
void PortalWebSendWithSession(uint32_t generation, const char* path, const CPortalBody& body, PortalReplyFunc reply) {
    PortalWebSend(path, &body, reply, (void*)(uintptr_t)generation, true, WEB_METHOD_POST);
}

}  // namespace

void PortalWebInit(const char16_t* host, bool* failed) {
    if (!s_lockReady) {
        s_lock.Init();
        s_lockReady = true;
    }
    if (host && host[0]) {
        StrUnicodeToUtf8(s_host, host, arrsize(s_host));
        uint32_t port = ParamGetValue(PARAM_VALUE_PORTAL_PORT);
        // A port outside 1 to 65535, such as 70000, falls back to 6601 instead of being cut to 16
        // bits.
        s_port = port && port <= 0xFFFF ? (uint16_t)port : PORTAL_DEFAULT_PORT;
        s_secure = false;
        s_pathPrefix = true;
    } else {
        StrCopyA(s_host, PORTAL_GATE_HOST, arrsize(s_host));
        s_port = 0;
        s_secure = true;
        s_pathPrefix = false;
    }
    *failed = !WebInit();
}

void PortalWebShutdown() {
    // A start that ended before the network client came up quits through here too.
    if (!s_lockReady) return;
    // The generation moves on before the web client closes, so replies that end during the close
    // are already outdated. The lock is released in between because those replies take it
    // themselves, and the account list goes last, when no notice can still be reading it.
    s_lock.Enter();
    ++s_generation;
    s_activeOperation = PORTAL_NOTIFIES;
    PortalWebForgetSession();
    s_lock.Leave();
    WebShutdown();  // every reply still in flight ends now, as a dropped one
    s_lock.Enter();
    PortalWebFreeAccounts(&s_gameAccounts);
    s_lock.Leave();
}

// Function and parameter change as a pair under the lock. A result already on its way out still
// goes to the pair copied before.
void PortalWebSetNotify(PortalWebNotifyFunc notify, void* param) {
    s_lock.Enter();
    s_notify = notify;
    s_notifyParam = param;
    s_lock.Leave();
}

void PortalWebLogin(const char16_t* loginName, const char16_t* password) {
    PortalLogin* login = PortalWebNewLogin(nullptr, 0);
    StrUnicodeToUtf8(login->loginName, loginName, arrsize(login->loginName));
    char utf8[PORTAL_PASSWORD_BYTES];
    uint32_t bytes = StrUnicodeToUtf8(utf8, password, arrsize(utf8));
    PortalWebSetPassword(login, utf8, bytes);
    // Only the Base64 copy in the record is left from here on.
    MemClearBytes(utf8, sizeof(utf8));
    PortalWebStartLogin(login);
}

void PortalWebLoginProvider(const char16_t* provider, const char16_t* loginName, const char* loginNameA,
                            const char* password, bool allowCreate) {
    // A provider login carries the no-sync flag in either case; allowCreate just decides whether
    // no-create joins it.
    uint32_t flags = PORTAL_LOGIN_NO_SYNC | (allowCreate ? 0 : PORTAL_LOGIN_NO_CREATE);
    PortalLogin* login = PortalWebNewLogin(provider, flags);
    if (loginName) StrUnicodeToUtf8(login->loginName, loginName, arrsize(login->loginName));
    else StrCopyA(login->loginName, loginNameA ? loginNameA : "", arrsize(login->loginName));
    uint32_t bytes = password ? StrLenA(password) : 0;
    PortalWebSetPassword(login, password ? password : "", bytes < PORTAL_TICKET_BYTES ? bytes : PORTAL_TICKET_BYTES);
    PortalWebStartLogin(login);
}

void PortalWebSubmitSecondFactor(const char16_t* code, bool allowlistIp) {
    uint32_t generation;
    // On false the missing session has already been reported, so there is nothing left to do.
    if (!PortalWebStartWithSession(PORTAL_NOTIFY_SECOND_FACTOR, &generation)) return;
    CPortalBody body(StrUtf8Size(code));
    body.Text("<Request>\n\t<Otp>");
    body.Value16(code);
    body.Text("</Otp>\n\t");
    body.Text(allowlistIp ? "<AllowlistIp/>" : "");
    body.Text("\n</Request>\n");
    PortalWebSendWithSession(generation, "/my_account/upgrade_login.xml", body, PortalWebOnSecondFactor);
}

void PortalWebGetToken(const char16_t* gameCode, const char16_t* accountAlias) {
    uint32_t generation;
    if (!PortalWebStartWithSession(PORTAL_NOTIFY_TOKEN, &generation)) return;
    // Covers both texts, since they share one body.
    CPortalBody body(StrUtf8Size(gameCode) + StrUtf8Size(accountAlias));
    body.Text("<Request>\n\t<GameCode>");
    body.Value16(gameCode);
    body.Text("</GameCode>\n\t<AccountAlias>");
    body.Value16(accountAlias);
    body.Text("</AccountAlias>\n</Request>\n");
    PortalWebSendWithSession(generation, "/my_account/token.xml", body, PortalWebOnToken);
}

void PortalWebGetGameAccounts(const char16_t* gameCode) {
    uint32_t generation;
    if (!PortalWebStartWithSession(PORTAL_NOTIFY_GAME_ACCOUNTS, &generation)) return;
    CPortalBody body(StrUtf8Size(gameCode));
    body.Text("<Request>\n\t<GameCode>");
    body.Value16(gameCode);
    body.Text("</GameCode>\n</Request>\n");
    PortalWebSendWithSession(generation, "/my_account/game_accounts.xml", body, PortalWebOnGameAccounts);
}

bool PortalWebHasSession() {
    s_lock.Enter();
    bool has = s_session != nullptr;
    s_lock.Leave();
    return has;
}

void PortalWebGetUserId(Guid* userId) {
    s_lock.Enter();
    *userId = s_userId;
    s_lock.Leave();
}

// Advancing the generation silences the run's own reply, so the notice for it is sent from here.
// The record of a cancelled login stays alive until its pending reply arrives and frees it.
void PortalWebCancel() {
    s_lock.Enter();
    ++s_generation;
    PortalWebForgetSession();
    uint32_t active = s_activeOperation;
    s_activeOperation = PORTAL_NOTIFIES;
    PortalWebNotifyFunc notify = s_notify;
    void* param = s_notifyParam;
    s_lock.Leave();
    // With no operation active, a cancel just forgets the session.
    if (active == PORTAL_NOTIFIES || !notify) return;
    PortalWebError error = PortalWebErrorOf(PORTAL_ERROR_CANCELLED);
    notify(active, sizeof(error), &error, param);
}
