// Asynchronous file I/O: the only way the program reads and writes large files (the data
// archive, downloaded data). Reads, writes, flushes with truncation and queued
// notifications are operations on an open file that complete on the executive's workers
// strictly in the order they were issued; the file's notification procedure hears of each
// one that asks for it. Disk errors other than resource shortages end the process ("Disk
// %s failed %u"); shortages are retried. Opening starts the executive.
// On this system files are plain descriptors moved with pread/pwrite by a small pool of
// I/O threads, sharing is an advisory flock, and unbuffered files use O_DIRECT where the
// file system accepts it.
#pragma once

#include <cstdint>

struct IoFileObj;
typedef IoFileObj* HIoFile;

// IoFileOpen flags.
constexpr uint32_t IO_FILE_OPEN_WRITABLE = 1;    // create when missing; never fall back to read-only
constexpr uint32_t IO_FILE_OPEN_UNBUFFERED = 2;  // offsets, sizes and buffers are sector multiples
constexpr uint32_t IO_FILE_OPEN_EXISTING = 4;    // with IO_FILE_OPEN_WRITABLE: do not create
constexpr uint32_t IO_FILE_OPEN_READ_ONLY = 8;   // do not try read-write access

// IoFileRead / IoFileWrite flags (not both).
constexpr uint32_t IO_FILE_RW_NOTIFY = 1;  // call the notification procedure when done
constexpr uint32_t IO_FILE_RW_SYNC = 2;    // return only when the transfer is done

// The size argument of IoFileTruncate and IoFileClose that changes no size.
constexpr uint64_t IO_FILE_DONT_TRUNCATE = 0xFFFFFFFFFFFFFFFFull;

// Notification kinds.
enum IoFileNotifyKind : uint32_t {
    IO_FILE_NOTIFY_TRUNCATE = 0,  // a flush (and truncation) is done
    IO_FILE_NOTIFY_READ = 1,
    IO_FILE_NOTIFY_QUEUED = 2,  // a queued notification was reached
    IO_FILE_NOTIFY_WRITE = 3,
    IO_FILE_NOTIFY_KINDS
};

// What a notification reports. Transfers: offset, buffer and bytes as issued. Truncations:
// offset is the new size (IO_FILE_DONT_TRUNCATE when only flushed) and error the flush's
// error class (IO_ERROR_*). Queued notifications: param and ioId only.
struct IoFileNotify {
    void* param;
    uint32_t ioId;
    uint32_t error;
    uint64_t offset;
    void* buffer;
    uint32_t bytes;
};

// Runs on a worker; one file's notifications come in issue order. userValue is the
// owner's value given at open, which the procedure may change.
typedef void (*IoFileNotifyProc)(HIoFile file, uint32_t kind, const IoFileNotify* record, void** userValue);

// Opens fullPath, which must be a full path in canonical form. Null on failure with
// *error set (IO_ERROR_*: 2 also when the path is no regular file). A file opened only for
// reading after read-write access was refused is returned with *error giving the reason
// (IO_ERROR_SHARING when IO_FILE_OPEN_READ_ONLY asked for it). *size and *lastWriteTime
// (a file time) when given. The owner closes the file with IoFileClose. Any thread.
HIoFile IoFileOpen(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error, uint32_t flags,
                   void* userValue, uint64_t* size, uint64_t* lastWriteTime);

// Transfers; bytes is not 0. Return the operation's I/O id (never 0). A synchronous
// transfer blocks the caller (it runs on the caller's thread when nothing of the file is
// under way); a synchronous write may not be issued while a truncation is outstanding, a
// read may. A read past the end of an unbuffered file is filled with zeros; on a buffered
// file it is a disk failure. Any thread.
uint32_t IoFileRead(HIoFile file, void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags, void* param);
uint32_t IoFileWrite(HIoFile file, const void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags, void* param);
// Flushes the file and sets its end to size (IO_FILE_DONT_TRUNCATE: flush only) after
// every operation issued before it; writes issued after it wait for it. notify: report it.
uint32_t IoFileTruncate(HIoFile file, bool notify, uint64_t size, void* param);
// An operation that only reaches the notification procedure (when notify is set) after
// every operation issued before it; without notify, an ordering point to wait on.
uint32_t IoFileQueueNotify(HIoFile file, bool notify, void* param);
// True when the operation with that id has completed, waiting up to waitMs (0: only
// looks; 0xFFFFFFFF: no limit). Never on a worker ("AssertCanWait"), not even to look.
bool IoFileWait(HIoFile file, uint32_t ioId, uint32_t waitMs);
// The owner gives the file up: its end is set to size unless IO_FILE_DONT_TRUNCATE and
// the file is closed once no transfer of it is under way; the object goes when the last
// operation retires. No operation with a pending notification may be outstanding.
void IoFileClose(HIoFile file, uint64_t size);
// Deletes a file by name; false when it cannot be deleted.
bool IoFileDelete(const char16_t* path);

// Not used by the program itself.
// Opens with explicit access (IO_FILE_ACCESS_*), sharing (IO_FILE_SHARE_*), disposition
// (IO_FILE_DISPOSITION_*) and IO_FILE_ATTRIBUTE_UNBUFFERED; otherwise as IoFileOpen, but
// without the read-only fallback.
HIoFile IoFileOpenWin32(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error, uint32_t access,
                        uint32_t share, uint32_t disposition, uint32_t attributes, void* userValue, uint64_t* size,
                        uint64_t* lastWriteTime);
uint32_t IoFileGetSectorSize(HIoFile file);  // unbuffered files only
void IoFileSetLastWriteTime(HIoFile file, uint64_t fileTime);

constexpr uint32_t IO_FILE_ACCESS_READ = 0x80000000;
constexpr uint32_t IO_FILE_ACCESS_WRITE = 0x40000000;
constexpr uint32_t IO_FILE_SHARE_READ = 1;
constexpr uint32_t IO_FILE_SHARE_WRITE = 2;
constexpr uint32_t IO_FILE_DISPOSITION_CREATE_NEW = 1;
constexpr uint32_t IO_FILE_DISPOSITION_CREATE_ALWAYS = 2;
constexpr uint32_t IO_FILE_DISPOSITION_OPEN_EXISTING = 3;
constexpr uint32_t IO_FILE_DISPOSITION_OPEN_ALWAYS = 4;
constexpr uint32_t IO_FILE_DISPOSITION_TRUNCATE_EXISTING = 5;
constexpr uint32_t IO_FILE_ATTRIBUTE_UNBUFFERED = 0x20000000;

// The file layer's I/O performance counters (IoPerfCounterGet).
enum : uint32_t {
    IOPERF_FILE_READ_BYTES = 11,   // bytes being read
    IOPERF_FILE_WRITE_BYTES = 12,  // bytes being written
    IOPERF_FILE_OBJECTS = 13,      // file objects alive
};
