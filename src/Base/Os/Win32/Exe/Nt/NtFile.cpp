// The file layer of the engine: file objects over descriptors, their transfers on the I/O
// pool (Platform/Aio), truncations and queued notifications, all retired in issue order by
// the operation machinery of NtOp.cpp.
//
// A transfer runs on the file's serial queue of the pool, so one file's transfers reach
// the disk in the order they were started. Its completion is posted to the port, and a
// file has at most one transfer completion with the workers at a time (the next one is
// posted when the previous has notified), so notifications come in that order too even
// though several workers take packets. Flushes and truncations run on the worker that
// starts them: they are queued kinds, started only when everything before them retired,
// and writes issued after a truncation are held until it is done.
//
// Sharing modes are flock locks: read-write opens take the file exclusively, read-only
// opens share it with other readers. A descriptor stays open after IoFileClose until the
// last transfer using it has ended, because a closed descriptor's number is reused at once.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/ExeTimer.h"
#include "Base/Os/Win32/Exe/IoFile.h"
#include "Base/Os/Win32/Exe/IoFileInternal.h"
#include "Base/Os/Win32/Exe/Nt/NtInternal.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Platform/Aio/Aio.h"

// A request that meets a resource shortage is moved in parts of at most this size.
constexpr uint32_t NT_FILE_PART_BYTES = 0x400000;
constexpr uint32_t NT_FILE_SHORTAGE_SLEEP_MS = 10;
constexpr uint32_t NT_FILE_RETRY_BUSY_MS = 10;
constexpr uint32_t NT_FILE_SHUTDOWN_STEP_MS = 10;
// The alignment O_DIRECT needs on every device this program meets; 512-byte devices
// accept it too.
constexpr uint32_t NT_FILE_DIRECT_SECTOR = 4096;
constexpr uint32_t NT_FILE_BUFFERED_SECTOR = 512;
// File times count 100 ns from 1601-01-01; the system's from 1970-01-01.
constexpr uint64_t NT_FILE_UNIX_EPOCH = 116444736000000000ull;

struct NtFileOp;

struct IoFileObj : NtObject {
    int fd;                   // open until the owner closed the file and no operation needs it any more
    uint32_t queueWrites;     // truncations not yet completed
    uint32_t sectorSizeMask;  // sector size - 1 for unbuffered files, else 0
    CLink pendLink;           // in the retry list
    CLink openLink;           // in the open-file list
    HAioQueue aio;
    uint32_t fdUsers;  // operations that will still use fd
    bool closing;      // the owner closed it; fd waits for fdUsers
    uint64_t closeSize;
    NtFileOp* doneHead;  // transfers finished while another one's completion was with the workers
    NtFileOp* doneTail;
    bool completing;  // a transfer completion of this file is with the workers
    char16_t path[PATH_MAX_CHARS];
};

// OP_FILE_READ, OP_FILE_WRITE and their held forms.
struct NtFileOp : NtOp {
    AioJob job;
    CSyncEvent* event;  // synchronous transfers: set when the transfer has ended
    uint8_t* buffer;
    uint32_t bytes;
    uint32_t done;       // bytes moved so far
    uint32_t partBytes;  // 0: the rest at once; else the most one part moves (after a shortage)
    NtFileOp* doneNext;
    IoFileNotify record;
};

// OP_FILE_TRUNCATE and OP_FILE_NOTIFY.
struct NtFileOrderOp : NtOp {
    uint64_t size;
    IoFileNotify record;
};

static CSyncCritSect s_fileListLock;  // the two lists below
static List<IoFileObj> s_openFiles{LINK_OFFSET(IoFileObj, openLink)};
static List<IoFileObj> s_retryFiles{LINK_OFFSET(IoFileObj, pendLink)};
static std::atomic<int32_t> s_inProgress;  // queued notifications and truncations not yet done
static ExeTimer* s_retryTimer;

static IoFileObj* NtFileOf(NtOp* op) { return (IoFileObj*)op->object; }

