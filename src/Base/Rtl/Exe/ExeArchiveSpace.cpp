// Free space of an archive: whole blocks, handed out best fit from two trees of the free
// ranges (by size and by offset). A freed range first waits on the pending list: the
// tables on the disk may still name it until the commit after the change has completed,
// so it is released (merged into the trees, or cut off the file end) only then.
#include <algorithm>
#include <initializer_list>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeArchiveInternal.h"

using namespace IArchiveMgr;

namespace {

int CompareBySize(const void* key, const void* item, uintptr_t) {
    const ArchiveFreeItem* a = (const ArchiveFreeItem*)key;
    const ArchiveFreeItem* b = (const ArchiveFreeItem*)item;
    if (a->size != b->size) return a->size < b->size ? -1 : 1;
    if (a->offset != b->offset) return a->offset < b->offset ? -1 : 1;
    return 0;
}

int CompareByOffset(const void* key, const void* item, uintptr_t) {
    const ArchiveFreeItem* a = (const ArchiveFreeItem*)key;
    const ArchiveFreeItem* b = (const ArchiveFreeItem*)item;
    if (a->offset != b->offset) return a->offset < b->offset ? -1 : 1;
    if (a->size != b->size) return a->size < b->size ? -1 : 1;
    return 0;
}

// Searches that collect a bound on the way down: the compare never reports equality, so
// the search ends in a leaf, and the best item it passed is the bound. userValue points at
// the best item so far (null: none).
int CollectLowerBySize(const void* key, const void* item, uintptr_t userValue) {
    int order = CompareBySize(key, item, 0);
    if (order > 0) return 1;
    const ArchiveFreeItem** best = (const ArchiveFreeItem**)userValue;
    if (!*best || CompareBySize(item, *best, 0) < 0) *best = (const ArchiveFreeItem*)item;
    return -1;
}

// The last range that begins before key's offset.
int CollectBeforeOffset(const void* key, const void* item, uintptr_t userValue) {
    const ArchiveFreeItem* b = (const ArchiveFreeItem*)item;
    if (b->offset >= ((const ArchiveFreeItem*)key)->offset) return -1;
    const ArchiveFreeItem** best = (const ArchiveFreeItem**)userValue;
    if (!*best || b->offset > (*best)->offset) *best = b;
    return 1;
}

// The first range that begins at or after key's offset.
int CollectFromOffset(const void* key, const void* item, uintptr_t userValue) {
    const ArchiveFreeItem* b = (const ArchiveFreeItem*)item;
    if (b->offset < ((const ArchiveFreeItem*)key)->offset) return 1;
    const ArchiveFreeItem** best = (const ArchiveFreeItem**)userValue;
    if (!*best || b->offset < (*best)->offset) *best = b;
    return -1;
}

void TreeAdd(ArchiveMgr* mgr, uint64_t offset, uint32_t size) {
    ArchiveFreeItem item{offset, size, 0};
    BTreeInsert(&mgr->m_bySize, &item);
    BTreeInsert(&mgr->m_byOffset, &item);
}

void TreeRemove(ArchiveMgr* mgr, ArchiveFreeItem item) {  // a copy: the tree's record goes away
    BTreeRemove(&mgr->m_bySize, &item);
    BTreeRemove(&mgr->m_byOffset, &item);
}

ArchiveRange* RangeNew(ArchiveMgr* mgr) {
    if (ArchiveRange* range = mgr->m_spare.Head()) {
        mgr->m_spare.Unlink(range);
        --mgr->m_spareCount;
        return range;
    }
    return new ArchiveRange;
}

void RangeDone(ArchiveMgr* mgr, ArchiveRange* range) {
    if (mgr->m_spareCount < ARCHIVE_MAX_SPARE_RANGES) {
        mgr->m_spare.Link(range, LIST_LINK_BEFORE, nullptr);
        ++mgr->m_spareCount;
        return;
    }
    delete range;
}

// Merges one released range into the free space.
void ReleaseOne(ArchiveMgr* mgr, uint64_t offset, uint64_t size) {
    uint64_t end = offset + size;
    if (end < mgr->m_fileEnd) {
        ArchiveFreeItem key{offset, 0, 0};
        const ArchiveFreeItem* before = nullptr;
        const ArchiveFreeItem* after = nullptr;
        BTreeFind(&mgr->m_byOffset, &key, CollectBeforeOffset, (uintptr_t)&before);
        BTreeFind(&mgr->m_byOffset, &key, CollectFromOffset, (uintptr_t)&after);
        ASSERT_TEXT(!before || before->offset + before->size <= offset, "end <= f1.offset");
        ASSERT_TEXT(!after || end <= after->offset, "end <= f2.offset");
        // Copies: the tree records go away as they are merged.
        ArchiveFreeItem f1 = before ? *before : ArchiveFreeItem{};
        ArchiveFreeItem f2 = after ? *after : ArchiveFreeItem{};
        ArchiveFreeItem merged{offset, 0, 0};
        uint64_t mergedSize = size;
        if (before && f1.offset + f1.size == offset && f1.size + mergedSize <= ARCHIVE_MAX_RANGE) {
            merged.offset = f1.offset;
            mergedSize += f1.size;
            TreeRemove(mgr, f1);
        }
        if (after && f2.offset == end && f2.size + mergedSize <= ARCHIVE_MAX_RANGE) {
            mergedSize += f2.size;
            TreeRemove(mgr, f2);
        }
        TreeAdd(mgr, merged.offset, (uint32_t)mergedSize);
        return;
    }
    // At the end: the file gets shorter, and so again when a free range then ends there.
    mgr->m_fileEnd = offset;
    for (;;) {
        BTreeIter iter;
        BTreeIterInit(&iter);
        const ArchiveFreeItem* last = (const ArchiveFreeItem*)BTreeIterLast(&iter, &mgr->m_byOffset);
        ArchiveFreeItem copy = last ? *last : ArchiveFreeItem{};
        BTreeIterRelease(&iter);
        if (!last || copy.offset + copy.size != mgr->m_fileEnd) return;
        mgr->m_fileEnd = copy.offset;
        TreeRemove(mgr, copy);
    }
}

}  // namespace

