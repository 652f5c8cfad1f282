// The archive file manager's lock, its table of open system files, archives and their
// streams. An open stream is keyed by its unique stream id (the MFT index of its entry);
// its buffer is read once and shared by every reader.
#include "Base/Compress/CmpApi.h"
#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Exe/IoFile.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFileInternal.h"
#include "Base/Rtl/Exe/ExeFileTestHooks.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Platform/Sync/Sync.h"

using namespace IExeFile;

namespace {

CSyncCritSect& ArchiveLock() {
    static CSyncCritSect* lock = new CSyncCritSect;  // lives to the end: completions may come late
    return *lock;
}

thread_local uint32_t s_lockDepth;
uint32_t s_bytesInFlight;  // reads and writes issued and not completed, over all files
uint32_t s_throttle;       // 0, or the most bytes in flight while archives are copied

Hash<ExeOsFile, CHashKeyStr>& Table() {
    static auto* table = new Hash<ExeOsFile, CHashKeyStr>(LINK_OFFSET(ExeOsFile, m_hashLink), 8);
    return *table;
}

}  // namespace

void IExeFile::Lock() {
    ArchiveLock().Enter();
    ++s_lockDepth;
}

void IExeFile::Unlock() {
    ASSERT(s_lockDepth);
    --s_lockDepth;
    ArchiveLock().Leave();
}

void IExeFile::UnlockForWait() {
    // Held more than once, the lock would stay taken through the wait, and the completion
    // waited for needs it.
    ASSERT(s_lockDepth == 1);
    Unlock();
}

void IExeFile::RelockAfterWait() { Lock(); }

uint32_t& IExeFile::BytesInFlight() { return s_bytesInFlight; }

uint32_t& IExeFile::Throttle() { return s_throttle; }

void IExeFile::ThrottleWait() {
    if (!s_throttle) return;
    for (uint32_t sleepMs = 0; s_bytesInFlight >= s_throttle; sleepMs = 1) {
        UnlockForWait();
        IoSleep(sleepMs);
        RelockAfterWait();
    }
}

// The open-file table -----------------------------------------------------------------

ExeOsFile* IExeFile::TableFind(const char16_t* path) { return Table().Find(CHashKeyStr(path)); }

void IExeFile::TableAdd(ExeOsFile* file, const char16_t* path, uint32_t kind) {
    file->m_path = StrDup(path);
    file->m_str = file->m_path;
    file->m_kind = kind;
    Table().Add(file);
}

void IExeFile::TableRemove(ExeOsFile* file) {
    Table().Remove(file);
    MemFree(file->m_path);
    file->m_path = nullptr;
    file->m_str = u"";
}

void IExeFile::OsFileAddRef(ExeOsFile* file) { file->m_refs.fetch_add(1); }

void IExeFile::OsFileRelease(ExeOsFile* file) {
    int32_t before = file->m_refs.fetch_sub(1);
    ASSERT(before > 0);
    if (before != 1) return;
    if (file->m_kind == EXE_OS_FILE_ARCHIVE) ArchiveClose((ExeFileArchive*)file);
    else StandaloneClose((ExeStandaloneFile*)file);
}

// The archive file's operations, handed to the archive manager ----------------------------

static void ExeArchiveIoStart(ExeFileArchive* archive) {
    if (!archive->m_ioCount++) OsFileAddRef(archive);
}

static void ExeArchiveIoFlush(void* user) {
    ExeFileArchive* archive = (ExeFileArchive*)user;
    ExeArchiveIoStart(archive);
    IoFileTruncate(archive->m_conn, true, IO_FILE_DONT_TRUNCATE, nullptr);
}

static void ExeArchiveIoQueueNotify(void* user) {
    ExeFileArchive* archive = (ExeFileArchive*)user;
    ExeArchiveIoStart(archive);
    IoFileQueueNotify(archive->m_conn, true, nullptr);
}

// A stream up to this size is read at once when it is opened, on the opening thread with
// the archive lock held, instead of through the I/O threads and a worker: a small read
// takes less time than the trips between threads, and its reader would wait for it anyway.
// Larger streams are read asynchronously, so that a reader can start several at a time.
constexpr uint32_t EXE_FILE_READ_AT_ONCE_BYTES = 65536;

