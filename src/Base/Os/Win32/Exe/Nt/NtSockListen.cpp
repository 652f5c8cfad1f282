// The "NtListen" thread and what it serves: the pending connects, whose time-outs it
// enforces by closing their sockets; the listening ports, whose connections it accepts;
// and the accepted sockets that have not named their protocol yet, which the accept timer
// closes after 10 s. The thread makes one pass under the connect/listen lock, then waits
// on the listening sockets for up to 1 s, or without them for up to 250 ms; a new port or
// a test wakes it early.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeSockTestHooks.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/Exe/Nt/NtSockInternal.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Platform/Poll/Poll.h"

constexpr uint32_t NT_LISTEN_WAIT_MS = 250;         // without listening sockets
constexpr uint32_t NT_LISTEN_WAIT_PORTS_MS = 1000;  // with them
constexpr uint32_t NT_LISTEN_MAX_PORTS = 64;        // watched at once
constexpr int NT_LISTEN_BACKLOG = 200;
constexpr uint32_t NT_ACCEPT_CLAIM_MS = 10000;  // to name a protocol
constexpr uint32_t NT_ACCEPT_TIMER_MIN_MS = 2000;

// The connect/listen lock and what it guards.
static std::mutex s_listenLock;
static std::condition_variable s_listenPassed;
static List<NtSockConnectOp> s_connectList(LINK_OFFSET(NtSockConnectOp, connectLink));
static List<ExeListen> s_listenList(LINK_OFFSET(ExeListen, link));
static HPollSet s_listenEvent;  // the listening sockets; a wake stands for the event
static HThread s_listenThread;
static bool s_listenRunning;
static bool s_listenShutDown;  // the thread is not started again at exit
static bool s_listenChanged;
static uint64_t s_listenPasses;
// Ports the last wait found readable; only the thread touches them.
static PollEvent s_listenReady[NT_LISTEN_MAX_PORTS];
static uint32_t s_listenReadyCount;

// The accepted-list lock and what it guards.
static std::mutex s_acceptLock;
static List<ExeSock> s_acceptList(LINK_OFFSET(ExeSock, acceptLink));
static ExeTimer* s_acceptTimer;

// Kind 3 from a listening port's procedure, on a worker; the accept's reference is held.
static void NtSockAcceptNotify(void* param) {
    ExeSock* sock = (ExeSock*)param;
    SockAcceptRecord record{};
    record.peerAddr = sock->peerAddr;
    record.port = sock->listen;
    if (NtSockNotify(sock, SOCK_NOTIFY_ACCEPTED, &record)) NtSockReadStart(sock);
    NtObjectRelease(sock);
}

// Under the connect/listen lock, on the thread: every connection waiting on the port.
static void NtSockAcceptAll(ExeListen* port) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t length = sizeof(peer);
        int fd = accept4(port->sock, (sockaddr*)&peer, &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // nothing more waits, or the port failed: the next pass tries again
        }
        NtSockSetBuffers(fd, port->sendBufferBytes, port->receiveBufferBytes);
        ExeSock* sock = NtSockNew(fd);
        sock->peerAddr.family = EXE_ADDR_FAMILY_IPV4;
        sock->peerAddr.port = peer.sin_port;
        sock->peerAddr.address = peer.sin_addr.s_addr;
        sock->listen = port;
        IExe::PerfCounterAdd(IOPERF_SOCK_ACCEPTED, 1);
        if (port->proc) {
            // The procedure has the socket from its kind 3 on: it is not waiting to be claimed.
            sock->notifyProc = reinterpret_cast<void (*)()>(port->proc);
            NtProcOp* op = NtOpNew<NtProcOp>(OP_PROC);
            op->proc = NtSockAcceptNotify;
            op->param = sock;
            NtPostCompletion(op, 0);
            continue;
        }
        sock->userValue = port;
        bool first;
        {
            std::lock_guard<std::mutex> hold(s_acceptLock);
            first = s_acceptList.IsEmpty();
            s_acceptList.Link(sock, LIST_LINK_BEFORE, nullptr);
        }
        if (first) ExeTimerSet(s_acceptTimer, NT_ACCEPT_CLAIM_MS, 0);
        NtSockReadStart(sock);
        NtObjectRelease(sock);
    }
}

