// The socket layer's part of the engine: its slots of the operation table, the socket
// objects, the abortive close and the end of a socket's life. Connects, transfers, the
// readiness thread, listening and the protocol table are in the other NtSock files.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeSockInternal.h"
#include "Base/Os/Win32/Exe/ExeTime.h"
#include "Base/Os/Win32/Exe/Nt/NtSockInternal.h"
#include "Base/Rtl/Log.h"

// Makes, closes and frees the object behind a socket, and gives the engine the functions that work
// on it. A new object holds one reference, and outstanding transfers add their own. Closing resets
// the connection and completes whatever was waiting, but the record stays until the last reference
// is dropped; NtSockDestroy then tells the owner's procedure, or frees the record itself when
// there is none. The object's lock covers changes to the handle, the wait fields and the
// procedure.
ExeSock* NtSockNew(int fd) {
    ExeSock* sock = NtObjectNew<ExeSock>(NT_SOCKET);
    sock->handle = fd;
    sock->createdMs = ExeTimeGetMs();
    // The read operation is embedded in the socket and does not come from NtOpNew, so the fields
    // that the completion dispatch reads are set once here.
    sock->opRead.opType = OP_SOCK_READ;
    sock->opRead.object = sock;
    IExe::PerfCounterAdd(IOPERF_SOCK_OBJECTS, 1);
    return sock;
}

bool NtSockRefAdd(ExeSock* sock) {
    uint32_t refs = sock->refs.load();
    do {
        // Zero means NtSockDestroy has its turn, and a new reference must not revive the object. A
        // failed exchange reloads refs, so this test runs again on each round.
        if (!refs) return false;
    } while (!sock->refs.compare_exchange_weak(refs, refs + 1));
    return true;
}

void NtSockSetBuffers(int fd, uint32_t sendBufferBytes, uint32_t receiveBufferBytes) {
    int value;
    if (sendBufferBytes) {
        // The option takes an int: 0x80000000 would turn negative, so it is cut to 0x7FFFFFFF. A
        // size of 0 leaves the system's default.
        value = (int)(sendBufferBytes > 0x7FFFFFFF ? 0x7FFFFFFF : sendBufferBytes);
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &value, sizeof(value));
    }
    if (receiveBufferBytes) {
        value = (int)(receiveBufferBytes > 0x7FFFFFFF ? 0x7FFFFFFF : receiveBufferBytes);
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, sizeof(value));
    }
}

