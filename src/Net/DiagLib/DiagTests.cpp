// The test thread ("Diag") and its six tests. Lookups and connections run on the
// executive and signal the test event when they are done; the cancel event stays set once
// set. Both are event descriptors, so one wait can watch them together (and a child
// process with them).
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Os/Win32/OsSysInfo.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Net/DiagLib/DiagInternal.h"
#include "Net/DiagLib/DiagTestHooks.h"

namespace {

using IDiag::DiagText;
using IDiag::DiagTextPrintf;

// Runs the network tests one after another on a single thread and collects their text in a shared
// report, which goes to the log at the end. Lookups and connections are asynchronous: their
// callbacks fill a record and signal the test event, and DiagWaitTest waits for that signal, so a
// record has to live until the signal is taken. A cancel never abandons such work; it asks it to
// end and still waits for the signal. DiagTestsStart sets up the shared state before the thread,
// and DiagTestsStop joins the thread before taking it down.
constexpr uint16_t DIAG_SERVER_PORT = 6112;
constexpr uint16_t DIAG_HTTP_PORT = 80;
constexpr uint32_t DIAG_WAIT_MS = 10000;        // for a lookup or the connections of a test
constexpr uint32_t DIAG_CANCEL_STEP_MS = 1000;  // then, between cancels
constexpr uint32_t DIAG_MAX_ADDRESSES = 16;     // of one host
constexpr uint32_t DIAG_HTTP_REPLY_BYTES = 65536;
constexpr uint32_t DIAG_RULE_CHARS = 78;
constexpr uint32_t DIAG_SERVERS = 4;
constexpr uint32_t DIAG_NAME_CHARS = 128;

const char* const LABELS[IDiag::DIAG_TESTS] = {
    "Gathering adapter settings",   "Detecting network connections", "Discovering external address",
    "Checking server connectivity", "Tracing network paths",         "Running DirectX diagnostic",
};

// The operator's hosts, under the reserved ".example" domain until the service has its real
// ones (tests map them elsewhere).
const char16_t* const DEFAULT_ADDRESS_SERVER = u"whatismyaddress.torvane.example";
const char16_t* const DEFAULT_SERVERS[DIAG_SERVERS] = {u"diag.torvane.example", u"file.torvane.example",
                                                       u"auth.torvane.example", u"webgate.ostrelan.example"};
const char16_t* const DEFAULT_TRACE_HOST = u"icmp.torvane.example";

const char16_t* s_addressServer;
const char16_t* s_servers[DIAG_SERVERS];
const char16_t* s_traceHost;

// The run's state: one run at a time, started and stopped from the first thread.
int s_cancelFd = -1;
// Shared by the tests in turn, never by two pieces of work at once: one signal means the whole
// current lookup or batch of connects has ended.
int s_testFd = -1;
// The flag answers checks between steps; the cancel descriptor wakes threads blocked in poll.
std::atomic<bool> s_cancelled;
HThread s_thread;
DiagText* s_report;
IDiag::DiagListener s_listener;
char16_t s_logPath[PATH_MAX_CHARS];

// An eventfd holds a counter: adding 1 keeps it readable until someone reads it. A signal raised
// before the wait begins is therefore not lost, and the cancel event, which nobody reads, stays
// readable for every waiter.
void DiagSignal(int fd) {
    uint64_t one = 1;
    ssize_t ignored = write(fd, &one, sizeof(one));
    (void)ignored;
}

bool DiagIsCancelled() { return s_cancelled.load(); }

// Waits for the test event; the cancel, or the time running out, cancels the outstanding
// work, again every second, until it reports its end.
void DiagWaitTest(void (*cancel)(void* param), void* param) {
    pollfd fds[2] = {{s_testFd, POLLIN, 0}, {s_cancelFd, POLLIN, 0}};
    int n;
    while ((n = poll(fds, 2, DIAG_WAIT_MS)) < 0 && errno == EINTR) {
    }
    uint64_t taken;
    // Looked at first, so work that finished together with a cancel counts as finished. The read
    // sets the counter back to zero; otherwise the next wait would return at once, while callbacks
    // still use their record.
    if (n > 0 && fds[0].revents) {
        ssize_t ignored = read(s_testFd, &taken, sizeof(taken));
        (void)ignored;
        return;
    }
    // There is no way out but the signal, since callers free or leave the record soon afterwards.
    // The cancel is repeated because it can come too early: DiagHttpCancel may find no socket yet
    // while the connection is just being reported.
    for (;;) {
        cancel(param);
        pollfd test = {s_testFd, POLLIN, 0};
        if (poll(&test, 1, DIAG_CANCEL_STEP_MS) > 0) {
            ssize_t ignored = read(s_testFd, &taken, sizeof(taken));
            (void)ignored;
            return;
        }
    }
}

void DiagRule() {
    char rule[DIAG_RULE_CHARS + 1];
    MemSet(rule, '=', DIAG_RULE_CHARS);
    rule[DIAG_RULE_CHARS] = 0;
    DiagTextPrintf(s_report, "%s\n", rule);
}

// The 8-bit name of a host text, without its ":port".
void DiagHostName(const char16_t* host, char* out, uint32_t outChars) {
    OsStrToAnsi(out, host, outChars);
    if (char* colon = (char*)StrChrA(out, ':')) *colon = 0;
}

// --- Lookups ---------------------------------------------------------------------------------

struct Lookup {
    uint32_t cancelId;
    ExeAddr addresses[DIAG_MAX_ADDRESSES];
    std::atomic<uint32_t> count;
};

void DiagLookupDone(void* param, const char16_t*, uint32_t count, const ExeAddr* addresses) {
    Lookup* lookup = (Lookup*)param;
    if (count > DIAG_MAX_ADDRESSES) count = DIAG_MAX_ADDRESSES;
    for (uint32_t i = 0; i < count; ++i) lookup->addresses[i] = addresses[i];
    // The count is stored after the addresses, and the signal comes last: once DiagWaitTest
    // returns, the Lookup on the waiter's stack may soon be gone.
    lookup->count.store(count);
    DiagSignal(s_testFd);
}

void DiagLookupCancel(void* param) { ExeAddrLookupCancel(DiagLookupDone, ((Lookup*)param)->cancelId); }

// The host's addresses; false, having written the failure, when it has none.
bool DiagLookup(const char16_t* host, uint16_t defaultPort, Lookup* lookup) {
    lookup->count.store(0);
    ExeAddrLookup(&lookup->cancelId, DiagLookupDone, host, defaultPort, lookup);
    DiagWaitTest(DiagLookupCancel, lookup);
    if (lookup->count.load()) return true;
    DiagTextPrintf(s_report, "%S - address lookup failed\n", host);
    return false;
}

// --- Test 0, 1, 4: child processes -------------------------------------------------------------

void DiagTestCommand(const char* const* argv) { IDiag::DiagExecRun(argv, s_report, s_cancelFd); }

// Must not move once filled: argv[2] points into its own address field. Each has its own output,
// so parallel traces do not mix their lines.
struct Trace {
    const char* argv[4];
    char address[32];
    DiagText output;
};

uint32_t DiagTraceThread(ExeThread* thread) {
    Trace* trace = (Trace*)thread->param;
    IDiag::DiagExecRun(trace->argv, &trace->output, s_cancelFd);
    return 0;
}

// Every address at once, each on an "Exec" thread; the outputs in address order.
void DiagTestTrace() {
    Lookup lookup;
    if (!DiagLookup(s_traceHost, DIAG_HTTP_PORT, &lookup)) return;
    uint32_t count = lookup.count.load();
    Trace* traces = new Trace[count];
    HThread threads[DIAG_MAX_ADDRESSES];
    for (uint32_t i = 0; i < count; ++i) {
        char16_t text[32];
        ExeAddrToString(&lookup.addresses[i], text, arrsize(text), EXE_ADDR_FORMAT_IP);
        OsStrToAnsi(traces[i].address, text, arrsize(traces[i].address));
        traces[i].argv[0] = "tracepath";
        traces[i].argv[1] = "-n";
        traces[i].argv[2] = traces[i].address;
        traces[i].argv[3] = nullptr;
        threads[i] = ExeThreadCreate(DiagTraceThread, &traces[i], u"Exec");
    }
    for (uint32_t i = 0; i < count; ++i) {
        // Joining in index order gives the report its address order, whichever trace ends first.
        // After the join nobody writes this output any more, so it is read without its lock.
        ExeThreadJoin(threads[i]);
        IDiag::DiagTextWrite(s_report, traces[i].output.text.Ptr(), traces[i].output.text.Count());
    }
    delete[] traces;
}

// --- Test 2: the address query -----------------------------------------------------------------

struct Http {
    std::mutex lock;
    uint32_t cancelId = 0;
    HSock sock = nullptr;  // while connected, under lock
    bool failed = false;
    Array<char> reply;  // under lock
};

uint32_t DiagHttpNotify(HSock sock, uint32_t kind, void* record, void** userValue) {
    switch (kind) {
        case SOCK_NOTIFY_CONNECT_FAILED: {
            Http* http = (Http*)((SockConnectRecord*)record)->param;
            http->failed = true;
            DiagSignal(s_testFd);
            return 0;
        }
        case SOCK_NOTIFY_CONNECTED: {
            Http* http = (Http*)((SockConnectRecord*)record)->param;
            *userValue = http;
            std::lock_guard<std::mutex> hold(http->lock);
            http->sock = sock;
            return 1;
        }
        case SOCK_NOTIFY_READ: {
            Http* http = (Http*)*userValue;
            SockReadRecord* read = (SockReadRecord*)record;
            std::lock_guard<std::mutex> hold(http->lock);
            // The reply is outside input: what passes the bound is read and dropped.
            uint32_t room = DIAG_HTTP_REPLY_BYTES - http->reply.Count();
            // With 65000 bytes held, room is 536; of a read of 1000 bytes 536 are kept, yet all
            // 1000 are marked consumed.
            uint32_t keep = read->bytes < room ? read->bytes : room;
            for (uint32_t i = 0; i < keep; ++i) http->reply.Add((char)read->data[i]);
            read->bytesConsumed = read->bytes;
            return 1;
        }
        case SOCK_NOTIFY_DISCONNECTED: {
            Http* http = (Http*)*userValue;
            {
                // The inner block gives the lock up before the signal: the test thread may delete
                // the Http, mutex included, as soon as it wakes. Clearing sock before the delete
                // keeps DiagHttpCancel from disconnecting a deleted socket.
                std::lock_guard<std::mutex> hold(http->lock);
                http->sock = nullptr;
            }
            IoSockDelete(sock);
            DiagSignal(s_testFd);
            return 0;
        }
        default: return 1;
    }
}

void DiagHttpCancel(void* param) {
    Http* http = (Http*)param;
    // Covers both stages, a connect still under way and an open connection. Holding the lock keeps
    // the socket from being deleted between the check and the disconnect.
    IoSockConnectCancel(DiagHttpNotify, http->cancelId);
    std::lock_guard<std::mutex> hold(http->lock);
    if (http->sock) IoSockDisconnect(http->sock);
}

void DiagTestAddress() {
    Lookup lookup;
    if (!DiagLookup(s_addressServer, DIAG_HTTP_PORT, &lookup)) return;
    char host[DIAG_NAME_CHARS];
    DiagHostName(s_addressServer, host, arrsize(host));
    // The fixed part of the request takes 36 characters and the host at most 127, so with the
    // terminator at most 164 of the 192 are used.
    char request[DIAG_NAME_CHARS + 64];
    uint32_t bytes = StrPrintfA(request, arrsize(request), "GET /index.html HTTP/1.1\r\nHost: %s\r\n\r\n", host);
    Http* http = new Http;
    IoSockConnect(&http->cancelId, &lookup.addresses[0], DiagHttpNotify, 0, http, request, bytes, 0, 0, 0, 0);
    // The wait ends at a failed connect or at the disconnect, not at the end of the reply. A
    // server that holds the connection open is cut off once the 10 seconds are up, and what
    // arrived until then is still searched.
    DiagWaitTest(DiagHttpCancel, http);
    if (http->failed) {
        DiagTextPrintf(s_report, "Connect failed\n");
    } else {
        http->reply.Add(0);
        const char* text = http->reply.Ptr();
        const char* body = StrStrIA(text, "<body>");
        const char* end = body ? StrStrIA(body, "</body>") : nullptr;
        if (end) DiagTextPrintf(s_report, "%.*s\n\n", (int)(end - body - 6), body + 6);
        else DiagTextPrintf(s_report, "Invalid http response\n");
    }
    delete http;
}

// --- Test 3: connectivity ---------------------------------------------------------------------

struct Connects;
struct Attempt {
    Connects* owner;
    ExeAddr address;
};
// Owned by DiagTestServers, which deletes it only after the last attempt has signalled. The
// attempts point back to it and are handed to the callbacks by address.
struct Connects {
    std::atomic<uint32_t> outstanding;
    Array<Attempt> attempts;
};

void DiagConnectWrite(const Attempt* attempt, const char* result) {
    char16_t text[32];
    ExeAddrToString(&attempt->address, text, arrsize(text), EXE_ADDR_FORMAT_IP_PORT);
    DiagTextPrintf(s_report, "% 20S - connect %s\n", text, result);
}

void DiagConnectFinished(Connects* connects) {
    // fetch_sub returns the value before the subtraction, so just the last attempt passes: with 4
    // outstanding the callers see 4, 3, 2 and 1. The signal must come last, because connects may
    // be deleted right after it.
    if (connects->outstanding.fetch_sub(1) != 1) return;
    DiagTextPrintf(s_report, "\n");
    DiagSignal(s_testFd);
}

// Each attempt is counted down once, by a failed connect or by the disconnect; a success only
// writes its line, as its socket still has to be deleted.
uint32_t DiagConnectNotify(HSock sock, uint32_t kind, void* record, void** userValue) {
    switch (kind) {
        case SOCK_NOTIFY_CONNECT_FAILED: {
            Attempt* attempt = (Attempt*)((SockConnectRecord*)record)->param;
            DiagConnectWrite(attempt, "failed");
            DiagConnectFinished(attempt->owner);
            return 0;
        }
        case SOCK_NOTIFY_CONNECTED: {
            Attempt* attempt = (Attempt*)((SockConnectRecord*)record)->param;
            *userValue = attempt;
            DiagConnectWrite(attempt, "succeeded");
            return 0;  // closes it: the connection was all there was to see
        }
        case SOCK_NOTIFY_DISCONNECTED: {
            Attempt* attempt = (Attempt*)*userValue;
            IoSockDelete(sock);
            DiagConnectFinished(attempt->owner);
            return 0;
        }
        default: return 0;
    }
}

void DiagConnectCancel(void*) { IoSockConnectCancel(DiagConnectNotify, 0); }

void DiagTestServers() {
    for (uint32_t s = 0; s < DIAG_SERVERS && !DiagIsCancelled(); ++s) {
        Lookup lookup;
        if (!DiagLookup(s_servers[s], DIAG_SERVER_PORT, &lookup)) continue;
        char host[DIAG_NAME_CHARS];
        DiagHostName(s_servers[s], host, arrsize(host));
        DiagTextPrintf(s_report, "%s\n", host);
        Connects* connects = new Connects;
        const uint16_t ports[] = {DIAG_SERVER_PORT, DIAG_HTTP_PORT};
        uint32_t count = lookup.count.load();
        // Every attempt exists before the first connect starts: callbacks never see a move.
        connects->attempts.SetCount(count * arrsize(ports));
        // Set to the full number up front: 3 addresses on 2 ports make 6. Counting up as the
        // connects start would let an early failure reach zero and signal while others were still
        // to come.
        connects->outstanding.store(count * arrsize(ports));
        uint32_t n = 0;
        for (uint16_t port : ports) {
            for (uint32_t a = 0; a < count; ++a) {
                Attempt& attempt = connects->attempts[n++];
                attempt.owner = connects;
                attempt.address = lookup.addresses[a];
                ExeAddrSetPort(&attempt.address, port);
            }
        }
        for (uint32_t i = 0; i < n; ++i)
            IoSockConnect(nullptr, &connects->attempts[i].address, DiagConnectNotify, 0, &connects->attempts[i],
                          nullptr, 0, 0, 0, 0, 0);
        DiagWaitTest(DiagConnectCancel, nullptr);
        delete connects;
    }
}

// --- The thread --------------------------------------------------------------------------------

void DiagRunTest(uint32_t test) {
    static const char* const IP[] = {"ip", "addr", nullptr};
    static const char* const SS[] = {"ss", "-tan", nullptr};
    switch (test) {
        case 0: DiagTestCommand(IP); break;
        case 1: DiagTestCommand(SS); break;
        case 2: DiagTestAddress(); break;
        case 3: DiagTestServers(); break;
        case 4: DiagTestTrace(); break;
        case 5: DiagTextPrintf(s_report, "DirectX diagnostic is not available on this system\n"); break;
        default: FATAL_SWITCH(test);
    }
}

// The report to the log: line feeds only (design of this system's logs), no carriage
// returns or zero bytes. Lost silently when it cannot be written.
void DiagWriteLog() {
    Array<char> out;
    const Array<char>& text = s_report->text;
    for (uint32_t i = 0; i < text.Count(); ++i)
        if (text[i] != '\r' && text[i] != 0) out.Add(text[i]);
    char path[PATH_MAX_CHARS * 3];
    if (!PathToNative(s_logPath, path, sizeof(path))) return;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const char* p = out.Ptr();
    uint32_t left = out.Count();
    while (left) {
        ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= (uint32_t)n;
    }
    close(fd);
}

uint32_t DiagThreadProc(ExeThread*) {
    DiagTextPrintf(s_report, "Ostrelan diagnostic utility [%u]\n\n", BuildGetId());
    OsSysInfo info;
    OsGetSystemInfo(&info);
    utsname names = {};
    uname(&names);
    char system[2 * sizeof(names.sysname)];
    StrPrintfA(system, arrsize(system), "%s %s", names.sysname, names.release);
    DiagTextPrintf(s_report, "Windows version: %u.%u\nBuild %u\n%s\n\n", (uint32_t)info.osMajor, (uint32_t)info.osMinor,
                   info.osBuild, system);
    // A cancel skips the tests not yet begun. One cut short in the middle still gets its time line
    // and its done report; those after it leave no heading.
    for (uint32_t test = 0; test < IDiag::DIAG_TESTS && !DiagIsCancelled(); ++test) {
        s_listener.rowState(s_listener.param, test, false);
        DiagTextPrintf(s_report, "\n");
        DiagRule();
        DiagTextPrintf(s_report, "= %s\n", LABELS[test]);
        DiagRule();
        uint32_t start = TimeGetMsRaw();
        DiagRunTest(test);
        DiagTextPrintf(s_report, "Completed in %3.2f seconds\n\n", (double)(TimeGetMsRaw() - start) / 1000.0);
        s_listener.rowState(s_listener.param, test, true);
    }
    // Read once, so the report and the listener agree even if a cancel arrives in between.
    bool cancelled = DiagIsCancelled();
    DiagTextPrintf(s_report, "\n");
    DiagRule();
    DiagTextPrintf(s_report, "= %s\n", "Result");
    DiagRule();
    DiagTextPrintf(s_report, "Test %s\n<EOF>\n", cancelled ? "canceled" : "complete");
    // Must come before finished: the dialog offers the log for viewing as soon as it hears of the
    // end.
    DiagWriteLog();
    s_listener.finished(s_listener.param, cancelled);
    return 0;
}

}  // namespace

