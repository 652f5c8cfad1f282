// The file layer's part of the engine, in its least form until asynchronous files come: no
// file is ever opened, so only the queued kinds can reach it, and they are started by
// posting them as finished.
#include "Base/Os/Win32/Exe/Nt/NtInternal.h"

void NtFileStartup() {}

void NtFileShutdown() {}

bool NtFileTransferComplete(NtOp*, uint32_t) { return true; }

void NtFileNotifyComplete(NtOp*) {}

void NtFileTruncateComplete(NtOp*) {}

void NtFileIssue(NtOp* op) {
    op->opType = op->opType == OP_QUEUED_FILE_READ ? OP_FILE_READ : OP_FILE_WRITE;
    NtPostCompletion(op, 0);
}

void NtFileDestroy(NtObject* object) { NtObjectFree(object); }
