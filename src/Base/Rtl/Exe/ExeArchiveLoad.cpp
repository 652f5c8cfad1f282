// Opening an existing archive: the header, the MFT and the directory are read and checked;
// damaged, uncommitted or flagged tables are repaired by scanning the file for the newest
// MFT that loads and by checking the CRC of every stored stream. Everything read here is
// outside data: a check that fails makes the load (or one candidate) fail, it never
// reaches an assertion.
#include <algorithm>

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeArchiveInternal.h"
#include "Base/Rtl/Log.h"

using namespace IArchiveMgr;

namespace {

constexpr uint32_t PROGRESS_STEP_SCALE = 65536;

bool IsPow2(uint32_t value) { return value && !(value & (value - 1)); }

// Whether [offset, offset + size) lies within the file.
bool InFile(const ArchiveMgr* mgr, uint64_t offset, uint64_t size) {
    return offset <= mgr->m_fileSize && size <= mgr->m_fileSize - offset;
}

bool IsUsedFile(const ArchiveEntry& entry) { return entry.flags & FLAG_ENTRY_USED; }

bool IsWellFormedReserved(const ArchiveEntry& entry) {
    return !entry.extraBytes && (entry.flags & FLAG_RESERVED) == FLAG_RESERVED && !entry.stream && !entry.nextStream;
}

// The chains of the used file entries: each next index in range and not the entry
// itself, no cycle (a second cursor at half speed never meets the first). And, because a
// chain's entries are freed with it, chains never meet: every entry follows at most one
// other, which is a used entry and no first stream, and no stream number occurs twice in
// a chain. A chain that starts at no first stream is an orphan; it may stay.
bool CheckChains(ArchiveMgr* mgr) {
    uint32_t count = mgr->m_entryArray.Count();
    Array<uint8_t> followed;
    followed.SetCount(count);
    MemZero(followed.Ptr(), count);
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        const ArchiveEntry& entry = mgr->m_entryArray[i];
        if (!IsUsedFile(entry)) continue;
        uint32_t slow = i;
        bool advance = false;
        for (uint32_t index = i; mgr->m_entryArray[index].nextStream;) {
            uint32_t next = mgr->m_entryArray[index].nextStream;
            if (next < INDEX_FIRST_FILE || next >= count || next == index) return false;
            index = next;
            if (advance) slow = mgr->m_entryArray[slow].nextStream;
            advance = !advance;
            if (slow == index) return false;
        }
        if (!entry.nextStream) continue;
        const ArchiveEntry& next = mgr->m_entryArray[entry.nextStream];
        if (!IsUsedFile(next) || (next.flags & FLAG_FIRST_STREAM) || followed[entry.nextStream]) return false;
        followed[entry.nextStream] = 1;
    }
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        if (!IsUsedFile(mgr->m_entryArray[i]) || followed[i]) continue;
        uint8_t streams[256 / 8] = {};
        for (uint32_t index = i; index; index = mgr->m_entryArray[index].nextStream) {
            uint8_t stream = mgr->m_entryArray[index].stream;
            if (streams[stream / 8] & (1 << stream % 8)) return false;
            streams[stream / 8] |= (uint8_t)(1 << stream % 8);
        }
    }
    return true;
}

}  // namespace

