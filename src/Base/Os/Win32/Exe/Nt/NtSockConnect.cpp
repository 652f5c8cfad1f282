// Connects. A connect is a non-blocking connect whose end, and the initial data after it,
// the readiness thread carries on; its operation then completes on a worker with kind 1,
// or with kind 0 when anything failed or the socket was closed first (by the time-out
// sweep of "NtListen", a cancel, or a failed start). A failure other than a cancel is
// logged with its reason.
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstring>

#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Os/Win32/Exe/Nt/NtSockInternal.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

constexpr uint32_t NT_SOCK_CONNECT_ID_STEP = 2;  // ids stay odd, so never 0

static std::atomic<uint32_t> s_nextConnectCancelId{1};

// The protocol an initial block names: its first byte, or its second after a 0 that starts
// a header of at least 12 bytes.
static uint32_t NtSockProtocolOf(const uint8_t* data, uint32_t bytes) {
    if (!bytes) return 0;
    if (data[0]) return data[0];
    return bytes >= 12 ? data[1] : 0;
}

static bool NtSockBind(int fd, uint32_t localAddress, uint16_t localPort) {
    if (!localAddress && !localPort) return true;  // the connect picks both
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = localAddress;
    local.sin_port = htons(localPort);
    if (bind(fd, (const sockaddr*)&local, sizeof(local)) == 0) return true;
    LogMsgA(LOG_ERROR, "Connect bind(port=%u) failed (err=%u)", (unsigned)localPort, (unsigned)errno);
    return false;
}

void NtSockConnectFailed(NtSockConnectOp* op, int error) {
    int none = 0;
    op->error.compare_exchange_strong(none, error ? error : EIO);
}

void NtSockConnect(uint32_t* cancelId, const ExeAddr* remoteAddr, SockNotifyProc notifyProc, uint32_t timeoutMs,
                   void* param, const void* initialData, uint32_t initialBytes, uint32_t localAddress,
                   uint16_t localPort, uint32_t sendBufferBytes, uint32_t receiveBufferBytes) {
    const uint8_t* data = (const uint8_t*)initialData;
    if (!data) initialBytes = 0;
    ExeSock* sock = NtSockNew(-1);
    sock->protocol = NtSockProtocolOf(data, initialBytes);
    sock->notifyProc = reinterpret_cast<void (*)()>(notifyProc);
    sock->userValue = param;

    uint32_t id = s_nextConnectCancelId.fetch_add(NT_SOCK_CONNECT_ID_STEP);
    ASSERT_TEXT(id & 1, "s_nextConnectCancelId & 1");
    NtSockConnectOp* op = new (MEM_ALLOC_ZERO(sizeof(NtSockConnectOp) + initialBytes)) NtSockConnectOp{};
    op->opType = OP_SOCK_CONNECT;
    op->notify = 1;
    op->pending = 1;
    op->object = sock;
    op->cancelId = id;
    op->remoteAddr = *remoteAddr;
    op->proc = notifyProc;
    op->param = param;
    op->deadlineMs = sock->createdMs + (timeoutMs ? timeoutMs : SOCK_CONNECT_TIMEOUT_MS);
    op->bytes = initialBytes;
    op->sock = sock;
    if (initialBytes) MemCopy(op + 1, data, initialBytes);
    IExe::PerfCounterAdd(IOPERF_SOCK_CONNECTING, 1);
    IExe::PerfCounterAdd(IOPERF_SOCK_CONNECTS, 1);
    if (cancelId) *cancelId = id;

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool started = fd >= 0;
    if (!started) NtSockConnectFailed(op, errno);
    if (started) {
        NtSockSetBuffers(fd, sendBufferBytes, receiveBufferBytes);
        sock->handle = fd;
        started = NtSockBind(fd, localAddress, localPort);
        if (!started) NtSockConnectFailed(op, EADDRNOTAVAIL);
    }
    NtSockConnectListAdd(op);
    if (started) {
        sock->lock.Enter();
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_addr.s_addr = remoteAddr->address;
        remote.sin_port = remoteAddr->port;
        started = sock->handle >= 0 && remoteAddr->family == EXE_ADDR_FAMILY_IPV4 &&
                  (connect(sock->handle, (const sockaddr*)&remote, sizeof(remote)) == 0 || errno == EINPROGRESS);
        if (!started) NtSockConnectFailed(op, remoteAddr->family == EXE_ADDR_FAMILY_IPV4 ? errno : EAFNOSUPPORT);
        if (started) {
            sock->connectWait = op;
            NtSockWatch(sock);
        }
        sock->lock.Leave();
    }
    if (!started) NtPostCompletion(op, 0);
}

bool NtSockConnectProgress(ExeSock* sock) {
    NtSockConnectOp* op = sock->connectWait;
    int fd = sock->handle;
    bool failed = false;
    if (!op->established) {
        int error = 0;
        socklen_t length = sizeof(error);
        sockaddr_in peer;
        socklen_t peerLength = sizeof(peer);
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error) {
            NtSockConnectFailed(op, error ? error : errno);
            failed = true;
        }
        else if (getpeername(fd, (sockaddr*)&peer, &peerLength) != 0) return false;  // still on its way
        else op->established = 1;
    }
    while (!failed && op->sent < op->bytes) {
        ssize_t sent = send(fd, (const uint8_t*)(op + 1) + op->sent, op->bytes - op->sent, MSG_NOSIGNAL);
        if (sent > 0) op->sent += (uint32_t)sent;
        else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        else if (sent < 0 && errno == EINTR) continue;
        else {
            NtSockConnectFailed(op, sent < 0 ? errno : EPIPE);
            failed = true;
        }
    }
    sock->connectWait = nullptr;
    sock->connected = !failed;
    NtPostCompletion(op, op->sent);
    return true;
}

void NtSockConnectCancel(SockNotifyProc notifyProc, uint32_t cancelId) {
    NtSockConnectListCancel(notifyProc, cancelId);
}

void NtSockConnectComplete(NtOp* op, uint32_t) {
    NtSockConnectOp* connect = (NtSockConnectOp*)op;
    ExeSock* sock = connect->sock;
    NtSockConnectListRemove(connect);
    sock->lock.Enter();
    bool connected = sock->handle >= 0 && sock->connected;
    if (!connected) sock->notifyProc = nullptr;  // no kind 2 for a socket the owner never had
    sock->lock.Leave();
    SockConnectRecord record{};
    record.param = connect->param;
    record.remoteAddr = connect->remoteAddr;
    record.protocol = sock->protocol;
    if (connected) {
        if (connect->proc && connect->proc(sock, SOCK_NOTIFY_CONNECTED, &record, &sock->userValue))
            NtSockReadStart(sock);
    } else {
        // What the caller is told carries no reason: the log keeps it. A cancel is the
        // program's own doing and says nothing.
        int error = connect->error.load();
        if (error != ECANCELED) {
            const uint8_t* ip = (const uint8_t*)&connect->remoteAddr.address;
            char text[128];
            LogMsgA(LOG_ERROR, "Connection to %u.%u.%u.%u:%u failed: %s", ip[0], ip[1], ip[2], ip[3],
                    (unsigned)ExeAddrGetPort(&connect->remoteAddr),
                    error ? strerror_r(error, text, sizeof(text)) : "closed before it was made");
        }
        if (connect->proc) connect->proc(nullptr, SOCK_NOTIFY_CONNECT_FAILED, &record, nullptr);
    }
    NtOpFree(connect);
    IExe::PerfCounterAdd(IOPERF_SOCK_CONNECTING, -1);
    NtObjectRelease(sock);
}
