#include "Platform/Http/Http.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Http/HttpTestHooks.h"

// libcurl's multi interface on one worker thread: requests are queued under a lock and
// the worker is woken to add them; it alone touches the multi handle and the transfers.

namespace {

// Bounds of a transfer, after the defaults of the system interface the web login was
// written for: 60 s to connect, and a reply that sends nothing for 30 s has failed.
constexpr long HTTP_CONNECT_TIMEOUT_MS = 60000;
constexpr long HTTP_STALL_SECONDS = 30;
constexpr int HTTP_POLL_MS = 1000;  // the worker's wait when nothing wakes it

// A byte buffer that wipes every block it lets go: bodies carry passwords, replies carry
// session texts and tokens.
struct HttpBuffer {
    uint8_t* data = nullptr;
    uint32_t bytes = 0;
    uint32_t capacity = 0;

    ~HttpBuffer() { Free(); }
    bool Append(const void* src, uint32_t count) {
        if (count > HTTP_MAX_REPLY_BYTES - bytes) return false;
        if (bytes + count > capacity) {
            uint32_t grown = capacity ? capacity : 256;
            while (grown < bytes + count) grown *= 2;
            uint8_t* block = (uint8_t*)malloc(grown);
            if (!block) return false;
            uint32_t kept = bytes;
            if (kept) memcpy(block, data, kept);
            Free();
            data = block;
            bytes = kept;
            capacity = grown;
        }
        memcpy(data + bytes, src, count);
        bytes += count;
        return true;
    }
    void Free() {
        if (data) explicit_bzero(data, capacity);
        free(data);
        data = nullptr;
        bytes = capacity = 0;
    }
};

// libcurl's copies of the header lines go with the transfer; one of them is the session.
void HttpFreeList(curl_slist* list) {
    for (curl_slist* item = list; item; item = item->next) explicit_bzero(item->data, strlen(item->data));
    curl_slist_free_all(list);
}

struct HttpTransfer {
    CURL* easy = nullptr;
    CURLU* url = nullptr;
    curl_slist* headers = nullptr;
    curl_slist* connectTo = nullptr;
    HttpCompletion completion = nullptr;
    void* userData = nullptr;
    HttpBuffer body;
    HttpBuffer reply;
    bool secure = false;
    bool malformed = false;     // never sent: HttpSetUp refused it
    bool refused = false;       // the loopback rule stopped the connection
    bool overflow = false;      // the reply passed HTTP_MAX_REPLY_BYTES
    bool chainFailed = false;   // the certificate chain did not verify
    char commonName[256] = {};  // of the server's certificate, once the handshake saw it
    char error[CURL_ERROR_SIZE] = {};

