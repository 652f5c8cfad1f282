/*
 * Drives the portal web login against an HTTP gate on loopback and checks both sides of an
 * exchange: the requests the gate received and the notices the client reported. A test fills a
 * path table with replies, starts the client through a fixture, calls an operation and waits in
 * the recorder for its notice. Replies are looked up when a request arrives, so they must be set
 * before the call that leads to them. The client keeps its session between calls, so later steps
 * of a test build on earlier ones.
 */
#include "Game/Net/Cli/GcPortalWeb.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Rtl/Log.h"
#include "Platform/Http/HttpTestHooks.h"
#include "support/CallLog.h"
#include "support/FakeWebGate.h"
#include "support/InChild.h"
#include "support/Loopback.h"
#include "support/fakes/FakeWebLogin.h"

namespace {

constexpr char GATE_HOST[] = "webgate.ostrelan.example";  // the default endpoint
// Paths carry this prefix under the portal switch only; the default HTTPS endpoint is asked for
// the bare path.
constexpr char PREFIX[] = "/Spawned/WebGate";
constexpr char USER_ID[] = "01234567-89ab-cdef-0123-456789abcdef";
constexpr char TOKEN[] = "fedcba98-7654-3210-fedc-ba9876543210";

// A copy of what one callback delivered. The fields are taken out during the callback, so a test
// can look at them later without relying on the lifetime of the record.
struct Notice {
    uint32_t operation = PORTAL_NOTIFIES;  // none came within the bound
    uint32_t bytes = 0;
    PortalWebError error{};
    uint32_t authType = 0;
    Guid token{};
    std::vector<std::u16string> aliases;
};

// The notify function's record of results, in order.
class Recorder {
public:
    static void Notify(uint32_t operation, uint32_t bytes, const void* record, void* param) {
        // The param is the recorder handed to PortalWebSetNotify, so it has to live for as long as
        // the client may notify.
        Recorder* r = (Recorder*)param;
        Notice n;
        n.operation = operation;
        n.bytes = bytes;
        // Each record is read as starting with the error, whatever the operation, so this needs no
        // size check.
        n.error = *(const PortalWebError*)record;
        // The longer layout is read only if both the operation and the size fit. With a shorter
        // record authType stays 0, and nothing past its end is read.
        if (operation == PORTAL_NOTIFY_SECOND_FACTOR && bytes == sizeof(PortalWebAuthResult)) {
            n.authType = ((const PortalWebAuthResult*)record)->authType;
        }
        if (operation == PORTAL_NOTIFY_TOKEN && bytes == sizeof(PortalWebTokenResult)) {
            n.token = ((const PortalWebTokenResult*)record)->token;
        }
        if (operation == PORTAL_NOTIFY_GAME_ACCOUNTS && bytes == sizeof(PortalWebAccountsResult)) {
            const PortalWebAccountsResult* list = (const PortalWebAccountsResult*)record;
            for (uint32_t i = 0; i < list->count; ++i) n.aliases.push_back(list->aliases[i]);
        }
        // Taken only after the notice is built. A notice can come during a test's own call or
        // while Next waits on another thread, and the wait releases this lock.
        std::lock_guard<std::mutex> lock(r->m_lock);
        r->m_notices.push_back(n);
        r->m_changed.notify_all();
    }
    // Waits for the next notice; a notice with operation PORTAL_NOTIFIES at the bound.
    Notice Next() {
        std::unique_lock<std::mutex> lock(m_lock);
        // The condition is checked before sleeping, so a notice that was stored before Next was
        // called is returned at once instead of being missed.
        if (!m_changed.wait_for(lock, std::chrono::milliseconds(LOOPBACK_WAIT_MS),
                                [&] { return m_taken < m_notices.size(); })) {
            return Notice();
        }
        // Moves the read position on without removing the notice, so successive calls return the
        // notices in the order they came.
        return m_notices[m_taken++];
    }
    // Counts all notices so far, including those Next has already returned: after two notices were
    // both taken it still gives 2.
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_notices.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<Notice> m_notices;
    size_t m_taken = 0;
};

// Replies by path (the portal prefix left out); anything else is a 404.
struct Routes {
    // Guards the table, since a test changes replies while the gate may be looking one up.
    std::mutex lock;
    std::map<std::string, FakeWebReply> replies;