// Text past the limit is cut, not refused whole: with 10 bytes of room left, a write of 25 keeps
// its first 10. The early return also keeps the subtraction for room from wrapping below zero.
void IDiag::DiagTextWrite(DiagText* out, const char* bytes, uint32_t count) {
    std::lock_guard<std::mutex> hold(out->lock);
    if (out->text.Count() >= DIAG_TEXT_MAX_BYTES) return;
    uint32_t room = DIAG_TEXT_MAX_BYTES - out->text.Count();
    if (count > room) count = room;
    uint32_t at = out->text.Count();
    out->text.SetCount(at + count);
    if (count) MemCopy(out->text.Ptr() + at, bytes, count);
}

// Formats into a local buffer and hands it over in a single write, so the text of one call is
// never split by another thread's.
void IDiag::DiagTextPrintf(DiagText* out, const char* format, ...) {
    Array<char> line;
    va_list args;
    va_start(args, format);
    StrAppendfVA(&line, format, args);
    va_end(args);
    // The formatter leaves its terminator as the last element.
    DiagTextWrite(out, line.Ptr(), line.Count() ? line.Count() - 1 : 0);
}

const char* IDiag::DiagTestLabel(uint32_t test) { return test < DIAG_TESTS ? LABELS[test] : ""; }

void IDiag::DiagTestsStart(const char16_t* logPath, const DiagListener* listener) {
    ASSERT_TEXT(!s_thread, "!s_thread");
    s_cancelled.store(false);
    s_cancelFd = eventfd(0, EFD_CLOEXEC);
    ASSERT_TEXT(s_cancelFd >= 0, "s_cancelEvent");
    s_testFd = eventfd(0, EFD_CLOEXEC);
    ASSERT_TEXT(s_testFd >= 0, "s_testEvent");
    if (!s_addressServer) DiagTestSetHosts(nullptr, nullptr, nullptr);
    s_report = new DiagText;
    s_report->text.SetCapacity(DIAG_REPORT_BYTES, 0);
    s_listener = *listener;
    StrCopy(s_logPath, logPath, arrsize(s_logPath));
    // Created last, because the thread uses everything set before it: the events, hosts, report,
    // listener and path.
    s_thread = ExeThreadCreate(DiagThreadProc, nullptr, u"Diag");
}

