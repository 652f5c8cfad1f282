// Inside the engine: the operation records queued on I/O objects and on the port, the I/O
// object header that files and sockets share, completion signals, and the in-order
// retirement that makes every file and socket operation complete in issue order. The file
// layer (NtFile.cpp) and the socket layer (NtSock.cpp) build on these and post their
// completions through NtPostCompletion; a worker then runs NtCompleteOp.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>

#include "Base/Rtl/List.h"
#include "Base/Rtl/Mem.h"
#include "Platform/Sync/Sync.h"

struct ExeApi;
struct NtObject;
struct ExeApi;

// Operation kinds. The queued kinds (OP_FILE_NOTIFY on) wait their turn: the worker that
// retires the operation before one of them starts it.
enum NtOpType : uint32_t {
    OP_SOCK_CONNECT = 0,
    OP_SOCK_WRITE = 1,
    OP_SOCK_READ = 2,
    OP_FILE_READ = 3,
    OP_FILE_WRITE = 4,
    OP_PROC = 5,
    OP_FILE_NOTIFY = 6,
    OP_FILE_TRUNCATE = 7,
    OP_QUEUED_SOCK_WRITE = 8,
    OP_QUEUED_FILE_WRITE = 9,
    OP_QUEUED_FILE_READ = 10,
    NT_OP_TYPES
};

enum NtIoType : uint32_t { NT_FILE = 0, NT_SOCKET = 1, NT_DELETED = 2, NT_IO_TYPES };

// The bytes argument of NtCompleteOp when a worker starts a queued operation itself.
constexpr uint32_t NT_START_QUEUED = 0xFFFFFFFF;

// Set when its operation retires; the last reference frees it.
struct NtSignal {
    std::atomic<uint32_t> refs;
    CSyncEvent event{true, false};
};

// The unit queued on an I/O object and on the port. The file and socket layers derive their
// records from it; a record is made by NtOpNew and freed by NtOpFree, so the fields a layer
// adds must need no destructor.
struct NtOp {
    // The transfer block of the system call it stands for.
    uint32_t status;  // 0, or the system error the transfer ended with
    uint32_t transferred;
    uint64_t offset;   // file position of a file transfer
    uint32_t opType;   // NtOpType
    uint32_t ioId;     // 0 when the operation does not count
    uint32_t notify;   // call the object's notification procedure when done
    uint32_t pending;  // 1 until the operation has finished
    NtSignal* signalComplete;
    CLink link;  // in the object's opList
    NtObject* object;
};

// A posted procedure (OP_PROC).
struct NtProcOp : NtOp {
    void (*proc)(void* param);
    void* param;
};

// The header of every file and socket object. The layer's own record derives from it, is
// made by NtObjectNew and freed by NtObjectFree, and adds no field that needs a destructor.
struct NtObject {
    CSyncCritSect lock;                          // opList, handle and the id counters
    uint32_t ioType;                             // NtIoType
    int handle;                                  // the file or socket descriptor
    void* userValue;                             // the owner's
    List<NtOp> opList{LINK_OFFSET(NtOp, link)};  // in issue order
    uint32_t completedId;
    uint32_t issuedId;
    std::atomic<uint32_t> refs;  // 1 for the owner plus one per outstanding operation
    void (*notifyProc)();        // the owner's; the layer gives it its own signature
};

// Records, zeroed. Fatal when memory runs out.
template <typename T>
T* NtOpNew(uint32_t opType) {
    T* op = new (MEM_ALLOC_ZERO(sizeof(T))) T{};
    op->opType = opType;
    return op;
}
void NtOpFree(NtOp* op);  // unlinks it from its object's opList
template <typename T>
T* NtObjectNew(uint32_t ioType) {
    T* object = new (MEM_ALLOC_ZERO(sizeof(T))) T{};
    object->ioType = ioType;
    object->handle = -1;
    object->refs.store(1);
    return object;
}
void NtObjectFree(NtObject* object);
// Drops one reference; the last one destroys the object by its layer.
void NtObjectRelease(NtObject* object);

// I/O ids: pre-incremented, wrapping from 0xFFFFFFFF to 1, never 0. An id is done once the
// completed-id counter has reached it (signed difference).
uint32_t NtIoIdNext(uint32_t id);
bool NtIoIdIsDone(NtObject* object, uint32_t id);

// Queues op at the end of the object's opList, pending, holding one object reference; a
// counted operation gets the next I/O id. Returns the id (0 when not counted).
uint32_t NtOpIssue(NtObject* object, NtOp* op, bool counted);

// The signal of the operation carrying id, created on demand, with one reference for the
// caller, who waits on its event and then releases it; null when the id is done already.
NtSignal* NtSignalForId(NtObject* object, uint32_t id);
void NtSignalRelease(NtSignal* signal);

// Hands a finished operation (or NT_START_QUEUED) to the workers. The engine must run.
void NtPostCompletion(NtOp* op, uint32_t bytes);
// The completion dispatch of one packet, on a worker: the kind's routine, then for the
// retiring kinds the in-order retirement.
void NtCompleteOp(NtOp* op, uint32_t bytes);
// The in-order retirement of op, for a transfer that its own caller completed (as
// NtCompleteOp does after a completion). Returns the queued operation that is now first,
// for the caller to hand to the workers, or null.
NtOp* NtRetireOp(NtOp* op);

// What the file layer does for the engine (NtFile.cpp).
void NtFileApiFill(ExeApi* api);  // slots fileOpen to fileSetLastWriteTime
void NtFileStartup();
void NtFileShutdown();
bool NtFileTransferComplete(NtOp* op, uint32_t bytes);  // false: a part of a split request
void NtFileNotifyComplete(NtOp* op);
void NtFileTruncateComplete(NtOp* op);
void NtFileIssue(NtOp* op);  // a queued read or write
void NtFileDestroy(NtObject* object);

// What the socket layer does for the engine (NtSock.cpp).
void NtSockApiFill(ExeApi* api);  // its slots of the operation table
void NtSockStartup();
void NtSockShutdown();
void NtSockConnectComplete(NtOp* op, uint32_t bytes);
void NtSockWriteComplete(NtOp* op, uint32_t bytes);
void NtSockReadComplete(NtOp* op, uint32_t bytes);
void NtSockIssueWrite(NtOp* op);  // a queued send
void NtSockDestroy(NtObject* object);
