// The archive manager's entries, directory and stream operations. A content is a chain of
// MFT entries starting at its first-stream entry; the directory maps ids to that entry
// through a hash of nodes (bucket = id & mask) and keeps, per MFT index, the list of ids
// naming the content there.
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeArchiveInternal.h"
#include "Base/Rtl/Mem.h"

using namespace IArchiveMgr;

// The table sizes are used by DirSize. Buckets are counted in powers of two, so that an id's
// bucket is its low bits; nodes are allocated in whole blocks with spare ones beyond the slots.
constexpr uint32_t ARCHIVE_MIN_BUCKETS = 16;
constexpr uint32_t ARCHIVE_BUCKET_SLACK = 512;  // buckets for this many ids more than the slots
constexpr uint32_t ARCHIVE_NODE_SLACK = 256;
constexpr uint32_t ARCHIVE_NODE_BLOCK = 512;

ArchiveMgr::ArchiveMgr() { SpaceInit(this); }

// Directory nodes are carved out of the blocks in m_nodeBlocks and are not freed singly, so
// freeing the blocks ends every node, in a bucket or on the unused list. Spare ranges are separate
// objects and are deleted one by one.
ArchiveMgr::~ArchiveMgr() {
    SpaceReset(this, m_blockSize);
    while (ArchiveRange* range = m_spare.Head()) {
        m_spare.Unlink(range);
        delete range;
    }
    BTreeDestroy(&m_bySize);
    BTreeDestroy(&m_byOffset);
    for (uint32_t i = 0; i < m_nodeBlocks.Count(); ++i) MemFree(m_nodeBlocks[i]);
}

// Fields ----------------------------------------------------------------------------

void IArchiveMgr::Put32(uint8_t* at, uint32_t value) { ByteStoreLe32(at, value); }

void IArchiveMgr::Put64(uint8_t* at, uint64_t value) { ByteStoreLe64(at, value); }

uint32_t IArchiveMgr::Get32(const uint8_t* at) { return ByteLoadLe32(at); }

uint64_t IArchiveMgr::Get64(const uint8_t* at) { return ByteLoadLe64(at); }

void IArchiveMgr::PackEntry(const ArchiveMgr* mgr, uint32_t index, uint8_t* at) {
    // The descriptor's place in the table holds no stream. It carries the signature at byte 0, the
    // commit sequence at 4 and the entry count at 12, with the rest zero. The count is read here,
    // so the array must have its final length before packing.
    if (index == INDEX_DESCRIPTOR) {
        MemZero(at, ARCHIVE_ENTRY_BYTES);
        Put32(at, ARCHIVE_MFT_SIGNATURE);
        Put32(at + 4, mgr->m_sequence);
        Put32(at + 12, mgr->m_entryArray.Count());
        return;
    }
    const ArchiveEntry& entry = mgr->m_entryArray[index];
    Put64(at, entry.offset);
    Put32(at + 8, entry.size);
    ByteStoreLe16(at + 12, entry.extraBytes);
    at[14] = entry.flags;
    at[15] = entry.stream;
    Put32(at + 16, entry.nextStream);
    Put32(at + 20, entry.crc);
}

// The reverse of PackEntry for ordinary entries. It has no case for the descriptor, whose 24 bytes
// mean something else, so the caller must tell that one apart by its index.
void IArchiveMgr::UnpackEntry(const uint8_t* at, ArchiveEntry* entry) {
    entry->offset = Get64(at);
    entry->size = Get32(at + 8);
    entry->extraBytes = ByteLoadLe16(at + 12);
    entry->flags = at[14];
    entry->stream = at[15];
    entry->nextStream = Get32(at + 16);
    entry->crc = Get32(at + 20);
}

