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
bool CheckChains(const Array<ArchiveEntry>& entries, Array<uint8_t>* followedScratch) {
    uint32_t count = entries.Count();
    Array<uint8_t>& followed = *followedScratch;
    followed.SetCount(count);
    MemZero(followed.Ptr(), count);
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        const ArchiveEntry& entry = entries[i];
        if (!IsUsedFile(entry)) continue;
        uint32_t slow = i;
        bool advance = false;
        for (uint32_t index = i; entries[index].nextStream;) {
            uint32_t next = entries[index].nextStream;
            if (next < INDEX_FIRST_FILE || next >= count || next == index) return false;
            index = next;
            if (advance) slow = entries[slow].nextStream;
            advance = !advance;
            if (slow == index) return false;
        }
        if (!entry.nextStream) continue;
        const ArchiveEntry& next = entries[entry.nextStream];
        if (!IsUsedFile(next) || (next.flags & FLAG_FIRST_STREAM) || followed[entry.nextStream]) return false;
        followed[entry.nextStream] = 1;
    }
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        if (!IsUsedFile(entries[i]) || followed[i]) continue;
        uint8_t streams[256 / 8] = {};
        for (uint32_t index = i; index; index = entries[index].nextStream) {
            uint8_t stream = entries[index].stream;
            if (streams[stream / 8] & (1 << stream % 8)) return false;
            streams[stream / 8] |= (uint8_t)(1 << stream % 8);
        }
    }
    return true;
}

// Whether a directory slot names a content of the entries.
bool SlotNames(const Array<ArchiveEntry>& entries, uint32_t fileId, uint32_t mftIndex) {
    if (!fileId || mftIndex < INDEX_FIRST_FILE || mftIndex >= entries.Count()) return false;
    const ArchiveEntry& first = entries[mftIndex];
    return IsUsedFile(first) && (first.flags & FLAG_FIRST_STREAM);
}

// A set of tables read from the file and checked, before it replaces what the manager
// holds: a repair scan checks its candidates this way, and only the one it keeps is
// loaded. The arrays keep their storage from candidate to candidate.
struct MftImage {
    Array<uint8_t> bytes;         // the MFT as read
    Array<ArchiveEntry> entries;  // entry 0 zero, free entries and entries 4-15 emptied
    Array<uint8_t> directory;     // empty when no file entry is used
    uint32_t sequence = 0;
    bool anyFile = false;
    // Scratch of the checks.
    Array<uint8_t> followed;
    Array<ArchiveUsedRange> used;
    Array<uint32_t> ids;
};

}  // namespace

// Reads and checks the MFT at (offset, size) into the image. Nothing of the manager changes.
static bool ArchiveMgrReadMft(ArchiveMgr* mgr, uint64_t offset, uint64_t size, MftImage* image) {
    if (size % ARCHIVE_ENTRY_BYTES || size < ARCHIVE_MFT_MIN_BYTES || size > ARCHIVE_MAX_TABLE_BYTES) return false;
    if (!InFile(mgr, offset, size)) return false;
    uint32_t bytes = (uint32_t)size;
    uint32_t count = bytes / ARCHIVE_ENTRY_BYTES;
    Array<uint8_t>& mft = image->bytes;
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

    Array<ArchiveEntry>& entries = image->entries;
    entries.SetCount(count);
    MemZero(entries.Ptr(), sizeof(ArchiveEntry));
    for (uint32_t i = 1; i < count; ++i) UnpackEntry(mft.Ptr() + i * ARCHIVE_ENTRY_BYTES, &entries[i]);
    uint32_t blockMask = mgr->m_blockSize - 1;
    for (uint32_t i = 1; i < count; ++i) {
        const ArchiveEntry& entry = entries[i];
        if (entry.size && ((entry.offset & blockMask) || !InFile(mgr, entry.offset, entry.size))) return false;
    }
    if (!CheckChains(entries, &image->followed)) return false;
    image->anyFile = false;
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) {
        ArchiveEntry& entry = entries[i];
        if (IsUsedFile(entry)) image->anyFile = true;
        else MemZero(&entry, sizeof(entry));  // a free entry holds nothing, whatever the file said
    }
    // Entries 4 to 15 are never used; whatever they say takes no space.
    for (uint32_t i = INDEX_MFT + 1; i < INDEX_FIRST_FILE; ++i) MemZero(&entries[i], sizeof(ArchiveEntry));
    image->sequence = Get32(descriptor + 4);
    return SpaceSortUsed(entries.Ptr(), count, mgr->m_blockSize, mgr->m_fileSize, &image->used);
}