    ~HttpTransfer() {
        curl_easy_cleanup(easy);
        HttpFreeList(headers);
        curl_slist_free_all(connectTo);
        curl_url_cleanup(url);
    }
};

// The client's state lives on the heap and is never freed: a worker still running at
// exit must not find it destroyed under it.
struct HttpState {
    std::mutex lock;                   // guards what follows; the worker alone uses the transfers
    std::vector<HttpTransfer*> queue;  // started, not yet taken by the worker
    bool running = false;
    bool stopping = false;
    CURLM* multi = nullptr;
    std::thread* worker = nullptr;
    std::string userAgent;
    std::string caFile;     // test knob; empty: the system's store
    std::string connectTo;  // test knob; "host:port:toHost:toPort" or empty
};
HttpState* const s_http = new HttpState;

std::once_flag s_globalInit;
CURLcode s_globalResult = CURLE_FAILED_INIT;

bool HttpIsLoopback(const curl_sockaddr* address) {
    sockaddr_storage a{};
    memcpy(&a, &address->addr, address->addrlen < sizeof(a) ? address->addrlen : sizeof(a));
    if (a.ss_family == AF_INET) return (ntohl(((const sockaddr_in*)&a)->sin_addr.s_addr) >> 24) == 127;
    if (a.ss_family == AF_INET6) {
        const in6_addr& v6 = ((const sockaddr_in6*)&a)->sin6_addr;
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    return false;
}

// Plain HTTP: every address a name resolves to is checked before a socket exists, so a
// name that points off this machine never gets a byte of the request.
curl_socket_t HttpOpenSocket(void* clientp, curlsocktype, curl_sockaddr* address) {
    HttpTransfer* t = (HttpTransfer*)clientp;
    if (!t->secure && !HttpIsLoopback(address)) {
        t->refused = true;
        return CURL_SOCKET_BAD;
    }
    return socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

size_t HttpWrite(char* data, size_t size, size_t count, void* userp) {
    HttpTransfer* t = (HttpTransfer*)userp;
    size_t bytes = size * count;
    if (bytes > HTTP_MAX_REPLY_BYTES || !t->reply.Append(data, (uint32_t)bytes)) {
        t->overflow = true;
        return 0;  // ends the transfer with a write error
    }
    return bytes;
}

bool HttpTextIsClean(const char* text, bool isName) {
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n' || (isName && (*p == ':' || *p == ' '))) return false;
    }
    return !isName || *text;
}

// The TLS library's verdict on each certificate of the chain passes through unchanged;
// it is only watched, so a failed check can be told apart from a name that does not match
// (which libcurl checks after the handshake) and the log can name the certificate.
int s_transferIndex = -1;  // the SSL_CTX slot holding the transfer

int HttpVerifyWatch(int preverifyOk, X509_STORE_CTX* store) {
    SSL* ssl = (SSL*)X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx());
    HttpTransfer* t = ssl ? (HttpTransfer*)SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), s_transferIndex) : nullptr;
    if (t) {
        if (!preverifyOk) t->chainFailed = true;
        X509* cert = X509_STORE_CTX_get_current_cert(store);
        if (cert && X509_STORE_CTX_get_error_depth(store) == 0) {
            X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, t->commonName,
                                      sizeof(t->commonName));
        }
    }
    return preverifyOk;
}

// libcurl makes a TLS context for each new connection and hands it here before the
// handshake.
CURLcode HttpSetUpTls(CURL*, void* sslCtx, void* userptr) {
    SSL_CTX* ctx = (SSL_CTX*)sslCtx;
    SSL_CTX_set_ex_data(ctx, s_transferIndex, userptr);
    SSL_CTX_set_verify(ctx, SSL_CTX_get_verify_mode(ctx), HttpVerifyWatch);
    return CURLE_OK;
}

// The only place libcurl's results are read.
uint32_t HttpResultFrom(HttpTransfer* t, CURLcode code, std::string* detail) {
    *detail = t->error[0] ? t->error : curl_easy_strerror(code);
    if (t->refused) {
        *detail = "plain HTTP goes to loopback addresses only";
        return HTTP_ERR_REFUSED;
    }
    if (t->overflow) {
        *detail = "reply too large";
        return HTTP_ERR_TRANSFER;
    }
    switch (code) {
        case CURLE_OK: detail->clear(); return HTTP_OK;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
            if (t->chainFailed) return HTTP_ERR_CERT;
            if (code == CURLE_SSL_CONNECT_ERROR) return HTTP_ERR_TRANSFER;
            *detail = t->commonName;  // the chain verified: the name did not match
            return HTTP_ERR_CERT_NAME;
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS: return HTTP_ERR_CERT;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT: return HTTP_ERR_REFUSED;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT: return HTTP_ERR_CONNECT;
        default: return HTTP_ERR_TRANSFER;
    }
}

void HttpFinish(HttpTransfer* t, uint32_t result, uint32_t status, const std::string& detail) {
    HttpReply reply{};
    reply.result = result;
    reply.detail = detail.c_str();
    if (result == HTTP_OK) {
        reply.status = status;
        reply.data = t->reply.data;
        reply.bytes = t->reply.bytes;
    }
    t->completion(&reply, t->userData);
    delete t;
}

void HttpComplete(HttpTransfer* t, CURLcode code) {
    std::string detail;
    uint32_t result = HttpResultFrom(t, code, &detail);
    long status = 0;
    if (result == HTTP_OK) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    HttpFinish(t, result, (uint32_t)status, detail);
}

