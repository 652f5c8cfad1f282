// The report mail's block and its SMTP dialogue over a plain TCP socket. The socket is
// non-blocking and every wait also watches the send's cancel descriptor, so a stopped send
// ends at once wherever it waits (a host lookup excepted: it ends when the lookup does).
#include "Base/Os/Win32/ErrMail.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <new>

#include "Base/Os/Win32/ErrMailTestHooks.h"
#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

namespace {

constexpr uint32_t ERR_MAIL_RECEIVE_BYTES = 1460;  // one reply segment
constexpr uint32_t ERR_MAIL_PATTERN_CHARS = 4;
constexpr uint32_t ERR_MAIL_NOTES_CHARS = 512;
constexpr uint32_t ERR_MAIL_NOTES_BYTES = 1536;

// Deployment names under the reserved ".example" domain until the service has its real
// ones; ErrMailSetConfig replaces them.
ErrMailConfig s_config = {
    1,
    {{"errors.ostrelan.example:6112", 60000}},
    "errorreports@ostrelan.example",
    "ostrelan.example",
    "noreply@ostrelan.example",
};
char s_replyAddress[ERR_MAIL_TEXT_CHARS];
std::atomic<uint32_t> s_redirectFrom;
std::atomic<uint32_t> s_redirectTo;

// --- The dialogue ---------------------------------------------------------------------------

struct Conn {
    int fd;
    int cancelFd;
};

// Waits until fd is ready for `events`; false when the send is cancelled or the socket failed.
bool ErrMailWait(const Conn& conn, short events) {
    pollfd fds[2] = {{conn.fd, events, 0}, {conn.cancelFd, POLLIN, 0}};
    for (;;) {
        int n = poll(fds, conn.cancelFd >= 0 ? 2 : 1, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || (conn.cancelFd >= 0 && fds[1].revents)) return false;
        if (fds[0].revents) return true;
    }
}

bool ErrMailSend(const Conn& conn, const char* data, size_t bytes) {
    while (bytes) {
        ssize_t n = send(conn.fd, data, bytes, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!ErrMailWait(conn, POLLOUT)) return false;
            continue;
        }
        if (n <= 0) return false;
        data += n;
        bytes -= (size_t)n;
    }
    return true;
}

bool ErrMailSendText(const Conn& conn, const char* text) { return ErrMailSend(conn, text, strlen(text)); }

// One command line in one piece: a line split over several sends waits on the peer's
// acknowledgements.
bool ErrMailSendLine(const Conn& conn, const char* a, const char* b = "", const char* c = "") {
    char line[3 * ERR_MAIL_TEXT_CHARS + 8];
    uint32_t bytes = StrPrintfA(line, arrsize(line), "%s%s%s\r\n", a, b, c);
    return ErrMailSend(conn, line, bytes);
}

// Sends message text with SMTP's transparency: a line that begins with '.' gets a second
// one, so that no text of the report or the notes can end the message early and have the
// rest read as commands. `lineStart` carries whether the next byte begins a line.
bool ErrMailSendBody(const Conn& conn, const char* text, size_t bytes, bool* lineStart) {
    size_t from = 0;
    for (size_t i = 0; i < bytes; ++i) {
        if (*lineStart && text[i] == '.') {
            if (!ErrMailSend(conn, text + from, i - from) || !ErrMailSend(conn, ".", 1)) return false;
            from = i;
        }
        *lineStart = text[i] == '\n';
    }
    return ErrMailSend(conn, text + from, bytes - from);
}

bool ErrMailSendMessage(const Conn& conn, const ErrMailBlock* block) {
    bool lineStart = true;
    const char* parts[] = {
        "From: ",
        block->noReplyAddress,
        " <",
        block->noReplyAddress,
        ">\r\nTo: ",
        block->recipients,
        "\r\nSubject: ",
        block->subject,
        "\r\nContent-Type: text/plain; charset=\"utf-8\"",
        "\r\n\r\n",
    };
    for (const char* part : parts)
        if (!ErrMailSendBody(conn, part, strlen(part), &lineStart)) return false;
    if (!ErrMailSendBody(conn, block->reportText, block->reportBytes, &lineStart)) return false;
    const char* tail[] = {"\r\n*--> Email from <--*\r\n", block->replyAddress, "\r\n\r\n", block->notes};
    for (const char* part : tail)
        if (!ErrMailSendBody(conn, part, strlen(part), &lineStart)) return false;
    return ErrMailSendText(conn, "\r\n.\r\n");
}