static void ExeArchiveIoReadAsync(void* user, uint64_t offset, void* buffer, uint32_t bytes) {
    ExeFileArchive* archive = (ExeFileArchive*)user;
    ASSERT_TEXT(bytes, "bytes");
    ASSERT_TEXT(archive->m_activeFile && archive->m_activeFile->m_buffer->Data() == buffer,
                "archive->m_activeFile && (archive->m_activeFile->buffer == fileBuffer)");
    if (bytes <= EXE_FILE_READ_AT_ONCE_BYTES) BufferReadNow(archive->m_activeFile->m_buffer, offset);
    else BufferRead(archive->m_activeFile->m_buffer, offset);
}

static void ExeArchiveIoReadSync(void* user, uint64_t offset, void* buffer, uint32_t bytes) {
    ASSERT_TEXT(bytes, "bytes");
    IoFileRead(((ExeFileArchive*)user)->m_conn, buffer, offset, bytes, IO_FILE_RW_SYNC, nullptr);
}

static void ExeArchiveIoWriteAsync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    ExeFileArchive* archive = (ExeFileArchive*)user;
    ASSERT_TEXT(bytes, "bytes");
    ExeOpenFile* active = archive->m_activeFile;
    if (active && data == active->m_buffer->Data()) {
        // The stream stays open until its bytes are on the file: were it closed and opened
        // again before, its read could overtake a write held behind a flush and find old
        // bytes there.
        ++active->m_refs;
        active->m_buffer->stream = active;
        BufferWrite(active->m_buffer, 0, offset, bytes, nullptr);
        return;
    }
    // Tables and headers live only for the call: they go out from a copy.
    ExeFileBuffer* copy = BufferNew(archive, bytes);
    MemCopy(copy->Data(), data, bytes);
    BufferWrite(copy, 0, offset, bytes, nullptr);
    BufferRelease(copy);
}

static void ExeArchiveIoWriteSync(void* user, uint64_t offset, const void* data, uint32_t bytes) {
    ASSERT_TEXT(bytes, "bytes");
    IoFileWrite(((ExeFileArchive*)user)->m_conn, data, offset, bytes, IO_FILE_RW_SYNC, nullptr);
}

static void ExeArchiveNotify(HIoFile, uint32_t kind, const IoFileNotify* record, void** userValue) {
    ExeFileArchive* archive = (ExeFileArchive*)*userValue;
    Lock();
    if (kind == IO_FILE_NOTIFY_READ || kind == IO_FILE_NOTIFY_WRITE) {
        ExeFileBuffer* buffer = (ExeFileBuffer*)record->param;
        if (ExeOpenFile* stream = buffer->stream) {
            buffer->stream = nullptr;
            StreamRelease(stream);  // before the archive's reference goes
        }
        BufferComplete(buffer, kind, record->bytes);
    } else {
        ArchiveMgrOnNotify(archive->m_archiveMgr, kind);
        if (!--archive->m_ioCount) OsFileRelease(archive);
    }
    Unlock();
}

// Archives ------------------------------------------------------------------------------

ExeFileArchive* ExeArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error,
                               ArchiveProgressProc repairProgress) {
    ASSERT_TEXT(path, "path");
    ASSERT_TEXT(error, "error");
    Lock();
    if (ExeOsFile* open = TableFind(path)) {
        ExeFileArchive* archive = nullptr;
        if (open->m_kind == EXE_OS_FILE_ARCHIVE) {
            archive = (ExeFileArchive*)open;
            OsFileAddRef(archive);
            *error = archive->m_openError;
        } else {
            *error = EXE_FILE_ERROR_OPEN_OTHER_KIND;
        }
        Unlock();
        return archive;
    }
    ExeFileArchive* archive = new ExeFileArchive();
    archive->m_refs.store(1);
    archive->m_kind = EXE_OS_FILE_ARCHIVE;
    uint32_t ioFlags = 0;
    if (flags & EXE_ARCHIVE_OPEN_WRITABLE) ioFlags |= IO_FILE_OPEN_WRITABLE;
    if (flags & EXE_ARCHIVE_OPEN_READ_ONLY) ioFlags |= IO_FILE_OPEN_READ_ONLY;
    uint64_t size = 0;
    archive->m_conn = IoFileOpen(path, ExeArchiveNotify, error, ioFlags, archive, &size, &archive->m_lastWriteTime);
    if (!archive->m_conn) {
        delete archive;
        Unlock();
        return nullptr;
    }
    archive->m_openError = *error;
    archive->m_readOnly = *error != IO_ERROR_NONE;
    ArchiveMgrIo io{};
    io.readAsync = ExeArchiveIoReadAsync;
    io.readSync = ExeArchiveIoReadSync;
    if (!archive->m_readOnly) {
        io.flush = ExeArchiveIoFlush;
        io.queueNotify = ExeArchiveIoQueueNotify;
        io.writeAsync = ExeArchiveIoWriteAsync;
        io.writeSync = ExeArchiveIoWriteSync;
    }
    bool writable = (flags & EXE_ARCHIVE_OPEN_WRITABLE) && !archive->m_readOnly;
    TableAdd(archive, path, EXE_OS_FILE_ARCHIVE);
    ArchiveMgrCreate(size, writable, io, repairProgress, archive, &archive->m_archiveMgr);
    if (!archive->m_archiveMgr) {
        IoFileClose(archive->m_conn, IO_FILE_DONT_TRUNCATE);
        TableRemove(archive);
        delete archive;
        *error = EXE_FILE_ERROR_NO_ARCHIVE;
        Unlock();
        return nullptr;
    }
    // A new or repaired archive is being committed: its file is cut to the archive at close.
    archive->m_changed = !ArchiveMgrIsCommitted(archive->m_archiveMgr);
    archive->m_repairOnCorruption = writable;
    Unlock();
    return archive;
}

