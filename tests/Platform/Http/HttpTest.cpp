/*
 * Sends real requests from the HTTP client to a fake web server on this machine and checks both
 * ends: what the caller is told and what the server received. HttpRequestStart returns at once,
 * the completion copies the reply into an Outcome, and the test blocks in Wait until that has
 * happened. HTTPS tests reach the same kind of server through process-wide test settings that
 * redirect a host name and choose the trusted certificate file. Each test calls HttpInit itself,
 * so tests can run alone or in any order, and the one that shuts the client down starts it again.
 */
#include "Platform/Http/Http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "Platform/Http/HttpTestHooks.h"
#include "support/FakeWebGate.h"
#include "support/Loopback.h"

namespace {

constexpr char GATE_HOST[] = "gate.torvane.test";
constexpr char AGENT[] = "Tv/38092.0 (Win32)";  // the first start's stays for the process

// One request's outcome, copied out of the completion.
struct Outcome {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    // Starts at a value that no test expects, so a completion that never ran cannot pass for a
    // real result.
    uint32_t result = HTTP_RESULTS;
    uint32_t status = 0;
    std::string body;
    std::string detail;

    // Copies the reply inside the callback, so the test does not depend on the reply's memory
    // afterwards. The body is taken by its byte count and may hold zero bytes.
    static void Complete(const HttpReply* reply, void* userData) {
        Outcome* o = (Outcome*)userData;
        std::lock_guard<std::mutex> lock(o->lock);
        o->result = reply->result;
        o->status = reply->status;
        o->body.assign((const char*)reply->data, reply->bytes);
        o->detail = reply->detail;
        o->finished = true;
        // Notified with the lock still held: the waiter cannot return, and so cannot destroy this
        // object, until notify_all is done with the condition variable.
        o->done.notify_all();
    }
    bool Wait() {
        // The member needs "this->" because the local of the same name hides it.
        std::unique_lock<std::mutex> lock(this->lock);
        // The condition covers a completion that ran before the wait began, as well as wakes
        // without cause. False means the time limit passed with no completion.
        return done.wait_for(lock, std::chrono::milliseconds(LOOPBACK_WAIT_MS), [&] { return finished; });
    }
};

// Fields not set here are zero, which means no headers and no body; tests fill in what they need
// afterwards. The host and path pointers are stored as given, so the strings must live as long as
// the request info is used.
HttpRequestInfo Get(const char* host, uint16_t port, bool secure, const char* path = "/x") {
    HttpRequestInfo info{};
    info.host = host;
    info.port = port;
    info.secure = secure;
    info.method = HTTP_METHOD_GET;
    info.path = path;
    return info;
}

// The test knobs point HTTPS requests for GATE_HOST at a gate on loopback and trust caFile.
struct HttpsRoute {
    HttpsRoute(uint16_t port, const std::string& caFile) {
        // The redirect is keyed by host and port 443, while the gate listens on a port of its own.
        // The request still names GATE_HOST, so the certificate is checked against that name.
        HttpTestSetConnectTo(GATE_HOST, 443, "127.0.0.1", port);
        HttpTestSetCaFile(caFile.c_str());
    }
    // The settings belong to the process, so they are cleared here; otherwise the next test or
    // loop pass would inherit this route.
    ~HttpsRoute() {
        HttpTestSetConnectTo(nullptr, 0, nullptr, 0);
        HttpTestSetCaFile(nullptr);
    }
};

TEST(Http, PostCarriesTheCallersHeadersAndBodyOnly) {
    ASSERT_TRUE(HttpInit(AGENT));
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    // Answers 201 and not 200, so the check below shows that the status really comes from the
    // reply.
    gate.SetHandler([](const FakeWebRequest&) { return FakeWebReply{201, "<Reply/>"}; });
    const HttpHeader headers[] = {{"Authorization", "Ostrelan 0"}};
    const std::string body(3000, 'b');  // long enough that a client would ask to continue first
    HttpRequestInfo info = Get("127.0.0.1", gate.Port(), false, "/users/login.xml");
    info.method = HTTP_METHOD_POST;
    info.headers = headers;
    info.headerCount = 1;
    info.body = body.data();
    info.bodyBytes = (uint32_t)body.size();
    Outcome outcome;
    ASSERT_TRUE(HttpRequestStart(info, Outcome::Complete, &outcome));
    ASSERT_TRUE(outcome.Wait());
    EXPECT_EQ(outcome.result, HTTP_OK);
    EXPECT_EQ(outcome.status, 201u);
    EXPECT_EQ(outcome.body, "<Reply/>");
    EXPECT_EQ(outcome.detail, "");

    std::vector<FakeWebRequest> seen = gate.Requests();
    // Exactly one request arrived, so nothing was retried or probed in advance.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/users/login.xml");
    EXPECT_EQ(seen[0].body, body);
    // The fake server's header names are looked up in lower case, whatever case the client sent.
    EXPECT_EQ(seen[0].headers["authorization"], "Ostrelan 0");
    EXPECT_EQ(seen[0].headers["user-agent"], AGENT);
    // Some HTTP clients add these two headers to a POST on their own; neither may reach the server
    // unless the caller asked for it.
    EXPECT_EQ(seen[0].headers.count("expect"), 0u);
    EXPECT_EQ(seen[0].headers.count("content-type"), 0u);
}

TEST(Http, HttpsReachesAGateWhoseCertificateVerifies) {
    ASSERT_TRUE(HttpInit(AGENT));
    FakeTlsCert cert(GATE_HOST);
    ASSERT_TRUE(cert.Ok());
    FakeWebGate gate(&cert);
    ASSERT_TRUE(gate.Ok());
    // Echoes the path, so the reply proves that this very request got through the encrypted
    // connection.
    gate.SetHandler([](const FakeWebRequest& r) { return FakeWebReply{200, "path " + r.path}; });
    HttpsRoute route(gate.Port(), cert.CaFile());
    Outcome outcome;
    // Port 0 stands for the scheme's default, 443 here, which is the port the route redirects.
    ASSERT_TRUE(HttpRequestStart(Get(GATE_HOST, 0, true, "/session/create.xml"), Outcome::Complete, &outcome));
    ASSERT_TRUE(outcome.Wait());
    EXPECT_EQ(outcome.result, HTTP_OK) << outcome.detail;
    EXPECT_EQ(outcome.body, "path /session/create.xml");
}

TEST(Http, CertificatesThatDoNotVerifyFailBeforeTheRequestIsSent) {
    ASSERT_TRUE(HttpInit(AGENT));
    FakeTlsCert trusted(GATE_HOST);
    FakeTlsCert otherName("other.torvane.test");
    ASSERT_TRUE(trusted.Ok() && otherName.Ok());
    struct CertCase {
        const char* what;
        const FakeTlsCert* served;
        const FakeTlsCert* trusted;
        uint32_t result;
    };
    // In the first case the served certificate has the right name, but the trust file belongs to
    // the other one. In the second the certificate is trusted but names another host. The two
    // faults must give different results.
    const CertCase cases[] = {
        {"issuer not trusted", &trusted, &otherName, HTTP_ERR_CERT},
        {"another host's certificate", &otherName, &otherName, HTTP_ERR_CERT_NAME},
    };
    for (const CertCase& c : cases) {
        SCOPED_TRACE(c.what);
        FakeWebGate gate(c.served);
        ASSERT_TRUE(gate.Ok());
        HttpsRoute route(gate.Port(), c.trusted->CaFile());
        Outcome outcome;
        ASSERT_TRUE(HttpRequestStart(Get(GATE_HOST, 0, true), Outcome::Complete, &outcome));
        ASSERT_TRUE(outcome.Wait());
        EXPECT_EQ(outcome.result, c.result) << outcome.detail;
        // No HTTP reply was read, so there is no status to report.
        EXPECT_EQ(outcome.status, 0u);
        if (c.result == HTTP_ERR_CERT_NAME) {
            // For a name mismatch the detail text tells which host the certificate was really for.
            EXPECT_NE(outcome.detail.find("other.torvane.test"), std::string::npos);
        }
        // The failure comes during the handshake, before any header could leak to the wrong
        // server.
        EXPECT_TRUE(gate.Requests().empty());
    }
}

TEST(Http, PlainHttpOffLoopbackAndMalformedRequestsAreRefused) {
    ASSERT_TRUE(HttpInit(AGENT));
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    // Sent as it stands, the line break would end this header and turn the rest into a second one.
    const HttpHeader injected[] = {{"Authorization", "Ostrelan x\r\nX-Injected: 1"}};
    struct RefuseCase {
        const char* what;
        HttpRequestInfo info;
    };
    // 0.0.0.0 reaches this machine's listeners, so a missed check would show at the gate.
    RefuseCase cases[] = {
        {"unspecified address", Get("0.0.0.0", gate.Port(), false)},
        {"header with a line break", Get("127.0.0.1", gate.Port(), false)},
        {"path without its slash", Get("127.0.0.1", gate.Port(), false, "x")},
        {"unknown method", Get("127.0.0.1", gate.Port(), false)},
    };
    // Get takes neither headers nor a method, so these cases are completed here. The indexes
    // follow the order of the table above and must change with it.
    cases[1].info.headers = injected;
    cases[1].info.headerCount = 1;
    cases[3].info.method = HTTP_METHODS;
    for (const RefuseCase& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome outcome;
        // A malformed request still starts successfully; the refusal arrives through the
        // completion like any other result.
        ASSERT_TRUE(HttpRequestStart(c.info, Outcome::Complete, &outcome));
        ASSERT_TRUE(outcome.Wait());
        EXPECT_EQ(outcome.result, HTTP_ERR_REFUSED) << outcome.detail;
    }
    // Checked once after the loop, so it covers all four cases.
    EXPECT_TRUE(gate.Requests().empty());
}

TEST(Http, ReplyOverTheBoundAndClosedPortFail) {
    ASSERT_TRUE(HttpInit(AGENT));
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    // One byte over the limit, the smallest reply that must fail.
    gate.SetHandler([](const FakeWebRequest&) {
        return FakeWebReply{200, std::string(HTTP_MAX_REPLY_BYTES + 1, 'r')};
    });
    Outcome tooLarge;
    ASSERT_TRUE(HttpRequestStart(Get("127.0.0.1", gate.Port(), false), Outcome::Complete, &tooLarge));
    ASSERT_TRUE(tooLarge.Wait());
    EXPECT_EQ(tooLarge.result, HTTP_ERR_TRANSFER);

    // Here the failure happens while connecting, so it has its own result, distinct from a
    // transfer that broke off after the connection was made.
    LoopbackRefusingPort refusing;
    Outcome refused;
    ASSERT_TRUE(HttpRequestStart(Get("127.0.0.1", refusing.port, false), Outcome::Complete, &refused));
    ASSERT_TRUE(refused.Wait());
    EXPECT_EQ(refused.result, HTTP_ERR_CONNECT);
}

TEST(Http, ShutdownCancelsWhatIsInFlightAndRefusesLaterStarts) {
    ASSERT_TRUE(HttpInit(AGENT));
    FakeWebGate gate;
    ASSERT_TRUE(gate.Ok());
    FakeWebLatch latch;
    // The handler blocks on the latch, which keeps the request unanswered until the test decides
    // otherwise.
    gate.SetHandler([&](const FakeWebRequest&) {
        latch.Wait();
        return FakeWebReply{200, "late"};
    });
    Outcome outcome;
    ASSERT_TRUE(HttpRequestStart(Get("127.0.0.1", gate.Port(), false), Outcome::Complete, &outcome));
    // Waits until the server holds the request; without this the shutdown might come before it was
    // ever sent.
    ASSERT_TRUE(gate.WaitForRequests(1));
    HttpShutdown();
    // Read without Wait on purpose, since waiting would hide a completion that came late.
    EXPECT_TRUE(outcome.finished);  // the completion ran before the shutdown returned
    EXPECT_EQ(outcome.result, HTTP_ERR_CANCELLED);
    // Lets the blocked handler go. The outcome was already settled as cancelled.
    latch.Open();

    Outcome after;
    // After a shutdown the start itself returns false and no completion runs, unlike a refused
    // request. That is why the same Outcome can be used again below.
    EXPECT_FALSE(HttpRequestStart(Get("127.0.0.1", gate.Port(), false), Outcome::Complete, &after));
    EXPECT_FALSE(after.finished);
    ASSERT_TRUE(HttpInit(AGENT));  // and it starts again
    gate.SetHandler([](const FakeWebRequest&) { return FakeWebReply{200, "again"}; });
    ASSERT_TRUE(HttpRequestStart(Get("127.0.0.1", gate.Port(), false), Outcome::Complete, &after));
    ASSERT_TRUE(after.Wait());
    EXPECT_EQ(after.body, "again");
}

}  // namespace