// The next recipient after *cursor (leading spaces skipped, up to ';') into out; the cursor
// moves past it. Returns whether another one follows.
bool ErrMailNextRecipient(const char** cursor, char* out, uint32_t outChars) {
    const char* p = *cursor;
    while (*p == ' ') ++p;
    const char* end = p;
    while (*end && *end != ';') ++end;
    uint32_t length = (uint32_t)(end - p);
    if (length >= outChars) length = outChars - 1;
    MemCopy(out, p, length);
    out[length] = 0;
    p = *end ? end + 1 : end;
    *cursor = p;
    while (*p == ' ' || *p == ';') ++p;
    return *p != 0;
}

bool ErrMailMatches(const char* line, const char* pattern) {
    for (uint32_t i = 0; i < ERR_MAIL_PATTERN_CHARS; ++i)
        if (pattern[i] != '?' && pattern[i] != line[i]) return false;
    return true;
}

struct Dialogue {
    uint32_t state;
    const char* nextRecipient;
    bool accepted;  // the server answered the message positively
};

// Answers a reply that matched the state's pattern; the state moves on only once the
// answer went out. False when a send failed.
bool ErrMailAnswer(const Conn& conn, const ErrMailBlock* block, Dialogue* d) {
    char recipient[ERR_MAIL_TEXT_CHARS];
    uint32_t next = d->state + 1;
    bool sent;
    switch (d->state) {
        case 0: sent = ErrMailSendLine(conn, "helo ", block->mailDomain); break;
        case 1: sent = ErrMailSendLine(conn, "mail from:<", block->noReplyAddress, ">"); break;
        case 2:
            if (ErrMailNextRecipient(&d->nextRecipient, recipient, arrsize(recipient))) next = 2;
            sent = ErrMailSendLine(conn, "rcpt to:<", recipient, ">");
            break;
        case 3: sent = ErrMailSendLine(conn, "data"); break;
        case 4: sent = ErrMailSendMessage(conn, block); break;
        default:
            d->accepted = true;
            next = d->state;
            sent = ErrMailSendLine(conn, "quit");
            break;
    }
    if (sent) d->state = next;
    return sent;
}

// Runs the dialogue on a connected socket until the server closes it (or a send or a
// receive fails, or the send is cancelled). True when the message went out and the
// server took it: a server that closes without answering the message may have lost it.
bool ErrMailConverse(const Conn& conn, const ErrMailBlock* block) {
    char buffer[ERR_MAIL_RECEIVE_BYTES];
    uint32_t used = 0;
    bool skipping = false;  // dropping the rest of a line
    Dialogue d = {0, block->recipients, false};
    for (;;) {
        uint32_t pos = 0;
        for (;;) {
            if (skipping) {
                const void* end = memchr(buffer + pos, '\n', used - pos);
                if (!end) {
                    pos = used;
                    break;
                }
                pos = (uint32_t)((const char*)end - buffer) + 1;
                skipping = false;
            }
            if (used - pos < ERR_MAIL_PATTERN_CHARS) {
                if (!memchr(buffer + pos, '\n', used - pos)) break;  // wait for the rest
                skipping = true;                                     // a short line never matches
                continue;
            }
            const char* pattern = d.state == 4 ? "354 " : "2?? ";
            skipping = true;
            if (!ErrMailMatches(buffer + pos, pattern)) continue;
            pos += ERR_MAIL_PATTERN_CHARS;
            if (!ErrMailAnswer(conn, block, &d)) return d.accepted;
        }
        memmove(buffer, buffer + pos, used - pos);
        used -= pos;
        if (!ErrMailWait(conn, POLLIN)) return false;
        ssize_t n = recv(conn.fd, buffer + used, sizeof(buffer) - used, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n <= 0) return d.accepted;
        used += (uint32_t)n;
    }
}