void IExeFile::ArchiveClose(ExeFileArchive* archive) {
    if (archive->m_hashTable.Head()) {
        Array<char> lines;
        for (ExeOpenFile* file = archive->m_hashTable.Head(); file; file = archive->m_hashTable.Next(file))
            StrAppendfA(&lines, "File 0x%x:0x%x\n", file->m_fileId, file->m_stream);
        lines.Add(0);
        ErrReportAddSection("Open files", lines.Ptr());
    }
    ASSERT_TEXT(!archive->m_hashTable.Head(), "!m_hashTable.Head()");
    uint64_t fileEnd;
    ArchiveMgrDestroy(archive->m_archiveMgr, &fileEnd);
    IoFileClose(archive->m_conn, archive->m_changed ? fileEnd : IO_FILE_DONT_TRUNCATE);
    TableRemove(archive);
    delete archive;
}

void ExeArchiveAddRef(ExeFileArchive* archive) {
    ASSERT_TEXT(archive, "archive");
    OsFileAddRef(archive);
}

void ExeArchiveRelease(ExeFileArchive* archive) {
    ASSERT_TEXT(archive, "archive");
    Lock();
    OsFileRelease(archive);
    Unlock();
}

void ExeArchiveSetFlushOnChange(ExeFileArchive* archive, bool on) {
    ASSERT_TEXT(archive, "archive");
    Lock();
    ArchiveMgrSetFlushOnChange(archive->m_archiveMgr, on);
    Unlock();
}

void ExeArchiveEnumFiles(ExeFileArchive* archive, Array<ArchiveFileRecord>* records) {
    ASSERT_TEXT(archive, "archive");
    Lock();
    ArchiveMgrEnumFiles(archive->m_archiveMgr, records);
    Unlock();
}

uint64_t ExeArchiveGetTime(ExeFileArchive* archive) { return archive->m_lastWriteTime; }

bool ExeArchiveCanChange(ExeFileArchive* archive) { return !archive->m_readOnly; }

bool ExeArchiveWasMended(ExeFileArchive* archive) {
    ASSERT_TEXT(archive, "archive");
    Lock();
    bool mended = ArchiveMgrWasMended(archive->m_archiveMgr);
    Unlock();
    return mended;
}

bool ExeFileExists(ExeFileArchive* archive, uint32_t fileId, uint32_t stream) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(fileId, "fileId");
    Lock();
    bool exists = ArchiveMgrFindStream(archive->m_archiveMgr, fileId, stream, nullptr);
    Unlock();
    return exists;
}

bool ExeFileLink(ExeFileArchive* archive, uint32_t linkFileId, uint32_t existingFileId) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(linkFileId && existingFileId, "fileId");
    Lock();
    bool linked = ArchiveMgrLink(archive->m_archiveMgr, linkFileId, existingFileId);
    if (linked) archive->m_changed = true;
    Unlock();
    return linked;
}

bool ExeFileDelete(ExeFileArchive* archive, uint32_t fileId) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(fileId, "fileId");
    Lock();
    bool deleted = ArchiveMgrDelete(archive->m_archiveMgr, fileId);
    if (deleted) archive->m_changed = true;
    Unlock();
    return deleted;
}

bool ExeFileGetLinkRange(ExeFileArchive* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(fileId, "fileId");
    Lock();
    bool known = ArchiveMgrGetLinkRange(archive->m_archiveMgr, fileId, lowest, highest);
    Unlock();
    return known;
}

