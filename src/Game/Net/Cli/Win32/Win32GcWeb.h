// The web login's small HTTP client: asynchronous GET and POST requests over the HTTP
// stand-in, whose worker thread runs every completion. HTTPS checks the server's
// certificate; plain HTTP reaches loopback addresses only. Any thread may start a request.
#pragma once

#include <cstdint>

enum WebMethod : uint32_t {
    WEB_METHOD_GET = 0,
    WEB_METHOD_POST = 1,
};

// The completion's result.
enum WebResult : uint32_t {
    WEB_RESULT_COMPLETED = 0,  // a reply came, whatever its status
    WEB_RESULT_FAILED = 1,     // no reply: certificate, connection, transfer or shutdown
};

struct WebHeader {
    const char* name;  // 8-bit; a pair with an empty value is not sent
    const char* value;
};

struct WebResponse {
    uint32_t statusCode;
    uint32_t bytes;
    const uint8_t* data;  // valid during the completion only
};

// Called once per request on the HTTP worker: (WEB_RESULT_COMPLETED, reply) or
// (WEB_RESULT_FAILED, null). Also called before WebRequest returns, on the caller's
// thread, when the client is shut down.
typedef void (*WebCompletion)(uint32_t result, const WebResponse* response, void* userData);

// Opens the client once with the user agent "Tv/<build>.0 (Win32)"; false when it cannot
// start. Shutdown ends what is in flight as failed and may be followed by another Init.
bool WebInit();
void WebShutdown();

// One request to host (UTF-8) on port (0: the scheme's). Headers are sent as
// "name: value"; the body (POST) is copied, so the caller wipes its own buffer. Fatal: a
// method other than GET or POST ("No valid case for switch variable 'method'").
void WebRequest(const char* host, bool secure, uint32_t method, uint16_t port, const char* path,
                const WebHeader* headers, uint32_t headerCount, const void* body, uint32_t bodyBytes,
                WebCompletion completion, void* userData);
