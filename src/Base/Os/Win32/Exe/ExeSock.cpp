// The front end of the socket layer: each call goes through its slot of the operation
// table, which the engine's socket layer filled before main.
#include "Base/Os/Win32/Exe/ExeSock.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeSockInternal.h"

// Forwards connects, sends, listens and socket settings to whichever implementation sits in the
// operation table, keeping no state of its own. The slots share one generic type, so this helper
// casts each back to the signature its caller names from ExeSockInternal.h. Only the two calls
// that create something, connect and listen, start the engine first; the rest work on a handle or
// cancel id obtained earlier.
template <typename Op>
static Op ExeSockSlot(ExeApiSlot slot) {
    // Nothing checks this cast: a slot's typedef, the function stored in it and the call here must
    // change together, or the call is undefined behaviour.
    return reinterpret_cast<Op>(slot);
}

void IoSockConnect(uint32_t* cancelId, const ExeAddr* remoteAddr, SockNotifyProc notifyProc, uint32_t timeoutMs,
                   void* param, const void* initialData, uint32_t initialBytes, uint32_t localAddress,
                   uint16_t localPort, uint32_t sendBufferBytes, uint32_t receiveBufferBytes) {
    // Must come before the slot call, as a connect may be the first use of the engine.
    ExeIoStart();
    ExeSockSlot<ExeSockConnectOp>(IExe::Api().sockConnect)(cancelId, remoteAddr, notifyProc, timeoutMs, param,
                                                           initialData, initialBytes, localAddress, localPort,
                                                           sendBufferBytes, receiveBufferBytes);
}

// Does not start the engine: without an earlier connect there is nothing to cancel.
void IoSockConnectCancel(SockNotifyProc notifyProc, uint32_t cancelId) {
    ExeSockSlot<ExeSockConnectCancelOp>(IExe::Api().sockConnectCancel)(notifyProc, cancelId);
}

bool IoSockSend(HSock sock, const void* data, uint32_t bytes) {
    return ExeSockSlot<ExeSockSendOp>(IExe::Api().sockSend)(sock, data, bytes);
}

bool IoSockSendNotify(HSock sock, const void* buffer, uint32_t bytes, void* param) {
    return ExeSockSlot<ExeSockSendNotifyOp>(IExe::Api().sockSendNotify)(sock, buffer, bytes, param);
}

void IoSockDisconnect(HSock sock) { ExeSockSlot<ExeSockOp>(IExe::Api().sockDisconnect)(sock); }

// Shares its signature type with disconnect, so the compiler would not notice the two slots being
// swapped.
void IoSockDelete(HSock sock) { ExeSockSlot<ExeSockOp>(IExe::Api().sockDelete)(sock); }

void IoSockSetNotifyProc(HSock sock, SockNotifyProc notifyProc) {
    ExeSockSlot<ExeSockSetNotifyProcOp>(IExe::Api().sockSetNotifyProc)(sock, notifyProc);
}

void IoSockSetMinSendBlock(HSock sock, uint32_t bytes) {
    ExeSockSlot<ExeSockSetMinSendBlockOp>(IExe::Api().sockSetMinSendBlock)(sock, bytes);
}

void IoSockEnableNagle(HSock sock, bool enable) {
    ExeSockSlot<ExeSockEnableNagleOp>(IExe::Api().sockEnableNagle)(sock, enable);
}

HListen IoListen(uint16_t port, SockNotifyProc notifyProc, uint32_t sendBufferBytes, uint32_t receiveBufferBytes,
                 uint32_t localAddress) {
    ExeIoStart();
    // localAddress comes last here but before the buffer sizes in a connect; all are uint32_t, so
    // a mix-up still compiles.
    return ExeSockSlot<ExeListenOp>(IExe::Api().listen)(port, notifyProc, sendBufferBytes, receiveBufferBytes,
                                                        localAddress);
}

void IoListenStop(HListen port) { ExeSockSlot<ExeListenStopOp>(IExe::Api().listenStop)(port); }

void IoListenSetBuffers(HListen port, uint32_t sendBufferBytes, uint32_t receiveBufferBytes) {
    ExeSockSlot<ExeListenSetBuffersOp>(IExe::Api().listenSetBuffers)(port, sendBufferBytes, receiveBufferBytes);
}
