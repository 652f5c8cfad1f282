/*
 * Adapts the web login's requests to the HTTP client underneath. Each request travels with a small
 * heap record of the caller's completion and user data, which the reply handler unpacks to
 * translate the outcome into the login's own result codes. A request the client will not start
 * fails through the same completion, so callers have one path for every outcome.
 */
#include "Game/Net/Cli/Win32/Win32GcWeb.h"

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Platform/Http/Http.h"

namespace {

// The web login sends one header per request; a small fixed list keeps requests simple.
constexpr uint32_t WEB_MAX_HEADERS = 8;

// Allocated by WebRequest and freed by WebOnReply, or by WebRequest itself when the request does
// not start.
struct WebCall {
    WebCompletion completion;
    void* userData;
};

// The two certificate lines come first, then every failure logs its error line.
void WebLogFailure(const HttpReply* reply) {
    if (reply->result == HTTP_ERR_CERT) LogMsg(LOG_ERROR, u"Web request invalid certificate");
    if (reply->result == HTTP_ERR_CERT_NAME) {
        LogMsgA(LOG_ERROR, "Web request invalid certificate (invalid common name: '%s')", reply->detail);
    }
    LogMsg(LOG_ERROR, u"Web request error: %S", reply->detail);
}

void WebOnReply(const HttpReply* reply, void* userData) {
    // Copied out and freed first, so neither outcome below has to release it after the completion
    // has run.
    WebCall call = *(WebCall*)userData;
    delete (WebCall*)userData;
    if (reply->result != HTTP_OK) {
        WebLogFailure(reply);
        call.completion(WEB_RESULT_FAILED, nullptr, call.userData);
        return;
    }
    WebResponse response{reply->status, reply->bytes, reply->data};
    call.completion(WEB_RESULT_COMPLETED, &response, call.userData);
}

}  // namespace

bool WebInit() {
    char agent[128];
    // The format is 8-bit and the product name 16-bit, hence the capital %S.
    StrPrintfA(agent, arrsize(agent), "%S/%u.0 (Win32)", ProductGetShortName(), BuildGetId());
    return HttpInit(agent);
}

void WebShutdown() { HttpShutdown(); }

void WebRequest(const char* host, bool secure, uint32_t method, uint16_t port, const char* path,
                const WebHeader* headers, uint32_t headerCount, const void* body, uint32_t bodyBytes,
                WebCompletion completion, void* userData) {
    HttpRequestInfo info{};
    switch (method) {
        case WEB_METHOD_GET: info.method = HTTP_METHOD_GET; break;
        case WEB_METHOD_POST: info.method = HTTP_METHOD_POST; break;
        default: FATAL_SWITCH(method);
    }
    // Counts the headers offered, not those sent: nine are fatal even if one is empty and would be
    // skipped.
    ASSERT(headerCount <= WEB_MAX_HEADERS);
    HttpHeader sent[WEB_MAX_HEADERS];
    uint32_t sentCount = 0;
    for (uint32_t i = 0; i < headerCount; ++i) {
        // Skipped pairs leave no gap: the values "a", "" and "b" send two headers, in that order.
        if (headers[i].value && headers[i].value[0]) sent[sentCount++] = {headers[i].name, headers[i].value};
    }
    info.host = host;
    info.port = port;
    info.secure = secure;
    info.path = path;
    info.headers = sent;
    info.headerCount = sentCount;
    info.body = body;
    info.bodyBytes = body ? bodyBytes : 0;
    WebCall* call = new WebCall{completion, userData};
    // On false WebOnReply will not run for this record, so it is freed here and the completion is
    // called from the arguments.
    if (!HttpRequestStart(info, WebOnReply, call)) {
        delete call;
        LogMsg(LOG_ERROR, u"Web request error: %S", "the HTTP client is not running");
        completion(WEB_RESULT_FAILED, nullptr, userData);
    }
}