    void Set(const std::string& path, int status, const std::string& body) {
        std::lock_guard<std::mutex> guard(lock);
        // Replaces an earlier reply for the same path, which is how one test walks through several
        // answers with the same client.
        replies[path] = {status, body};
    }
    FakeWebHandler Handler() {
        // The handler keeps a pointer to this object. Tests declare the client's fixture after the
        // routes, so the client is shut down before the table goes away.
        return [this](const FakeWebRequest& request) {
            std::string path = request.path;
            // "/Spawned/WebGate/users/login.xml" becomes "/users/login.xml", while a path without
            // the prefix stays as it is. One table therefore serves both the portal switch and the
            // default endpoint.
            if (!path.compare(0, strlen(PREFIX), PREFIX)) path.erase(0, strlen(PREFIX));
            std::lock_guard<std::mutex> guard(lock);
            auto found = replies.find(path);
            // The reply is copied out while the lock is still held, so a later Set cannot change
            // it under the gate.
            return found == replies.end() ? FakeWebReply{404, ""} : found->second;
        };
    }
};

// The web login over the portal switch: plain HTTP to a gate on loopback, paths prefixed.
struct PortalOnGate {
    explicit PortalOnGate(uint16_t port) {
        // Must be set before PortalWebInit. A port of 0 makes the client fall back to 6601.
        g_fakePortalPort = port;
        // Starts as true so that the check below passes only if PortalWebInit really cleared it.
        bool failed = true;
        PortalWebInit(u"127.0.0.1", &failed);
        EXPECT_FALSE(failed);
        PortalWebSetNotify(Recorder::Notify, &recorder);
    }
    // The recorder member is destroyed only after this body has run, so a notice sent during the
    // shutdown still finds it.
    ~PortalOnGate() { PortalWebShutdown(); }
    Recorder recorder;
};

std::string Reply(const std::string& children) { return "<Reply>" + children + "</Reply>"; }

// The wanted record lists code, server, module and line in that order. If no notice came in time,
// the operation is PORTAL_NOTIFIES and the first check fails.
void ExpectError(const Notice& n, uint32_t operation, PortalWebError want) {
    EXPECT_EQ(n.operation, operation);
    EXPECT_EQ(n.error.code, want.code);
    EXPECT_EQ(n.error.server, want.server);
    EXPECT_EQ(n.error.module, want.module);
    EXPECT_EQ(n.error.line, want.line);
}

// Logs in through the gate's session and login paths; true on a successful result.
bool LogIn(PortalOnGate* portal, Routes* routes) {
    // One login makes two requests, first for the session and then for the login itself, so both
    // replies have to be in place before the call.
    routes->Set("/session/create.xml", 200, Reply("<Session>s-1</Session>"));
    routes->Set("/users/login.xml", 200, Reply(std::string("<UserId>") + USER_ID + "</UserId>"));
    PortalWebLogin(u"alice", u"pw");
    Notice n = portal->recorder.Next();
    return n.operation == PORTAL_NOTIFY_LOGIN && n.error.code == 0;
}

struct StatusCase {
    const char* what;
    int status;
    const char* body;
    PortalWebError want;
};
// Replies to the session request and the record each must produce. 404 gives 52 and the 5xx cases
// give 48 even with an error element, so code 9 in the 503 body is ignored. Otherwise the
// element's code is used, or 243 if there is none. Numbers follow C: 012 is 10 and 0x1F is 31, and
// a line of -1 is kept in 16 bits as 0xFFFF.
const StatusCase STATUS_CASES[] = {
    {"not found", 404, "", {52, 0, 0, 0}},
    {"server error", 500, "", {48, 0, 0, 0}},
    {"server unavailable", 503, "<Error code=\"9\"/>", {48, 0, 0, 0}},
    {"error element", 403, "<Error code=\"12\" server=\"3\" module=\"7\" line=\"-1\"/>", {12, 3, 7, 0xFFFF}},
    {"any case, any order, C numbers",
     400,
     "<error line=012 module = \"0x1F\" code='x' code=\"5\"></error>",
     {5, 0, 31, 10}},
    {"fields that are not whole numbers stay 0", 409, "<Error code=\"77\" server=\"3x\" line=\"\"/>", {77, 0, 0, 0}},
    {"refused without an element", 401, "Denied", {243, 0, 0, 0}},
    {"an error element without a code is no success", 403, "<Error server=\"4\"/>", {243, 4, 0, 0}},
    {"a redirect is not followed", 302, "", {243, 0, 0, 0}},
    {"success without the session", 200, "<Reply><Other/></Reply>", {243, 0, 0, 0}},
    {"success with another root", 200, "<Session>s</Session>", {243, 0, 0, 0}},
};

TEST(GcPortalWeb, HttpOutcomesBecomeErrorRecords) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    gate.SetHandler(routes.Handler());
    PortalOnGate portal(gate.Port());
    for (const StatusCase& c : STATUS_CASES) {
        SCOPED_TRACE(c.what);
        routes.Set("/session/create.xml", c.status, c.body);
        PortalWebLogin(u"alice", u"pw");
        // Waiting here ends one login before the next case changes the reply. It also shows that a
        // failed login does not keep the same client from starting another.
        ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, c.want);
    }
    // No reply at all: nothing listens on the port.
    LoopbackRefusingPort refusing;
    // The client is restarted with another port. The notify function is not set again, yet the
    // recorder gets the next notice, so the setting outlives a shutdown.
    PortalWebShutdown();
    g_fakePortalPort = refusing.port;
    bool failed = true;
    PortalWebInit(u"127.0.0.1", &failed);
    PortalWebLogin(u"alice", u"pw");
    // A connection that fails has its own code, 58, apart from the codes for HTTP statuses.
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {58, 0, 0, 0});
}

