// Inside the archive manager: the on-disk layout, the tables in memory and what the files
// of the manager share (ExeArchive.cpp: directory and streams; ExeArchiveSpace.cpp: free
// space; ExeArchiveCommit.cpp: the commit; ExeArchiveLoad.cpp: load and repair).
//
// Layout, all little-endian:
// - header, 32 bytes at 0: u32 signature (0x1A5A5132 + program id), u32 header size (32),
//   u32 block size, u32 CRC of bytes 0-11, u64 MFT offset, u32 MFT size, u32 flags. Only
//   bytes 16-31 (the tail) are ever rewritten.
// - MFT entry, 24 bytes: u64 offset, u32 size (trailer included), u16 trailer length,
//   u8 flags, u8 stream, u32 next stream's index, u32 CRC of the stored bytes. Entry 0 is
//   the descriptor {u32 'Mft'^Z, u32 sequence, u32 0, u32 count, u32 0, u32 0}; 1 the
//   header, 2 the directory, 3 the MFT itself; 4-15 unused; files from 16 on.
// - directory: 8-byte slots {u32 file id, u32 MFT index of the content's first stream}.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/BTree.h"
#include "Base/Rtl/Exe/ExeArchive.h"
#include "Base/Rtl/List.h"

constexpr uint32_t ARCHIVE_SIGNATURE_BASE = 0x1A5A5132;  // plus the program id
constexpr uint32_t ARCHIVE_MFT_SIGNATURE = 0x1A74664D;
constexpr uint32_t ARCHIVE_HEADER_BYTES = 32;
constexpr uint32_t ARCHIVE_HEADER_TAIL = 16;  // where the rewritten part starts
constexpr uint32_t ARCHIVE_ENTRY_BYTES = 24;
constexpr uint32_t ARCHIVE_SLOT_BYTES = 8;
constexpr uint32_t ARCHIVE_BLOCK_SIZE = 512;  // of new archives
constexpr uint32_t ARCHIVE_MAX_BLOCK_SIZE = 65536;
constexpr uint32_t ARCHIVE_RESERVED_ENTRIES = 16;
constexpr uint32_t ARCHIVE_MFT_MIN_BYTES = ARCHIVE_RESERVED_ENTRIES * ARCHIVE_ENTRY_BYTES;  // offsetToFirstFile
// Tables read from a file are held in memory whole; no real archive comes near this, and
// it keeps a damaged size from asking for more memory than there is.
constexpr uint32_t ARCHIVE_MAX_TABLE_BYTES = 0x10000000;
// A free range is at most this long (a multiple of every block size), so that sizes fit
// 32 bits even where the file has larger holes.
constexpr uint64_t ARCHIVE_MAX_RANGE = 0x80000000;
constexpr uint32_t ARCHIVE_MAX_SPARE_RANGES = 16;
constexpr uint32_t ARCHIVE_REPAIR_BUFFER = 0x100000;

enum ArchiveIndex : uint32_t {
    INDEX_DESCRIPTOR = 0,
    INDEX_HEADER = 1,
    INDEX_DIRECTORY = 2,
    INDEX_MFT = 3,
    INDEX_FIRST_FILE = 16,
};

constexpr uint8_t FLAG_ENTRY_USED = 1;
constexpr uint8_t FLAG_FIRST_STREAM = 2;
constexpr uint8_t FLAG_RESERVED = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;

constexpr uint32_t HEADER_FLAG_MODIFYING = 1;  // changes were under way (IsModificationInProgress)
constexpr uint32_t HEADER_FLAG_REPAIR = 2;     // repair at the next open

enum ArchiveWriteState : uint32_t { STATE_READY = 0, STATE_MFT_WRITTEN = 1, STATE_HEADER_WRITTEN = 2, STATE_COUNT };

struct ArchiveHeader {
    uint32_t signature;
    uint32_t headerSize;
    uint32_t blockSize;
    uint32_t headerCrc;
    uint64_t mftOffset;
    uint32_t mftSize;
    uint32_t flags;
};

// An MFT entry in memory; entry 0 stays zero here, the descriptor's fields live in the
// manager and are packed in its place.
struct ArchiveEntry {
    uint64_t offset;
    uint32_t size;
    uint16_t extraBytes;
    uint8_t flags;
    uint8_t stream;
    uint32_t nextStream;
    uint32_t crc;
};

// A range waiting to become free, and the record the free-space trees hold.
struct ArchiveRange {
    uint64_t offset;
    uint32_t size;
    uint32_t spare;
    CLink link;
};
struct ArchiveFreeItem {
    uint64_t offset;
    uint32_t size;
    uint32_t spare;
};

struct ArchiveDirNode {
    ArchiveDirNode* prevInMft;  // the content's id list
    ArchiveDirNode* nextInMft;
    ArchiveDirNode* nextInBucket;  // also the unused list
    uint32_t fileId;
    uint32_t slot;
    uint32_t mftIndex;
};

struct ArchiveMftRec {
    ArchiveDirNode* head;  // the first id naming the content at this index
    uint32_t refCount;     // ids naming it
};

struct ArchiveSlot {
    uint32_t fileId;
    uint32_t mftIndex;
};

