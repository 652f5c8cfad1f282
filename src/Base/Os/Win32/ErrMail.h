// The crash report's mail: the report, the user's notes and a reply address, sent as plain
// SMTP over one TCP connection to the report server, on a thread of its own. The crash
// dialog starts a send only when the user asks for it. Memory comes from the system, not
// the heap, which may be what failed; nothing here logs (the log may have failed too).
#pragma once

#include <cstdint>

constexpr uint32_t ERR_MAIL_TEXT_CHARS = 128;
constexpr uint32_t ERR_MAIL_MAX_ENDPOINTS = 4;
constexpr uint32_t ERR_MAIL_RUNNING = 259;      // ErrMailGetExitCode while the send goes on
constexpr uint32_t ERR_MAIL_TAIL_BYTES = 2332;  // the report buffer's end kept for the mail
constexpr uint16_t ERR_MAIL_SMTP_PORT = 25;

// --- Configuration (the deployment's; set at start-up, before any report) ---------------------

// A report server: "host" or "host:port" (the port read as a C number), and how long a send
// to it may take before the next one is tried.
struct ErrMailEndpoint {
    char text[ERR_MAIL_TEXT_CHARS];
    uint32_t timeoutMs;
};
struct ErrMailConfig {
    uint32_t endpointCount;  // 1 to ERR_MAIL_MAX_ENDPOINTS, tried in order
    ErrMailEndpoint endpoints[ERR_MAIL_MAX_ENDPOINTS];
    char recipients[ERR_MAIL_TEXT_CHARS];      // ';'-separated mailboxes
    char mailDomain[ERR_MAIL_TEXT_CHARS];      // named after "helo"
    char noReplyAddress[ERR_MAIL_TEXT_CHARS];  // the envelope sender
};
// Copies the configuration; an endpoint count outside 1..4 keeps the one in use. Call it
// on the first thread before any other thread may fail.
void ErrMailSetConfig(const ErrMailConfig* config);
const ErrMailConfig* ErrMailGetConfig();
// The reply address set with ErrSetReportSender, or empty.
const char* ErrMailGetReplyAddress();

// --- Sending -------------------------------------------------------------------------------

// What one send needs, filled by ErrMailFillBlock.
struct ErrMailBlock {
    const char* reportText;
    uint32_t reportBytes;  // sent of reportText
    uint32_t port;
    char host[ERR_MAIL_TEXT_CHARS];
    char replyAddress[ERR_MAIL_TEXT_CHARS];
    char subject[512];
    char notes[1554];  // "User notes:\r\n<notes>\r\n", or empty
    char recipients[ERR_MAIL_TEXT_CHARS];
    char mailDomain[ERR_MAIL_TEXT_CHARS];
    char noReplyAddress[ERR_MAIL_TEXT_CHARS];
    int cancelFd;  // readable once the send is to stop; -1 for none
};

// Host and port from the endpoint, the reply address (the set one when includeReplyAddress,
// else the no-reply address), the subject "Error:<kind> <title> (<file name>:<line>)" with
// " (notes)" when notes is not empty, and the notes block. The report is sent up to its
// terminator, but never into the last ERR_MAIL_TAIL_BYTES of its buffer of bufferSize.
void ErrMailFillBlock(ErrMailBlock* block, const char* title, const char* endpoint, const char* kind, const char* file,
                      int line, const char* notesUtf8, uint32_t bufferSize, const char* reportText,
                      bool includeReplyAddress);

// The SMTP dialogue with the block's server: 0 when the server took the mail and closed the
// connection after "quit", 1 on any failure, also when cancelFd became readable.
uint32_t ErrMailThread(ErrMailBlock* block);

// A send running on its own thread.
struct ErrMail;
typedef ErrMail* HErrMail;

// Fills a block and runs the dialogue: on a new thread, returning its handle (null when no
// thread could be started: the send failed), or, when synchronous, at once, returning null.
HErrMail ErrReportMailSend(const char* title, const char* endpoint, const char* kind, const char* file, int line,
                           const char* notesUtf8, uint32_t bufferSize, const char* reportText, bool synchronous,
                           bool includeReplyAddress);
// ERR_MAIL_RUNNING, or the dialogue's result. Never waits.
uint32_t ErrMailGetExitCode(HErrMail mail);
// Stops a send that still runs (its connection is cut) and releases the handle; the thread
// ends by itself. Null does nothing.
void ErrMailClose(HErrMail mail);