TEST(GcPortalWeb, LoginSendsEscapedTextAndTheSessionThenTokenAndAccounts) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    gate.SetHandler(routes.Handler());
    PortalOnGate portal(gate.Port());
    // The declaration, the blanks around the element and the escaped ampersand must all be coped
    // with; the session used afterwards is "s&1".
    routes.Set("/session/create.xml", 200, "<?xml version=\"1.0\"?>\n" + Reply("\n\t<Session>s&amp;1</Session>\n"));
    routes.Set("/users/login.xml", 200, Reply(std::string("<UserId>") + USER_ID + "</UserId>"));
    // The name holds all five characters that XML text escapes, so the body check below covers
    // each of them.
    PortalWebLogin(u"a&b<c>\"d'", u"pa$$");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {0, 0, 0, 0});

    routes.Set("/my_account/token.xml", 200, Reply(std::string("<Token>") + TOKEN + "</Token>"));
    PortalWebGetToken(u"tv1", u"Main <1>");
    Notice token = portal.recorder.Next();
    ExpectError(token, PORTAL_NOTIFY_TOKEN, {0, 0, 0, 0});
    EXPECT_EQ(token.bytes, sizeof(PortalWebTokenResult));
    // The first field and the last byte together show that the text was read from end to end: it
    // starts with fedcba98 and ends with 10.
    EXPECT_EQ(token.token.data1, 0xfedcba98u);
    EXPECT_EQ(token.token.data4[7], 0x10);

    std::vector<FakeWebRequest> seen = gate.Requests();
    // Two requests for the login and one for the token; the token call reuses the session instead
    // of asking for a new one.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/Spawned/WebGate/session/create.xml");
    // Before there is a session, the header carries 0 in its place.
    EXPECT_EQ(seen[0].headers["authorization"], "Ostrelan 0");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].path, "/Spawned/WebGate/users/login.xml");
    EXPECT_EQ(seen[1].headers["authorization"], "Ostrelan s&1");  // the session as the gate meant it
    // Bodies are compared whole, so the order of elements, the tabs and the line ends are all
    // fixed. The game code is not an argument of PortalWebLogin; the client adds it.
    EXPECT_EQ(seen[1].body,
              "<Request>\n\t<GameCode>tv1</GameCode>\n\t<LoginName>a&amp;b&lt;c&gt;&quot;d&apos;</LoginName>\n"
              "\t<Provider>Portal</Provider>\n\t<Password>cGEkJA==</Password>\n</Request>\n");
    EXPECT_EQ(seen[2].path, "/Spawned/WebGate/my_account/token.xml");
    EXPECT_EQ(seen[2].headers["authorization"], "Ostrelan s&1");
    EXPECT_EQ(seen[2].body,
              "<Request>\n\t<GameCode>tv1</GameCode>\n\t<AccountAlias>Main &lt;1&gt;</AccountAlias>\n</Request>\n");
}