// Streams ------------------------------------------------------------------------------

ExeOpenFile* IExeFile::StreamFind(ExeFileArchive* archive, uint32_t fileId, uint32_t stream) {
    uint32_t index;
    if (!ArchiveMgrFindStream(archive->m_archiveMgr, fileId, stream, &index)) return nullptr;
    return archive->m_hashTable.Find(THashKeyVal<uint32_t>(index));
}

static ExeOpenFile* ExeFileStreamNew(ExeFileArchive* archive, uint32_t fileId, uint32_t stream) {
    ExeOpenFile* file = new ExeOpenFile();
    file->m_refs = 0;
    file->m_set = false;
    file->m_archive = archive;
    file->m_fileId = fileId;
    file->m_stream = (uint8_t)stream;
    file->m_buffer = nullptr;
    return file;
}

void IExeFile::StreamRelease(ExeOpenFile* file) {
    if (--file->m_refs) return;
    if (file->m_set) file->m_archive->m_hashTable.Remove(file);
    if (file->m_buffer) BufferRelease(file->m_buffer);
    delete file;
}

// An open stream that the caller holds; a stream deleted meanwhile is the caller's fault.
static ExeOpenFile* ExeFileStreamHeld(ExeFileArchive* archive, uint32_t fileId, uint32_t stream) {
    ExeOpenFile* file = StreamFind(archive, fileId, stream);
    if (!file) LogMsgA(LOG_ERROR, "File 0x%x stream 0x%x deleted while open for reading", fileId, stream);
    ASSERT_TEXT(file, "file");
    return file;
}

bool IExeFile::StreamOpenLocked(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, bool* opened) {
    uint32_t index, size, extraBytes;
    if (!ArchiveMgrOpenStream(archive->m_archiveMgr, fileId, stream, &index, &size, &extraBytes)) return false;
    *opened = true;
    OsFileAddRef(archive);
    if (ExeOpenFile* file = archive->m_hashTable.Find(THashKeyVal<uint32_t>(index))) {
        ++file->m_refs;
        return true;
    }
    ExeOpenFile* file = ExeFileStreamNew(archive, fileId, stream);
    file->m_refs = 1;
    file->m_set = true;
    file->SetValue(index);
    archive->m_hashTable.Add(file);
    // Damage that no write makes: more than can be held, a trailer longer than the stream.
    bool damaged = size > EXE_FILE_MAX_BYTES + EXE_FILE_TRAILER_BYTES || extraBytes > size;
    file->m_buffer = BufferNew(archive, damaged ? 0 : size);
    file->m_buffer->extraBytes = damaged ? 0 : extraBytes;
    file->m_buffer->corrupt = damaged;
    if (size && !damaged) {
        archive->m_activeFile = file;
        uint32_t crc;
        ArchiveMgrReadStream(archive->m_archiveMgr, index, file->m_buffer->Data(), &crc);
        archive->m_activeFile = nullptr;
        if (file->m_buffer->op == OP_READING) file->m_buffer->crc = crc;  // its completion needs the lock held here
        else BufferCheckCrc(file->m_buffer, crc);                         // read at once
    }
    return true;
}

void IExeFile::StreamCloseLocked(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, bool* opened) {
    if (!*opened) return;
    ExeOpenFile* file = StreamFind(archive, fileId, stream);
    ASSERT_TEXT(file, "file");
    StreamRelease(file);
    *opened = false;
    OsFileRelease(archive);
}

bool ExeFileOpen(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, uint32_t flags, bool* opened) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(fileId, "fileId");
    ASSERT_TEXT(!*opened, "!opened");
    Lock();
    bool result;
    if (!flags) {
        result = ArchiveMgrFindStream(archive->m_archiveMgr, fileId, stream, nullptr);
    } else if (flags & EXE_FILE_OPEN_READ) {
        ThrottleWait();
        result = StreamOpenLocked(archive, fileId, stream, opened) || (flags & EXE_FILE_OPEN_WRITE);
    } else {
        result = true;  // the stream is made by the write to come
    }
    Unlock();
    return result;
}

bool ExeFileIsReady(ExeFileArchive* archive, uint32_t fileId, uint32_t stream) {
    ASSERT_TEXT(archive, "archive");
    Lock();
    bool ready = ExeFileStreamHeld(archive, fileId, stream)->m_buffer->op != OP_READING;
    Unlock();
    return ready;
}

