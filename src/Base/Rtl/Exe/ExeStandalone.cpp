// Standalone files: system files read whole into one shared buffer and rewritten whole.
// Per file at most one write or one flush is in flight; the rest wait in order. A safe
// rewrite never leaves a file that is neither the old contents nor the new ones plus a
// tail: a growing file gets its new tail first, then (after a flush) its head; a
// shrinking one is written first and cut after.
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/IoFile.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFileInternal.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

using namespace IExeFile;

// Enters with the file that ExeStandaloneOpen passed to IoFileOpen as user value. The lock is
// needed because StandaloneNotify changes the counters and queue that the calls below use too.
static void ExeStandaloneNotifyProc(HIoFile, uint32_t kind, const IoFileNotify* record, void** userValue) {
    Lock();
    StandaloneNotify((ExeStandaloneFile*)*userValue, kind, record);
    Unlock();
}

ExeStandaloneFile* ExeStandaloneOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    ASSERT_TEXT(path, "path");
    ASSERT_TEXT(error, "error");
    Lock();
    // Must come before the table lookup: the wait can let the lock go, and another thread could
    // then open the same path between the lookup and TableAdd.
    ThrottleWait();
    if (ExeOsFile* open = TableFind(path)) {
        ExeStandaloneFile* file = nullptr;
        if (open->m_kind != EXE_OS_FILE_STANDALONE) {
            *error = EXE_FILE_ERROR_OPEN_OTHER_KIND;
        } else if (open->m_openError && (flags & EXE_FILE_OPEN_WRITE)) {
            *error = open->m_openError;  // opened read-only before: it cannot be written
        } else {
            file = (ExeStandaloneFile*)open;
            OsFileAddRef(file);
            *error = file->m_openError;
        }
        Unlock();
        return file;
    }
    ExeStandaloneFile* file = new ExeStandaloneFile();
    file->m_refs.store(1);
    file->m_kind = EXE_OS_FILE_STANDALONE;
    file->m_buffer = nullptr;
    file->m_writeCount = file->m_flushCount = 0;
    uint64_t size = 0;
    uint32_t ioFlags = (flags & EXE_FILE_OPEN_WRITE) ? IO_FILE_OPEN_WRITABLE : 0;
    file->m_conn = IoFileOpen(path, ExeStandaloneNotifyProc, error, ioFlags, file, &size, &file->m_lastWriteTime);
    if (!file->m_conn) {
        delete file;
        Unlock();
        return nullptr;
    }
    // Checked before TableAdd, so this failure has no table entry to remove. The limit also keeps
    // the cast of size to 32 bits below from losing anything.
    if ((flags & EXE_FILE_OPEN_READ) && size > EXE_FILE_MAX_BYTES) {
        LogMsg(LOG_ERROR, u"File %s is too large to read (%I64u bytes)", path, size);
        IoFileClose(file->m_conn, IO_FILE_DONT_TRUNCATE);
        delete file;
        *error = IO_ERROR_ACCESS;
        Unlock();
        return nullptr;
    }
    file->m_openError = *error;
    file->m_fileEnd = file->m_contentSize = size;
    TableAdd(file, path, EXE_OS_FILE_STANDALONE);
    if (flags & EXE_FILE_OPEN_READ) {
        // A new buffer starts as OP_READY, so an empty file is ready at once. It must skip
        // BufferRead, which asserts that there are bytes to read.
        file->m_buffer = BufferNew(file, (uint32_t)size);
        if (size) BufferRead(file->m_buffer, 0);
    }
    Unlock();
    return file;
}

// Runs when the last reference goes. Each operation in flight holds a reference and the pump
// leaves nothing queued while the file is idle, so the queue must be empty here.
void IExeFile::StandaloneClose(ExeStandaloneFile* file) {
    ASSERT(file->m_pending.IsEmpty());
    // Rewrites that are not safe leave a longer old tail on disk until now: a 300-byte file
    // rewritten with 120 has m_fileEnd 300 and m_contentSize 120, and is cut at 120.
    uint64_t end = file->m_fileEnd > file->m_contentSize ? file->m_contentSize : IO_FILE_DONT_TRUNCATE;
    IoFileClose(file->m_conn, end);
    if (file->m_buffer) BufferRelease(file->m_buffer);
    TableRemove(file);
    delete file;
}