struct AccountsCase {
    const char* what;
    const char* reply;
    std::vector<std::u16string> aliases;  // empty with code 243: unreadable
    uint16_t code;
};
// Tag names match in any case here. In the long case only Row elements count, a row gives its
// first alias, and the empty row gives nothing, so two names remain. An unclosed root makes the
// list unreadable even though a complete row came before.
const AccountsCase ACCOUNTS_CASES[] = {
    {"none", "<Reply></Reply>", {}, 0},
    {"one", "<Reply><Row><Alias>Main</Alias></Row></Reply>", {u"Main"}, 0},
    {"many, any case, first alias of a row",
     "<reply><row><Id>1</Id><alias>M&amp;m</alias><Alias>not this</Alias></row><Other><Alias>no</Alias></Other>"
     "<ROW><ALIAS>Zw\xc3\xb6lf</ALIAS></ROW><Row/></reply>",
     {u"M&m", u"Zw\u00f6lf"},
     0},
    {"no root", "Rows", {}, 243},
    {"root not closed", "<Reply><Row><Alias>Main</Alias></Row>", {}, 243},
};

TEST(GcPortalWeb, GameAccountListsOfNoneOneAndMany) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    gate.SetHandler(routes.Handler());
    PortalOnGate portal(gate.Port());
    // The list needs a session, so without this login the cases would all end with code 1.
    ASSERT_TRUE(LogIn(&portal, &routes));
    for (const AccountsCase& c : ACCOUNTS_CASES) {
        SCOPED_TRACE(c.what);
        routes.Set("/my_account/game_accounts.xml", 200, c.reply);
        PortalWebGetGameAccounts(u"tv1");
        Notice n = portal.recorder.Next();
        // The code tells an empty list (0) from an unreadable one (243), as both come without
        // aliases. The second unreadable case still gets 243 and not 1, so a bad reply does not
        // end the session.
        ExpectError(n, PORTAL_NOTIFY_GAME_ACCOUNTS, {c.code, 0, 0, 0});
        EXPECT_EQ(n.aliases, c.aliases);
    }
    EXPECT_EQ(gate.Requests().back().body, "<Request>\n\t<GameCode>tv1</GameCode>\n</Request>\n");
}

TEST(GcPortalWeb, AuthTypeAsksForTheSecondFactor) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    gate.SetHandler(routes.Handler());
    PortalOnGate portal(gate.Port());
    routes.Set("/session/create.xml", 200, Reply("<Session>s-2</Session>"));

    // An unknown type with no user id is neither a success nor a question for a second factor, so
    // the login fails with 243.
    routes.Set("/users/login.xml", 200, Reply("<AuthType>Dice</AuthType>"));
    PortalWebLogin(u"alice", u"pw");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {243, 0, 0, 0});

    // The reply has both a user id and a known type, and the type decides: the client asks for the
    // second factor instead of reporting a login. The lower-case name is accepted.
    routes.Set("/users/login.xml", 200, Reply("<UserId>x</UserId><AuthType>totp</AuthType>"));
    PortalWebLogin(u"alice", u"pw");
    Notice asked = portal.recorder.Next();
    ExpectError(asked, PORTAL_NOTIFY_SECOND_FACTOR, {0, 0, 0, 0});
    EXPECT_EQ(asked.authType, PORTAL_AUTH_TOTP);

    routes.Set("/my_account/upgrade_login.xml", 200, Reply("<Nothing/>"));
    PortalWebSubmitSecondFactor(u"12 & 34", false);
    // A failed submit is reported under the second factor's operation. The session stays, so the
    // submit below can try again.
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_SECOND_FACTOR, {243, 0, 0, 0});
    // With false, the line that would hold the AllowlistIp element stays in the body with only its
    // tab.
    EXPECT_EQ(gate.Requests().back().body, "<Request>\n\t<Otp>12 &amp; 34</Otp>\n\t\n</Request>\n");

    routes.Set("/my_account/upgrade_login.xml", 200, Reply(std::string("<UserId>") + USER_ID + "</UserId>"));
    PortalWebSubmitSecondFactor(u"123456", true);
    // A submit that succeeds ends the whole login, so it is reported as a login and not as a
    // second factor.
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {0, 0, 0, 0});
    FakeWebRequest last = gate.Requests().back();
    EXPECT_EQ(last.path, "/Spawned/WebGate/my_account/upgrade_login.xml");
    EXPECT_EQ(last.headers["authorization"], "Ostrelan s-2");
    EXPECT_EQ(last.body, "<Request>\n\t<Otp>123456</Otp>\n\t<AllowlistIp/>\n</Request>\n");
}