static bool NtFileIsRead(const NtOp* op) { return op->opType == OP_FILE_READ || op->opType == OP_QUEUED_FILE_READ; }

static void NtFileCheck(IoFileObj* file) {
    ASSERT_TEXT(file->ioType == NT_FILE, "file->ioType == NT_FILE");
    ASSERT_TEXT(file->handle != -1, "file->fileHandle != INVALID_HANDLE_VALUE");
}

// Under the file lock, by whoever ends the last use of a closed file's descriptor.
static void NtFileCloseDescriptor(IoFileObj* file) {
    if (file->closeSize != IO_FILE_DONT_TRUNCATE && ftruncate(file->fd, (off_t)file->closeSize) != 0)
        LogMsg(LOG_ERROR, u"IoFileClose %s: size not set (%d)", file->path, errno);
    close(file->fd);
    file->fd = -1;
}

static void NtFileFdUseEnded(IoFileObj* file) {
    ASSERT(file->fdUsers);
    if (!--file->fdUsers && file->closing && file->fd >= 0) NtFileCloseDescriptor(file);
}

// Transfers ------------------------------------------------------------------------

static void NtFileJobDone(AioJob* job);

static void NtFileSubmit(NtFileOp* op) {
    uint32_t left = op->bytes - op->done;
    AioJob* job = &op->job;
    job->fd = NtFileOf(op)->fd;
    job->kind = NtFileIsRead(op) ? AIO_READ : AIO_WRITE;
    job->buffer = op->buffer + op->done;
    job->bytes = op->partBytes && left > op->partBytes ? op->partBytes : left;
    job->offset = op->offset + op->done;
    job->done = NtFileJobDone;
    job->user = op;
    AioSubmit(NtFileOf(op)->aio, job);
}

void NtFileIssue(NtOp* op) {
    IoFileObj* file = NtFileOf(op);
    file->lock.Enter();
    if (op->opType == OP_QUEUED_FILE_READ) op->opType = OP_FILE_READ;
    else if (op->opType == OP_QUEUED_FILE_WRITE) op->opType = OP_FILE_WRITE;
    file->lock.Leave();
    NtFileSubmit((NtFileOp*)op);
}

// On the pool thread: a shortage. The request goes on in parts; a synchronous one tries
// again after a pause (its caller waits anyway), an asynchronous one is held and started
// again by the retry timer, or by the worker that retires the operation before it.
static void NtFileShortage(NtFileOp* op) {
    IoFileObj* file = NtFileOf(op);
    if (!op->partBytes && op->bytes - op->done > NT_FILE_PART_BYTES) op->partBytes = NT_FILE_PART_BYTES;
    if (op->event) {
        std::this_thread::sleep_for(std::chrono::milliseconds(NT_FILE_SHORTAGE_SLEEP_MS));
        NtFileSubmit(op);
        return;
    }
    file->lock.Enter();
    op->opType = NtFileIsRead(op) ? OP_QUEUED_FILE_READ : OP_QUEUED_FILE_WRITE;
    bool retryNow = file->opList.Head() == op;
    if (retryNow) {
        s_fileListLock.Enter();
        if (!file->pendLink.IsLinked()) s_retryFiles.Link(file, LIST_LINK_BEFORE, nullptr);
        s_fileListLock.Leave();
    }
    file->lock.Leave();
    if (retryNow) ExeTimerSet(s_retryTimer, 0, EXE_TIMER_SET_EARLIER);
}

// On the pool thread: the transfer has ended. Its completion goes to the workers unless
// another of this file's is with them; then it waits its turn.
static void NtFileTransferEnded(NtFileOp* op) {
    IoFileObj* file = NtFileOf(op);
    CSyncEvent* event = op->event;
    file->lock.Enter();
    NtFileFdUseEnded(file);
    bool post = !file->completing;
    if (post) {
        file->completing = true;
    } else {
        op->doneNext = nullptr;
        if (file->doneTail) file->doneTail->doneNext = op;
        else file->doneHead = op;
        file->doneTail = op;
    }
    file->lock.Leave();
    if (event) event->Set();  // the caller closes it: op->event is not read again
    if (post) NtPostCompletion(op, op->done);
}