// Waits for the stream's read and locks its buffer, as it is once the read is done.
ExeFileBuffer* IExeFile::StreamLockStored(ExeFileArchive* archive, ExeOpenFile** fileOut, uint32_t fileId,
                                          uint32_t stream) {
    for (;;) {
        ExeOpenFile* file = ExeFileStreamHeld(archive, fileId, stream);
        ExeFileBuffer* buffer = file->m_buffer;
        BufferLock(buffer);
        if (buffer->op == OP_READING) {
            BufferWaitRead(buffer);
            // The wait let the lock go: the stream may hold another buffer by now.
            file = ExeFileStreamHeld(archive, fileId, stream);
            if (file->m_buffer != buffer) {
                BufferUnlock(buffer);
                continue;
            }
        }
        *fileOut = file;
        return buffer;
    }
}

const void* ExeFileLockData(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, uint32_t* bytes) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(fileId, "fileId");
    Lock();
    ExeOpenFile* file;
    ExeFileBuffer* buffer = StreamLockStored(archive, &file, fileId, stream);
    if (!buffer->corrupt) {
        uint32_t expanded;
        if (!buffer->extraBytes) {
            *bytes = buffer->totalBytes;
            Unlock();
            return buffer->Data();
        }
        if (TrailerParse(buffer->Data(), buffer->totalBytes, buffer->extraBytes, &expanded)) {
            uint32_t stored = buffer->totalBytes - buffer->extraBytes;
            if (!expanded) {
                *bytes = stored;
                Unlock();
                return buffer->Data();
            }
            // The size comes from the file: it is checked before it sizes anything.
            if (expanded <= EXE_FILE_MAX_BYTES && stored <= expanded) {
                ExeFileBuffer* plain = BufferNew(archive, expanded);
                if (CmpDecompress(plain->Data(), expanded, buffer->Data(), stored, nullptr, 0)) {
                    BufferLock(plain);
                    file->m_buffer = plain;
                    BufferUnlock(buffer);
                    BufferRelease(buffer);  // the stream's reference
                    *bytes = expanded;
                    Unlock();
                    return plain->Data();
                }
                BufferRelease(plain);
            }
        }
    }
    LogMsgA(LOG_ERROR, "File 0x%x stream 0x%x is corrupt", fileId, stream);
    buffer->totalBytes = 0;
    buffer->extraBytes = 0;
    buffer->corrupt = true;
    if (archive->m_repairOnCorruption) ArchiveMgrRequestRepair(archive->m_archiveMgr);
    *bytes = 0;
    Unlock();
    return buffer->Data();
}

void ExeFileUnlockData(const void* data) {
    ASSERT_TEXT(data, "data");
    Lock();
    BufferUnlock(BufferOf(data));
    Unlock();
}

void ExeFileClose(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, bool* opened) {
    ASSERT_TEXT(archive, "archive");
    Lock();
    StreamCloseLocked(archive, fileId, stream, opened);
    Unlock();
}

// The size of stored bytes as their trailer (the last `extra` of `total`) names it.
static bool ExeFileSizeFromTrailer(const uint8_t* data, uint32_t total, uint32_t extra, uint32_t* bytes) {
    uint32_t expanded;
    if (!TrailerParse(data, total, extra, &expanded)) return false;
    uint32_t stored = total - extra;
    *bytes = expanded ? expanded : stored;
    return !expanded || (expanded <= EXE_FILE_MAX_BYTES && stored <= expanded);
}

bool ExeFileGetSize(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, uint32_t* bytes, bool* damaged) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(fileId, "fileId");
    Lock();
    uint32_t index, size, extra;
    if (!ArchiveMgrOpenStream(archive->m_archiveMgr, fileId, stream, &index, &size, &extra)) {
        Unlock();
        return false;
    }
    *bytes = 0;
    *damaged = size > EXE_FILE_MAX_BYTES + EXE_FILE_TRAILER_BYTES || extra > size;
    ExeOpenFile* open = archive->m_hashTable.Find(THashKeyVal<uint32_t>(index));
    if (open && open->m_buffer->op != OP_READING) {
        // Open here, the stream's bytes are in memory, written or not yet on the disk.
        ExeFileBuffer* buffer = open->m_buffer;
        *damaged = buffer->corrupt ||
                   !ExeFileSizeFromTrailer(buffer->Data(), buffer->totalBytes, buffer->extraBytes, bytes);
    } else if (!*damaged && !extra) {
        *bytes = size;
    } else if (!*damaged) {
        ExeFileBuffer* tail = BufferNew(archive, extra);
        ArchiveMgrReadStreamTail(archive->m_archiveMgr, index, tail->Data(), extra);
        *damaged = !ExeFileSizeFromTrailer(tail->Data(), extra, extra, bytes);
        BufferRelease(tail);
    }
    if (*damaged) *bytes = 0;
    Unlock();
    return true;
}