// Connects to one address; -1 on failure.
int ErrMailConnect(const sockaddr_in* address, int cancelFd, bool* cancelled) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -2;
    if (connect(fd, (const sockaddr*)address, sizeof(*address)) != 0) {
        if (errno != EINPROGRESS) {
            close(fd);
            return -1;
        }
        Conn conn = {fd, cancelFd};
        int error = 0;
        socklen_t length = sizeof(error);
        if (!ErrMailWait(conn, POLLOUT)) {
            *cancelled = true;
            error = ECANCELED;
        } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        if (error) {
            close(fd);
            return -1;
        }
    }
    return fd;
}

// --- The send's thread ------------------------------------------------------------------------

}  // namespace

struct ErrMail {
    ErrMailBlock block;
    std::atomic<uint32_t> exitCode;
    std::atomic<uint32_t> refs;
};

namespace {

ErrMail* ErrMailCreate() {
    void* memory = mmap(nullptr, sizeof(ErrMail), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    ErrMail* mail = new (memory) ErrMail;  // the mapping comes zeroed
    mail->exitCode.store(ERR_MAIL_RUNNING);
    mail->refs.store(1);
    mail->block.cancelFd = eventfd(0, EFD_CLOEXEC);
    return mail;
}

void ErrMailRelease(ErrMail* mail) {
    if (mail->refs.fetch_sub(1) != 1) return;
    if (mail->block.cancelFd >= 0) close(mail->block.cancelFd);
    mail->~ErrMail();
    munmap(mail, sizeof(ErrMail));
}

void* ErrMailThreadProc(void* param) {
    ErrMail* mail = (ErrMail*)param;
    mail->exitCode.store(ErrMailThread(&mail->block));
    ErrMailRelease(mail);
    return nullptr;
}

}  // namespace

void ErrMailSetConfig(const ErrMailConfig* config) {
    if (!config->endpointCount || config->endpointCount > ERR_MAIL_MAX_ENDPOINTS) return;
    s_config = *config;
    for (ErrMailEndpoint& endpoint : s_config.endpoints) endpoint.text[ERR_MAIL_TEXT_CHARS - 1] = 0;
    s_config.recipients[ERR_MAIL_TEXT_CHARS - 1] = 0;
    s_config.mailDomain[ERR_MAIL_TEXT_CHARS - 1] = 0;
    s_config.noReplyAddress[ERR_MAIL_TEXT_CHARS - 1] = 0;
}

const ErrMailConfig* ErrMailGetConfig() { return &s_config; }

const char* ErrMailGetReplyAddress() { return s_replyAddress; }

void ErrSetReportSender(const char16_t* address) {
    if (address) OsStrToAnsi(s_replyAddress, address, arrsize(s_replyAddress));
}

void ErrMailTestRedirectPort(uint16_t from, uint16_t to) {
    s_redirectTo.store(to);
    s_redirectFrom.store(from);
}

void ErrMailFillBlock(ErrMailBlock* block, const char* title, const char* endpoint, const char* kind, const char* file,
                      int line, const char* notesUtf8, uint32_t bufferSize, const char* reportText,
                      bool includeReplyAddress) {
    // The host is the text up to ':', the port the C number after it (25 without one).
    const char* colon = StrChrA(endpoint, ':');
    uint32_t hostChars = colon ? (uint32_t)(colon - endpoint) : StrLenA(endpoint);
    if (hostChars > ERR_MAIL_TEXT_CHARS - 1) hostChars = ERR_MAIL_TEXT_CHARS - 1;
    MemCopy(block->host, endpoint, hostChars);
    block->host[hostChars] = 0;
    block->port = colon ? StrToUnsignedA(colon + 1, nullptr, 0) : ERR_MAIL_SMTP_PORT;

    const char* reply = includeReplyAddress && s_replyAddress[0] ? s_replyAddress : s_config.noReplyAddress;
    StrCopyA(block->replyAddress, reply, arrsize(block->replyAddress));
    // The file's name: after the last '\', or the last '/' of a path of this system.
    const char* name = file;
    for (const char* p = file; *p; ++p)
        if (*p == '\\' || *p == '/') name = p + 1;
    StrPrintfA(block->subject, arrsize(block->subject), "Error:%s %s (%s:%u)%s", kind, title, name, (uint32_t)line,
               notesUtf8[0] ? " (notes)" : "");
    if (notesUtf8[0]) StrPrintfA(block->notes, arrsize(block->notes), "User notes:\r\n%s\r\n", notesUtf8);
    else block->notes[0] = 0;

    // The mail block once took the buffer's last bytes, ending the report before them.
    uintptr_t base = (uintptr_t)reportText;
    uintptr_t tail = bufferSize > ERR_MAIL_TAIL_BYTES ? (base + bufferSize - ERR_MAIL_TAIL_BYTES) & ~(uintptr_t)7 : 0;
    size_t room = tail > base ? tail - 1 - base : 0;
    block->reportText = reportText;
    block->reportBytes = (uint32_t)strnlen(reportText, room);

    StrCopyA(block->recipients, s_config.recipients, arrsize(block->recipients));
    StrCopyA(block->mailDomain, s_config.mailDomain, arrsize(block->mailDomain));
    StrCopyA(block->noReplyAddress, s_config.noReplyAddress, arrsize(block->noReplyAddress));
}

uint32_t ErrMailThread(ErrMailBlock* block) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (!block->host[0] || getaddrinfo(block->host, nullptr, &hints, &found) != 0 || !found) return 1;
    uint16_t port = (uint16_t)block->port;
    if (s_redirectFrom.load() && port == s_redirectFrom.load()) port = (uint16_t)s_redirectTo.load();
    int fd = -1;
    bool cancelled = false;
    for (addrinfo* a = found; a && fd < 0 && !cancelled; a = a->ai_next) {
        sockaddr_in address;
        MemCopy(&address, a->ai_addr, sizeof(address));
        address.sin_port = htons(port);
        fd = ErrMailConnect(&address, block->cancelFd, &cancelled);
        if (fd == -2) break;  // no socket at all: no other address will do better
    }
    freeaddrinfo(found);
    if (fd < 0) return 1;
    // The message goes out in pieces: none of them waits for the one before to be acknowledged.
    int noDelay = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    Conn conn = {fd, block->cancelFd};
    // The report server's front end takes a one-byte protocol mark on its own port.
    bool ok = block->port == ERR_MAIL_SMTP_PORT || ErrMailSend(conn, "\x08", 1);
    ok = ok && ErrMailConverse(conn, block);
    close(fd);
    return ok ? 0 : 1;
}

