/*
 * Makes throwaway TLS certificates and runs a small HTTP/1.1 server on a loopback address, with or
 * without TLS. One thread accepts connections and serves them one after another: handshake, read
 * one request, record it, ask the handler for a reply, send it, close. The test's thread shares
 * the handler, the request list and the failure count with it under m_lock, and m_changed wakes
 * waiters when a request or a failed handshake is added. The latch lets one thread hold until
 * another opens it.
 */
#include "support/FakeWebGate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "support/Loopback.h"

// --- Certificates ------------------------------------------------------------------------

struct FakeTlsCert::Impl {
    EVP_PKEY* caKey = nullptr;
    X509* ca = nullptr;
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    // The free functions accept null, so an Impl that was only partly filled can be deleted too.
    ~Impl() {
        X509_free(cert);
        EVP_PKEY_free(key);
        X509_free(ca);
        EVP_PKEY_free(caKey);
    }
};

namespace {

bool FakeAddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (!ext) return false;
    bool added = X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so the extension made here is freed whether or not it was added.
    X509_EXTENSION_free(ext);
    return added;
}

// A certificate for `key` named `commonName`, valid from an hour ago for a day, signed by
// issuerKey (itself when issuer is null).
X509* FakeMakeCert(EVP_PKEY* key, const std::string& commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
                   bool isCa, const std::string& altNames) {
    X509* cert = X509_new();
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, (const unsigned char*)commonName.c_str(), -1, -1, 0);
    // For a self-signed certificate the subject is copied as issuer, so the name entry has to be
    // added before this.
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    // The chain stops at the first failure. Signing comes last because the signature covers the
    // extensions; one added later would invalidate it.
    bool ok = FakeAddExtension(cert, signer, NID_basic_constraints, isCa ? "critical,CA:TRUE" : "CA:FALSE") &&
              FakeAddExtension(cert, signer, NID_key_usage,
                               isCa ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature") &&
              (isCa || FakeAddExtension(cert, signer, NID_subject_alt_name, altNames)) &&
              X509_sign(cert, issuerKey, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

}  // namespace

FakeTlsCert::FakeTlsCert(const std::string& dnsName) {
    Impl* impl = new Impl;
    impl->caKey = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    impl->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (impl->caKey && impl->key) {
        // The CA signs itself. The two certificates carry different serials, 1 and 2, because both
        // have this CA as issuer.
        impl->ca = FakeMakeCert(impl->caKey, "Torvane test CA for " + dnsName, nullptr, impl->caKey, 1, true, "");
        if (impl->ca) {
            impl->cert =
                FakeMakeCert(impl->key, dnsName, impl->ca, impl->caKey, 2, false, "DNS:" + dnsName + ",IP:127.0.0.1");
        }
    }
    if (!impl->cert || m_dir.Path().empty()) {
        delete impl;
        return;
    }
    m_caFile = m_dir.Path("ca.pem");
    FILE* file = fopen(m_caFile.c_str(), "w");
    // Only the CA certificate is written, which is what a client needs to verify the server; the
    // keys stay in memory.
    bool written = file && PEM_write_X509(file, impl->ca) == 1;
    if (file) fclose(file);
    if (!written) {
        delete impl;
        return;
    }
    // Assigned only when both certificates exist and the CA file is written; each earlier way out
    // deletes impl instead.
    m_impl = impl;
}

FakeTlsCert::~FakeTlsCert() {
    delete m_impl;
}

// --- Server ------------------------------------------------------------------------------

namespace {

// One connection's byte stream, plain or through TLS.
struct FakeStream {
    int fd;
    // Null for a plain connection; Read and WriteAll choose their calls by it.
    SSL* ssl;
    int Read(char* data, int bytes) { return ssl ? SSL_read(ssl, data, bytes) : (int)recv(fd, data, bytes, 0); }
    // Repeats after partial writes. MSG_NOSIGNAL covers only the plain send; SSL_write has no such
    // flag, so for TLS the signal mask set in Serve is what keeps SIGPIPE away.
    bool WriteAll(const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            int n = ssl ? SSL_write(ssl, data.data() + done, (int)(data.size() - done))
                        : (int)send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += (size_t)n;
        }
        return true;
    }
};

std::string FakeLower(std::string text) {
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : text) c = (char)tolower((unsigned char)c);
    return text;
}

// Reads one request: its head up to the blank line, then Content-Length body bytes.
bool FakeReadRequest(FakeStream* stream, FakeWebRequest* request) {
    std::string data;
    size_t headEnd;
    char buffer[4096];
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        int n = stream->Read(buffer, sizeof(buffer));
        // Gives up on a closed or timed-out connection, and on a head that passes 1 MiB (1 << 20
        // bytes) without a blank line.
        if (n <= 0 || data.size() > (1u << 20)) return false;
        data.append(buffer, (size_t)n);
    }
    std::string head = data.substr(0, headEnd);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t space1 = requestLine.find(' ');
    size_t space2 = requestLine.find(' ', space1 + 1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4.
    // With no space at all, the second search wraps round to position 0, which is why both results
    // are tested here.
    if (space1 == std::string::npos || space2 == std::string::npos) return false;
    request->method = requestLine.substr(0, space1);
    request->path = requestLine.substr(space1 + 1, space2 - space1 - 1);
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos) end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            // Names are stored in lower case, so lookups do not depend on the client's spelling; a
            // repeated header keeps its last value.
            request->headers[FakeLower(line.substr(0, colon))] =
                valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
        pos = end + 2;
    }
    size_t length = 0;
    auto found = request->headers.find("content-length");
    if (found != request->headers.end()) length = strtoul(found->second.c_str(), nullptr, 10);
    // Part of the body may have arrived together with the head; the loop below reads only what is
    // still missing.
    request->body = data.substr(headEnd + 4);
    while (request->body.size() < length) {
        int n = stream->Read(buffer, sizeof(buffer));
        if (n <= 0) return false;
        request->body.append(buffer, (size_t)n);
    }
    return true;
}

}  // namespace

