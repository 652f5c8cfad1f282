// The archive manager: the tables of one data archive in memory (the 32-byte header, the
// master file table of 24-byte entries, the file-id directory and the free space), their
// crash-safe commit, and the load and repair of an existing archive.
// It does no I/O and takes no lock of its own: the archive file manager (ExeFile.h) makes
// it with I/O operations on the open archive file, calls everything with the archive lock
// held, and forwards the file's completions to ArchiveMgrOnNotify.
// On disk the header always points at complete, flushed tables: new tables go to fresh
// space and are flushed before the header points at them, and freed space is reused only
// once the header that no longer needs it is on the disk.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct ArchiveMgr;

// The file manager's operations on the archive file, with its user value first. Reads are
// always given; the others are null when the file could only be opened for reading, and
// then the archive cannot be changed. Asynchronous writes may be given temporary data
// (the file manager copies what must outlive the call).
struct ArchiveMgrIo {
    void (*flush)(void* user);  // completes with ArchiveMgrOnNotify(ARCHIVE_NOTIFY_FLUSH)
    void (*readAsync)(void* user, uint64_t offset, void* buffer, uint32_t bytes);
    void (*readSync)(void* user, uint64_t offset, void* buffer, uint32_t bytes);
    void (*queueNotify)(void* user);  // completes with ArchiveMgrOnNotify(ARCHIVE_NOTIFY_QUEUED)
    void (*writeAsync)(void* user, uint64_t offset, const void* data, uint32_t bytes);
    void (*writeSync)(void* user, uint64_t offset, const void* data, uint32_t bytes);
};

// Repair progress; numerator goes from 0 to denominator.
typedef void (*ArchiveProgressProc)(uint32_t numerator, uint32_t denominator);

// One stream of a content, for copies between archives.
struct ArchiveFileRecord {
    uint64_t offset;
    uint32_t bytes;  // stored size plus trailer length: weighs copy progress
    uint8_t stream;
    uint8_t marks;  // 0; ARCHIVE_MARK_* for the copy's use
    uint16_t reserved;
    uint32_t lowestId;  // of the ids naming the content
    uint32_t highestId;
};

constexpr uint32_t ARCHIVE_FILE_ID_UNUSED = 0;
constexpr uint32_t ARCHIVE_FILE_ID_OLD = 0x80000000;  // an id with it set names a kept previous version
constexpr uint8_t ARCHIVE_MARK_COPY = 1;
constexpr uint8_t ARCHIVE_MARK_LAST = 2;  // the last of its content in file order

// Completions of the archive file (the kinds of IoFile.h).
enum ArchiveNotifyKind : uint32_t {
    ARCHIVE_NOTIFY_FLUSH = 0,
    ARCHIVE_NOTIFY_READ = 1,
    ARCHIVE_NOTIFY_QUEUED = 2,
    ARCHIVE_NOTIFY_WRITE = 3,
    ARCHIVE_NOTIFY_KINDS
};

// Loads the archive in a file of fileSize bytes, repairing it when it needs it (reporting
// to progress, which may be null). When that fails and writable is set, makes a new
// archive in the file, losing its old contents. *mgr is null when neither worked. A
// repaired or new archive of a writable file is committed at once.
void ArchiveMgrCreate(uint64_t fileSize, bool writable, const ArchiveMgrIo& io, ArchiveProgressProc progress,
                      void* user, ArchiveMgr** mgr);
// Frees everything; *fileEnd is the size the archive file should be cut to.
void ArchiveMgrDestroy(ArchiveMgr* mgr, uint64_t* fileEnd);

// Streams. A stream is named by its file id and stream number; its MFT index is the
// stream's unique id while it exists. Ids are never 0.
bool ArchiveMgrFindStream(ArchiveMgr* mgr, uint32_t fileId, uint32_t stream, uint32_t* mftIndex);
// Also the stored size and trailer length.
bool ArchiveMgrOpenStream(ArchiveMgr* mgr, uint32_t fileId, uint32_t stream, uint32_t* mftIndex, uint32_t* size,
                          uint32_t* extraBytes);
// Starts the asynchronous read of the whole stored stream into buffer (size not 0) and
// gives the CRC it must have (0: not checked).
void ArchiveMgrReadStream(ArchiveMgr* mgr, uint32_t mftIndex, void* buffer, uint32_t* crc);
// Reads the last `bytes` (1 to its size) of a stored stream into buffer before returning,
// unchecked: enough for its trailer.
void ArchiveMgrReadStreamTail(ArchiveMgr* mgr, uint32_t mftIndex, void* buffer, uint32_t bytes);
// Replaces a stream's stored bytes (size of them the trailer's extraBytes), creating the id
// and the stream as needed, and commits when the archive flushes on change. False, with
// nothing changed, when the archive cannot be changed.
bool ArchiveMgrWriteStream(ArchiveMgr* mgr, uint32_t fileId, uint32_t stream, uint32_t* mftIndex, const void* data,
                           uint32_t size, uint32_t extraBytes);

// Ids and contents. Link makes newFileId name existingFileId's content (an id of its own
// is dropped first): false when existingFileId is unknown or the archive cannot be
// changed; linking an id to the content it names already changes nothing. Delete drops an
// id and the content with its last id: false when unknown (or unchangeable).
bool ArchiveMgrLink(ArchiveMgr* mgr, uint32_t newFileId, uint32_t existingFileId);
bool ArchiveMgrDelete(ArchiveMgr* mgr, uint32_t fileId);
// The lowest and highest id naming fileId's content; false with both 0 when unknown.
bool ArchiveMgrGetLinkRange(ArchiveMgr* mgr, uint32_t fileId, uint32_t* lowest, uint32_t* highest);
// Appends one record per stream of every content, each content's streams in chain order.
void ArchiveMgrEnumFiles(ArchiveMgr* mgr, Array<ArchiveFileRecord>* records);

// Whether every change commits at once (true when made); either way a pending change is
// committed now when no commit runs.
void ArchiveMgrSetFlushOnChange(ArchiveMgr* mgr, bool on);
// Asks for a repair at the next open (header flag), written at once when no commit runs.
void ArchiveMgrRequestRepair(ArchiveMgr* mgr);
// A completion of the archive file; drives the commit.
void ArchiveMgrOnNotify(ArchiveMgr* mgr, uint32_t kind);
// True when every change has reached the disk (no commit runs and nothing waits for one).
bool ArchiveMgrIsCommitted(ArchiveMgr* mgr);
// Whether the load found the directory and the MFT disagreeing and mended them (logged).
// The load of a changeable archive commits the mend at once; a read-only one finds the
// same disagreement at every load.
bool ArchiveMgrWasMended(ArchiveMgr* mgr);
