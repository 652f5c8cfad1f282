// A web gate on 127.0.0.1 for tests of the web login and its HTTP client: a small
// HTTP/1.1 server, plain or over TLS, that records every request and answers it through
// the test's handler, one connection at a time on its own thread ("Connection: close").
// The TLS material is made at test time by FakeTlsCert: a throwaway CA and a server
// certificate signed by it, neither of which is ever written anywhere but a temporary
// folder. Every wait is bounded by the loopback wait.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

// A fresh CA and a server certificate for `dnsName` (and the address 127.0.0.1), P-256
// keys. caFile is the CA's PEM file, the one a client is told to trust; it is removed
// with the object.
class FakeTlsCert {
public:
    explicit FakeTlsCert(const std::string& dnsName);
    ~FakeTlsCert();
    FakeTlsCert(const FakeTlsCert&) = delete;
    FakeTlsCert& operator=(const FakeTlsCert&) = delete;

    bool Ok() const { return m_impl != nullptr; }
    const std::string& CaFile() const { return m_caFile; }

    struct Impl;
    Impl* m_impl = nullptr;

private:
    CTempDir m_dir;  // holds the CA file
    std::string m_caFile;
};

struct FakeWebRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct FakeWebReply {
    int status = 200;
    std::string body;
};

typedef std::function<FakeWebReply(const FakeWebRequest&)> FakeWebHandler;

class FakeWebGate {
public:
    // Plain HTTP without a certificate, HTTPS with one. Port 0 takes a free port; `host` is
    // the last byte of the loopback address it listens on (127.0.0.host), for a client
    // whose port is fixed.
    explicit FakeWebGate(const FakeTlsCert* tls = nullptr, uint16_t port = 0, uint8_t host = 1);
    ~FakeWebGate();
    FakeWebGate(const FakeWebGate&) = delete;
    FakeWebGate& operator=(const FakeWebGate&) = delete;

    bool Ok() const { return m_listen >= 0; }
    uint16_t Port() const { return m_port; }

    // Runs on the server's thread; the default answers 404 with no body.
    void SetHandler(FakeWebHandler handler);
    std::vector<FakeWebRequest> Requests();  // every request so far, in order
    // Waits until `count` requests have come in; false at the bound.
    bool WaitForRequests(size_t count);
    // TLS connections whose handshake failed (the client refused the certificate).
    uint32_t FailedHandshakes();

private:
    void Serve();
    void ServeConnection(int fd);

    const FakeTlsCert* m_tls;
    void* m_ctx = nullptr;  // the server's SSL_CTX
    int m_listen = -1;
    int m_stop = -1;  // an eventfd that ends the serving thread
    uint16_t m_port = 0;
    std::mutex m_lock;
    std::condition_variable m_changed;
    FakeWebHandler m_handler;
    std::vector<FakeWebRequest> m_requests;
    uint32_t m_failedHandshakes = 0;
    std::thread m_thread;
};

// A gate a handler waits at until the test opens it (bounded by the loopback wait), for
// replies that must arrive after something else happened.
class FakeWebLatch {
public:
    void Open();
    bool Wait();  // false at the bound

private:
    std::mutex m_lock;
    std::condition_variable m_opened;
    bool m_open = false;
};