FakeWebGate::FakeWebGate(const FakeTlsCert* tls, uint16_t port, uint8_t host) : m_tls(tls) {
    if (tls) {
        if (!tls->Ok()) return;
        SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
        if (!ctx || SSL_CTX_use_certificate(ctx, tls->m_impl->cert) != 1 ||
            SSL_CTX_use_PrivateKey(ctx, tls->m_impl->key) != 1) {
            SSL_CTX_free(ctx);
            return;
        }
        m_ctx = ctx;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000000u | host);
    address.sin_port = htons(port);
    socklen_t length = sizeof(address);
    // With port 0 the system picks a free one, and getsockname reads back which. From listen on,
    // clients can connect and queue, even before the thread runs.
    if (bind(fd, (sockaddr*)&address, sizeof(address)) != 0 || listen(fd, 16) != 0 ||
        getsockname(fd, (sockaddr*)&address, &length) != 0) {
        close(fd);
        return;
    }
    m_stop = eventfd(0, EFD_CLOEXEC);
    m_listen = fd;
    m_port = ntohs(address.sin_port);
    // Until SetHandler is called, requests get a 404. No lock is needed, as the thread starts only
    // on the next line.
    m_handler = [](const FakeWebRequest&) { return FakeWebReply{404, ""}; };
    m_thread = std::thread([this] { Serve(); });
}

FakeWebGate::~FakeWebGate() {
    if (m_thread.joinable()) {
        // The write makes m_stop readable and so wakes the poll in Serve. A connection in progress
        // is finished first, and the descriptors are closed only after the join because the thread
        // polls them.
        uint64_t one = 1;
        (void)!write(m_stop, &one, sizeof(one));
        m_thread.join();
    }
    if (m_listen >= 0) close(m_listen);
    if (m_stop >= 0) close(m_stop);
    SSL_CTX_free((SSL_CTX*)m_ctx);
}

void FakeWebGate::SetHandler(FakeWebHandler handler) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_handler = std::move(handler);
}

std::vector<FakeWebRequest> FakeWebGate::Requests() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests;
}

bool FakeWebGate::WaitForRequests(size_t count) {
    // Counts all requests since the start, not since this call, so requests that already came in
    // satisfy it at once. False when the wait runs out.
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, std::chrono::milliseconds(LOOPBACK_WAIT_MS),
                              [&] { return m_requests.size() >= count; });
}

uint32_t FakeWebGate::FailedHandshakes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_failedHandshakes;
}

void FakeWebGate::Serve() {
    sigset_t pipe;  // a client that gave up must not end the test with SIGPIPE
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (;;) {
        pollfd entries[2] = {{m_listen, POLLIN, 0}, {m_stop, POLLIN, 0}};
        if (poll(entries, 2, -1) < 0) continue;
        // Checked before accepting, so a stop wins over connections that are still queued.
        if (entries[1].revents) return;
        int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // Bounds each single read and write, so a silent client cannot hold up this thread, and
        // with it the destructor, forever.
        timeval bound{LOOPBACK_WAIT_MS / 1000, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof(bound));
        ServeConnection(fd);
        close(fd);
    }
}

void FakeWebGate::ServeConnection(int fd) {
    FakeStream stream{fd, nullptr};
    if (m_ctx) {
        stream.ssl = SSL_new((SSL_CTX*)m_ctx);
        SSL_set_fd(stream.ssl, fd);
        if (SSL_accept(stream.ssl) != 1) {
            // The error queue belongs to the thread, so this failure would otherwise linger into
            // the next connection.
            ERR_clear_error();
            SSL_free(stream.ssl);
            std::lock_guard<std::mutex> lock(m_lock);
            ++m_failedHandshakes;
            m_changed.notify_all();
            return;
        }
    }
    FakeWebRequest request;
    if (FakeReadRequest(&stream, &request)) {
        FakeWebHandler handler;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_requests.push_back(request);
            // The handler is copied and called outside the lock, so it may block or call the
            // gate's own methods without a deadlock. The request is already recorded by then, so
            // WaitForRequests can return while the handler is still running.
            handler = m_handler;
        }
        m_changed.notify_all();
        FakeWebReply reply = handler(request);
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) +
                           " Fake\r\nContent-Length: " + std::to_string(reply.body.size()) +
                           "\r\nConnection: close\r\n\r\n" + reply.body;
        stream.WriteAll(text);
    }
    if (stream.ssl) {
        // Tells the client that the TLS stream ends here, before Serve closes the socket.
        SSL_shutdown(stream.ssl);
        SSL_free(stream.ssl);
    }
}

void FakeWebLatch::Open() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Never reset, so a Wait that begins after Open returns at once.
    m_open = true;
    m_opened.notify_all();
}

bool FakeWebLatch::Wait() {
    std::unique_lock<std::mutex> lock(m_lock);
    // The condition is checked again after each wakeup; false means the latch did not open in
    // time.
    return m_opened.wait_for(lock, std::chrono::milliseconds(LOOPBACK_WAIT_MS), [&] { return m_open; });
}