// Callers such as NtSockWriteAttempt already hold the lock, so this relies on entering it again. A
// second call finds handle at -1 and does nothing.
void NtSockClose(ExeSock* sock) {
    sock->lock.Enter();
    int fd = sock->handle;
    if (fd >= 0) {
        // Linger on with a time of 0: close resets the connection instead of ending it.
        linger abortive{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
        // Must come before close, after which the system may give the same descriptor number to
        // another socket.
        NtSockPollForget(fd);
        close(fd);
        sock->handle = -1;
        // Each waiting operation still holds a reference, so it is posted with 0 bytes for a
        // worker to finish. Clearing the wait field first keeps it from being posted twice.
        if (NtSockConnectOp* op = sock->connectWait) {
            sock->connectWait = nullptr;
            NtPostCompletion(op, 0);
        }
        if (sock->readWait) {
            sock->readWait = 0;
            NtPostCompletion(&sock->opRead, 0);
        }
        if (NtSockSendOp* op = sock->writeWait) {
            sock->writeWait = nullptr;
            // A send cut short reports nothing: with 3000 of 5000 bytes written, the owner still
            // sees 0.
            op->record.bytesReport = 0;
            NtPostCompletion(op, 0);
        }
    }
    sock->lock.Leave();
}

void NtSockFree(ExeSock* sock) {
    sock->ioType = NT_DELETED;
    IExe::PerfCounterAdd(IOPERF_SOCK_OBJECTS, -1);
    NtSockPollFree(sock);
}

// The procedure is copied under the lock but called outside it. Without one the result is 0, which
// NtSockWriteComplete takes as a request to close.
uint32_t NtSockNotify(ExeSock* sock, uint32_t kind, void* record) {
    sock->lock.Enter();
    SockNotifyProc proc = NtSockProc(sock);
    sock->lock.Leave();
    return proc ? proc(sock, kind, record, &sock->userValue) : 0;
}

// The last reference is gone: nothing is outstanding and nothing new can start.
void NtSockDestroy(NtObject* object) {
    ExeSock* sock = (ExeSock*)object;
    NtSockClose(sock);
    NtSockAcceptForget(sock);
    sock->lock.Enter();
    SockNotifyProc proc = NtSockProc(sock);
    sock->notifyProc = nullptr;
    sock->lock.Leave();
    // With a procedure, the record outlives this call and is freed through NtSockDelete. A failed
    // connect has cleared the procedure, so its socket is freed here.
    if (proc) proc(sock, SOCK_NOTIFY_DISCONNECTED, nullptr, &sock->userValue);
    else NtSockFree(sock);
}

static void NtSockDisconnect(HSock sock) {
    ASSERT(sock);
    NtSockClose(sock);
}

static void NtSockDelete(HSock sock) {
    if (sock->ioType != NT_SOCKET) {
        LogMsgA(LOG_ERROR, "NtSocketDelete %u %p", (unsigned)sock->ioType, (void*)sock->notifyProc);
        return;
    }
    NtSockFree(sock);
}

static void NtSockSetNotifyProc(HSock sock, SockNotifyProc notifyProc) {
    sock->lock.Enter();
    // A callback that has already copied the old pointer still runs the old procedure.
    sock->notifyProc = reinterpret_cast<void (*)()>(notifyProc);
    sock->lock.Leave();
}

// Sets the smallest block for a queued send. Values below NT_SOCK_SEND_BLOCK change nothing; with
// 8192, a queued send of 100 bytes gets room for 8192, which later sends fill.
static void NtSockSetMinSendBlock(HSock sock, uint32_t bytes) {
    sock->lock.Enter();
    sock->minSendBlock = bytes;
    sock->lock.Leave();
}

static void NtSockEnableNagle(HSock sock, bool enable) {
    sock->lock.Enter();
    if (sock->handle >= 0) {
        // The option is the inverse of the argument: enabling Nagle sets TCP_NODELAY to 0.
        int noDelay = !enable;
        setsockopt(sock->handle, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    }
    sock->lock.Leave();
}

void NtSockStartup() { NtSockListenStartup(); }

void NtSockShutdown() {
    NtSockProtocolCheckEmpty();
    NtSockListenShutdown();
    NtSockPollShutdown();
}

// Naming Op explicitly makes the compiler check the function against the slot's operation type
// before the cast erases it.
template <typename Op>
static ExeApiSlot NtSockSlot(Op op) {
    return reinterpret_cast<ExeApiSlot>(op);
}

void NtSockApiFill(ExeApi* api) {
    api->sockConnect = NtSockSlot<ExeSockConnectOp>(NtSockConnect);
    api->sockConnectCancel = NtSockSlot<ExeSockConnectCancelOp>(NtSockConnectCancel);
    api->sockSend = NtSockSlot<ExeSockSendOp>(NtSockSend);
    api->sockSendNotify = NtSockSlot<ExeSockSendNotifyOp>(NtSockSendNotify);
    api->sockDisconnect = NtSockSlot<ExeSockOp>(NtSockDisconnect);
    api->sockDelete = NtSockSlot<ExeSockOp>(NtSockDelete);
    api->sockSetNotifyProc = NtSockSlot<ExeSockSetNotifyProcOp>(NtSockSetNotifyProc);
    api->sockSetMinSendBlock = NtSockSlot<ExeSockSetMinSendBlockOp>(NtSockSetMinSendBlock);
    api->sockEnableNagle = NtSockSlot<ExeSockEnableNagleOp>(NtSockEnableNagle);
    api->listen = NtSockSlot<ExeListenOp>(NtSockListen);
    api->listenStop = NtSockSlot<ExeListenStopOp>(NtSockListenStop);
    api->listenSetBuffers = NtSockSlot<ExeListenSetBuffersOp>(NtSockListenSetBuffers);
}