void ExeStandaloneRelease(ExeStandaloneFile* file) {
    ASSERT_TEXT(file, "file");
    Lock();
    OsFileRelease(file);
    Unlock();
}

bool ExeStandaloneIsReady(ExeStandaloneFile* file) {
    ASSERT_TEXT(file, "file");
    Lock();
    ASSERT_TEXT(file->m_buffer, "m_buffer");
    // A buffer being written counts as ready, since its bytes in memory are already complete.
    bool ready = file->m_buffer->op != OP_READING;
    Unlock();
    return ready;
}

const void* ExeStandaloneLockData(ExeStandaloneFile* file, uint32_t* bytes) {
    ASSERT_TEXT(file, "file");
    Lock();
    for (;;) {
        ASSERT_TEXT(file->m_buffer, "m_buffer");
        ExeFileBuffer* buffer = file->m_buffer;
        // The data lock is taken before the wait, so the buffer outlives a rewrite that drops the
        // file's own reference while the archive lock is let go.
        BufferLock(buffer);
        BufferWaitRead(buffer);
        if (buffer != file->m_buffer) {  // rewritten while the read ran
            BufferUnlock(buffer);
            continue;
        }
        *bytes = buffer->totalBytes;
        Unlock();
        return buffer->Data();
    }
}

// Needs no lock: the time is set once at open, and rewrites here do not update it.
uint64_t ExeStandaloneGetTime(ExeStandaloneFile* file) { return file->m_lastWriteTime; }

bool ExeStandaloneDelete(const char16_t* path, uint32_t* error) {
    ASSERT_TEXT(path, "path");
    uint32_t ignored;
    if (!error) error = &ignored;
    Lock();
    bool deleted = false;
    if (TableFind(path)) *error = EXE_FILE_ERROR_OPEN_OTHER_KIND;
    else if (!(deleted = IoFileDelete(path))) *error = IO_ERROR_ACCESS;
    Unlock();
    return deleted;
}

// Issuing ------------------------------------------------------------------------------

static void ExeStandaloneStartFlush(ExeStandaloneFile* file, ExeStandaloneOp* op) {
    // The count and the reference last until StandaloneNotify sees the completion. A null op is a
    // plain flush that leaves the file's length alone.
    ++file->m_flushCount;
    OsFileAddRef(file);
    IoFileTruncate(file->m_conn, true, op ? op->m_offset : IO_FILE_DONT_TRUNCATE, op);
}

// Starts op now: a write, or a truncation.
static void ExeStandaloneIssue(ExeStandaloneFile* file, ExeStandaloneOp* op) {
    if (!op->m_buffer) {
        if (op->m_offset != IO_FILE_DONT_TRUNCATE) file->m_fileEnd = op->m_offset;
        ExeStandaloneStartFlush(file, op);
        return;
    }
    ++file->m_writeCount;
    uint64_t end = op->m_offset + op->m_bytes;
    if (end > file->m_fileEnd) file->m_fileEnd = end;
    // The buffer holds the whole contents, so an operation's file offset is also its offset in the
    // buffer.
    BufferWrite(op->m_buffer, (uint32_t)op->m_offset, op->m_offset, op->m_bytes, op);
}

// The head of the queue goes out when nothing is in flight; a write that wants a flush
// before it gets one first.
static void ExeStandalonePump(ExeStandaloneFile* file) {
    ExeStandaloneOp* head = file->m_pending.Head();
    if (!head || file->m_writeCount || file->m_flushCount) return;
    if (head->m_flushBeforeIssue) {
        // Clearing the mark while the write stays at the head means the flush's completion pumps
        // again and then issues this same write, with nothing overtaking it.
        head->m_flushBeforeIssue = false;
        ExeStandaloneStartFlush(file, nullptr);
        return;
    }
    file->m_pending.Unlink(head);
    ExeStandaloneIssue(file, head);
}