void IDiag::DiagTestsCancel() {
    if (s_cancelFd < 0) return;
    // The flag goes first, so that a thread woken by the event already finds it set.
    s_cancelled.store(true);
    DiagSignal(s_cancelFd);
}

void IDiag::DiagTestsStop() {
    if (!s_thread) return;
    DiagTestsCancel();
    // The thread, its callbacks and its children use the descriptors and the report, so nothing is
    // closed or deleted before the join. For a run already over, the cancel changes nothing, its
    // log being written.
    ExeThreadJoin(s_thread);
    s_thread = nullptr;
    close(s_cancelFd);
    close(s_testFd);
    // With -1 in place, a cancel that comes after the end does nothing.
    s_cancelFd = s_testFd = -1;
    delete s_report;
    s_report = nullptr;
}

bool DiagTestWaitCancel(uint32_t timeoutMs) {
    pollfd cancel = {s_cancelFd, POLLIN, 0};
    return s_cancelFd >= 0 && poll(&cancel, 1, (int)timeoutMs) > 0;
}

// Each null argument falls back to its default by itself; a servers array, when given, must hold
// four names.
void DiagTestSetHosts(const char16_t* addressServer, const char16_t* const servers[4], const char16_t* traceHost) {
    s_addressServer = addressServer ? addressServer : DEFAULT_ADDRESS_SERVER;
    for (uint32_t i = 0; i < DIAG_SERVERS; ++i) s_servers[i] = servers ? servers[i] : DEFAULT_SERVERS[i];
    s_traceHost = traceHost ? traceHost : DEFAULT_TRACE_HOST;
}
