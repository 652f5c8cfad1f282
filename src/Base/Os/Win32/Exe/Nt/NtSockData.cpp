// Reading and sending. A transfer is tried at once; one that would block waits for the
// readiness thread, which tries it again. Either way its result reaches a worker as a
// completion: reads through the socket's one read operation, sends through the socket's
// operation list, where they finish in issue order.
#include <errno.h>
#include <sys/socket.h>

#include <cstring>

#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Os/Win32/Exe/Nt/NtSockInternal.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Poll/Poll.h"

constexpr uint32_t NT_SOCK_SEND_BLOCK = 4096;  // queued sends share blocks at least this big
// The stall rule: a send queued this long on a socket this old means the peer stopped reading.
constexpr int32_t NT_SOCK_STALL_QUEUE_MS = 120000;
constexpr int32_t NT_SOCK_STALL_SOCKET_MS = 180000;

static bool NtSockWouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

void NtSockWatch(ExeSock* sock) {
    uint32_t mask = 0;
    if (sock->connectWait || sock->writeWait) mask |= POLL_WRITE;
    if (sock->readWait) mask |= POLL_READ;
    if (!mask || sock->handle < 0) return;
    if (!NtSockPollWatch(sock, mask)) NtSockClose(sock);
}

// Under the lock, with the read's reference taken: one receive after the bytes held.
static void NtSockReadAttempt(ExeSock* sock) {
    for (;;) {
        ssize_t got = recv(sock->handle, sock->buffer + sock->held, SOCK_READ_BUFFER_BYTES - sock->held, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && NtSockWouldBlock(errno)) {
            sock->readWait = 1;
            NtSockWatch(sock);
            return;
        }
        // A reset or any other error ends reading as a closed peer does.
        NtPostCompletion(&sock->opRead, got > 0 ? (uint32_t)got : 0);
        return;
    }
}

void NtSockReadStart(ExeSock* sock) {
    sock->refs.fetch_add(1);  // the caller holds one, so the count is not 0
    sock->lock.Enter();
    if (sock->handle < 0) NtPostCompletion(&sock->opRead, 0);
    else NtSockReadAttempt(sock);
    sock->lock.Leave();
}

void NtSockReadComplete(NtOp* op, uint32_t bytes) {
    ExeSock* sock = (ExeSock*)op->object;
    if (bytes && bytes <= SOCK_READ_BUFFER_BYTES - sock->held) {
        sock->held += bytes;
        sock->readRecord = SockReadRecord{0, 0, sock->buffer, sock->held, 0};
        sock->lock.Enter();
        SockNotifyProc proc = NtSockProc(sock);
        sock->lock.Leave();
        uint32_t goOn =
            proc ? proc(sock, SOCK_NOTIFY_READ, &sock->readRecord, &sock->userValue) : NtSockProtocolDispatch(sock);
        if (goOn) {
            uint32_t held = sock->held;
            uint32_t consumed = sock->readRecord.bytesConsumed;
            if (consumed == held) {
                sock->held = 0;
                NtSockReadStart(sock);
            } else if (held - consumed > SOCK_READ_BUFFER_BYTES || held > SOCK_READ_BUFFER_BYTES) {
                // The owner consumed more than it was given: read no more.
                LogMsgA(LOG_ERROR, "SocketDispatchRead error for %p: %d %d %d", (void*)proc, (int)(held - consumed),
                        (int)held, (int)consumed);
            } else {
                sock->held = held - consumed;
                memmove(sock->buffer, sock->buffer + consumed, sock->held);
                // A full buffer that the owner cannot consume would never move again.
                if (sock->held < SOCK_READ_BUFFER_BYTES) NtSockReadStart(sock);
            }
        }
    }
    NtObjectRelease(sock);
}