// The CRC at byte 12 covers only the 12 bytes before it, which stay the same for the archive's
// life. The MFT position, its size and the flags lie outside it, so a commit can rewrite them
// without a new header CRC. Create packs twice: once to get the bytes to sum, once with the sum in
// place.
void IArchiveMgr::PackHeader(const ArchiveHeader& header, uint8_t* at) {
    Put32(at, header.signature);
    Put32(at + 4, header.headerSize);
    Put32(at + 8, header.blockSize);
    Put32(at + 12, header.headerCrc);
    Put64(at + 16, header.mftOffset);
    Put32(at + 24, header.mftSize);
    Put32(at + 28, header.flags);
}

bool IArchiveMgr::CanChange(const ArchiveMgr* mgr) { return mgr->m_io.writeAsync != nullptr; }

static bool IsFixedLocation(uint32_t mftIndex) { return mftIndex == INDEX_HEADER; }

// Entries ---------------------------------------------------------------------------

uint32_t IArchiveMgr::EntryNew(ArchiveMgr* mgr) {
    // A freed index is taken first, the latest freed one before the others. EntryFree has zeroed
    // it, so either way the caller gets an all-zero entry and must set FLAG_ENTRY_USED itself.
    if (mgr->m_freeEntries.Count()) {
        uint32_t index = *mgr->m_freeEntries.Top();
        mgr->m_freeEntries.SetCount(mgr->m_freeEntries.Count() - 1);
        return index;
    }
    // The entry and its directory record share one index, so both arrays grow here together and
    // shrink together in EntryFree.
    uint32_t index = mgr->m_entryArray.Count();
    MemZero(mgr->m_entryArray.New(), sizeof(ArchiveEntry));
    ArchiveMftRec* rec = mgr->m_mftArray.New();
    rec->head = nullptr;
    rec->refCount = 0;
    return index;
}

// Gives back the entry's space and its index, but does not mend a chain that still points at it:
// ContentDelete frees whole chains. The used flag is zeroed with the rest, so freeing an index
// twice fails the assertion.
void IArchiveMgr::EntryFree(ArchiveMgr* mgr, uint32_t index) {
    ArchiveEntry& entry = mgr->m_entryArray[index];
    ASSERT_TEXT(entry.flags & FLAG_ENTRY_USED, "entry.alloc.flags & FLAG_ENTRY_USED");
    if (entry.size) SpaceFree(mgr, entry.offset, entry.size);
    MemZero(&entry, sizeof(entry));
    // The last index shortens both arrays, another one is kept for EntryNew. With 21 entries,
    // freeing index 20 leaves 20 entries; freeing index 17 puts 17 on the free list. Only an index
    // in use is cut off here, so the listed ones stay below the count.
    if (index + 1 == mgr->m_entryArray.Count()) {
        mgr->m_entryArray.SetCount(index);
        mgr->m_mftArray.SetCount(index);
    } else {
        mgr->m_freeEntries.Add(index);
    }
}

void IArchiveMgr::ContentDelete(ArchiveMgr* mgr, uint32_t firstIndex) {
    ASSERT_TEXT(firstIndex >= INDEX_FIRST_FILE, "firstMftIndex >= INDEX_FIRST_FILE");
    // The chain is read before any entry of it is freed: freeing may shrink the array.
    Array<uint32_t> chain;
    // Index 0 ends the chain, which works because the reserved entries at the start of the table
    // never belong to a content. EntryFree also zeroes nextStream, another reason to collect the
    // indices first.
    for (uint32_t index = firstIndex; index; index = mgr->m_entryArray[index].nextStream) chain.Add(index);
    for (uint32_t i = 0; i < chain.Count(); ++i) EntryFree(mgr, chain[i]);
}

// Directory -------------------------------------------------------------------------

static uint32_t HighestPow2AtMost(uint32_t value) {
    // Comparing with half the value keeps the shift from overflowing at 0x80000000. 600 gives 512,
    // 1024 gives 1024, and 0 gives 1.
    uint32_t pow2 = 1;
    while (pow2 <= value / 2) pow2 <<= 1;
    return pow2;
}

