// The socket layer's part of the engine, in its least form until sockets come: no socket
// is ever opened, so only the queued send can reach it, and it is started by posting it
// as finished.
#include "Base/Os/Win32/Exe/Nt/NtInternal.h"

void NtSockStartup() {}

void NtSockShutdown() {}

void NtSockConnectComplete(NtOp*, uint32_t) {}

void NtSockWriteComplete(NtOp*, uint32_t) {}

void NtSockReadComplete(NtOp*, uint32_t) {}

void NtSockIssueWrite(NtOp* op) {
    op->opType = OP_SOCK_WRITE;
    NtPostCompletion(op, 0);
}

void NtSockDestroy(NtObject* object) { NtObjectFree(object); }
