// The HTTP client stand-in under the web login: asynchronous HTTP/1.1 GET and POST
// requests, run by one worker thread that also calls every completion, so no caller ever
// waits on the network. HTTPS always checks the server's certificate and its name; plain
// HTTP reaches only loopback addresses (127.0.0.0/8, ::1), whatever the host's name, and
// never through a proxy. Request bodies and replies are wiped when their transfer ends.
// Not here: redirects (a 3xx is a reply like any other), cookies, request cancellation
// one by one (HttpShutdown ends them all), methods other than GET and POST.
#pragma once

#include <cstdint>

enum HttpMethod : uint32_t { HTTP_METHOD_GET, HTTP_METHOD_POST, HTTP_METHODS };

// What became of a request.
enum HttpResult : uint32_t {
    HTTP_OK,             // a reply came: status and body are valid
    HTTP_ERR_CERT,       // the server's certificate did not verify (issuer, dates, ...)
    HTTP_ERR_CERT_NAME,  // a valid certificate that names another host
    HTTP_ERR_REFUSED,    // not sent: plain HTTP off this machine, or a malformed request
    HTTP_ERR_CONNECT,    // the name did not resolve or no server answered
    HTTP_ERR_TRANSFER,   // failed on the way: reset, stalled, or a reply over the bound
    HTTP_ERR_CANCELLED,  // the client shut down first
    HTTP_RESULTS
};

// The largest reply body taken; a longer one fails with HTTP_ERR_TRANSFER.
constexpr uint32_t HTTP_MAX_REPLY_BYTES = 1u << 20;

struct HttpHeader {
    const char* name;   // no CR, LF or ':' (else HTTP_ERR_REFUSED)
    const char* value;  // no CR or LF
};

struct HttpRequestInfo {
    const char* host;  // UTF-8 name, IPv4 address or bare IPv6 address
    uint16_t port;     // 0: the scheme's
    bool secure;       // HTTPS
    uint32_t method;   // HttpMethod
    const char* path;  // from '/', query included
    const HttpHeader* headers;
    uint32_t headerCount;
    const void* body;  // copied; sent with POST only
    uint32_t bodyBytes;
};

struct HttpReply {
    uint32_t result;      // HttpResult
    uint32_t status;      // the HTTP status (HTTP_OK only)
    const uint8_t* data;  // the body (HTTP_OK only); valid during the completion
    uint32_t bytes;
    const char* detail;  // for logs: the failure's text, for HTTP_ERR_CERT_NAME the
                         // certificate's subject; never null, empty for HTTP_OK
};

// Called once per started request, on the worker thread. It may start further requests;
// it must not call HttpShutdown.
typedef void (*HttpCompletion)(const HttpReply* reply, void* userData);

// Starts the worker; true also when it runs already. False when libcurl cannot start.
// userAgent is copied. Any thread, but not concurrently with HttpShutdown.
bool HttpInit(const char* userAgent);
// Ends every request in flight with HTTP_ERR_CANCELLED (their completions run on the
// worker before it ends) and stops the worker; later starts fail until HttpInit. Never
// from a completion.
void HttpShutdown();

// Queues a request. False, with the completion never called, when the client is not
// running. Any thread, completions included.
bool HttpRequestStart(const HttpRequestInfo& info, HttpCompletion completion, void* userData);

// "ok", "certificate", ...: for logs; "?" out of range.
const char* HttpResultName(uint32_t result);