// The second call checks that a shutdown right after another one is harmless too.
TEST(GcPortalWeb, ShutdownBeforeAnyStartDoesNothing) {
    // A start that ended before the network client came up quits through here too.
    EXPECT_IN_CHILD({
        PortalWebShutdown();
        PortalWebShutdown();
    });
}

TEST(GcPortalWeb, OperationsWithoutASessionAnswerAtOnce) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    PortalOnGate portal(gate.Port());
    PortalWebGetToken(u"tv1", u"Main");
    ASSERT_EQ(portal.recorder.Count(), 1u);  // before the call returned
    Notice token = portal.recorder.Next();
    ExpectError(token, PORTAL_NOTIFY_TOKEN, {1, 0, 0, 0});
    // Even a failure has the full size of the token result, so a receiver can go by the size for
    // this operation.
    EXPECT_EQ(token.bytes, sizeof(PortalWebTokenResult));
    PortalWebSubmitSecondFactor(u"1", false);
    Notice factor = portal.recorder.Next();
    ExpectError(factor, PORTAL_NOTIFY_SECOND_FACTOR, {1, 0, 0, 0});
    EXPECT_EQ(factor.bytes, sizeof(PortalWebAuthResult));
    PortalWebGetGameAccounts(u"tv1");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_GAME_ACCOUNTS, {1, 0, 0, 0});
    // The refusals come from the client itself; the gate was not asked.
    EXPECT_TRUE(gate.Requests().empty());
}

TEST(GcPortalWeb, CancelNotifiesAndDropsTheLateReply) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    FakeWebLatch latch;
    FakeWebHandler routed = routes.Handler();
    bool held = false;
    gate.SetHandler([&](const FakeWebRequest& request) {
        if (!held) {
            // Set before waiting, so only the first request is held and those that follow are
            // answered normally.
            held = true;  // the first request's reply waits until after the cancel
            latch.Wait();
        }
        return routed(request);
    });
    PortalOnGate portal(gate.Port());
    routes.Set("/session/create.xml", 200, Reply("<Session>old</Session>"));
    routes.Set("/users/login.xml", 200, Reply(std::string("<UserId>") + USER_ID + "</UserId>"));
    PortalWebLogin(u"alice", u"pw");
    // Without this wait the cancel could come before the request reached the gate, and there would
    // be no late reply to drop.
    ASSERT_TRUE(gate.WaitForRequests(1));
    PortalWebCancel();
    // The cancel notifies before it returns, so the count can be checked without waiting.
    ASSERT_EQ(portal.recorder.Count(), 1u);
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {1, 0, 0, 0});
    latch.Open();

    // A new run completes; the old session reply started nothing and notified nothing.
    routes.Set("/session/create.xml", 200, Reply("<Session>new</Session>"));
    PortalWebLogin(u"bob", u"pw");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {0, 0, 0, 0});
    std::vector<FakeWebRequest> seen = gate.Requests();
    // One session request from the cancelled run, then a session and a login request from the new
    // one. A login for alice would make it four.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].headers["authorization"], "Ostrelan new");
    EXPECT_NE(seen[2].body.find("<LoginName>bob</LoginName>"), std::string::npos);
    EXPECT_EQ(portal.recorder.Count(), 2u);

    PortalWebCancel();  // nothing active: nothing notified, and the session is gone
    EXPECT_EQ(portal.recorder.Count(), 2u);
    // Code 1 shows that the cancel dropped the session, although the login before it had
    // succeeded.
    PortalWebGetToken(u"tv1", u"Main");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_TOKEN, {1, 0, 0, 0});
}