// Loads the MFT at (offset, size); the descriptor's sequence goes to *sequence. On
// success the entries, the free MFT indexes and the free space are the MFT's.
static bool ArchiveMgrLoadMft(ArchiveMgr* mgr, uint64_t offset, uint64_t size, uint32_t* sequence) {
    if (size % ARCHIVE_ENTRY_BYTES || size < ARCHIVE_MFT_MIN_BYTES || size > ARCHIVE_MAX_TABLE_BYTES) return false;
    if (!InFile(mgr, offset, size)) return false;
    uint32_t bytes = (uint32_t)size;
    uint32_t count = bytes / ARCHIVE_ENTRY_BYTES;
    Array<uint8_t> mft;
    mft.SetCount(bytes);
    mgr->m_io.readSync(mgr->m_user, offset, mft.Ptr(), ARCHIVE_MFT_MIN_BYTES);
    const uint8_t* descriptor = mft.Ptr();
    if (Get32(descriptor) != ARCHIVE_MFT_SIGNATURE || Get32(descriptor + 8) || Get32(descriptor + 12) != count)
        return false;
    ArchiveEntry reserved[INDEX_MFT + 1];
    for (uint32_t i = INDEX_HEADER; i <= INDEX_MFT; ++i) {
        UnpackEntry(mft.Ptr() + i * ARCHIVE_ENTRY_BYTES, &reserved[i]);
        if (!IsWellFormedReserved(reserved[i])) return false;
    }
    if (reserved[INDEX_HEADER].offset || reserved[INDEX_HEADER].size != ARCHIVE_HEADER_BYTES) return false;
    if (reserved[INDEX_MFT].offset != offset || reserved[INDEX_MFT].size != size) return false;
    if (size > ARCHIVE_MFT_MIN_BYTES)
        mgr->m_io.readSync(mgr->m_user, offset + ARCHIVE_MFT_MIN_BYTES, mft.Ptr() + ARCHIVE_MFT_MIN_BYTES,
                           bytes - ARCHIVE_MFT_MIN_BYTES);
    uint32_t crc = Crc32(0, mft.Ptr(), INDEX_MFT * ARCHIVE_ENTRY_BYTES);
    crc = Crc32(crc, mft.Ptr() + (INDEX_MFT + 1) * ARCHIVE_ENTRY_BYTES, bytes - (INDEX_MFT + 1) * ARCHIVE_ENTRY_BYTES);
    if (crc != reserved[INDEX_MFT].crc) return false;

    Reset(mgr);
    mgr->m_entryArray.SetCount(count);
    mgr->m_mftArray.SetCount(count);
    MemZero(mgr->m_mftArray.Ptr(), (size_t)count * sizeof(ArchiveMftRec));
    MemZero(mgr->m_entryArray.Ptr(), sizeof(ArchiveEntry));
    for (uint32_t i = 1; i < count; ++i) UnpackEntry(mft.Ptr() + i * ARCHIVE_ENTRY_BYTES, &mgr->m_entryArray[i]);
    uint32_t blockMask = mgr->m_blockSize - 1;
    for (uint32_t i = 1; i < count; ++i) {
        const ArchiveEntry& entry = mgr->m_entryArray[i];
        if (entry.size && ((entry.offset & blockMask) || !InFile(mgr, entry.offset, entry.size))) return false;
    }
    if (!CheckChains(mgr)) return false;
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        ArchiveEntry& entry = mgr->m_entryArray[i];
        if (IsUsedFile(entry)) continue;
        MemZero(&entry, sizeof(entry));  // a free entry holds nothing, whatever the file said
        mgr->m_freeEntries.Add(i);
    }
    // Entries 4 to 15 are never used; whatever they say takes no space.
    for (uint32_t i = INDEX_MFT + 1; i < INDEX_FIRST_FILE; ++i) MemZero(&mgr->m_entryArray[i], sizeof(ArchiveEntry));
    *sequence = Get32(descriptor + 4);
    mgr->m_sequence = *sequence;
    return SpaceBuild(mgr, mgr->m_blockSize, mgr->m_fileSize);
}

// Deletes a content and the ids that name it.
static void ArchiveMgrDeleteWithIds(ArchiveMgr* mgr, uint32_t firstIndex) {
    while (ArchiveDirNode* node = mgr->m_mftArray[firstIndex].head) DirRemove(mgr, node);
    ContentDelete(mgr, firstIndex);
}

