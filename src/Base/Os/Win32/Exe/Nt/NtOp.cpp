// Operation records, I/O ids, completion signals and the completion dispatch with its
// in-order retirement: an operation that finishes before those issued ahead of it on the
// same object only clears its pending flag; the worker that retires the first one retires
// every finished one behind it and starts the queued one that follows.
#include "Base/Os/Win32/Exe/Nt/NtInternal.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

void NtOpFree(NtOp* op) {
    op->~NtOp();
    MemFree(op);
}

void NtObjectFree(NtObject* object) {
    object->~NtObject();
    MemFree(object);
}

void NtObjectRelease(NtObject* object) {
    if (object->refs.fetch_sub(1) != 1) return;
    switch (object->ioType) {
        case NT_FILE: NtFileDestroy(object); return;
        case NT_SOCKET: NtSockDestroy(object); return;
        default: LogMsgA(LOG_ERROR, "NtConnCompleteOp %p %u", (void*)object, (unsigned)object->ioType); return;
    }
}

uint32_t NtIoIdNext(uint32_t id) { return id == 0xFFFFFFFF ? 1 : id + 1; }

bool NtIoIdIsDone(NtObject* object, uint32_t id) {
    object->lock.Enter();
    bool done = (int32_t)(object->completedId - id) >= 0;
    object->lock.Leave();
    return done;
}

uint32_t NtOpIssue(NtObject* object, NtOp* op, bool counted) {
    object->lock.Enter();
    op->object = object;
    op->pending = 1;
    op->ioId = counted ? (object->issuedId = NtIoIdNext(object->issuedId)) : 0;
    object->opList.Link(op, LIST_LINK_BEFORE, nullptr);
    object->refs.fetch_add(1);
    uint32_t id = op->ioId;
    object->lock.Leave();
    return id;
}

NtSignal* NtSignalForId(NtObject* object, uint32_t id) {
    NtSignal* signal = nullptr;
    object->lock.Enter();
    for (NtOp* op = object->opList.Head(); op; op = object->opList.Next(op)) {
        if (op->ioId != id) continue;
        if (!op->signalComplete) {
            op->signalComplete = new NtSignal;
            op->signalComplete->refs.store(1);
        }
        signal = op->signalComplete;
        signal->refs.fetch_add(1);
        break;
    }
    object->lock.Leave();
    return signal;
}

void NtSignalRelease(NtSignal* signal) {
    if (signal->refs.fetch_sub(1) == 1) delete signal;
}

// Retires op and every finished operation behind it; returns the queued operation that is
// now first, for the caller to start, or null.
static NtOp* NtRetire(NtOp* op) {
    NtObject* object = op->object;
    NtOp* queuedNext = nullptr;
    object->lock.Enter();
    if (object->opList.Head() != op) {
        op->pending = 0;
        object->lock.Leave();
        return nullptr;
    }
    for (;;) {
        NtSignal* signal = op->signalComplete;
        op->signalComplete = nullptr;
        if (op->ioId) object->completedId = NtIoIdNext(object->completedId);
        NtOpFree(op);
        if (signal) {
            signal->event.Set();
            NtSignalRelease(signal);
        }
        NtOp* next = object->opList.Head();
        if (!next) break;
        if (next->pending) {
            if (next->opType >= OP_FILE_NOTIFY) queuedNext = next;
            break;
        }
        // Finished earlier, out of order: its reference is dropped here, never reaching 0
        // while the one of the operation this worker retires is still held.
        object->refs.fetch_sub(1);
        op = next;
    }
    object->lock.Leave();
    NtObjectRelease(object);
    return queuedNext;
}

NtOp* NtRetireOp(NtOp* op) { return NtRetire(op); }

void NtCompleteOp(NtOp* op, uint32_t bytes) {
    while (op) {
        uint32_t opType = op->opType;
        switch (opType) {
            case OP_SOCK_CONNECT: NtSockConnectComplete(op, bytes); return;
            case OP_SOCK_WRITE:
                ASSERT_TEXT(bytes != 0xFFFFFFFF, "bytes != (dword) -1");
                NtSockWriteComplete(op, bytes);
                break;
            case OP_SOCK_READ:
                ASSERT_TEXT(bytes != 0xFFFFFFFF, "bytes != (dword) -1");
                NtSockReadComplete(op, bytes);
                return;
            case OP_FILE_READ:
            case OP_FILE_WRITE:
                ASSERT_TEXT(bytes != 0xFFFFFFFF, "bytes != (dword) -1");
                if (!NtFileTransferComplete(op, bytes)) return;
                break;
            case OP_PROC: {
                NtProcOp* procOp = (NtProcOp*)op;
                procOp->proc(procOp->param);
                ASSERT_TEXT(!op->signalComplete, "!signalComplete");
                NtOpFree(op);
                return;
            }
            case OP_FILE_NOTIFY: NtFileNotifyComplete(op); break;
            case OP_FILE_TRUNCATE: NtFileTruncateComplete(op); break;
            case OP_QUEUED_SOCK_WRITE: NtSockIssueWrite(op); return;
            case OP_QUEUED_FILE_WRITE:
            case OP_QUEUED_FILE_READ: NtFileIssue(op); return;
            default: FATAL_SWITCH(opType);
        }
        op = NtRetire(op);
        bytes = NT_START_QUEUED;
    }
}