// Under the connect/listen lock: closes and frees the ports marked closing and watches the
// others, at most NT_LISTEN_MAX_PORTS of them.
static void NtSockListenRebuild() {
    uint32_t watched = 0;
    for (ExeListen* port = s_listenList.Head(); port;) {
        ExeListen* next = s_listenList.Next(port);
        if (port->closing) {
            PollForget(s_listenEvent, port->sock);
            close(port->sock);
            s_listenList.Unlink(port);
            delete port;
        } else if (watched < NT_LISTEN_MAX_PORTS) {
            port->watched = PollWatch(s_listenEvent, port->sock, (uintptr_t)port, POLL_READ, POLL_LEVEL);
            watched += port->watched;
        }
        port = next;
    }
}

static uint32_t NtSockListenThreadProc(ExeThread*) {
    for (;;) {
        bool running;
        bool ports;
        {
            std::lock_guard<std::mutex> hold(s_listenLock);
            for (uint32_t i = 0; i < s_listenReadyCount; ++i) {
                ExeListen* port = (ExeListen*)s_listenReady[i].key;
                if (!port->closing) NtSockAcceptAll(port);
            }
            s_listenReadyCount = 0;
            uint32_t now = ExeTimeGetMs();
            while (NtSockConnectOp* op = s_connectList.Head()) {
                if ((int32_t)(now - op->deadlineMs) < 0) break;
                s_connectList.Unlink(op);
                NtSockConnectFailed(op, ETIMEDOUT);
                NtSockClose(op->sock);  // the connect then fails: its time-out
            }
            if (s_listenChanged) {
                NtSockListenRebuild();
                s_listenChanged = false;
            }
            running = s_listenRunning;
            ports = !s_listenList.IsEmpty();
            ++s_listenPasses;
        }
        s_listenPassed.notify_all();
        if (!running) break;
        s_listenReadyCount = PollWait(s_listenEvent, s_listenReady, NT_LISTEN_MAX_PORTS,
                                      ports ? NT_LISTEN_WAIT_PORTS_MS : NT_LISTEN_WAIT_MS);
    }
    return 0;
}

// Under the connect/listen lock.
static bool NtSockListenEnsure() {
    if (s_listenThread) return true;
    if (s_listenShutDown) return false;
    s_listenEvent = PollCreate();
    ASSERT_TEXT(s_listenEvent, "s_listenEvent");
    s_listenRunning = true;
    s_listenThread = ExeThreadCreate(NtSockListenThreadProc, nullptr, u"NtListen");
    return true;
}

void NtSockConnectListAdd(NtSockConnectOp* op) {
    std::lock_guard<std::mutex> hold(s_listenLock);
    NtSockListenEnsure();
    NtSockConnectOp* later = s_connectList.Tail();
    while (later && (int32_t)(later->deadlineMs - op->deadlineMs) > 0) later = s_connectList.Prev(later);
    s_connectList.Link(op, LIST_LINK_AFTER, later);
}

void NtSockConnectListRemove(NtSockConnectOp* op) {
    std::lock_guard<std::mutex> hold(s_listenLock);
    op->connectLink.Unlink();
}

void NtSockConnectListCancel(SockNotifyProc notifyProc, uint32_t cancelId) {
    std::lock_guard<std::mutex> hold(s_listenLock);
    for (NtSockConnectOp* op = s_connectList.Head(); op; op = s_connectList.Next(op)) {
        if (op->proc != notifyProc || (cancelId && op->cancelId != cancelId)) continue;
        NtSockConnectFailed(op, ECANCELED);
        NtSockClose(op->sock);
    }
}

HListen NtSockListen(uint16_t port, SockNotifyProc notifyProc, uint32_t sendBufferBytes, uint32_t receiveBufferBytes,
                     uint32_t localAddress) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return nullptr;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = localAddress;
    local.sin_port = htons(port);
    socklen_t length = sizeof(local);
    if (bind(fd, (const sockaddr*)&local, sizeof(local)) != 0) {
        LogMsgA(LOG_ERROR, "Listen bind(port=%u) failed (err=%u)", (unsigned)port, (unsigned)errno);
        close(fd);
        return nullptr;
    }
    if (listen(fd, NT_LISTEN_BACKLOG) != 0 || getsockname(fd, (sockaddr*)&local, &length) != 0) {
        close(fd);
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(s_listenLock);
    if (!NtSockListenEnsure()) {
        close(fd);
        return nullptr;
    }
    ExeListen* record = new ExeListen;
    record->localAddress = localAddress;
    record->port = ntohs(local.sin_port);
    record->sock = fd;
    record->proc = notifyProc;
    record->sendBufferBytes = sendBufferBytes;
    record->receiveBufferBytes = receiveBufferBytes;
    record->closing = false;
    record->watched = false;
    s_listenList.Link(record, LIST_LINK_BEFORE, nullptr);
    s_listenChanged = true;
    PollWake(s_listenEvent);
    return record;
}