// Under the lock: the system takes what it can; the rest waits for the readiness thread.
static void NtSockWriteAttempt(ExeSock* sock, NtSockSendOp* op) {
    const uint8_t* data = (const uint8_t*)op->record.data;
    while (op->written < op->record.bytesUsed) {
        ssize_t sent = send(sock->handle, data + op->written, op->record.bytesUsed - op->written, MSG_NOSIGNAL);
        if (sent > 0) {
            op->written += (uint32_t)sent;
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && NtSockWouldBlock(errno)) {
            sock->writeWait = op;
            NtSockWatch(sock);
            return;
        }
        op->record.bytesReport = 0;
        NtSockClose(sock);
        NtPostCompletion(op, 0);
        return;
    }
    op->record.bytesReport = op->written;
    NtPostCompletion(op, op->written);
}

// Under the lock: the send's turn has come.
static void NtSockStartWrite(ExeSock* sock, NtSockSendOp* op) {
    int32_t used = (int32_t)op->record.bytesUsed;
    IExe::PerfCounterAdd(IOPERF_SOCK_QUEUED, -used);
    IExe::PerfCounterAdd(IOPERF_SOCK_WRITING, used);
    op->opType = OP_SOCK_WRITE;
    if (sock->handle >= 0) {
        NtSockWriteAttempt(sock, op);
        return;
    }
    op->record.bytesReport = 0;
    NtPostCompletion(op, 0);
}

void NtSockIssueWrite(NtOp* op) {
    ExeSock* sock = (ExeSock*)op->object;
    sock->lock.Enter();
    NtSockStartWrite(sock, (NtSockSendOp*)op);
    sock->lock.Leave();
}

void NtSockWriteComplete(NtOp* op, uint32_t) {
    NtSockSendOp* send = (NtSockSendOp*)op;
    ExeSock* sock = (ExeSock*)op->object;
    // What the start added, whatever went out: the counter stays balanced when a send fails.
    IExe::PerfCounterAdd(IOPERF_SOCK_WRITING, -(int32_t)send->record.bytesUsed);
    if (op->notify && !NtSockNotify(sock, SOCK_NOTIFY_SEND_DONE, &send->record)) NtSockClose(sock);
}

static NtSockSendOp* NtSockSendOpNew(uint32_t capacity) {
    NtSockSendOp* op = new (MEM_ALLOC_ZERO(sizeof(NtSockSendOp) + capacity)) NtSockSendOp{};
    op->opType = OP_QUEUED_SOCK_WRITE;
    op->capacity = capacity;
    op->queuedMs = ExeTimeGetMs();
    op->record.data = capacity ? (const void*)(op + 1) : nullptr;
    return op;
}

// Under the lock: queues op last, with a reference of its own and the next I/O id; false
// when the socket is closing.
static bool NtSockOpIssue(ExeSock* sock, NtSockSendOp* op) {
    if (!NtSockRefAdd(sock)) return false;
    op->object = sock;
    op->pending = 1;
    op->ioId = sock->issuedId = NtIoIdNext(sock->issuedId);
    op->record.ioId = op->ioId;
    sock->opList.Link(op, LIST_LINK_BEFORE, nullptr);
    return true;
}

// Under the lock: the oldest send still waiting for its turn has waited too long on an old
// enough socket. Drops the connection when it has.
static bool NtSockStalled(ExeSock* sock) {
    NtOp* oldest = sock->opList.Head();
    while (oldest && oldest->opType != OP_QUEUED_SOCK_WRITE) oldest = sock->opList.Next(oldest);
    if (!oldest) return false;
    uint32_t now = ExeTimeGetMs();
    uint32_t queueAge = now - ((NtSockSendOp*)oldest)->queuedMs;
    uint32_t socketAge = now - sock->createdMs;
    if ((int32_t)queueAge < NT_SOCK_STALL_QUEUE_MS || (int32_t)socketAge < NT_SOCK_STALL_SOCKET_MS) return false;
    IExe::PerfCounterAdd(IOPERF_SOCK_STALLED, 1);
    if (sock->protocol)
        LogMsgA(LOG_PERF, "Backlog, c:%u q:%u, i:%u", (unsigned)sock->protocol, (unsigned)queueAge,
                (unsigned)socketAge);
    NtSockClose(sock);
    return true;
}