TEST(GcPortalWeb, DomainAccountsLogInThroughNtlm) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    gate.SetHandler(routes.Handler());
    PortalOnGate portal(gate.Port());
    // The knobs are global, so they are reset before use to drop what an earlier user left.
    g_fakeSspi = FakeSspiKnobs();
    g_fakeSspi.tokens = {"NEGOTIATE", "AUTHENTICATE"};
    routes.Set("/session/create.xml", 200, Reply("<Session>s-3</Session>"));
    // The gate answers with key data instead of a user id, which leads to a second round, and with
    // a session that the next body must repeat.
    routes.Set("/users/login.xml", 200, Reply("<Session>s-3b</Session><KeyData>Q0hBTExFTkdF</KeyData>"));
    routes.Set("/my_account/upgrade_login.xml", 200, Reply(std::string("<UserId>") + USER_ID + "</UserId>"));
    // The text before the backslash is the domain and the user ends at the semicolon, giving CORP
    // and alice. The gate still gets the whole name, and the empty password counts as not given.
    PortalWebLogin(u"CORP\\alice;x", u"");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {0, 0, 0, 0});
    EXPECT_EQ(g_fakeSspi.package, "NTLM");
    EXPECT_EQ(g_fakeSspi.domain, "CORP");
    EXPECT_EQ(g_fakeSspi.user, "alice");
    EXPECT_FALSE(g_fakeSspi.passwordGiven);
    // The first step has no input; the second is fed what the gate sent as key data.
    EXPECT_EQ(g_fakeSspi.inputs, (std::vector<std::string>{"", "CHALLENGE"}));
    EXPECT_EQ(g_fakeSspi.live, 0u);
    std::vector<FakeWebRequest> seen = gate.Requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].body,
              "<Request>\n\t<GameCode>tv1</GameCode>\n\t<LoginName>CORP\\alice;x</LoginName>\n"
              "\t<Provider>Ad</Provider>\n\t<KeyData>TkVHT1RJQVRF</KeyData>\n</Request>\n");
    EXPECT_EQ(seen[2].body,
              "<Request>\n\t<Session>s-3b</Session>\n\t<KeyData>QVVUSEVOVElDQVRF</KeyData>\n</Request>\n");

    // A package that refuses the account ends the login with its status.
    g_fakeSspi = FakeSspiKnobs();
    // The package's status, 48, becomes the code of the login's notice unchanged.
    g_fakeSspi.acquireResult = 48;
    PortalWebLogin(u"CORP\\alice", u"");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {48, 0, 0, 0});
    EXPECT_EQ(g_fakeSspi.live, 0u);
}

TEST(GcPortalWeb, ProviderLoginsSendTheTicketAndTheirFlags) {
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    gate.SetHandler(routes.Handler());
    PortalOnGate portal(gate.Port());
    routes.Set("/session/create.xml", 200, Reply("<Session>s-4</Session>"));
    routes.Set("/users/login.xml", 200, Reply(std::string("<UserId>") + USER_ID + "</UserId>"));
    // With no name given, the id is sent as the login name. The false at the end adds the NoCreate
    // element, while NoSync is sent either way.
    PortalWebLoginProvider(u"Steam", nullptr, "76561197960287930", "00ab10", false);
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {0, 0, 0, 0});
    PortalWebLoginProvider(u"Steam", u"CORP\\x", nullptr, "", true);  // a provider is never NTLM
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {0, 0, 0, 0});
    std::vector<FakeWebRequest> seen = gate.Requests();
    // Each login asks for its own session, so two logins make four requests.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].body,
              "<Request>\n\t<GameCode>tv1</GameCode>\n\t<LoginName>76561197960287930</LoginName>\n"
              "\t<Provider>Steam</Provider>\n\t<Password>MDBhYjEw</Password>\n\t<NoCreate />\n\t<NoSync />\n"
              "</Request>\n");
    // An empty ticket still gives a Password element, only without text, and true leaves out
    // NoCreate.
    EXPECT_EQ(seen[3].body,
              "<Request>\n\t<GameCode>tv1</GameCode>\n\t<LoginName>CORP\\x</LoginName>\n"
              "\t<Provider>Steam</Provider>\n\t<Password></Password>\n\t<NoSync />\n</Request>\n");
}