void NtSockListenStop(HListen port) {
    std::lock_guard<std::mutex> hold(s_listenLock);
    port->closing = true;
    s_listenChanged = true;
    if (s_listenEvent) PollWake(s_listenEvent);
}

void NtSockListenSetBuffers(HListen port, uint32_t sendBufferBytes, uint32_t receiveBufferBytes) {
    std::lock_guard<std::mutex> hold(s_listenLock);
    port->sendBufferBytes = sendBufferBytes;
    port->receiveBufferBytes = receiveBufferBytes;
}

void NtSockAcceptForget(ExeSock* sock) {
    std::lock_guard<std::mutex> hold(s_acceptLock);
    sock->acceptLink.Unlink();
}

// Closes the accepted sockets that have named no protocol within their time.
static uint32_t NtSockAcceptTimerProc(void*) {
    std::lock_guard<std::mutex> hold(s_acceptLock);
    uint32_t now = ExeTimeGetMs();
    uint32_t wait = EXE_TIMER_NEVER;
    for (ExeSock* sock = s_acceptList.Head(); sock;) {
        ExeSock* next = s_acceptList.Next(sock);
        int32_t left = (int32_t)(sock->createdMs + NT_ACCEPT_CLAIM_MS - now);
        if (left <= 0) {
            s_acceptList.Unlink(sock);
            IExe::PerfCounterAdd(IOPERF_SOCK_ACCEPT_IDLE, 1);
            NtSockClose(sock);
        } else if ((uint32_t)left < wait) {
            wait = (uint32_t)left;
        }
        sock = next;
    }
    if (wait != EXE_TIMER_NEVER && wait < NT_ACCEPT_TIMER_MIN_MS) wait = NT_ACCEPT_TIMER_MIN_MS;
    return wait;
}

void NtSockListenStartup() {
    ExeTimerCreate(&s_acceptTimer, NtSockAcceptTimerProc, EXE_TIMER_NEVER, nullptr, PROP_CONTEXT_NONE);
}

void NtSockListenShutdown() {
    HThread thread;
    {
        std::lock_guard<std::mutex> hold(s_listenLock);
        s_listenRunning = false;
        s_listenShutDown = true;
        thread = s_listenThread;
        s_listenThread = nullptr;
        if (s_listenEvent) PollWake(s_listenEvent);
    }
    ExeThreadJoin(thread);
    if (s_acceptTimer) ExeTimerDelete(s_acceptTimer, EXE_TIMER_DELETE_WAIT);
    s_acceptTimer = nullptr;
    // Nobody claimed these and no timer will close them now: they are closed here, and
    // their reads, failing, drop the last references as the workers drain.
    {
        std::lock_guard<std::mutex> hold(s_acceptLock);
        while (ExeSock* sock = s_acceptList.Head()) {
            s_acceptList.Unlink(sock);
            NtSockClose(sock);
        }
    }
    std::lock_guard<std::mutex> hold(s_listenLock);
    ASSERT_TEXT(!s_connectList.Head(), "!s_connectList.Head()");
    ASSERT_TEXT(!s_listenList.Head(), "!s_listenList.Head()");
    PollDestroy(s_listenEvent);
    s_listenEvent = nullptr;
}

bool ExeTestSockListenPass() {
    std::unique_lock<std::mutex> hold(s_listenLock);
    if (!s_listenThread || !s_listenRunning) return false;
    uint64_t target = s_listenPasses + 1;
    PollWake(s_listenEvent);
    s_listenPassed.wait(hold, [target] { return s_listenPasses >= target || !s_listenThread; });
    return s_listenPasses >= target;
}

uint32_t ExeTestSockPendingConnects() {
    std::lock_guard<std::mutex> hold(s_listenLock);
    uint32_t count = 0;
    for (NtSockConnectOp* op = s_connectList.Head(); op; op = s_connectList.Next(op)) ++count;
    return count;
}

uint16_t ExeTestListenPort(HListen port) { return port->port; }
