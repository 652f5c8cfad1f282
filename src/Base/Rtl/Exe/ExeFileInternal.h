// Inside the archive file manager: the records behind archives, open streams, standalone
// files and data buffers, and what its files share (ExeFile.cpp: archives and streams;
// ExeFileBuffer.cpp: buffers, trailers and text; ExeFileCopy.cpp: copies between
// archives; ExeStandalone.cpp: standalone files). Everything here is used under the
// archive lock, except the reference counts, which completions may drop.
#pragma once

#include <atomic>
#include <cstdint>

#include "Base/Os/Win32/Exe/IoFile.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"

enum ExeBufferOp : uint32_t { OP_READY = 0, OP_READING = 1, OP_WRITING = 2, EXE_BUFFER_OPS };

struct ExeOsFile;
struct ExeOpenFile;

// A shared data buffer; the data follow the record, then two zero bytes, so that 16-bit
// text in it is terminated.
struct ExeFileBuffer {
    std::atomic<int32_t> refs;
    bool corrupt;
    uint32_t crc;  // expected from the read in flight; 0 = not checked
    uint32_t extraBytes;
    HIoFile ioFile;  // of the operation in flight
    uint32_t ioId;
    uint32_t lockCount;  // data locks; the first holds a reference
    ExeOsFile* owner;
    ExeOpenFile* stream;  // an archive stream whose write of this buffer is in flight
    uint32_t totalBytes;
    uint32_t op;  // ExeBufferOp
    uint32_t capacity;

    uint8_t* Data() { return (uint8_t*)(this + 1); }
};

// An open system file: an archive or a standalone file, one per path.
enum ExeOsFileKind : uint32_t { EXE_OS_FILE_STANDALONE = 0, EXE_OS_FILE_ARCHIVE = 1, EXE_OS_FILE_KINDS };

struct ExeOsFile : CHashKeyStr {
    CHashLink m_hashLink;
    char16_t* m_path;
    std::atomic<int32_t> m_refs;
    HIoFile m_conn;
    uint32_t m_openError;  // why only read access was had, else 0
    uint32_t m_kind;
    uint64_t m_lastWriteTime;
};

struct ExeOpenFile : THashKeyVal<uint32_t> {  // keyed by the unique stream id (MFT index)
    CHashLink m_hashLink;
    uint32_t m_refs;
    bool m_set;
    ExeFileArchive* m_archive;
    uint32_t m_fileId;
    uint8_t m_stream;
    ExeFileBuffer* m_buffer;
};

struct ExeFileArchive : ExeOsFile {
    Hash<ExeOpenFile, THashKeyVal<uint32_t>> m_hashTable{LINK_OFFSET(ExeOpenFile, m_hashLink), 8};
    ArchiveMgr* m_archiveMgr;
    ExeOpenFile* m_activeFile;  // whose buffer the read or write being issued belongs to
    bool m_changed;
    bool m_repairOnCorruption;
    bool m_readOnly;
    uint32_t m_ioCount;  // flushes and ordering points outstanding; the first holds a reference
};

// A standalone file's queued operation.
struct ExeStandaloneOp {
    CLink m_link;
    uint64_t m_offset;
    uint32_t m_bytes;
    bool m_flushBeforeIssue;
    ExeFileBuffer* m_buffer;  // null: a truncation (to m_offset), or a flush
    bool m_flush;
};

struct ExeStandaloneFile : ExeOsFile {
    ExeFileBuffer* m_buffer;
    List<ExeStandaloneOp> m_pending{LINK_OFFSET(ExeStandaloneOp, m_link)};
    uint64_t m_fileEnd;
    uint64_t m_contentSize;
    uint32_t m_writeCount;
    uint32_t m_flushCount;
};

namespace IExeFile {

void Lock();
void Unlock();
// The lock let go completely for a wait, and taken again; the caller holds it once.
void UnlockForWait();
void RelockAfterWait();
uint32_t& BytesInFlight();
uint32_t& Throttle();
void ThrottleWait();

// The open-file table.
ExeOsFile* TableFind(const char16_t* path);
void TableAdd(ExeOsFile* file, const char16_t* path, uint32_t kind);
void TableRemove(ExeOsFile* file);  // frees the path copy
void OsFileAddRef(ExeOsFile* file);
void OsFileRelease(ExeOsFile* file);  // the last reference closes an archive or standalone file

// Buffers (ExeFileBuffer.cpp).
ExeFileBuffer* BufferNew(ExeOsFile* owner, uint32_t bytes);
void BufferAddRef(ExeFileBuffer* buffer);
void BufferRelease(ExeFileBuffer* buffer);
void BufferLock(ExeFileBuffer* buffer);
void BufferUnlock(ExeFileBuffer* buffer);
ExeFileBuffer* BufferOf(const void* data);
// Issues the buffer's transfer of its bytes [at, at + bytes) from or to the file at offset.
void BufferRead(ExeFileBuffer* buffer, uint64_t offset);
// Reads the buffer's bytes from the file at offset before returning, on the calling thread
// when the file is idle; the buffer stays OP_READY (its CRC is then checked by the caller).
void BufferReadNow(ExeFileBuffer* buffer, uint64_t offset);
// Empties a buffer whose bytes do not have the CRC they were stored with (crc 0: unchecked).
void BufferCheckCrc(ExeFileBuffer* buffer, uint32_t crc);
void BufferWrite(ExeFileBuffer* buffer, uint32_t at, uint64_t offset, uint32_t bytes, void* param);
// The completion of a buffer's read or write (kinds 1 and 3).
void BufferComplete(ExeFileBuffer* buffer, uint32_t kind, uint32_t bytes);
// Waits, with the lock let go, while the buffer is being read; false when the read ended
// with the buffer no longer the one of *current (the caller starts again).
void BufferWaitRead(ExeFileBuffer* buffer);
// The expanded size from a stored stream's trailer: false when the trailer is damaged;
// *expanded 0 when it names none.
bool TrailerParse(const uint8_t* data, uint32_t total, uint32_t extra, uint32_t* expanded);

// Archive streams inside the lock (ExeFile.cpp), for the copy.
bool StreamOpenLocked(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, bool* opened);
void StreamCloseLocked(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, bool* opened);
ExeOpenFile* StreamFind(ExeFileArchive* archive, uint32_t fileId, uint32_t stream);
// Waits for the stream's read; the buffer is then locked and final (not replaced).
ExeFileBuffer* StreamLockStored(ExeFileArchive* archive, ExeOpenFile** file, uint32_t fileId, uint32_t stream);
void StreamWriteStored(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, ExeFileBuffer* buffer, bool* opened);

// Standalone files (ExeStandalone.cpp).
void StandaloneClose(ExeStandaloneFile* file);
void StandaloneNotify(ExeStandaloneFile* file, uint32_t kind, const IoFileNotify* record);

// Archives (ExeFile.cpp).
void ArchiveClose(ExeFileArchive* archive);
void StreamRelease(ExeOpenFile* file);

}  // namespace IExeFile
