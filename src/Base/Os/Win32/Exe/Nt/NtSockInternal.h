// Inside the socket layer of the engine: the socket object, its operations, and what the
// socket files share. Sockets are non-blocking; a transfer that would block waits for the
// readiness thread ("NtPoll"), which finishes it and posts the completion to the port, so
// every result reaches the workers as a completion, as the engine expects.
//
// Lifetime: a socket's reference count is its outstanding operations (the connect or
// accept that made it, the read loop, the sends); reaching 0 closes the handle and sends
// kind 2. A new operation takes a reference only from a non-zero count, so a closing
// socket never comes back. Memory is freed by the readiness thread after the events it
// took before the socket closed, so a late event never touches freed memory.
//
// Lock order: the connect/listen lock, then the accepted-list lock, then a socket's lock.
// Notification procedures are called with no lock held.
#pragma once

#include <atomic>
#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Os/Win32/Exe/Nt/NtInternal.h"

struct NtSockConnectOp;
struct NtSockSendOp;

struct ExeSock : NtObject {
    CLink acceptLink;  // in the accepted list while unclaimed
    CLink freeLink;    // waiting for the readiness thread to free it
    uint32_t protocol;
    uint32_t held;  // bytes in buffer
    NtOp opRead;    // the read loop's one operation
    SockReadRecord readRecord;
    uint32_t minSendBlock;
    uint32_t createdMs;
    ExeAddr peerAddr;   // accepted sockets
    ExeListen* listen;  // the port an accepted socket came from
    // Under the lock: what waits for the readiness thread, and the watch it has.
    NtSockConnectOp* connectWait;
    NtSockSendOp* writeWait;
    uint8_t readWait;
    uint8_t connected;  // the connect and its initial data went through
    uint8_t buffer[SOCK_READ_BUFFER_BYTES];
};

struct NtSockConnectOp : NtOp {
    CLink connectLink;  // in s_connectList, by deadline
    uint32_t cancelId;
    ExeAddr remoteAddr;
    SockNotifyProc proc;
    void* param;
    uint32_t deadlineMs;
    uint32_t bytes;  // initial data, following the record
    uint32_t sent;
    uint8_t established;  // the connection is up; initial data may still be going out
    ExeSock* sock;
    std::atomic<int> error;  // why it failed (errno; the first reason found wins), 0 until then
};

struct NtSockSendOp : NtOp {
    uint32_t queuedMs;
    uint32_t capacity;  // copied bytes that fit after the record; 0 for a caller's buffer
    uint32_t written;   // bytes the system took so far
    SockSendRecord record;
};

struct ExeListen {
    CLink link;  // in s_listenList
    uint32_t localAddress;
    uint16_t port;
    int sock;
    SockNotifyProc proc;
    uint32_t sendBufferBytes;
    uint32_t receiveBufferBytes;
    bool closing;
    bool watched;
};

inline SockNotifyProc NtSockProc(ExeSock* sock) { return reinterpret_cast<SockNotifyProc>(sock->notifyProc); }

// Objects (NtSock.cpp). A new socket holds one reference, for the operation that made it.
ExeSock* NtSockNew(int fd);
// Takes one reference unless the count is 0 already (the socket is closing).
bool NtSockRefAdd(ExeSock* sock);
// Sets the buffer sizes that are not 0.
void NtSockSetBuffers(int fd, uint32_t sendBufferBytes, uint32_t receiveBufferBytes);
// The abortive close: the peer gets a reset; whatever waits on the readiness thread
// completes as failed. Any thread, any lock of the layer held or not.
void NtSockClose(ExeSock* sock);
// Frees the memory once no readiness event can refer to it (counter 10 - 1).
void NtSockFree(ExeSock* sock);
// Calls the socket's procedure, read under the lock, outside it; 0 without a procedure.
uint32_t NtSockNotify(ExeSock* sock, uint32_t kind, void* record);

// Data (NtSockData.cpp). Starting a read takes its own reference.
void NtSockReadStart(ExeSock* sock);
bool NtSockSend(HSock sock, const void* data, uint32_t bytes);
bool NtSockSendNotify(HSock sock, const void* buffer, uint32_t bytes, void* param);
// On the readiness thread: carries on every transfer that waits, renews the watch.
void NtSockOnReady(ExeSock* sock);
// Under the socket lock: watches for what still waits; a socket that cannot be watched
// is closed.
void NtSockWatch(ExeSock* sock);

// Connects (NtSockConnect.cpp). Under the socket lock, on the readiness thread: carries
// the connect on; false while it still waits.
bool NtSockConnectProgress(ExeSock* sock);
void NtSockConnect(uint32_t* cancelId, const ExeAddr* remoteAddr, SockNotifyProc notifyProc, uint32_t timeoutMs,
                   void* param, const void* initialData, uint32_t initialBytes, uint32_t localAddress,
                   uint16_t localPort, uint32_t sendBufferBytes, uint32_t receiveBufferBytes);
void NtSockConnectCancel(SockNotifyProc notifyProc, uint32_t cancelId);
// Notes why a connect fails (errno), for its log line; the first reason stays. Any thread.
void NtSockConnectFailed(NtSockConnectOp* op, int error);

// The readiness thread (NtSockPoll.cpp).
bool NtSockPollWatch(ExeSock* sock, uint32_t mask);
void NtSockPollForget(int fd);
void NtSockPollShutdown();
// Frees the socket after the readiness thread's current batch of events.
void NtSockPollFree(ExeSock* sock);

// "NtListen", pending connects, listening and accepting (NtSockListen.cpp).
void NtSockListenStartup();
void NtSockListenShutdown();
void NtSockConnectListAdd(NtSockConnectOp* op);
void NtSockConnectListRemove(NtSockConnectOp* op);
void NtSockConnectListCancel(SockNotifyProc notifyProc, uint32_t cancelId);
HListen NtSockListen(uint16_t port, SockNotifyProc notifyProc, uint32_t sendBufferBytes, uint32_t receiveBufferBytes,
                     uint32_t localAddress);
void NtSockListenStop(HListen port);
void NtSockListenSetBuffers(HListen port, uint32_t sendBufferBytes, uint32_t receiveBufferBytes);
// Takes an accepted socket off the accepted list (claimed, or closed).
void NtSockAcceptForget(ExeSock* sock);

// The protocol table (NtSockProtocol.cpp): a socket without a procedure names its
// protocol in its first bytes. Returns what the dispatch of the read returns.
uint32_t NtSockProtocolDispatch(ExeSock* sock);
// At shutdown: fails "NotifyProc" while entries are left.
void NtSockProtocolCheckEmpty();
