// Positioned file transfers on a small pool of I/O threads, standing in for overlapped
// file I/O. A transfer is queued on a serial queue (one per open file): the queue's
// transfers run one after another in the order they were queued, so one file's writes and
// reads reach the disk in issue order and their done calls come in that order too;
// different queues run in parallel. The done call runs on the pool thread and may queue
// more work. System errors come back as AIO_ERROR_* classes; the pool never retries a
// shortage itself (the caller decides) but does restart an interrupted call.
// A transfer may also run on the caller's own thread when its queue is idle (AioRunNow),
// which saves two thread switches for a caller that would wait for it anyway.
// Not here: opening files, flushing or truncating them (the caller does those itself),
// cancelling a queued transfer, and waiting for a transfer (the done call signals).
#pragma once

#include <cstdint>

struct AioQueue;
typedef AioQueue* HAioQueue;

enum AioKind : uint32_t { AIO_READ = 0, AIO_WRITE = 1, AIO_KINDS };

// Result classes of a transfer.
enum AioError : uint32_t {
    AIO_OK = 0,              // transferred is the byte count moved; a read below `bytes` met the end of file
    AIO_ERROR_SHORTAGE = 1,  // the system lacked memory or buffers: the same transfer may succeed later
    AIO_ERROR_DISK = 2,      // anything else; systemError holds the system's number for the log
    AIO_ERRORS
};

struct AioJob {
    // Set by the caller.
    int fd;
    uint32_t kind;  // AioKind
    void* buffer;
    uint32_t bytes;
    uint64_t offset;
    void (*done)(AioJob* job);  // on a pool thread, once the transfer has ended
    void* user;                 // the caller's
    // Set by the pool before done is called.
    uint32_t transferred;
    uint32_t error;  // AioError
    int systemError;
    AioJob* next;  // the queue's link
};

// Queues are made and destroyed by their owner; a queue is destroyed only when none of
// its transfers is queued or running. Any thread.
HAioQueue AioQueueCreate();
void AioQueueDestroy(HAioQueue queue);

// Queues job behind the queue's earlier ones; starts the pool on first use. The job must
// stay untouched until its done call. Any thread, also a done call; never blocks for long.
void AioSubmit(HAioQueue queue, AioJob* job);

// Runs job on the calling thread when its queue has nothing queued or running: the queue's
// later transfers wait for it as for any other, and it returns true with the job's results
// set, its done call not made (the caller goes on from the results). False, with nothing
// done, when the queue is busy. Any thread but a done call.
bool AioRunNow(HAioQueue queue, AioJob* job);

// Ends the pool's threads once every queue is idle; a later AioSubmit starts them again.
// Not from a done call.
void AioShutdown();
