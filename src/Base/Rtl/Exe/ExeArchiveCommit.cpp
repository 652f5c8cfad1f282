// The commit of an archive's tables. The directory and the MFT go to fresh space; after a
// flush the header tail points at them; after a second flush and an ordering point the
// space the old tables and the changed streams held is released. The file completes its
// writes, flushes and ordering points in issue order, which is what the steps rely on.
// Header flag bit 0 on the disk says changes are under way; the first commit that finds
// nothing more to do clears it.
#include <initializer_list>

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Crc.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeArchiveInternal.h"

using namespace IArchiveMgr;

void IArchiveMgr::WriteHeaderTail(ArchiveMgr* mgr) {
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    PackHeader(mgr->m_header, bytes);
    mgr->m_io.writeAsync(mgr->m_user, ARCHIVE_HEADER_TAIL, bytes + ARCHIVE_HEADER_TAIL,
                         ARCHIVE_HEADER_BYTES - ARCHIVE_HEADER_TAIL);
}

void IArchiveMgr::MarkModified(ArchiveMgr* mgr) {
    ASSERT_TEXT(!mgr->m_dirty, "!m_dirty");
    mgr->m_dirty = true;
    if (mgr->m_writeState != STATE_READY) return;
    ASSERT_TEXT(!(mgr->m_header.flags & HEADER_FLAG_MODIFYING), "!header.IsModificationInProgress()");
    mgr->m_header.flags |= HEADER_FLAG_MODIFYING;
    WriteHeaderTail(mgr);
}

void IArchiveMgr::Changed(ArchiveMgr* mgr) {
    if (mgr->m_writeState == STATE_READY && mgr->m_flushOnChange) Commit(mgr);
}

// Gives a reserved entry (directory or MFT) a new range of `bytes`.
static void ArchiveMgrMoveTable(ArchiveMgr* mgr, uint32_t index, uint32_t bytes) {
    ArchiveEntry& entry = mgr->m_entryArray[index];
    if (entry.size) SpaceFree(mgr, entry.offset, entry.size);
    entry.offset = bytes ? SpaceAllocate(mgr, bytes) : 0;
    entry.size = bytes;
}

void IArchiveMgr::Commit(ArchiveMgr* mgr) {
    ASSERT_TEXT(mgr->m_dirty, "m_dirty");
    ASSERT_TEXT(mgr->m_writeState == STATE_READY, "m_writeState == STATE_READY");
    ASSERT_TEXT(mgr->m_header.flags & HEADER_FLAG_MODIFYING, "m_context.GetHeader().IsModificationInProgress()");
    mgr->m_dirty = false;
    mgr->m_releasing.Splice(&mgr->m_pending, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);

    uint32_t slotCount = mgr->m_slots.Count();
    Array<uint8_t> directory;
    directory.SetCount(slotCount * ARCHIVE_SLOT_BYTES);
    for (uint32_t i = 0; i < slotCount; ++i) {
        Put32(directory.Ptr() + i * ARCHIVE_SLOT_BYTES, mgr->m_slots[i].fileId);
        Put32(directory.Ptr() + i * ARCHIVE_SLOT_BYTES + 4, mgr->m_slots[i].mftIndex);
    }
    ArchiveMgrMoveTable(mgr, INDEX_DIRECTORY, directory.Count());
    mgr->m_entryArray[INDEX_DIRECTORY].crc = Crc32(0, directory.Ptr(), directory.Count());
    if (directory.Count())
        mgr->m_io.writeAsync(mgr->m_user, mgr->m_entryArray[INDEX_DIRECTORY].offset, directory.Ptr(),
                             directory.Count());

    mgr->m_sequence = mgr->m_sequence == 0xFFFFFFFF ? 1 : mgr->m_sequence + 1;
    uint32_t count = mgr->m_entryArray.Count();
    ArchiveMgrMoveTable(mgr, INDEX_MFT, count * ARCHIVE_ENTRY_BYTES);
    Array<uint8_t> mft;
    mft.SetCount(count * ARCHIVE_ENTRY_BYTES);
    for (uint32_t i = 0; i < count; ++i) PackEntry(mgr, i, mft.Ptr() + i * ARCHIVE_ENTRY_BYTES);
    // Entry 3 holds the CRC, so it is left out of it.
    uint32_t crc = Crc32(0, mft.Ptr(), INDEX_MFT * ARCHIVE_ENTRY_BYTES);
    crc = Crc32(crc, mft.Ptr() + (INDEX_MFT + 1) * ARCHIVE_ENTRY_BYTES, (count - INDEX_MFT - 1) * ARCHIVE_ENTRY_BYTES);
    mgr->m_entryArray[INDEX_MFT].crc = crc;
    PackEntry(mgr, INDEX_MFT, mft.Ptr() + INDEX_MFT * ARCHIVE_ENTRY_BYTES);
    const ArchiveEntry& self = mgr->m_entryArray[INDEX_MFT];
    mgr->m_io.writeAsync(mgr->m_user, self.offset, mft.Ptr(), mft.Count());

    mgr->m_header.mftOffset = self.offset;
    mgr->m_header.mftSize = self.size;
    mgr->m_writeState = STATE_MFT_WRITTEN;
    mgr->m_io.flush(mgr->m_user);
}

