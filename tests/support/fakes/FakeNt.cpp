// The file and socket layers of the engine in their least form, for tests of the
// operation machinery (NtOp.cpp): transfers report finished, queued operations are
// started by completing them at once, objects are freed when their last reference goes.
#include "Base/Os/Win32/Exe/Nt/NtInternal.h"

bool NtFileTransferComplete(NtOp*, uint32_t) { return true; }
void NtFileNotifyComplete(NtOp*) {}
void NtFileTruncateComplete(NtOp*) {}
void NtFileIssue(NtOp* op) {
    op->opType = op->opType == OP_QUEUED_FILE_READ ? OP_FILE_READ : OP_FILE_WRITE;
    NtCompleteOp(op, 0);
}
void NtFileDestroy(NtObject* object) { NtObjectFree(object); }

void NtSockConnectComplete(NtOp*, uint32_t) {}
void NtSockWriteComplete(NtOp*, uint32_t) {}
void NtSockReadComplete(NtOp*, uint32_t) {}
void NtSockIssueWrite(NtOp* op) {
    op->opType = OP_SOCK_WRITE;
    NtCompleteOp(op, 0);
}
void NtSockDestroy(NtObject* object) { NtObjectFree(object); }