static void NtFileJobDone(AioJob* job) {
    NtFileOp* op = (NtFileOp*)job->user;
    const char* kind = NtFileIsRead(op) ? "read" : "write";
    if (job->error == AIO_ERROR_SHORTAGE) {
        NtFileShortage(op);
        return;
    }
    if (job->error != AIO_OK) ExeFatalError("Disk %s failed %u", kind, (unsigned)job->systemError);
    op->done += job->transferred;
    if (op->done < op->bytes && job->transferred == job->bytes) {  // a whole part: on to the next
        NtFileSubmit(op);
        return;
    }
    NtFileTransferEnded(op);
}

bool NtFileTransferComplete(NtOp* ntOp, uint32_t bytes) {
    NtFileOp* op = (NtFileOp*)ntOp;
    IoFileObj* file = NtFileOf(op);
    bool read = NtFileIsRead(op);
    if (bytes < op->bytes) {
        // Only an unbuffered file may end inside a sector; anywhere else the disk lost data.
        if (!file->sectorSizeMask) {
            // Which file and where, for whoever reads the crash report.
            LogMsg(LOG_ERROR, u"%s: %u of %u bytes at %llu moved", file->path, (unsigned)bytes, (unsigned)op->bytes,
                   (unsigned long long)op->offset);
            ExeFatalError("Disk %s failed", read ? "read" : "write");
        }
        if (read) MemZero(op->buffer + bytes, op->bytes - bytes);
    }
    if (op->notify) {
        op->notify = 0;
        ((IoFileNotifyProc)file->notifyProc)(file, read ? IO_FILE_NOTIFY_READ : IO_FILE_NOTIFY_WRITE, &op->record,
                                             &file->userValue);
    }
    IExe::PerfCounterAdd(read ? IOPERF_FILE_READ_BYTES : IOPERF_FILE_WRITE_BYTES, -(int32_t)op->bytes);
    file->lock.Enter();
    NtFileOp* next = file->doneHead;
    if (next) {
        file->doneHead = next->doneNext;
        if (!file->doneHead) file->doneTail = nullptr;
    } else {
        file->completing = false;
    }
    file->lock.Leave();
    if (next) NtPostCompletion(next, next->done);
    return true;
}

// On the caller's thread: a synchronous transfer of at most one part, moved at once when
// the file's pool queue is idle, and then completed and retired here too when no other
// completion of the file is with the workers: a caller that waits anyway saves the trips
// to a pool thread and a worker. Transfers issued after it queue behind it on the pool as
// they would behind any, and retirement keeps its order. False when it did not run (the
// queue was busy, or the system was short of memory): the caller queues it as usual.
static bool NtFileRunHere(NtFileOp* op) {
    IoFileObj* file = NtFileOf(op);
    AioJob* job = &op->job;
    job->fd = file->fd;
    job->kind = NtFileIsRead(op) ? AIO_READ : AIO_WRITE;
    job->buffer = op->buffer;
    job->bytes = op->bytes;
    job->offset = op->offset;
    job->done = nullptr;
    job->user = op;
    if (!AioRunNow(file->aio, job)) return false;
    if (job->error == AIO_ERROR_SHORTAGE) return false;  // nothing counts as moved: it runs again queued
    if (job->error != AIO_OK) ExeFatalError("Disk %s failed %u", NtFileIsRead(op) ? "read" : "write", (unsigned)job->systemError);
    op->done = job->transferred;  // less than asked only at the end of the file: the completion judges that
    file->lock.Enter();
    NtFileFdUseEnded(file);
    bool here = !file->completing;
    if (here) {
        file->completing = true;
    } else {
        op->doneNext = nullptr;
        if (file->doneTail) file->doneTail->doneNext = op;
        else file->doneHead = op;
        file->doneTail = op;
    }
    file->lock.Leave();
    // Queued behind a completion with the workers, the op is theirs now.
    if (here && NtFileTransferComplete(op, op->done)) {
        if (NtOp* next = NtRetireOp(op)) NtPostCompletion(next, NT_START_QUEUED);  // the workers start it
    }
    return true;
}

