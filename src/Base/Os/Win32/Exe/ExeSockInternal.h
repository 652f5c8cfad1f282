// Inside the executive: the signatures the socket layer gives its slots of the operation
// table (ExeInternal.h), shared by the front end (ExeSock.cpp) that calls them and the
// engine (Nt/NtSock*.cpp) that fills them; and the host lookup's part of the shutdown.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"

typedef void (*ExeSockConnectOp)(uint32_t* cancelId, const ExeAddr* remoteAddr, SockNotifyProc notifyProc,
                                 uint32_t timeoutMs, void* param, const void* initialData, uint32_t initialBytes,
                                 uint32_t localAddress, uint16_t localPort, uint32_t sendBufferBytes,
                                 uint32_t receiveBufferBytes);
typedef void (*ExeSockConnectCancelOp)(SockNotifyProc notifyProc, uint32_t cancelId);
typedef bool (*ExeSockSendOp)(HSock sock, const void* data, uint32_t bytes);
typedef bool (*ExeSockSendNotifyOp)(HSock sock, const void* buffer, uint32_t bytes, void* param);
typedef void (*ExeSockOp)(HSock sock);  // disconnect, delete
typedef void (*ExeSockSetNotifyProcOp)(HSock sock, SockNotifyProc notifyProc);
typedef void (*ExeSockSetMinSendBlockOp)(HSock sock, uint32_t bytes);
typedef void (*ExeSockEnableNagleOp)(HSock sock, bool enable);
typedef HListen (*ExeListenOp)(uint16_t port, SockNotifyProc notifyProc, uint32_t sendBufferBytes,
                               uint32_t receiveBufferBytes, uint32_t localAddress);
typedef void (*ExeListenStopOp)(HListen port);
typedef void (*ExeListenSetBuffersOp)(HListen port, uint32_t sendBufferBytes, uint32_t receiveBufferBytes);

namespace IExe {

// At process exit, after the timer service: ends the "ExeLookup" thread and completes every
// lookup still pending with count 0.
void LookupShutdown();

}  // namespace IExe