// Reads and checks the directory that the image's MFT names; with no file entry used,
// none is needed. Nothing of the manager changes.
static bool ArchiveMgrReadDirectory(ArchiveMgr* mgr, MftImage* image) {
    image->directory.SetCount(0);
    if (!image->anyFile) return true;
    const ArchiveEntry& entry = image->entries[INDEX_DIRECTORY];
    if (!entry.size || entry.extraBytes) return false;
    if (entry.size % ARCHIVE_SLOT_BYTES || entry.size > ARCHIVE_MAX_TABLE_BYTES) return false;
    Array<uint8_t>& bytes = image->directory;
    bytes.SetCount(entry.size);
    mgr->m_io.readSync(mgr->m_user, entry.offset, bytes.Ptr(), entry.size);
    if (Crc32(0, bytes.Ptr(), entry.size) != entry.crc) return false;
    // The same id twice among the slots that name a content fails the load.
    Array<uint32_t>& ids = image->ids;
    ids.SetCount(0);
    for (uint32_t at = 0; at < entry.size; at += ARCHIVE_SLOT_BYTES) {
        uint32_t fileId = Get32(bytes.Ptr() + at);
        if (SlotNames(image->entries, fileId, Get32(bytes.Ptr() + at + 4))) ids.Add(fileId);
    }
    std::sort(ids.Ptr(), ids.Term());
    return std::adjacent_find(ids.Ptr(), ids.Term()) == ids.Term();
}

// Makes a checked image the manager's tables: entries, free MFT indexes, free space and
// directory. Disagreements between the directory and the MFT are mended here, and logged.
static void ArchiveMgrApply(ArchiveMgr* mgr, const MftImage& image) {
    Reset(mgr);
    uint32_t count = image.entries.Count();
    mgr->m_entryArray.Copy(image.entries.Ptr(), count);
    mgr->m_mftArray.SetCount(count);
    MemZero(mgr->m_mftArray.Ptr(), (size_t)count * sizeof(ArchiveMftRec));
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i)
        if (!IsUsedFile(mgr->m_entryArray[i])) mgr->m_freeEntries.Add(i);
    mgr->m_sequence = image.sequence;
    bool built = SpaceBuild(mgr, mgr->m_blockSize, mgr->m_fileSize);
    ASSERT(built);  // the image passed the same check
    mgr->m_mended = false;
    uint32_t slotCount = image.directory.Count() / ARCHIVE_SLOT_BYTES;
    mgr->m_slots.SetCount(slotCount);
    for (uint32_t i = 0; i < slotCount; ++i) {
        ArchiveSlot& slot = mgr->m_slots[i];
        slot.fileId = Get32(image.directory.Ptr() + i * ARCHIVE_SLOT_BYTES);
        slot.mftIndex = Get32(image.directory.Ptr() + i * ARCHIVE_SLOT_BYTES + 4);
    }
    DirSize(mgr);
    // An id naming an index that holds no content loses it; the slot becomes free.
    for (uint32_t i = 0; i < slotCount; ++i) {
        ArchiveSlot& slot = mgr->m_slots[i];
        if (!SlotNames(mgr->m_entryArray, slot.fileId, slot.mftIndex)) {
            if (slot.fileId || slot.mftIndex) {
                LogMsg(LOG_ERROR, u"Entry %u exists in directory but not mft", slot.mftIndex);
                mgr->m_mended = true;
            }
            slot = ArchiveSlot{0, 0};
            mgr->m_freeSlots.Add(i);
            continue;
        }
        DirAddNode(mgr, slot.fileId, i, slot.mftIndex);
    }
    // A content that no id names is deleted.
    for (uint32_t i = INDEX_FIRST_FILE; i < mgr->m_entryArray.Count(); ++i) {
        const ArchiveEntry& first = mgr->m_entryArray[i];
        if (!IsUsedFile(first) || !(first.flags & FLAG_FIRST_STREAM) || mgr->m_mftArray[i].refCount) continue;
        LogMsg(LOG_ERROR, u"Entry %u exists in mft but not directory", i);
        mgr->m_mended = true;
        ContentDelete(mgr, i);
    }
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