static uint32_t NtFileTransfer(HIoFile file, uint32_t opType, void* buffer, uint64_t offset, uint32_t bytes,
                               uint32_t flags, void* param) {
    NtFileCheck(file);
    ASSERT_TEXT((flags & (IO_FILE_RW_NOTIFY | IO_FILE_RW_SYNC)) != (IO_FILE_RW_NOTIFY | IO_FILE_RW_SYNC),
                "(flags & (IO_FILE_RW_NOTIFY|IO_FILE_RW_SYNC)) != (IO_FILE_RW_NOTIFY|IO_FILE_RW_SYNC)");
    ASSERT_TEXT(!(offset & file->sectorSizeMask), "! (offset & file->sectorSizeMask)");
    ASSERT_TEXT(!(bytes & file->sectorSizeMask), "! (bytes & file->sectorSizeMask)");
    ASSERT_TEXT(!((uintptr_t)buffer & file->sectorSizeMask), "! ((unsigned_ptr) buffer & file->sectorSizeMask)");
    NtFileOp* op = NtOpNew<NtFileOp>(opType);
    op->offset = offset;
    const bool sync = flags & IO_FILE_RW_SYNC;
    op->notify = (flags & IO_FILE_RW_NOTIFY) ? 1 : 0;
    op->buffer = (uint8_t*)buffer;
    op->bytes = bytes;
    op->record.param = param;
    op->record.offset = offset;
    op->record.buffer = buffer;
    op->record.bytes = bytes;
    IExe::PerfCounterAdd(opType == OP_FILE_READ ? IOPERF_FILE_READ_BYTES : IOPERF_FILE_WRITE_BYTES, (int32_t)bytes);
    file->lock.Enter();
    uint32_t id = NtOpIssue(file, op, true);
    op->record.ioId = id;
    ++file->fdUsers;
    bool hold = opType == OP_FILE_WRITE && file->queueWrites;
    if (hold) {
        ASSERT_TEXT(!file->queueWrites || !sync, "!file->queueWrites || !op->overlapped.hEvent");
        op->opType = OP_QUEUED_FILE_WRITE;  // the truncation before it issues it
    }
    file->lock.Leave();
    // From here op may retire at any moment: only the locals are used, except by the
    // synchronous caller, whose op lives until its event is set or it ran it here. A held
    // write is issued by another thread and is never synchronous: it is not touched again.
    if (hold) return id;
    if (sync && bytes <= NT_FILE_PART_BYTES && NtFileRunHere(op)) return id;
    CSyncEvent* event = nullptr;
    if (sync) {
        event = new CSyncEvent(true, false);
        op->event = event;  // before the op is submitted, which hands it to the pool threads
    }
    NtFileSubmit(op);
    if (event) {
        event->Wait(SYNC_WAIT_INFINITE);
        delete event;
    }
    return id;
}

static uint32_t NtFileRead(HIoFile file, void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags, void* param) {
    return NtFileTransfer(file, OP_FILE_READ, buffer, offset, bytes, flags, param);
}

static uint32_t NtFileWrite(HIoFile file, const void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags,
                            void* param) {
    return NtFileTransfer(file, OP_FILE_WRITE, (void*)buffer, offset, bytes, flags, param);
}

// The retry timer: starts the first held operation of the first file waiting for it.
static uint32_t NtFileRetryProc(void*) {
    if (!s_fileListLock.TryEnter()) return NT_FILE_RETRY_BUSY_MS;
    IoFileObj* file = s_retryFiles.Head();
    if (file) s_retryFiles.Unlink(file);
    s_fileListLock.Leave();
    if (!file) return EXE_TIMER_NEVER;
    file->lock.Enter();
    NtOp* head = file->opList.Head();
    ASSERT_TEXT(head, "file->opList.Head()");
    ASSERT_TEXT(head->opType == OP_QUEUED_FILE_READ || head->opType == OP_QUEUED_FILE_WRITE,
                "head->opType == OP_QUEUED_FILE_READ || head->opType == OP_QUEUED_FILE_WRITE");
    file->lock.Leave();
    NtFileIssue(head);
    return 0;
}