// Forgets every id but keeps the buckets, the nodes and the length of m_mftArray, so the directory
// can be filled again without allocating. The MFT entries themselves are left alone.
void IArchiveMgr::DirEmpty(ArchiveMgr* mgr) {
    mgr->m_slots.SetCount(0);
    mgr->m_freeSlots.SetCount(0);
    for (uint32_t i = 0; i < mgr->m_mftArray.Count(); ++i) mgr->m_mftArray[i] = ArchiveMftRec{};
    // Every node in use goes back to the unused list.
    for (uint32_t i = 0; i < mgr->m_buckets.Count(); ++i) {
        while (ArchiveDirNode* node = mgr->m_buckets[i]) {
            mgr->m_buckets[i] = node->nextInBucket;
            node->nextInBucket = mgr->m_hashUnusedList;
            mgr->m_hashUnusedList = node;
        }
    }
}

// Makes room for the present number of slots. It must run after m_slots has grown and before
// DirAddNode, which takes a node without checking the capacity. Buckets and nodes only grow.
void IArchiveMgr::DirSize(ArchiveMgr* mgr) {
    uint32_t slots = mgr->m_slots.Count();
    // No slots give 512 buckets; 511 slots still give 512, and 512 slots give 1024.
    uint32_t buckets = HighestPow2AtMost(slots + ARCHIVE_BUCKET_SLACK);
    if (buckets < ARCHIVE_MIN_BUCKETS) buckets = ARCHIVE_MIN_BUCKETS;
    if (buckets > mgr->m_buckets.Count()) {
        uint32_t old = mgr->m_buckets.Count();
        mgr->m_buckets.SetCount(buckets);
        for (uint32_t i = old; i < buckets; ++i) mgr->m_buckets[i] = nullptr;
        mgr->m_bucketMask = buckets - 1;
        // Rebucket: take every chain apart and put its nodes where the new mask says.
        ArchiveDirNode* all = nullptr;
        // All nodes are gathered before any is placed, because many belong in the bucket they came
        // from and would be popped from it again without end. Going from 512 to 1024 buckets, id 5
        // stays in bucket 5 while id 517 moves from bucket 5 to 517.
        for (uint32_t i = 0; i < old; ++i) {
            while (ArchiveDirNode* node = mgr->m_buckets[i]) {
                mgr->m_buckets[i] = node->nextInBucket;
                node->nextInBucket = all;
                all = node;
            }
        }
        while (ArchiveDirNode* node = all) {
            all = node->nextInBucket;
            ArchiveDirNode** bucket = &mgr->m_buckets[node->fileId & mgr->m_bucketMask];
            node->nextInBucket = *bucket;
            *bucket = node;
        }
    }
    // With 600 slots there are 1024 buckets, so 1280 nodes are wanted, rounded up to 1536. This is
    // above the slot count, and an id takes one slot and one node, so the unused list does not run
    // dry.
    uint32_t want = (slots > buckets ? slots : buckets) + ARCHIVE_NODE_SLACK;
    want = (want + ARCHIVE_NODE_BLOCK - 1) / ARCHIVE_NODE_BLOCK * ARCHIVE_NODE_BLOCK;
    if (want <= mgr->m_nodeCapacity) return;
    // Only the difference is allocated, as a new block. Existing nodes do not move, so the
    // pointers between them stay valid.
    uint32_t add = want - mgr->m_nodeCapacity;
    ArchiveDirNode* block = (ArchiveDirNode*)MEM_ALLOC_ZERO((size_t)add * sizeof(ArchiveDirNode));
    mgr->m_nodeBlocks.Add(block);
    for (uint32_t i = 0; i < add; ++i) {
        block[i].nextInBucket = mgr->m_hashUnusedList;
        mgr->m_hashUnusedList = &block[i];
    }
    mgr->m_nodeCapacity = want;
}