void IArchiveMgr::SpaceInit(ArchiveMgr* mgr) {
    BTreeInit(&mgr->m_bySize, CompareBySize, sizeof(ArchiveFreeItem));
    BTreeInit(&mgr->m_byOffset, CompareByOffset, sizeof(ArchiveFreeItem));
}

uint64_t IArchiveMgr::SpaceRound(const ArchiveMgr* mgr, uint64_t size) {
    return (size + mgr->m_blockSize - 1) & ~(uint64_t)(mgr->m_blockSize - 1);
}

void IArchiveMgr::SpaceReset(ArchiveMgr* mgr, uint32_t blockSize) {
    ASSERT(blockSize && !(blockSize & (blockSize - 1)));
    BTreeClear(&mgr->m_bySize);
    BTreeClear(&mgr->m_byOffset);
    for (List<ArchiveRange>* list : {&mgr->m_pending, &mgr->m_releasing})
        while (ArchiveRange* range = list->Head()) {
            list->Unlink(range);
            RangeDone(mgr, range);
        }
    mgr->m_blockSize = blockSize;
    mgr->m_fileEnd = 0;
}

uint64_t IArchiveMgr::SpaceAllocate(ArchiveMgr* mgr, uint32_t size) {
    ASSERT(size);
    uint64_t rounded = SpaceRound(mgr, size);
    ASSERT(rounded <= ARCHIVE_MAX_RANGE);
    ArchiveFreeItem key{0, (uint32_t)rounded, 0};
    const ArchiveFreeItem* found = nullptr;
    BTreeFind(&mgr->m_bySize, &key, CollectLowerBySize, (uintptr_t)&found);
    if (!found) {
        uint64_t offset = mgr->m_fileEnd;
        mgr->m_fileEnd += rounded;
        return offset;
    }
    ArchiveFreeItem taken = *found;
    TreeRemove(mgr, taken);
    if (taken.size > rounded) TreeAdd(mgr, taken.offset + rounded, taken.size - (uint32_t)rounded);
    return taken.offset;
}

void IArchiveMgr::SpaceFree(ArchiveMgr* mgr, uint64_t offset, uint64_t size) {
    uint64_t rounded = SpaceRound(mgr, size);
    while (rounded) {
        uint64_t part = std::min(rounded, ARCHIVE_MAX_RANGE);
        ArchiveRange* range = RangeNew(mgr);
        range->offset = offset;
        range->size = (uint32_t)part;
        range->spare = 0;
        mgr->m_pending.Link(range, LIST_LINK_BEFORE, nullptr);
        offset += part;
        rounded -= part;
    }
}

void IArchiveMgr::SpaceRelease(ArchiveMgr* mgr, List<ArchiveRange>* ranges) {
    while (ArchiveRange* range = ranges->Head()) {
        ranges->Unlink(range);
        ReleaseOne(mgr, range->offset, range->size);
        RangeDone(mgr, range);
    }
}

bool IArchiveMgr::SpaceSortUsed(const ArchiveEntry* entries, uint32_t count, uint32_t blockSize, uint64_t fileSize,
                                Array<ArchiveUsedRange>* used) {
    ASSERT(blockSize && !(blockSize & (blockSize - 1)));
    used->SetCount(0);
    for (uint32_t i = 0; i < count; ++i) {
        const ArchiveEntry& entry = entries[i];
        if (!entry.size) continue;
        if (entry.offset > fileSize || entry.size > fileSize - entry.offset) return false;
        *used->New() = ArchiveUsedRange{entry.offset, entry.offset + entry.size};
    }
    std::sort(used->Ptr(), used->Term(),
              [](const ArchiveUsedRange& a, const ArchiveUsedRange& b) { return a.offset < b.offset; });
    uint64_t round = blockSize - 1;
    uint64_t end = 0;
    for (uint32_t i = 0; i < used->Count(); ++i) {
        if ((*used)[i].offset < end || ((*used)[i].offset - end) & round) return false;
        end = ((*used)[i].end + round) & ~round;
    }
    return true;
}

bool IArchiveMgr::SpaceBuild(ArchiveMgr* mgr, uint32_t blockSize, uint64_t fileSize) {
    SpaceReset(mgr, blockSize);
    Array<ArchiveUsedRange> used;
    if (!SpaceSortUsed(mgr->m_entryArray.Ptr(), mgr->m_entryArray.Count(), blockSize, fileSize, &used)) return false;
    uint64_t end = 0;
    for (uint32_t i = 0; i < used.Count(); ++i) {
        if (used[i].offset > end) SpaceFree(mgr, end, used[i].offset - end);
        end = SpaceRound(mgr, used[i].end);
    }
    mgr->m_fileEnd = end;
    SpaceRelease(mgr, &mgr->m_pending);
    return true;
}