static bool ArchiveMgrLoadDirectory(ArchiveMgr* mgr) {
    const ArchiveEntry entry = mgr->m_entryArray[INDEX_DIRECTORY];
    if (entry.size % ARCHIVE_SLOT_BYTES || entry.size > ARCHIVE_MAX_TABLE_BYTES) return false;
    Array<uint8_t> bytes;
    bytes.SetCount(entry.size);
    if (entry.size) mgr->m_io.readSync(mgr->m_user, entry.offset, bytes.Ptr(), entry.size);
    if (Crc32(0, bytes.Ptr(), entry.size) != entry.crc) return false;
    uint32_t slotCount = entry.size / ARCHIVE_SLOT_BYTES;
    uint32_t count = mgr->m_entryArray.Count();
    DirEmpty(mgr);
    mgr->m_slots.SetCount(slotCount);
    for (uint32_t i = 0; i < slotCount; ++i) {
        ArchiveSlot& slot = mgr->m_slots[i];
        slot.fileId = Get32(bytes.Ptr() + i * ARCHIVE_SLOT_BYTES);
        slot.mftIndex = Get32(bytes.Ptr() + i * ARCHIVE_SLOT_BYTES + 4);
    }
    DirSize(mgr);
    // An id naming an index that holds no content loses it; the slot becomes free.
    for (uint32_t i = 0; i < slotCount; ++i) {
        ArchiveSlot& slot = mgr->m_slots[i];
        bool names = slot.fileId && slot.mftIndex >= INDEX_FIRST_FILE && slot.mftIndex < count;
        if (names) {
            const ArchiveEntry& first = mgr->m_entryArray[slot.mftIndex];
            names = IsUsedFile(first) && (first.flags & FLAG_FIRST_STREAM);
        }
        if (!names) {
            if (slot.fileId || slot.mftIndex)
                LogMsg(LOG_ERROR, u"Entry %u exists in directory but not mft", slot.mftIndex);
            slot = ArchiveSlot{0, 0};
            mgr->m_freeSlots.Add(i);
            continue;
        }
        if (DirFind(mgr, slot.fileId)) return false;  // the same id twice
        DirAddNode(mgr, slot.fileId, i, slot.mftIndex);
    }
    // A content that no id names is deleted.
    for (uint32_t i = INDEX_FIRST_FILE; i < mgr->m_entryArray.Count(); ++i) {
        const ArchiveEntry& first = mgr->m_entryArray[i];
        if (!IsUsedFile(first) || !(first.flags & FLAG_FIRST_STREAM) || mgr->m_mftArray[i].refCount) continue;
        LogMsg(LOG_ERROR, u"Entry %u exists in mft but not directory", i);
        ContentDelete(mgr, i);
    }
    return true;
}

// The directory as the MFT needs it: loaded, or emptied when no file entry is used.
static bool ArchiveMgrLoadTables(ArchiveMgr* mgr) {
    bool anyFile = false;
    for (uint32_t i = INDEX_FIRST_FILE; i < mgr->m_entryArray.Count() && !anyFile; ++i)
        anyFile = IsUsedFile(mgr->m_entryArray[i]);
    if (!anyFile) {
        DirEmpty(mgr);
        DirSize(mgr);
        return true;
    }
    const ArchiveEntry& directory = mgr->m_entryArray[INDEX_DIRECTORY];
    if (!directory.size || directory.extraBytes) return false;
    return ArchiveMgrLoadDirectory(mgr);
}

namespace {

struct Progress {
    ArchiveProgressProc proc;
    uint32_t denomScanMft;
    uint32_t denomScanFiles;
    uint32_t numer = 0;

    uint32_t Total() const { return denomScanMft + denomScanFiles; }
    void Report(uint32_t numerator) const {
        ASSERT_TEXT(numerator <= Total(), "progressNumer <= progressDenom");
        if (proc) proc(numerator, Total());
    }
};

}  // namespace