ArchiveDirNode* IArchiveMgr::DirFind(const ArchiveMgr* mgr, uint32_t fileId) {
    // Before the first DirSize there are no buckets to index.
    if (!mgr->m_buckets.Count()) return nullptr;
    for (ArchiveDirNode* node = mgr->m_buckets[fileId & mgr->m_bucketMask]; node; node = node->nextInBucket)
        if (node->fileId == fileId) return node;
    return nullptr;
}

// Puts a node for the id into its bucket and into the list of ids of the content. It neither looks
// for an older node of the same id nor writes m_slots; both are up to the caller.
void IArchiveMgr::DirAddNode(ArchiveMgr* mgr, uint32_t fileId, uint32_t slot, uint32_t mftIndex) {
    ASSERT_TEXT(fileId != ARCHIVE_FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ArchiveDirNode* node = mgr->m_hashUnusedList;
    ASSERT_TEXT(node, "m_hashUnusedList");
    mgr->m_hashUnusedList = node->nextInBucket;
    node->fileId = fileId;
    node->slot = slot;
    node->mftIndex = mftIndex;
    ArchiveDirNode** bucket = &mgr->m_buckets[fileId & mgr->m_bucketMask];
    node->nextInBucket = *bucket;
    *bucket = node;
    ArchiveMftRec& rec = mgr->m_mftArray[mftIndex];
    node->prevInMft = nullptr;
    node->nextInMft = rec.head;
    if (rec.head) rec.head->prevInMft = node;
    rec.head = node;
    ++rec.refCount;
}

void IArchiveMgr::DirAdd(ArchiveMgr* mgr, uint32_t fileId, uint32_t mftIndex) {
    uint32_t slot;
    if (mgr->m_freeSlots.Count()) {
        slot = *mgr->m_freeSlots.Top();
        mgr->m_freeSlots.SetCount(mgr->m_freeSlots.Count() - 1);
    } else {
        slot = mgr->m_slots.Count();
        mgr->m_slots.New();
        // The new slot is counted already, so the capacity covers the node taken below. A reused
        // slot needs no call, since the number of slots stays the same.
        DirSize(mgr);
    }
    mgr->m_slots[slot] = ArchiveSlot{fileId, mftIndex};
    DirAddNode(mgr, fileId, slot, mftIndex);
}

// Takes the id out of its bucket, its content's id list and the slot table. The content stays even
// when this was its last id; ArchiveMgrDropId deals with that.
void IArchiveMgr::DirRemove(ArchiveMgr* mgr, ArchiveDirNode* node) {
    ArchiveDirNode** link = &mgr->m_buckets[node->fileId & mgr->m_bucketMask];
    while (*link != node) {
        // Reaching the end of the chain means that the node is not in the bucket its id belongs
        // to.
        ASSERT_TEXT(*link, "curr->fileId != fileId");
        link = &(*link)->nextInBucket;
    }
    *link = node->nextInBucket;
    ArchiveMftRec& rec = mgr->m_mftArray[node->mftIndex];
    ASSERT_TEXT(rec.refCount, "mft.refCount");
    ASSERT_TEXT(rec.head, "mft.head");
    if (node->prevInMft) node->prevInMft->nextInMft = node->nextInMft;
    else rec.head = node->nextInMft;
    if (node->nextInMft) node->nextInMft->prevInMft = node->prevInMft;
    --rec.refCount;
    if (node->slot + 1 == mgr->m_slots.Count()) {
        mgr->m_slots.SetCount(node->slot);
    } else {
        // A slot in the middle is zeroed instead of closed up, as other nodes hold their slot
        // numbers. Id 0 marks it as unused, also in the directory that Commit writes.
        mgr->m_slots[node->slot] = ArchiveSlot{0, 0};
        mgr->m_freeSlots.Add(node->slot);
    }
    node->nextInBucket = mgr->m_hashUnusedList;
    mgr->m_hashUnusedList = node;
}

// Drops an id; its content goes with its last id.
static void ArchiveMgrDropId(ArchiveMgr* mgr, ArchiveDirNode* node) {
    // Read before DirRemove, which hands the node to the unused list.
    uint32_t mftIndex = node->mftIndex;
    DirRemove(mgr, node);
    if (!mgr->m_mftArray[mftIndex].refCount) ContentDelete(mgr, mftIndex);
}

// Returns the tables to an empty, idle state. The header and the I/O operations are left as they
// are; Create fills in a new header afterwards.
void IArchiveMgr::Reset(ArchiveMgr* mgr) {
    mgr->m_entryArray.SetCount(0);
    mgr->m_mftArray.SetCount(0);
    mgr->m_freeEntries.SetCount(0);
    DirEmpty(mgr);
    SpaceReset(mgr, mgr->m_blockSize);
    mgr->m_sequence = 0;
    mgr->m_dirty = false;
    mgr->m_writeState = STATE_READY;
}

// Streams ---------------------------------------------------------------------------

// The entry of a stream in the content at firstIndex, or 0.
static uint32_t ArchiveMgrChainFind(const ArchiveMgr* mgr, uint32_t firstIndex, uint32_t stream) {
    for (uint32_t index = firstIndex; index; index = mgr->m_entryArray[index].nextStream)
        if (mgr->m_entryArray[index].stream == stream) return index;
    return 0;
}

bool ArchiveMgrFindStream(ArchiveMgr* mgr, uint32_t fileId, uint32_t stream, uint32_t* mftIndex) {
    ASSERT_TEXT(fileId != ARCHIVE_FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ArchiveDirNode* node = DirFind(mgr, fileId);
    uint32_t index = node ? ArchiveMgrChainFind(mgr, node->mftIndex, stream) : 0;
    if (mftIndex) *mftIndex = index;
    return index != 0;
}

bool ArchiveMgrOpenStream(ArchiveMgr* mgr, uint32_t fileId, uint32_t stream, uint32_t* mftIndex, uint32_t* size,
                          uint32_t* extraBytes) {
    // A local index, so that the caller's three outputs stay untouched when the stream is not
    // found.
    uint32_t index;
    if (!ArchiveMgrFindStream(mgr, fileId, stream, &index)) return false;
    const ArchiveEntry& entry = mgr->m_entryArray[index];
    *mftIndex = index;
    *size = entry.size;
    *extraBytes = entry.extraBytes;
    return true;
}

void ArchiveMgrReadStream(ArchiveMgr* mgr, uint32_t mftIndex, void* buffer, uint32_t* crc) {
    const ArchiveEntry& entry = mgr->m_entryArray[mftIndex];
    ASSERT_TEXT(entry.flags & FLAG_ENTRY_USED, "entry.alloc.flags & FLAG_ENTRY_USED");
    *crc = entry.crc;
    mgr->m_io.readAsync(mgr->m_user, entry.offset, buffer, entry.size);
}

void ArchiveMgrReadStreamTail(ArchiveMgr* mgr, uint32_t mftIndex, void* buffer, uint32_t bytes) {
    const ArchiveEntry& entry = mgr->m_entryArray[mftIndex];
    ASSERT_TEXT(entry.flags & FLAG_ENTRY_USED, "entry.alloc.flags & FLAG_ENTRY_USED");
    // For a stored size of 100 and 8 bytes, the read starts 92 bytes into the stream.
    ASSERT(bytes && bytes <= entry.size);
    mgr->m_io.readSync(mgr->m_user, entry.offset + entry.size - bytes, buffer, bytes);
}

// Finds or makes the id's content, finds or makes the stream in its chain, then gives the stream
// new space and issues the write. The tables change in memory at once; the commit started by
// Changed brings them to the disk.
bool ArchiveMgrWriteStream(ArchiveMgr* mgr, uint32_t fileId, uint32_t stream, uint32_t* mftIndex, const void* data,
                           uint32_t size, uint32_t extraBytes) {
    ASSERT_TEXT(fileId != ARCHIVE_FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ASSERT_TEXT(extraBytes <= size, "extraBytes <= size");
    // The entry keeps the stream number in one byte.
    ASSERT(stream <= 0xFF);
    if (!CanChange(mgr)) return false;
    // Before the first change, so that the header write with the modifying flag is issued ahead of
    // the new data. MarkModified insists on a clean archive, hence the test.
    if (!mgr->m_dirty) MarkModified(mgr);
    ArchiveDirNode* node = DirFind(mgr, fileId);
    uint32_t first;
    if (node) {
        first = node->mftIndex;
    } else {
        // A new id starts with an entry that already carries the wanted stream number, so the
        // chain search below finds it and no second entry is made.
        first = EntryNew(mgr);
        ArchiveEntry& entry = mgr->m_entryArray[first];
        entry.flags = FLAG_ENTRY_USED | FLAG_FIRST_STREAM;
        entry.stream = (uint8_t)stream;
        entry.nextStream = 0;
        DirAdd(mgr, fileId, first);
    }
    uint32_t index = ArchiveMgrChainFind(mgr, first, stream);
    if (!index) {
        index = EntryNew(mgr);
        ArchiveEntry& entry = mgr->m_entryArray[index];
        // Both references are taken after EntryNew, which can grow the array under them.
        ArchiveEntry& head = mgr->m_entryArray[first];
        ASSERT_TEXT(head.stream != stream, "curr->alloc.stream != stream");
        entry.flags = FLAG_ENTRY_USED;
        entry.stream = (uint8_t)stream;
        // The new stream goes right behind the first entry, because the directory names the
        // content by that first index and it must not change. Adding entry 25 to the chain 20, 22
        // gives 20, 25, 22.
        entry.nextStream = head.nextStream;
        head.nextStream = index;
    }
    ArchiveEntry& entry = mgr->m_entryArray[index];
    ASSERT_TEXT(!IsFixedLocation(index) || !entry.offset, "!IsFixedLocation(mftIndex) || !entry.alloc.offset");
    // The old range is freed but held back until a commit has put the new header on the disk. The
    // new bytes therefore go elsewhere, and after a crash the old tables still find the old bytes.
    if (entry.size) SpaceFree(mgr, entry.offset, entry.size);
    entry.offset = size ? SpaceAllocate(mgr, size) : 0;
    entry.size = size;
    entry.extraBytes = (uint16_t)extraBytes;
    // An empty stream has offset 0, CRC 0 and no write, and its data may be null.
    entry.crc = Crc32(0, data, size);
    if (size) mgr->m_io.writeAsync(mgr->m_user, entry.offset, data, size);
    // After the data write is issued, so that the commit's flush covers it. If a commit is already
    // running, the change stays marked dirty and waits for the next one.
    Changed(mgr);
    if (mftIndex) *mftIndex = index;
    return true;
}

// Ids -----------------------------------------------------------------------------------

bool ArchiveMgrLink(ArchiveMgr* mgr, uint32_t newFileId, uint32_t existingFileId) {
    ASSERT_TEXT(newFileId != ARCHIVE_FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ASSERT_TEXT(existingFileId != ARCHIVE_FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ArchiveDirNode* existing = DirFind(mgr, existingFileId);
    if (!existing) return false;
    uint32_t content = existing->mftIndex;
    ArchiveDirNode* node = DirFind(mgr, newFileId);
    // An id that names the content already: dropping it first would delete the content
    // with its last id, so nothing is done.
    if (node && node->mftIndex == content) return true;
    // Asked only now, so an unknown id and a link already in place get their answers on a
    // read-only archive too.
    if (!CanChange(mgr)) return false;
    if (!mgr->m_dirty) MarkModified(mgr);
    // This may delete the content newFileId named so far. The one being linked to is another
    // content and still has existingFileId, so its index stays valid.
    if (node) ArchiveMgrDropId(mgr, node);
    DirAdd(mgr, newFileId, content);
    Changed(mgr);
    return true;
}

bool ArchiveMgrDelete(ArchiveMgr* mgr, uint32_t fileId) {
    ASSERT_TEXT(fileId != ARCHIVE_FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ArchiveDirNode* node = DirFind(mgr, fileId);
    if (!node || !CanChange(mgr)) return false;
    if (!mgr->m_dirty) MarkModified(mgr);
    // The content goes only if no other id names it.
    ArchiveMgrDropId(mgr, node);
    Changed(mgr);
    return true;
}

bool ArchiveMgrGetLinkRange(ArchiveMgr* mgr, uint32_t fileId, uint32_t* lowest, uint32_t* highest) {
    *lowest = *highest = 0;
    ASSERT_TEXT(fileId != ARCHIVE_FILE_ID_UNUSED, "fileId != FILE_ID_UNUSED");
    ArchiveDirNode* node = DirFind(mgr, fileId);
    if (!node) return false;
    *lowest = *highest = fileId;
    // The list is in no order of ids, so all of it is read. The comparison is unsigned: for ids 5
    // and 0x80000005 the range ends at the kept previous version.
    for (ArchiveDirNode* id = mgr->m_mftArray[node->mftIndex].head; id; id = id->nextInMft) {
        if (id->fileId < *lowest) *lowest = id->fileId;
        if (id->fileId > *highest) *highest = id->fileId;
    }
    return true;
}

void ArchiveMgrEnumFiles(ArchiveMgr* mgr, Array<ArchiveFileRecord>* records) {
    for (uint32_t first = INDEX_FIRST_FILE; first < mgr->m_mftArray.Count(); ++first) {
        const ArchiveMftRec& rec = mgr->m_mftArray[first];
        // Only the first entry of a content is named by the directory. Free entries and further
        // streams have no ids and are skipped; the streams are reached through the chain below.
        if (!rec.refCount) continue;
        uint32_t lowest, highest;
        ArchiveMgrGetLinkRange(mgr, rec.head->fileId, &lowest, &highest);
        for (uint32_t index = first; index; index = mgr->m_entryArray[index].nextStream) {
            const ArchiveEntry& entry = mgr->m_entryArray[index];
            ArchiveFileRecord* record = records->New();
            record->offset = entry.offset;
            // A weight, not a length to read: the size includes the trailer already, so 100 stored
            // bytes with an 8-byte trailer count as 108.
            record->bytes = entry.size + entry.extraBytes;
            record->stream = entry.stream;
            record->marks = 0;
            record->reserved = 0;
            record->lowestId = lowest;
            record->highestId = highest;
        }
    }
}

// Life ------------------------------------------------------------------------------

void ArchiveMgrCreate(uint64_t fileSize, bool writable, const ArchiveMgrIo& io, ArchiveProgressProc progress,
                      void* user, ArchiveMgr** mgrOut) {
    ArchiveMgr* mgr = new ArchiveMgr;
    mgr->m_io = io;
    mgr->m_user = user;
    // The operations are set first because loading reads through them. After a failed load, Create
    // begins with Reset, which clears whatever the load left in the tables.
    if (!ArchiveMgrLoad(mgr, fileSize, writable, progress)) {
        if (!writable || !CanChange(mgr)) {
            delete mgr;
            mgr = nullptr;
        } else {
            Create(mgr);
        }
    }
    *mgrOut = mgr;
}

// Starts no commit and waits for none, so changes still pending are lost; ArchiveMgrIsCommitted
// tells beforehand. The file end is read while the manager still exists.
void ArchiveMgrDestroy(ArchiveMgr* mgr, uint64_t* fileEnd) {
    if (fileEnd) *fileEnd = mgr->m_fileEnd;
    delete mgr;
}

// Both tests are needed: a running commit has already cleared m_dirty, and with flush on change
// off a change can wait while no commit runs.
bool ArchiveMgrIsCommitted(ArchiveMgr* mgr) { return mgr->m_writeState == STATE_READY && !mgr->m_dirty; }

bool ArchiveMgrWasMended(ArchiveMgr* mgr) { return mgr->m_mended; }