void HttpWorker() {
    pthread_setname_np(pthread_self(), "Http");
    // TLS writes to a peer that has gone raise SIGPIPE; blocked here they fail with EPIPE
    // instead, and no process-wide handler has to change.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    std::vector<HttpTransfer*> active;
    for (;;) {
        std::vector<HttpTransfer*> taken;
        bool stopping;
        {
            std::lock_guard<std::mutex> lock(s_http->lock);
            taken.swap(s_http->queue);
            stopping = s_http->stopping;
        }
        for (HttpTransfer* t : taken) {
            if (t->malformed) HttpFinish(t, HTTP_ERR_REFUSED, 0, "malformed request");
            else if (curl_multi_add_handle(s_http->multi, t->easy) == CURLM_OK) active.push_back(t);
            else HttpFinish(t, HTTP_ERR_TRANSFER, 0, "cannot add the transfer");
        }
        if (stopping) break;
        int running = 0;
        curl_multi_perform(s_http->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(s_http->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpTransfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, (char**)&t);
            CURLcode code = msg->data.result;
            curl_multi_remove_handle(s_http->multi, t->easy);
            for (size_t i = 0; i < active.size(); ++i) {
                if (active[i] == t) {
                    active[i] = active.back();
                    active.pop_back();
                    break;
                }
            }
            HttpComplete(t, code);
        }
        curl_multi_poll(s_http->multi, nullptr, 0, HTTP_POLL_MS, nullptr);
    }
    for (HttpTransfer* t : active) {
        curl_multi_remove_handle(s_http->multi, t->easy);
        HttpFinish(t, HTTP_ERR_CANCELLED, 0, "cancelled");
    }
}

bool HttpSetUp(HttpTransfer* t, const HttpRequestInfo& info) {
    if (!info.host || !*info.host || !info.path || info.path[0] != '/') return false;
    for (uint32_t i = 0; i < info.headerCount; ++i) {
        if (!HttpTextIsClean(info.headers[i].name, true) || !HttpTextIsClean(info.headers[i].value, false)) {
            return false;
        }
    }
    // The parts are set one by one, so no text of the host or path can change the scheme,
    // add credentials or move the request elsewhere.
    t->url = curl_url();
    if (!t->url) return false;
    std::string host = info.host;
    if (strchr(info.host, ':') && info.host[0] != '[') host = "[" + host + "]";
    if (curl_url_set(t->url, CURLUPART_SCHEME, info.secure ? "https" : "http", 0) != CURLUE_OK ||
        curl_url_set(t->url, CURLUPART_HOST, host.c_str(), 0) != CURLUE_OK ||
        curl_url_set(t->url, CURLUPART_PATH, info.path, 0) != CURLUE_OK) {
        return false;
    }
    if (info.port && curl_url_set(t->url, CURLUPART_PORT, std::to_string(info.port).c_str(), 0) != CURLUE_OK) {
        return false;
    }

    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_CURLU, t->url);
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, info.secure ? "https" : "http");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, (long)CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_USERAGENT, s_http->userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, HTTP_CONNECT_TIMEOUT_MS);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, HTTP_STALL_SECONDS);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, HttpWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (s_transferIndex >= 0) {
        curl_easy_setopt(e, CURLOPT_SSL_CTX_FUNCTION, HttpSetUpTls);
        curl_easy_setopt(e, CURLOPT_SSL_CTX_DATA, t);
    }
    if (!s_http->caFile.empty()) {
        curl_easy_setopt(e, CURLOPT_CAINFO, s_http->caFile.c_str());
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }
    if (!s_http->connectTo.empty()) {
        t->connectTo = curl_slist_append(nullptr, s_http->connectTo.c_str());
        if (!t->connectTo) return false;
        curl_easy_setopt(e, CURLOPT_CONNECT_TO, t->connectTo);
    }
    if (!info.secure) {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, HttpOpenSocket);
        curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, t);
    }

    // Only the caller's headers: libcurl's own "Expect" and form content type are dropped.
    t->headers = curl_slist_append(nullptr, "Expect:");
    if (!t->headers || !curl_slist_append(t->headers, "Content-Type:")) return false;
    for (uint32_t i = 0; i < info.headerCount; ++i) {
        std::string line = std::string(info.headers[i].name) + ": " + info.headers[i].value;
        bool added = curl_slist_append(t->headers, line.c_str()) != nullptr;
        explicit_bzero(line.data(), line.size());
        if (!added) return false;
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

    switch (info.method) {
        case HTTP_METHOD_GET: curl_easy_setopt(e, CURLOPT_HTTPGET, 1L); break;
        case HTTP_METHOD_POST:
            if (info.bodyBytes && !t->body.Append(info.body, info.bodyBytes)) return false;
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // Sent from our buffer, not a copy of libcurl's, so the wipe reaches every byte.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data ? (const char*)t->body.data : "");
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, (long)t->body.bytes);
            break;
        default: return false;
    }
    return true;
}

}  // namespace