HErrMail ErrReportMailSend(const char* title, const char* endpoint, const char* kind, const char* file, int line,
                           const char* notesUtf8, uint32_t bufferSize, const char* reportText, bool synchronous,
                           bool includeReplyAddress) {
    ErrMail* mail = ErrMailCreate();
    if (!mail) return nullptr;
    ErrMailFillBlock(&mail->block, title, endpoint, kind, file, line, notesUtf8, bufferSize, reportText,
                     includeReplyAddress);
    if (synchronous) {
        ErrMailThread(&mail->block);
        ErrMailRelease(mail);
        return nullptr;
    }
    mail->refs.store(2);
    pthread_t thread;
    if (pthread_create(&thread, nullptr, ErrMailThreadProc, mail) != 0) {
        ErrMailRelease(mail);
        ErrMailRelease(mail);
        return nullptr;
    }
    pthread_detach(thread);
    return mail;
}

uint32_t ErrMailGetExitCode(HErrMail mail) { return mail->exitCode.load(); }

void ErrMailClose(HErrMail mail) {
    if (!mail) return;
    if (mail->block.cancelFd >= 0) {
        uint64_t one = 1;
        ssize_t ignored = write(mail->block.cancelFd, &one, sizeof(one));
        (void)ignored;
    }
    ErrMailRelease(mail);
}