void ArchiveMgrOnNotify(ArchiveMgr* mgr, uint32_t kind) {
    if (kind == ARCHIVE_NOTIFY_FLUSH && mgr->m_writeState == STATE_MFT_WRITTEN) {
        WriteHeaderTail(mgr);
        mgr->m_writeState = STATE_HEADER_WRITTEN;
        mgr->m_io.flush(mgr->m_user);
        mgr->m_io.queueNotify(mgr->m_user);
        return;
    }
    if (kind != ARCHIVE_NOTIFY_QUEUED || mgr->m_writeState != STATE_HEADER_WRITTEN) return;
    SpaceRelease(mgr, &mgr->m_releasing);
    mgr->m_writeState = STATE_READY;
    if (mgr->m_dirty) {
        if (mgr->m_flushOnChange) Commit(mgr);
        return;
    }
    mgr->m_header.flags &= ~HEADER_FLAG_MODIFYING;
    WriteHeaderTail(mgr);
}

void ArchiveMgrSetFlushOnChange(ArchiveMgr* mgr, bool on) {
    mgr->m_flushOnChange = on;
    if (mgr->m_dirty && mgr->m_writeState == STATE_READY) Commit(mgr);
}

void ArchiveMgrRequestRepair(ArchiveMgr* mgr) {
    mgr->m_header.flags |= HEADER_FLAG_REPAIR;
    if (mgr->m_writeState == STATE_READY && CanChange(mgr)) WriteHeaderTail(mgr);
}

void IArchiveMgr::Create(ArchiveMgr* mgr) {
    Reset(mgr);
    for (uint32_t i = 0; i < ARCHIVE_RESERVED_ENTRIES; ++i) EntryNew(mgr);
    mgr->m_sequence = 0;
    for (uint32_t index : {INDEX_HEADER, INDEX_MFT, INDEX_DIRECTORY}) mgr->m_entryArray[index].flags = FLAG_RESERVED;
    SpaceBuild(mgr, ARCHIVE_BLOCK_SIZE, 0);
    uint64_t headerAt = SpaceAllocate(mgr, ARCHIVE_HEADER_BYTES);
    ASSERT(headerAt == 0);
    mgr->m_entryArray[INDEX_HEADER].size = ARCHIVE_HEADER_BYTES;
    ArchiveHeader& header = mgr->m_header;
    header = ArchiveHeader{};
    header.signature = ARCHIVE_SIGNATURE_BASE + ProductGetProgramId();
    header.headerSize = ARCHIVE_HEADER_BYTES;
    header.blockSize = ARCHIVE_BLOCK_SIZE;
    header.flags = HEADER_FLAG_MODIFYING;
    uint8_t bytes[ARCHIVE_HEADER_BYTES];
    PackHeader(header, bytes);
    header.headerCrc = Crc32(0, bytes, 12);
    PackHeader(header, bytes);
    mgr->m_io.writeSync(mgr->m_user, 0, bytes, sizeof(bytes));
    DirEmpty(mgr);
    DirSize(mgr);
    mgr->m_dirty = true;
    Commit(mgr);
}