static bool NtSockSendLocked(ExeSock* sock, const uint8_t* data, uint32_t bytes) {
    if (sock->handle < 0) return false;
    bool wasEmpty = sock->opList.IsEmpty();
    if (wasEmpty) {
        for (;;) {
            ssize_t sent = send(sock->handle, data, bytes, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent >= 0) {
                data += sent;
                bytes -= (uint32_t)sent;
                if (!bytes) return true;
            } else if (!NtSockWouldBlock(errno)) {
                NtSockClose(sock);
                return false;
            }
            break;
        }
    } else {
        if (NtSockStalled(sock)) return true;
        NtSockSendOp* tail = (NtSockSendOp*)sock->opList.Tail();
        if (tail->opType == OP_QUEUED_SOCK_WRITE && tail->capacity > tail->record.bytesUsed) {
            uint32_t room = tail->capacity - tail->record.bytesUsed;
            uint32_t taken = bytes < room ? bytes : room;
            MemCopy((uint8_t*)(tail + 1) + tail->record.bytesUsed, data, taken);
            tail->record.bytesUsed += taken;
            IExe::PerfCounterAdd(IOPERF_SOCK_QUEUED, (int32_t)taken);
            data += taken;
            bytes -= taken;
            if (!bytes) return true;
        }
    }
    uint32_t capacity = bytes;
    if (capacity < sock->minSendBlock) capacity = sock->minSendBlock;
    if (capacity < NT_SOCK_SEND_BLOCK) capacity = NT_SOCK_SEND_BLOCK;
    NtSockSendOp* op = NtSockSendOpNew(capacity);
    MemCopy(op + 1, data, bytes);
    op->record.bytesUsed = bytes;
    if (!NtSockOpIssue(sock, op)) {
        NtOpFree(op);
        return false;
    }
    IExe::PerfCounterAdd(IOPERF_SOCK_QUEUED, (int32_t)bytes);
    if (wasEmpty) NtSockStartWrite(sock, op);
    return true;
}

bool NtSockSend(HSock sock, const void* data, uint32_t bytes) {
    ASSERT(sock);
    ASSERT(data);
    ASSERT(bytes);
    ASSERT(sock->ioType == NT_SOCKET);
    sock->lock.Enter();
    bool sent = NtSockSendLocked(sock, (const uint8_t*)data, bytes);
    sock->lock.Leave();
    return sent;
}

bool NtSockSendNotify(HSock sock, const void* buffer, uint32_t bytes, void* param) {
    ASSERT(sock);
    ASSERT(buffer);
    ASSERT(bytes);
    ASSERT(sock->ioType == NT_SOCKET);
    bool issued = false;
    sock->lock.Enter();
    if (sock->handle >= 0) {
        bool wasEmpty = sock->opList.IsEmpty();
        NtSockSendOp* op = NtSockSendOpNew(0);
        op->notify = 1;
        op->record.param = param;
        op->record.data = buffer;
        op->record.bytesUsed = bytes;
        issued = NtSockOpIssue(sock, op);
        if (!issued) NtOpFree(op);
        else {
            IExe::PerfCounterAdd(IOPERF_SOCK_QUEUED, (int32_t)bytes);
            if (wasEmpty) NtSockStartWrite(sock, op);
        }
    }
    sock->lock.Leave();
    return issued;
}

void NtSockOnReady(ExeSock* sock) {
    sock->lock.Enter();
    if (sock->handle >= 0 && sock->connectWait) NtSockConnectProgress(sock);
    if (sock->handle >= 0 && sock->writeWait) {
        NtSockSendOp* op = sock->writeWait;
        sock->writeWait = nullptr;
        NtSockWriteAttempt(sock, op);
    }
    if (sock->handle >= 0 && sock->readWait) {
        sock->readWait = 0;
        NtSockReadAttempt(sock);
    }
    NtSockWatch(sock);
    sock->lock.Leave();
}