// Gives the stream `buffer` as its stored bytes and writes them; a stream not open yet is
// made and entered with the id the write gives it.
static void ExeFileStore(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, ExeFileBuffer* buffer,
                         bool* opened) {
    ExeOpenFile* file = StreamFind(archive, fileId, stream);
    bool isNew = !file;
    ASSERT_TEXT(!isNew || !*opened, "file");
    if (isNew) file = ExeFileStreamNew(archive, fileId, stream);
    if (!*opened) {
        *opened = true;
        ++file->m_refs;
        OsFileAddRef(archive);
    }
    if (file->m_buffer) BufferRelease(file->m_buffer);
    file->m_buffer = buffer;
    archive->m_activeFile = file;
    uint32_t index;
    ArchiveMgrWriteStream(archive->m_archiveMgr, fileId, stream, &index, buffer->Data(), buffer->totalBytes,
                          buffer->extraBytes);
    archive->m_activeFile = nullptr;
    if (isNew) {
        // A stream kept only for its write in flight after its file was deleted may still
        // hold this unique id: it leaves the table to the stream that has the id now.
        if (ExeOpenFile* stale = archive->m_hashTable.Find(THashKeyVal<uint32_t>(index))) {
            archive->m_hashTable.Remove(stale);
            stale->m_set = false;
        }
        file->m_set = true;
        file->SetValue(index);
        archive->m_hashTable.Add(file);
    } else {
        ASSERT_TEXT(file->GetValue() == index, "file->GetUniqueStreamId() == uniqueStreamId");
    }
}

void IExeFile::StreamWriteStored(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, ExeFileBuffer* source,
                                 bool* opened) {
    ASSERT_TEXT(!StreamFind(archive, fileId, stream), "!file");
    ExeFileBuffer* buffer = BufferNew(archive, source->totalBytes);
    MemCopy(buffer->Data(), source->Data(), source->totalBytes);
    buffer->extraBytes = source->extraBytes;
    archive->m_changed = true;
    ExeFileStore(archive, fileId, stream, buffer, opened);
}

uint32_t ExeFileWrite(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, const void* data, uint32_t bytes,
                      uint32_t flags, bool* opened) {
    ASSERT_TEXT(archive, "archive");
    ASSERT_TEXT(fileId, "fileId");
    ASSERT_TEXT(data || !bytes, "buffer");
    Lock();
    ThrottleWait();
    if (archive->m_readOnly) {
        LogMsgA(LOG_ERROR, "File 0x%x stream 0x%x not written: the archive is read-only", fileId, stream);
        Unlock();
        return 0;
    }
    archive->m_changed = true;
    ExeFileBuffer* buffer = BufferNew(archive, bytes);
    uint32_t packed = bytes;
    if (!(flags & EXE_FILE_WRITE_RAW) && bytes) CmpCompress(buffer->Data(), &packed, data, bytes, nullptr, 0, 0);
    if (bytes - packed < EXE_FILE_TRAILER_BYTES) {
        if (bytes) MemCopy(buffer->Data(), data, bytes);  // not worth a trailer: stored as given
    } else {
        uint8_t* trailer = buffer->Data() + packed;
        ByteStoreLe16(trailer, (uint16_t)EXE_FILE_TRAILER_BYTES);
        ByteStoreLe16(trailer + 2, EXE_FILE_TRAILER_EXPANDED);
        ByteStoreLe32(trailer + 4, bytes);
        buffer->totalBytes = packed + EXE_FILE_TRAILER_BYTES;
        buffer->extraBytes = EXE_FILE_TRAILER_BYTES;
    }
    ExeFileStore(archive, fileId, stream, buffer, opened);
    Unlock();
    return 0;
}

// Test knobs ------------------------------------------------------------------------------

void ExeFileTestWaitCommitted(ExeFileArchive* archive) {
    Lock();
    while (!ArchiveMgrIsCommitted(archive->m_archiveMgr) || archive->m_ioCount) {
        UnlockForWait();
        IoSleep(1);
        RelockAfterWait();
    }
    Unlock();
}

void ExeFileTestWaitAllClosed() {
    Lock();
    while (Table().Head()) {
        UnlockForWait();
        IoSleep(1);
        RelockAfterWait();
    }
    Unlock();
}