static void ExeStandaloneQueue(ExeStandaloneFile* file, ExeFileBuffer* buffer, uint64_t offset, uint32_t bytes,
                               bool flushBeforeIssue) {
    ASSERT_TEXT(buffer || (!bytes && !flushBeforeIssue), "!truncate || (!bytes && !flushBeforeIssue)");
    ExeStandaloneOp* op = new ExeStandaloneOp();
    op->m_offset = offset;
    op->m_bytes = bytes;
    op->m_flushBeforeIssue = flushBeforeIssue;
    op->m_buffer = buffer;
    // A later rewrite may replace m_buffer while this write is still queued, so the operation
    // keeps its own reference to the bytes.
    if (buffer) BufferAddRef(buffer);
    file->m_pending.Link(op, LIST_LINK_BEFORE, nullptr);
    ExeStandalonePump(file);
}

void IExeFile::StandaloneNotify(ExeStandaloneFile* file, uint32_t kind, const IoFileNotify* record) {
    // A read carries its buffer as the parameter, while writes and truncations carry their queue
    // operation.
    if (kind == IO_FILE_NOTIFY_READ) {
        BufferComplete((ExeFileBuffer*)record->param, kind, record->bytes);
        return;
    }
    OsFileAddRef(file);  // kept through the pump: the completion below may drop the last one
    ExeStandaloneOp* op = (ExeStandaloneOp*)record->param;
    if (kind == IO_FILE_NOTIFY_WRITE) {
        --file->m_writeCount;
        ExeFileBuffer* buffer = op->m_buffer;
        delete op;
        BufferComplete(buffer, kind, record->bytes);
        BufferRelease(buffer);  // the queue's reference
    } else {
        --file->m_flushCount;
        // Null after a plain flush, where the delete does nothing.
        delete op;
        OsFileRelease(file);
    }
    ExeStandalonePump(file);
    OsFileRelease(file);
}

// Returns once the operations are queued, without waiting for the disk. Readers that lock the data
// from now on get the new buffer, and holders of the old one keep theirs.
uint32_t ExeStandaloneWrite(ExeStandaloneFile* file, const void* data, uint32_t bytes, bool safe) {
    ASSERT_TEXT(file, "file");
    ASSERT_TEXT(data || !bytes, "buffer");
    Lock();
    ThrottleWait();
    ExeFileBuffer* buffer = BufferNew(file, bytes);
    if (bytes) MemCopy(buffer->Data(), data, bytes);
    if (file->m_buffer) BufferRelease(file->m_buffer);
    file->m_buffer = buffer;
    uint64_t old = file->m_contentSize;
    if (safe && bytes != old) {
        if (bytes > old) {
            // Growing from 100 to 250 bytes writes [100, 250) first, then flushes, then writes [0,
            // 100). Until the head goes out, the old 100 bytes stay intact on disk.
            ExeStandaloneQueue(file, buffer, old, bytes - (uint32_t)old, false);
            if (old) ExeStandaloneQueue(file, buffer, 0, (uint32_t)old, true);
        } else {
            if (bytes) ExeStandaloneQueue(file, buffer, 0, bytes, false);
            // Shrinking from 250 to 100 bytes writes [0, 100), then this operation without a
            // buffer cuts the file at 100.
            ExeStandaloneQueue(file, nullptr, bytes, 0, false);
        }
    } else if (bytes) {
        ExeStandaloneQueue(file, buffer, 0, bytes, false);
    }
    // Set before the writes have run. The next rewrite may still take it as the old size, because
    // its operations queue behind these.
    file->m_contentSize = bytes;
    Unlock();
    return 0;
}