// Truncations and queued notifications --------------------------------------------

// Queues an ordering operation; the first one of the list starts at once, any other when
// the operation before it retires.
static uint32_t NtFileQueueOrderOp(IoFileObj* file, NtFileOrderOp* op) {
    s_inProgress.fetch_add(1);
    file->lock.Enter();
    uint32_t id = NtOpIssue(file, op, true);
    op->record.ioId = id;
    bool first = file->opList.Head() == op;
    file->lock.Leave();
    if (first) NtPostCompletion(op, 0);
    return id;
}

static uint32_t NtFileTruncate(HIoFile file, bool notify, uint64_t size, void* param) {
    NtFileCheck(file);
    ASSERT_TEXT(size == IO_FILE_DONT_TRUNCATE || !(size & file->sectorSizeMask),
                "(truncateSize == IO_FILE_DONT_TRUNCATE) || !(truncateSize & file->sectorSizeMask)");
    NtFileOrderOp* op = NtOpNew<NtFileOrderOp>(OP_FILE_TRUNCATE);
    op->notify = notify;
    op->size = size;
    op->record.param = param;
    op->record.offset = size;
    file->lock.Enter();
    ++file->queueWrites;
    ++file->fdUsers;
    uint32_t id = NtFileQueueOrderOp(file, op);
    file->lock.Leave();
    return id;
}

void NtFileTruncateComplete(NtOp* ntOp) {
    NtFileOrderOp* op = (NtFileOrderOp*)ntOp;
    IoFileObj* file = NtFileOf(op);
    errno = 0;
    op->record.error = fsync(file->fd) == 0 ? IO_ERROR_NONE : ExeIoErrorFromWin32();
    if (op->size != IO_FILE_DONT_TRUNCATE && ftruncate(file->fd, (off_t)op->size) != 0)
        LogMsg(LOG_ERROR, u"IoFileTruncate %s: size not set (%d)", file->path, errno);
    // The writes held behind this truncation go out now, up to the next truncation.
    file->lock.Enter();
    --file->queueWrites;
    NtFileFdUseEnded(file);
    for (NtOp* next = file->opList.Next(op); next && next->opType != OP_FILE_TRUNCATE; next = file->opList.Next(next)) {
        if (next->opType != OP_QUEUED_FILE_WRITE || !next->pending) continue;
        next->opType = OP_FILE_WRITE;
        NtFileSubmit((NtFileOp*)next);
    }
    file->lock.Leave();
    if (op->notify) {
        op->notify = 0;
        ((IoFileNotifyProc)file->notifyProc)(file, IO_FILE_NOTIFY_TRUNCATE, &op->record, &file->userValue);
    }
    s_inProgress.fetch_sub(1);
}

static uint32_t NtFileQueueNotify(HIoFile file, bool notify, void* param) {
    ASSERT_TEXT(file->ioType == NT_FILE, "file->ioType == NT_FILE");
    NtFileOrderOp* op = NtOpNew<NtFileOrderOp>(OP_FILE_NOTIFY);
    op->notify = notify;
    op->record.param = param;
    return NtFileQueueOrderOp(file, op);
}

void NtFileNotifyComplete(NtOp* ntOp) {
    NtFileOrderOp* op = (NtFileOrderOp*)ntOp;
    IoFileObj* file = NtFileOf(op);
    if (op->notify) {
        op->notify = 0;
        ((IoFileNotifyProc)file->notifyProc)(file, IO_FILE_NOTIFY_QUEUED, &op->record, &file->userValue);
    }
    s_inProgress.fetch_sub(1);
}