// Scans the file for the newest MFT that loads with its directory; leaves it loaded.
static bool ArchiveMgrScanMft(ArchiveMgr* mgr, Progress* progress) {
    Array<uint8_t> buffer;
    buffer.SetCount(ARCHIVE_REPAIR_BUFFER);
    ASSERT_TEXT(!(ARCHIVE_REPAIR_BUFFER % mgr->m_blockSize), "!(bufferSize % blockSize)");
    bool found = false;
    uint64_t keptOffset = 0;
    uint32_t keptCount = 0;
    uint32_t keptSequence = 0;
    bool keptIsLoaded = false;
    for (uint64_t at = 0; at < mgr->m_fileSize; at += ARCHIVE_REPAIR_BUFFER) {
        ASSERT_TEXT(progress->numer < progress->denomScanMft, "progressNumer < progressDenomForScanMft");
        progress->Report(progress->numer);
        uint32_t piece = (uint32_t)std::min<uint64_t>(ARCHIVE_REPAIR_BUFFER, mgr->m_fileSize - at);
        mgr->m_io.readSync(mgr->m_user, at, buffer.Ptr(), piece);
        for (uint32_t block = 0; block + ARCHIVE_ENTRY_BYTES <= piece; block += mgr->m_blockSize) {
            const uint8_t* candidate = buffer.Ptr() + block;
            uint32_t count = Get32(candidate + 12);
            if (Get32(candidate) != ARCHIVE_MFT_SIGNATURE || Get32(candidate + 8) || count < ARCHIVE_RESERVED_ENTRIES)
                continue;
            uint32_t sequence;
            if (!ArchiveMgrLoadMft(mgr, at + block, (uint64_t)count * ARCHIVE_ENTRY_BYTES, &sequence) ||
                !ArchiveMgrLoadTables(mgr)) {
                keptIsLoaded = false;
                continue;
            }
            // Of equal sequences the first found stays; a newer one wraps past 0xFFFFFFFF.
            if (!found || (int32_t)(sequence - keptSequence) > 0) {
                found = true;
                keptOffset = at + block;
                keptCount = count;
                keptSequence = sequence;
                keptIsLoaded = true;
            } else {
                keptIsLoaded = false;
            }
        }
        ++progress->numer;
    }
    ASSERT_TEXT(progress->numer == progress->denomScanMft, "progressNumer == progressDenomForScanMft");
    if (!found) return false;
    if (!keptIsLoaded) {
        uint32_t sequence;
        bool result = ArchiveMgrLoadMft(mgr, keptOffset, (uint64_t)keptCount * ARCHIVE_ENTRY_BYTES, &sequence) &&
                      ArchiveMgrLoadTables(mgr);
        ASSERT(result);
    }
    return true;
}

// Checks the stored bytes of every used file entry against its CRC; a file that fails is
// deleted whole. An entry with CRC 0 was stored unchecked and is kept: reads do not check
// it either, and deleting good data for that would lose it.
static void ArchiveMgrCheckFiles(ArchiveMgr* mgr, Progress* progress) {
    Array<uint8_t> buffer;
    buffer.SetCount(ARCHIVE_REPAIR_BUFFER);
    uint32_t count = mgr->m_entryArray.Count();
    // Who points at whom, to find a chain's head from any of its entries.
    Array<uint32_t> previous;
    previous.SetCount(count);
    MemZero(previous.Ptr(), (size_t)count * sizeof(uint32_t));
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        const ArchiveEntry& entry = mgr->m_entryArray[i];
        if (IsUsedFile(entry) && entry.nextStream) previous[entry.nextStream] = i;
    }
    uint32_t step = 0;
    uint32_t base = progress->numer;
    for (uint32_t i = INDEX_FIRST_FILE; i < mgr->m_entryArray.Count(); ++i) {
        while (step < progress->denomScanFiles && (uint64_t)i * PROGRESS_STEP_SCALE / count >=
                                                      (uint64_t)step * PROGRESS_STEP_SCALE / progress->denomScanFiles) {
            ASSERT_TEXT(progress->numer < progress->denomScanMft + progress->denomScanFiles,
                        "progressNumer < progressDenomForScanMft + progressDenomForScanFiles");
            progress->Report(progress->numer);
            progress->numer = base + ++step;
        }
        const ArchiveEntry entry = mgr->m_entryArray[i];
        if (!IsUsedFile(entry) || !entry.crc) continue;
        uint32_t crc = 0;
        for (uint32_t done = 0; done < entry.size;) {
            uint32_t piece = std::min(entry.size - done, ARCHIVE_REPAIR_BUFFER);
            mgr->m_io.readSync(mgr->m_user, entry.offset + done, buffer.Ptr(), piece);
            crc = Crc32(crc, buffer.Ptr(), piece);
            done += piece;
        }
        if (crc == entry.crc) continue;
        // Back to the chain's head; an entry no chain leads to is deleted with what follows it.
        uint32_t head = i;
        while (!(mgr->m_entryArray[head].flags & FLAG_FIRST_STREAM) && previous[head]) head = previous[head];
        LogMsgA(LOG_ERROR, "Archive entry %u failed its check", i);
        for (uint32_t index = head; index; index = mgr->m_entryArray[index].nextStream)
            if (mgr->m_entryArray[index].nextStream) previous[mgr->m_entryArray[index].nextStream] = 0;
        if (mgr->m_entryArray[head].flags & FLAG_FIRST_STREAM) ArchiveMgrDeleteWithIds(mgr, head);
        else ContentDelete(mgr, head);
    }
}