bool HttpInit(const char* userAgent) {
    std::call_once(s_globalInit, [] {
        s_globalResult = curl_global_init(CURL_GLOBAL_DEFAULT);
        // The watch needs libcurl's TLS to be this OpenSSL; without it certificate failures
        // are still failures, only not told apart.
        const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
        if (version->ssl_version && !strncmp(version->ssl_version, "OpenSSL/", 8)) {
            s_transferIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
        }
    });
    if (s_globalResult != CURLE_OK) return false;
    std::lock_guard<std::mutex> lock(s_http->lock);
    if (s_http->running) return true;
    s_http->multi = curl_multi_init();
    if (!s_http->multi) return false;
    s_http->userAgent = userAgent ? userAgent : "";
    s_http->stopping = false;
    s_http->running = true;
    s_http->worker = new std::thread(HttpWorker);
    return true;
}

void HttpShutdown() {
    {
        std::lock_guard<std::mutex> lock(s_http->lock);
        if (!s_http->running) return;
        s_http->stopping = true;
    }
    curl_multi_wakeup(s_http->multi);
    s_http->worker->join();
    delete s_http->worker;
    s_http->worker = nullptr;
    // No start got past `stopping`, so the worker's last look took every request.
    {
        std::lock_guard<std::mutex> lock(s_http->lock);
        s_http->running = false;
    }
    curl_multi_cleanup(s_http->multi);
    s_http->multi = nullptr;
}

bool HttpRequestStart(const HttpRequestInfo& info, HttpCompletion completion, void* userData) {
    HttpTransfer* t = new HttpTransfer;
    t->completion = completion;
    t->userData = userData;
    t->secure = info.secure;
    t->easy = curl_easy_init();
    std::unique_lock<std::mutex> lock(s_http->lock);
    if (!s_http->running || s_http->stopping || !t->easy) {
        lock.unlock();
        delete t;
        return false;
    }
    // Refused before it leaves, the request still completes on the worker, as any other
    // failure does, so callers have one path.
    t->malformed = !HttpSetUp(t, info);
    s_http->queue.push_back(t);
    curl_multi_wakeup(s_http->multi);  // under the lock: the multi handle outlives s_http->running
    return true;
}

const char* HttpResultName(uint32_t result) {
    static const char* const NAMES[HTTP_RESULTS] = {"ok",      "certificate", "certificate name", "refused",
                                                    "connect", "transfer",    "cancelled"};
    return result < HTTP_RESULTS ? NAMES[result] : "?";
}

void HttpTestSetCaFile(const char* path) {
    std::lock_guard<std::mutex> lock(s_http->lock);
    s_http->caFile = path ? path : "";
}

void HttpTestSetConnectTo(const char* host, uint16_t port, const char* toHost, uint16_t toPort) {
    std::lock_guard<std::mutex> lock(s_http->lock);
    s_http->connectTo =
        host ? std::string(host) + ":" + std::to_string(port) + ":" + toHost + ":" + std::to_string(toPort) : "";
}