TEST(GcPortalWeb, PortalSwitchWithoutAPortUsesPort6601) {
    FakeWebGate gate(nullptr, 6601);
    // The port is fixed, so another program may hold it; the test is then skipped rather than
    // failed.
    if (!gate.Ok()) GTEST_SKIP() << "port 6601 is taken on this machine";
    Routes routes;
    gate.SetHandler(routes.Handler());
    PortalOnGate portal(0);
    ASSERT_TRUE(LogIn(&portal, &routes));
    routes.Set("/my_account/token.xml", 200, Reply(std::string("<Token>") + TOKEN + "</Token>"));
    PortalWebGetToken(u"tv1", u"Main");
    ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_TOKEN, {0, 0, 0, 0});
    EXPECT_EQ(gate.Requests().back().path, "/Spawned/WebGate/my_account/token.xml");
}

// The default endpoint: HTTPS to the publisher's gate, here routed to a gate on loopback.
struct PortalOnHttps {
    PortalOnHttps(uint16_t port, const std::string& caFile) {
        // Only the connection is redirected. The client still asks for the real host name, so the
        // certificate is checked against that name and not against the loopback address.
        HttpTestSetConnectTo(GATE_HOST, 443, "127.0.0.1", port);
        HttpTestSetCaFile(caFile.c_str());
        bool failed = true;
        // A null host selects the default endpoint.
        PortalWebInit(nullptr, &failed);
        EXPECT_FALSE(failed);
        PortalWebSetNotify(Recorder::Notify, &recorder);
    }
    ~PortalOnHttps() {
        // The client stops first, then the hooks are cleared so that later tests do not inherit
        // the redirection or the issuer.
        PortalWebShutdown();
        HttpTestSetConnectTo(nullptr, 0, nullptr, 0);
        HttpTestSetCaFile(nullptr);
    }
    Recorder recorder;
};

// Empties the queue up to the null that marks its end. The severity is dropped, and the texts
// become UTF-8 so they compare with plain strings.
std::vector<std::string> ReadLog(LogQueue* queue) {
    std::vector<std::string> lines;
    uint32_t severity;
    while (const char16_t* text = LogQueueRead(queue, &severity)) lines.push_back(CallLogUtf8(text));
    return lines;
}

TEST(GcPortalWeb, TheGateIsReachedOverHttpsOnlyWithAVerifiedCertificate) {
    FakeTlsCert cert(GATE_HOST);
    FakeTlsCert stranger(GATE_HOST);  // the same name, but an issuer the client does not trust
    ASSERT_TRUE(cert.Ok() && stranger.Ok());
    FakeWebGate gate(&cert);
    ASSERT_TRUE(gate.Ok());
    Routes routes;
    gate.SetHandler(routes.Handler());
    {
        // The inner scope shuts this client down before the second one starts with another issuer
        // file.
        PortalOnHttps portal(gate.Port(), cert.CaFile());
        routes.Set("/session/create.xml", 200, Reply("<Session>s-5</Session>"));
        routes.Set("/users/login.xml", 200, Reply(std::string("<UserId>") + USER_ID + "</UserId>"));
        PortalWebLogin(u"alice", u"pw");
        ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {0, 0, 0, 0});
        ASSERT_EQ(gate.Requests().size(), 2u);
        EXPECT_EQ(gate.Requests()[0].path, "/session/create.xml");
    }
    // Created before the second client starts, so the lines of its attempt can be read from the
    // start of the request on.
    LogQueue* log = LogQueueCreate(0);
    {
        // The gate keeps its certificate, but the client now gets the other issuer's file: the
        // name fits and the issuer does not.
        PortalOnHttps portal(gate.Port(), stranger.CaFile());
        PortalWebLogin(u"alice", u"pw");
        ExpectError(portal.recorder.Next(), PORTAL_NOTIFY_LOGIN, {58, 0, 0, 0});
    }
    // Read after the client has shut down, so lines written until then are included.
    std::vector<std::string> lines = ReadLog(log);
    LogQueueDestroy(log);
    EXPECT_EQ(gate.Requests().size(), 2u);  // nothing reached the impostor's side
    // Compares whole lines, so text before or after the expected line would count as a miss.
    auto has = [&](const std::string& line) {
        for (const std::string& l : lines) {
            if (l == line) return true;
        }
        return false;
    };
    EXPECT_TRUE(has("BeginRequest host webgate.ostrelan.example target /session/create.xml"));
    EXPECT_TRUE(has("Web request invalid certificate"));
    for (const std::string& l : lines) EXPECT_EQ(l.find("cHc="), std::string::npos) << l;  // the password
}

}  // namespace
