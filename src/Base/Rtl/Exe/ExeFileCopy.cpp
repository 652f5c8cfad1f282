// Copies between archives: the source's streams that the destination lacks are copied
// stored as they are (compressed data and trailer unchanged), in file order so that the
// source is read front to back, under a throttle on the bytes in flight. A copied content
// is written under (highest id | 0x80000000), and once its last stream is there the
// destination's older ids of it make way and its ids are linked to it.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFileInternal.h"
#include "Base/Rtl/Log.h"

using namespace IExeFile;

constexpr uint32_t EXE_COPY_THROTTLE = 0x4000000;  // 64 MiB of reads and writes in flight

static bool ExeCopyByIdAndStream(const ArchiveFileRecord& a, const ArchiveFileRecord& b) {
    if (a.lowestId != b.lowestId) return a.lowestId < b.lowestId;
    return a.stream < b.stream;
}

static bool ExeCopyByOffset(const ArchiveFileRecord& a, const ArchiveFileRecord& b) {
    if (a.offset != b.offset) return a.offset < b.offset;
    return a.stream < b.stream;
}

// Marks the records to copy and the last record (in file order) of each content whose
// ids are to be linked; returns the bytes to copy.
static uint64_t ExeCopyMark(Array<ArchiveFileRecord>* srcFiles, Array<ArchiveFileRecord>* dstFiles) {
    std::sort(srcFiles->Ptr(), srcFiles->Term(), ExeCopyByIdAndStream);
    std::sort(dstFiles->Ptr(), dstFiles->Term(), ExeCopyByIdAndStream);
    uint64_t total = 0;
    uint32_t d = 0;
    uint32_t groupStart = 0;
    bool groupMarks = true;
    for (uint32_t s = 0; s <= srcFiles->Count(); ++s) {
        bool groupEnds =
            s == srcFiles->Count() || (s > groupStart && (*srcFiles)[s].highestId != (*srcFiles)[groupStart].highestId);
        if (groupEnds && s > groupStart) {
            if (groupMarks) {
                uint32_t last = groupStart;
                for (uint32_t i = groupStart + 1; i < s; ++i)
                    if ((*srcFiles)[i].offset > (*srcFiles)[last].offset) last = i;
                (*srcFiles)[last].marks |= ARCHIVE_MARK_LAST;
            }
            groupStart = s;
            groupMarks = true;
        }
        if (s == srcFiles->Count()) break;
        ArchiveFileRecord& record = (*srcFiles)[s];
        while (d < dstFiles->Count() && ExeCopyByIdAndStream((*dstFiles)[d], record)) ++d;
        bool present = d < dstFiles->Count() && (*dstFiles)[d].lowestId == record.lowestId &&
                       (*dstFiles)[d].stream == record.stream;
        if (!present) {
            record.marks |= ARCHIVE_MARK_COPY;
            total += record.bytes;
        } else if ((*dstFiles)[d].highestId > record.highestId) {
            groupMarks = false;  // the destination holds a newer version: its ids stay
        }
    }
    return total;
}

// The content copied under (highestId | 0x80000000) takes the place of the destination's
// older version of it and gets its ids.
static void ExeCopyRelink(ArchiveMgr* dst, const ArchiveFileRecord& record) {
    uint32_t lowest, highest;
    while (ArchiveMgrGetLinkRange(dst, record.lowestId, &lowest, &highest) && lowest != highest) {
        if (!ArchiveMgrDelete(dst, highest)) break;
        if (!(highest & ARCHIVE_FILE_ID_OLD)) ArchiveMgrDelete(dst, highest | ARCHIVE_FILE_ID_OLD);
    }
    uint32_t copied = record.highestId | ARCHIVE_FILE_ID_OLD;
    ArchiveMgrLink(dst, record.highestId, copied);
    ArchiveMgrLink(dst, record.lowestId, copied);
    if (copied != record.highestId && copied != record.lowestId) ArchiveMgrDelete(dst, copied);
}

void ExeArchiveCopyFiles(ExeFileArchive* src, ExeFileArchive* dst, Array<ArchiveFileRecord>* srcFiles,
                         ExeCopyProgressProc progress, void* param, bool* canceled) {
    ASSERT_TEXT(src && dst, "archive");
    ASSERT_TEXT(srcFiles->Count(), "srcFiles->Count()");
    *canceled = false;
    Lock();
    if (dst->m_readOnly) {
        LogMsgA(LOG_ERROR, "Files not copied: the archive is read-only");
        *canceled = true;
        Unlock();
        return;
    }
    Array<ArchiveFileRecord> dstFiles;
    ArchiveMgrEnumFiles(dst->m_archiveMgr, &dstFiles);
    uint64_t total = ExeCopyMark(srcFiles, &dstFiles);
    std::sort(srcFiles->Ptr(), srcFiles->Term(), ExeCopyByOffset);
    ArchiveMgrSetFlushOnChange(dst->m_archiveMgr, false);
    Throttle() = EXE_COPY_THROTTLE;
    uint64_t done = 0;
    uint64_t offset = 0;
    for (uint32_t i = 0; i < srcFiles->Count(); ++i) {
        const ArchiveFileRecord record = (*srcFiles)[i];
        ASSERT_TEXT(offset <= record.offset, "offset <= cur->offset");
        offset = record.offset;
        if (!(record.marks & ARCHIVE_MARK_COPY)) continue;
        ThrottleWait();
        bool opened = false;
        if (StreamOpenLocked(src, record.highestId, record.stream, &opened)) {
            ExeOpenFile* file;
            ExeFileBuffer* stored = StreamLockStored(src, &file, record.highestId, record.stream);
            bool dstOpened = false;
            StreamWriteStored(dst, record.highestId | ARCHIVE_FILE_ID_OLD, record.stream, stored, &dstOpened);
            StreamCloseLocked(dst, record.highestId | ARCHIVE_FILE_ID_OLD, record.stream, &dstOpened);
            BufferUnlock(stored);
            StreamCloseLocked(src, record.highestId, record.stream, &opened);
        }
        done += record.bytes;
        if (progress && !progress(param, done, total)) {
            *canceled = true;
            break;
        }
        if (record.marks & ARCHIVE_MARK_LAST) ExeCopyRelink(dst->m_archiveMgr, record);
    }
    Throttle() = 0;
    ArchiveMgrSetFlushOnChange(dst->m_archiveMgr, true);
    Unlock();
}