static bool ArchiveMgrRepair(ArchiveMgr* mgr, bool mftLoaded, bool writable, ArchiveProgressProc proc) {
    LogMsgA(LOG_PERF, "Repairing corrupt archive");
    uint32_t mb = (uint32_t)((mgr->m_fileSize + ARCHIVE_REPAIR_BUFFER - 1) / ARCHIVE_REPAIR_BUFFER);
    Progress progress{proc, mftLoaded ? 0 : mb, std::max<uint32_t>(mb, 10)};
    if (!mftLoaded && !ArchiveMgrScanMft(mgr, &progress)) return false;
    ArchiveMgrCheckFiles(mgr, &progress);
    progress.Report(progress.Total());
    if (writable && CanChange(mgr)) {
        MarkModified(mgr);
        Commit(mgr);
    }
    return true;
}

bool ArchiveMgrLoad(ArchiveMgr* mgr, uint64_t fileSize, bool writable, ArchiveProgressProc progress) {
    mgr->m_fileSize = fileSize;
    mgr->m_blockSize = ARCHIVE_BLOCK_SIZE;
    if (fileSize < ARCHIVE_HEADER_BYTES) return false;
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    mgr->m_io.readSync(mgr->m_user, 0, bytes, sizeof(bytes));
    ArchiveHeader& header = mgr->m_header;
    header.signature = Get32(bytes);
    header.headerSize = Get32(bytes + 4);
    header.blockSize = Get32(bytes + 8);
    header.headerCrc = Get32(bytes + 12);
    header.mftOffset = Get64(bytes + 16);
    header.mftSize = Get32(bytes + 24);
    header.flags = Get32(bytes + 28);
    if (header.signature != ARCHIVE_SIGNATURE_BASE + ProductGetProgramId() ||
        header.headerSize < ARCHIVE_HEADER_BYTES || !IsPow2(header.blockSize) ||
        header.blockSize > ARCHIVE_MAX_BLOCK_SIZE || header.headerCrc != Crc32(0, bytes, 12))
        return false;
    mgr->m_blockSize = header.blockSize;
    bool needRepair = !InFile(mgr, header.mftOffset, header.mftSize) || (header.flags & HEADER_FLAG_REPAIR);
    header.flags &= ~(HEADER_FLAG_MODIFYING | HEADER_FLAG_REPAIR);
    uint32_t sequence;
    bool loaded = header.mftSize && ArchiveMgrLoadMft(mgr, header.mftOffset, header.mftSize, &sequence) &&
                  ArchiveMgrLoadTables(mgr);
    if (loaded && !needRepair) return true;
    return ArchiveMgrRepair(mgr, loaded, writable, progress);
}