// Scans the file for the newest MFT that loads with its directory; leaves it loaded. A
// candidate is read and checked only when it would replace the one kept so far (its
// sequence is newer), and without touching the manager's tables, so each costs its reads
// and checks and no more; only the one kept is loaded, once.
static bool ArchiveMgrScanMft(ArchiveMgr* mgr, Progress* progress) {
    ASSERT_TEXT(!(ARCHIVE_REPAIR_BUFFER % mgr->m_blockSize), "!(bufferSize % blockSize)");
    Array<uint8_t> buffer;
    buffer.SetCount((uint32_t)std::min<uint64_t>(ARCHIVE_REPAIR_BUFFER, mgr->m_fileSize));
    MftImage images[2];
    MftImage* kept = &images[0];
    MftImage* candidate = &images[1];
    bool found = false;
    for (uint64_t at = 0; at < mgr->m_fileSize; at += ARCHIVE_REPAIR_BUFFER) {
        ASSERT_TEXT(progress->numer < progress->denomScanMft, "progressNumer < progressDenomForScanMft");
        progress->Report(progress->numer);
        uint32_t piece = (uint32_t)std::min<uint64_t>(ARCHIVE_REPAIR_BUFFER, mgr->m_fileSize - at);
        mgr->m_io.readSync(mgr->m_user, at, buffer.Ptr(), piece);
        for (uint32_t block = 0; block + ARCHIVE_ENTRY_BYTES <= piece; block += mgr->m_blockSize) {
            const uint8_t* descriptor = buffer.Ptr() + block;
            uint32_t count = Get32(descriptor + 12);
            if (Get32(descriptor) != ARCHIVE_MFT_SIGNATURE || Get32(descriptor + 8) || count < ARCHIVE_RESERVED_ENTRIES)
                continue;
            // Of equal sequences the first found stays; a newer one wraps past 0xFFFFFFFF.
            if (found && (int32_t)(Get32(descriptor + 4) - kept->sequence) <= 0) continue;
            if (!ArchiveMgrReadMft(mgr, at + block, (uint64_t)count * ARCHIVE_ENTRY_BYTES, candidate) ||
                !ArchiveMgrReadDirectory(mgr, candidate))
                continue;
            found = true;
            std::swap(kept, candidate);
        }
        ++progress->numer;
    }
    ASSERT_TEXT(progress->numer == progress->denomScanMft, "progressNumer == progressDenomForScanMft");
    if (!found) return false;
    ArchiveMgrApply(mgr, *kept);
    return true;
}

// Deletes a content and the ids that name it.
static void ArchiveMgrDeleteWithIds(ArchiveMgr* mgr, uint32_t firstIndex) {
    while (ArchiveDirNode* node = mgr->m_mftArray[firstIndex].head) DirRemove(mgr, node);
    ContentDelete(mgr, firstIndex);
}

// Checks the stored bytes of every used file entry against its CRC; a file that fails is
// deleted whole. An entry with CRC 0 was stored unchecked and is kept: reads do not check
// it either, and deleting good data for that would lose it.
static void ArchiveMgrCheckFiles(ArchiveMgr* mgr, Progress* progress) {
    uint32_t count = mgr->m_entryArray.Count();
    uint32_t largest = 0;
    for (uint32_t i = INDEX_FIRST_FILE; i < count; ++i) largest = std::max(largest, mgr->m_entryArray[i].size);
    Array<uint8_t> buffer;
    buffer.SetCount(std::min(largest, ARCHIVE_REPAIR_BUFFER));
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
    MftImage image;
    bool loaded = header.mftSize && ArchiveMgrReadMft(mgr, header.mftOffset, header.mftSize, &image) &&
                  ArchiveMgrReadDirectory(mgr, &image);
    if (loaded) ArchiveMgrApply(mgr, image);
    if (loaded && !needRepair) {
        // Mended tables go to the disk at once, as repaired ones do; else every open would
        // find the same disagreement again until the next change.
        if (mgr->m_mended && writable && CanChange(mgr)) {
            MarkModified(mgr);
            Commit(mgr);
        }
        return true;
    }
    return ArchiveMgrRepair(mgr, loaded, writable, progress);
}