static bool NtFileWait(HIoFile file, uint32_t ioId, uint32_t waitMs) {
    NtFileCheck(file);
    if (NtIoIdIsDone(file, ioId)) return true;
    if (!waitMs) return false;
    NtSignal* signal = NtSignalForId(file, ioId);
    if (!signal) return true;
    bool done = signal->event.Wait(waitMs);
    NtSignalRelease(signal);
    return done;
}

// Open and close ---------------------------------------------------------------------

// One attempt: the descriptor with its sharing lock, or -1 with errno set.
static int NtFileOpenDescriptor(const char* native, uint32_t access, uint32_t share, uint32_t disposition,
                                bool unbuffered, bool* direct) {
    int flags = O_CLOEXEC;
    if ((access & IO_FILE_ACCESS_READ) && (access & IO_FILE_ACCESS_WRITE)) flags |= O_RDWR;
    else if (access & IO_FILE_ACCESS_WRITE) flags |= O_WRONLY;
    else flags |= O_RDONLY;
    switch (disposition) {
        case IO_FILE_DISPOSITION_CREATE_NEW: flags |= O_CREAT | O_EXCL; break;
        case IO_FILE_DISPOSITION_CREATE_ALWAYS:
        case IO_FILE_DISPOSITION_OPEN_ALWAYS: flags |= O_CREAT; break;
        default: break;
    }
    *direct = false;
    int fd = -1;
    if (unbuffered) {
        fd = open(native, flags | O_DIRECT, 0666);  // the umask decides the permissions
        *direct = fd >= 0;
        if (fd < 0 && errno != EINVAL) return -1;  // EINVAL: the file system takes no O_DIRECT
    }
    if (fd < 0) fd = open(native, flags, 0666);
    if (fd < 0) return -1;
    // Others may share what this open allows them: nothing when it writes or shares nothing.
    int lock = (share & IO_FILE_SHARE_WRITE)                                        ? 0
               : ((access & IO_FILE_ACCESS_WRITE) || !(share & IO_FILE_SHARE_READ)) ? LOCK_EX
                                                                                    : LOCK_SH;
    if (lock && flock(fd, lock | LOCK_NB) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    // Truncating only now: a file someone else holds must not lose its contents.
    bool truncate =
        disposition == IO_FILE_DISPOSITION_CREATE_ALWAYS || disposition == IO_FILE_DISPOSITION_TRUNCATE_EXISTING;
    if (truncate && ftruncate(fd, 0) != 0) {
        int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

static uint32_t NtFileErrorOf(int err) {
    errno = err;
    return ExeIoErrorFromWin32();
}

// Makes the file object for an open descriptor; null (descriptor closed) when it is no
// regular file or its size cannot be read.
static IoFileObj* NtFileAttach(int fd, bool direct, bool unbuffered, const char16_t* fullPath,
                               IoFileNotifyProc notifyProc, uint32_t* error, void* userValue, uint64_t* size,
                               uint64_t* lastWriteTime) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
        *error = NtFileErrorOf(errno);
        close(fd);
        return nullptr;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = IO_ERROR_NOT_FOUND;
        close(fd);
        return nullptr;
    }
    IoFileObj* file = NtObjectNew<IoFileObj>(NT_FILE);
    file->handle = fd;
    file->fd = fd;
    file->userValue = userValue;
    file->notifyProc = (void (*)())notifyProc;
    file->closeSize = IO_FILE_DONT_TRUNCATE;
    StrCopy(file->path, fullPath, arrsize(file->path));
    if (unbuffered) {
        uint32_t sectorSize = direct ? NT_FILE_DIRECT_SECTOR : NT_FILE_BUFFERED_SECTOR;
        ASSERT_TEXT(sectorSize && !(sectorSize & (sectorSize - 1)), "MathIsPow2(sectorSize)");
        file->sectorSizeMask = sectorSize - 1;
    }
    file->aio = AioQueueCreate();
    IExe::PerfCounterAdd(IOPERF_FILE_OBJECTS, 1);
    s_fileListLock.Enter();
    s_openFiles.Link(file, LIST_LINK_BEFORE, nullptr);
    s_fileListLock.Leave();
    if (size) *size = (uint64_t)st.st_size;
    if (lastWriteTime) {
        int64_t units = (int64_t)st.st_mtim.tv_sec * 10000000 + st.st_mtim.tv_nsec / 100;
        *lastWriteTime = (uint64_t)(units + (int64_t)NT_FILE_UNIX_EPOCH);
    }
    return file;
}

static HIoFile NtFileOpenWin32(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error, uint32_t access,
                               uint32_t share, uint32_t disposition, uint32_t attributes, void* userValue,
                               uint64_t* size, uint64_t* lastWriteTime) {
    char native[PATH_MAX_CHARS * 3];
    if (!PathToNative(fullPath, native, sizeof(native))) {
        *error = IO_ERROR_PATH;
        return nullptr;
    }
    bool unbuffered = attributes & IO_FILE_ATTRIBUTE_UNBUFFERED;
    bool direct;
    int fd = NtFileOpenDescriptor(native, access, share, disposition, unbuffered, &direct);
    if (fd < 0) {
        *error = NtFileErrorOf(errno);
        return nullptr;
    }
    *error = IO_ERROR_NONE;
    return NtFileAttach(fd, direct, unbuffered, fullPath, notifyProc, error, userValue, size, lastWriteTime);
}

static HIoFile NtFileOpen(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error, uint32_t flags,
                          void* userValue, uint64_t* size, uint64_t* lastWriteTime) {
    constexpr uint32_t FLAGS = IO_FILE_OPEN_WRITABLE | IO_FILE_OPEN_READ_ONLY;
    ASSERT_TEXT((flags & FLAGS) != FLAGS, "(flags & FLAGS) != FLAGS");
    char native[PATH_MAX_CHARS * 3];
    if (!PathToNative(fullPath, native, sizeof(native))) {
        *error = IO_ERROR_PATH;
        return nullptr;
    }
    bool unbuffered = flags & IO_FILE_OPEN_UNBUFFERED;
    bool direct = false;
    int fd = -1;
    if (flags & IO_FILE_OPEN_READ_ONLY) {
        *error = IO_ERROR_SHARING;
    } else {
        bool create = (flags & IO_FILE_OPEN_WRITABLE) && !(flags & IO_FILE_OPEN_EXISTING);
        fd = NtFileOpenDescriptor(native, IO_FILE_ACCESS_READ | IO_FILE_ACCESS_WRITE, 0,
                                  create ? IO_FILE_DISPOSITION_OPEN_ALWAYS : IO_FILE_DISPOSITION_OPEN_EXISTING,
                                  unbuffered, &direct);
        *error = fd >= 0 ? IO_ERROR_NONE : NtFileErrorOf(errno);
        if (fd < 0 && (flags & IO_FILE_OPEN_WRITABLE)) return nullptr;
    }
    if (fd < 0) {
        // Read-only: the open succeeds but reports why write access was not had.
        fd = NtFileOpenDescriptor(native, IO_FILE_ACCESS_READ, IO_FILE_SHARE_READ, IO_FILE_DISPOSITION_OPEN_EXISTING,
                                  unbuffered, &direct);
        if (fd < 0) {
            *error = NtFileErrorOf(errno);
            return nullptr;
        }
    }
    return NtFileAttach(fd, direct, unbuffered, fullPath, notifyProc, error, userValue, size, lastWriteTime);
}

static void NtFileClose(HIoFile file, uint64_t size) {
    ASSERT_TEXT(file->ioType == NT_FILE, "file->ioType == NT_FILE");
    file->lock.Enter();
    ASSERT_TEXT(!file->pendLink.IsLinked(), "!file->pendLink.IsLinked()");
    for (NtOp* op = file->opList.Head(); op; op = file->opList.Next(op))
        ASSERT_TEXT(!op->pending || !op->notify, "IoFileClose");
    ASSERT_TEXT(file->handle != -1, "file->fileHandle != INVALID_HANDLE_VALUE");
    file->handle = -1;
    file->closing = true;
    file->closeSize = size;
    if (!file->fdUsers) NtFileCloseDescriptor(file);
    file->lock.Leave();
    s_fileListLock.Enter();
    ASSERT_TEXT(!file->pendLink.IsLinked(), "!file->pendLink.IsLinked()");
    s_openFiles.Unlink(file);
    s_fileListLock.Leave();
    NtObjectRelease(file);
}

void NtFileDestroy(NtObject* object) {
    IoFileObj* file = (IoFileObj*)object;
    if (file->fd >= 0) {
        file->closeSize = IO_FILE_DONT_TRUNCATE;
        NtFileCloseDescriptor(file);
    }
    AioQueueDestroy(file->aio);
    IExe::PerfCounterAdd(IOPERF_FILE_OBJECTS, -1);
    NtObjectFree(file);
}

static uint32_t NtFileSectorSize(HIoFile file) {
    ASSERT_TEXT(file->sectorSizeMask, "file->sectorSizeMask");
    return file->sectorSizeMask + 1;
}

static void NtFileSetLastWriteTime(HIoFile file, uint64_t fileTime) {
    NtFileCheck(file);
    int64_t units = (int64_t)(fileTime - NT_FILE_UNIX_EPOCH);
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = units / 10000000;
    times[1].tv_nsec = (units % 10000000) * 100;
    if (times[1].tv_nsec < 0) {
        times[1].tv_nsec += 1000000000;
        --times[1].tv_sec;
    }
    file->lock.Enter();
    if (futimens(file->fd, times) != 0) LogMsg(LOG_ERROR, u"IoFileSetLastWriteTime %s failed (%d)", file->path, errno);
    file->lock.Leave();
}

// The engine's part -----------------------------------------------------------------

void NtFileStartup() { ExeTimerCreate(&s_retryTimer, NtFileRetryProc, EXE_TIMER_NEVER, nullptr, PROP_CONTEXT_NONE); }

void NtFileShutdown() {
    for (;;) {
        s_fileListLock.Enter();
        bool retrying = !s_retryFiles.IsEmpty();
        s_fileListLock.Leave();
        if (!retrying && !s_inProgress.load() && !IoPerfCounterGet(IOPERF_FILE_READ_BYTES) &&
            !IoPerfCounterGet(IOPERF_FILE_WRITE_BYTES))
            break;
        IoSleep(NT_FILE_SHUTDOWN_STEP_MS);
    }
    s_fileListLock.Enter();
    if (IoFileObj* file = s_openFiles.Head()) ExeFatalError("Error: file '%S' still open", file->path);
    s_fileListLock.Leave();
    AioShutdown();
    if (s_retryTimer) ExeTimerDelete(s_retryTimer, EXE_TIMER_DELETE_WAIT);
    s_retryTimer = nullptr;
}

void NtFileApiFill(ExeApi* api) {
    api->fileOpen = reinterpret_cast<ExeApiSlot>(NtFileOpen);
    api->fileOpenWin32 = reinterpret_cast<ExeApiSlot>(NtFileOpenWin32);
    api->fileClose = reinterpret_cast<ExeApiSlot>(NtFileClose);
    api->fileRead = reinterpret_cast<ExeApiSlot>(NtFileRead);
    api->fileWrite = reinterpret_cast<ExeApiSlot>(NtFileWrite);
    api->fileTruncate = reinterpret_cast<ExeApiSlot>(NtFileTruncate);
    api->fileSectorSize = reinterpret_cast<ExeApiSlot>(NtFileSectorSize);
    api->fileWait = reinterpret_cast<ExeApiSlot>(NtFileWait);
    api->fileQueueNotify = reinterpret_cast<ExeApiSlot>(NtFileQueueNotify);
    api->fileSetLastWriteTime = reinterpret_cast<ExeApiSlot>(NtFileSetLastWriteTime);
}