struct ArchiveMgr {
    // Free space (m_context).
    uint32_t m_blockSize = ARCHIVE_BLOCK_SIZE;
    uint32_t m_spareCount = 0;
    uint64_t m_fileEnd = 0;                                           // end of the last allocated block
    List<ArchiveRange> m_pending{LINK_OFFSET(ArchiveRange, link)};    // freed, reusable after the next commit
    List<ArchiveRange> m_releasing{LINK_OFFSET(ArchiveRange, link)};  // freed, reusable when this commit ends
    List<ArchiveRange> m_spare{LINK_OFFSET(ArchiveRange, link)};
    BTree m_bySize;    // (size, offset)
    BTree m_byOffset;  // (offset, size)
    // Directory.
    Array<ArchiveSlot> m_slots{32};
    Array<uint32_t> m_freeSlots{64};
    Array<ArchiveDirNode*> m_nodeBlocks{64};
    uint32_t m_nodeCapacity = 0;
    Array<ArchiveDirNode*> m_buckets{64};
    uint32_t m_bucketMask = 0;
    ArchiveDirNode* m_hashUnusedList = nullptr;
    Array<ArchiveMftRec> m_mftArray{32};  // one per MFT index
    // Header and MFT.
    ArchiveHeader m_header{};
    uint32_t m_sequence = 0;  // the descriptor's
    Array<ArchiveEntry> m_entryArray{10};
    Array<uint32_t> m_freeEntries{64};
    // The file manager's side.
    ArchiveMgrIo m_io{};
    void* m_user = nullptr;
    uint64_t m_fileSize = 0;  // while loading
    bool m_flushOnChange = true;
    bool m_mended = false;  // the load found the directory and the MFT disagreeing
    bool m_dirty = false;
    uint32_t m_writeState = STATE_READY;

    ArchiveMgr();
    ~ArchiveMgr();
};

namespace IArchiveMgr {

// Fields little-endian.
void Put32(uint8_t* at, uint32_t value);
void Put64(uint8_t* at, uint64_t value);
uint32_t Get32(const uint8_t* at);
uint64_t Get64(const uint8_t* at);
void PackEntry(const ArchiveMgr* mgr, uint32_t index, uint8_t* at);
void UnpackEntry(const uint8_t* at, ArchiveEntry* entry);
void PackHeader(const ArchiveHeader& header, uint8_t* at);  // all 32 bytes
bool CanChange(const ArchiveMgr* mgr);                      // the write operations exist

// Free space (ExeArchiveSpace.cpp).
void SpaceInit(ArchiveMgr* mgr);
void SpaceReset(ArchiveMgr* mgr, uint32_t blockSize);
uint64_t SpaceRound(const ArchiveMgr* mgr, uint64_t size);
uint64_t SpaceAllocate(ArchiveMgr* mgr, uint32_t size);           // size > 0
void SpaceFree(ArchiveMgr* mgr, uint64_t offset, uint64_t size);  // reusable after the next commit
void SpaceRelease(ArchiveMgr* mgr, List<ArchiveRange>* ranges);
// The ranges the entries use, in offset order; false when two overlap or one leaves the
// file (fileSize). Touches nothing of the manager, so that a candidate's tables are
// checked before they replace the loaded ones.
struct ArchiveUsedRange {
    uint64_t offset;
    uint64_t end;
};
bool SpaceSortUsed(const ArchiveEntry* entries, uint32_t count, uint32_t blockSize, uint64_t fileSize,
                   Array<ArchiveUsedRange>* used);
// Builds the free space from the entries' ranges; false as SpaceSortUsed (fileSize; none
// for a new archive).
bool SpaceBuild(ArchiveMgr* mgr, uint32_t blockSize, uint64_t fileSize);

// Entries and the directory (ExeArchive.cpp).
uint32_t EntryNew(ArchiveMgr* mgr);
void EntryFree(ArchiveMgr* mgr, uint32_t index);           // frees its range too
void ContentDelete(ArchiveMgr* mgr, uint32_t firstIndex);  // every entry of the chain
void DirEmpty(ArchiveMgr* mgr);
void DirSize(ArchiveMgr* mgr);
ArchiveDirNode* DirFind(const ArchiveMgr* mgr, uint32_t fileId);
void DirAddNode(ArchiveMgr* mgr, uint32_t fileId, uint32_t slot, uint32_t mftIndex);
void DirAdd(ArchiveMgr* mgr, uint32_t fileId, uint32_t mftIndex);  // takes a slot
void DirRemove(ArchiveMgr* mgr, ArchiveDirNode* node);             // frees the slot
void Reset(ArchiveMgr* mgr);                                       // empties every table

// The commit (ExeArchiveCommit.cpp).
void MarkModified(ArchiveMgr* mgr);
void Commit(ArchiveMgr* mgr);   // ArchiveMgrWriteMft
void Changed(ArchiveMgr* mgr);  // after a change: commit when it may
void WriteHeaderTail(ArchiveMgr* mgr);
void Create(ArchiveMgr* mgr);  // a new archive over the file

}  // namespace IArchiveMgr

// The load of the archive in the file (ExeArchiveLoad.cpp): the header, the MFT and the
// directory, repaired as needed; false when there is no usable archive.
bool ArchiveMgrLoad(ArchiveMgr* mgr, uint64_t fileSize, bool writable, ArchiveProgressProc progress);
