/*
 * Ties items to grid cells through small tag objects, each linked into two lists at once: its
 * cell's and its item's. An insert turns a world rectangle into a cell range, compares it with the
 * range stored in the item's record and touches tags only where the two differ; the queries walk
 * cells and gather the non-empty ones in m_query. An item has one tag in each cell of its stored
 * range, so tags and range must change together. PartitionInit zeroes m_itemOffset, so the offset
 * has to be set after it and before the first insert.
 */
#include "Engine/Services/Partition/Partition.h"

#include <new>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Services/MapVis.h"
#include "Engine/Map/Services/Rect.h"

namespace {

// A cell side per tile of a chunk, in world units.
constexpr float PARTITION_TILE_UNITS = 96.0f;

const char PARTITION_TAG_TYPE[] = "IPartition::Tag";

// The offset is sign-extended before it is added, so a record that lies before the item pointer is
// reached as well.
PartitionItem* PartitionItemOf(const Partition* partition, void* item) {
    return (PartitionItem*)((uintptr_t)item + (uintptr_t)(intptr_t)partition->m_itemOffset);
}

bool PartitionRangeIsEmpty(const PartitionRange& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

bool PartitionRangeHas(const PartitionRange& r, uint32_t x, uint32_t y) {
    return x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1;
}

// The larger start must lie below the smaller end on both axes. Ends are exclusive, so x ranges
// 0..2 and 2..4 only touch and do not overlap.
bool PartitionRangesOverlap(const PartitionRange& a, const PartitionRange& b) {
    return (a.x0 > b.x0 ? a.x0 : b.x0) < (a.x1 < b.x1 ? a.x1 : b.x1) &&
           (a.y0 > b.y0 ? a.y0 : b.y0) < (a.y1 < b.y1 ? a.y1 : b.y1);
}

// The range {1, 2, 3, 4} packs to 0x04030201. An empty range at the origin packs to 0, the value
// an insert returns for an item in no cell.
uint32_t PartitionPack(const PartitionRange& r) {
    return (uint32_t)r.x0 | (uint32_t)r.y0 << 8 | (uint32_t)r.x1 << 16 | (uint32_t)r.y1 << 24;
}

// Cell coordinates computed from floats stay on the grid, even where the bounds are not a
// whole number of cells or rounding lands a hair past the edge.
uint8_t PartitionClampCell(int32_t cell, uint32_t dim) {
    // The clamp allows dim itself, not dim - 1, because the result may be an exclusive end; the
    // 256-cell limit of PartitionCreate makes it fit a byte.
    if (cell < 0) return 0;
    return (uint8_t)((uint32_t)cell > dim ? dim : (uint32_t)cell);
}

PartitionCell* PartitionCellAt(Partition* partition, uint32_t x, uint32_t y) {
    return &partition->m_cells[y * partition->m_dims.x + x];
}

// The tag records its cell's coordinates so that a later move can tell from the tag alone whether
// that cell is still covered.
void PartitionAddTag(Partition* partition, void* item, PartitionItem* record, uint32_t x, uint32_t y) {
    void* memory = PoolAlloc(&partition->m_tagPool, sizeof(IPartition::Tag), PARTITION_TAG_TYPE);
    IPartition::Tag* tag = new (memory) IPartition::Tag;
    tag->m_item = item;
    tag->m_cellX = (uint8_t)x;
    tag->m_cellY = (uint8_t)y;
    PartitionCellAt(partition, x, y)->m_tags.Link(tag, LIST_LINK_BEFORE, nullptr);
    record->m_tags.Link(tag, LIST_LINK_BEFORE, nullptr);
}

// The destructor must run before the memory goes back to the pool, or both lists would keep links
// into freed memory. A caller walking either list has to fetch the next tag first.
void PartitionFreeTag(Partition* partition, IPartition::Tag* tag) {
    tag->~Tag();  // leaves the cell's list and the item's
    PoolFree(&partition->m_tagPool, tag, sizeof(IPartition::Tag));
}

// Touches the record's values but not its tag list; the callers free the tags.
void PartitionResetItem(PartitionItem* record) {
    record->m_range = {0, 0, 0, 0};
    record->m_user[0] = -1;
    record->m_user[1] = -1;
}

}  // namespace

void PartitionInit(Partition* partition) {
    if (partition->m_cells) {
        // Clearing needs the old cells, dimensions and item offset, so it comes before they are
        // zeroed, and the tags must be gone before their pool is destroyed.
        PartitionClear(partition);
        delete[] partition->m_cells;
    }
    PoolDestroy(&partition->m_tagPool, PARTITION_TAG_TYPE);
    partition->m_query.Free();
    partition->m_queryMasks.Free();
    partition->m_created = false;
    partition->m_dims = {0, 0};
    partition->m_invCellSize = 0;
    partition->m_bounds = {0, 0, 0, 0};
    partition->m_cells = nullptr;
    partition->m_itemOffset = 0;
}

void PartitionCreate(Partition* partition, const MathRect* bounds, uint32_t chunkTilesXy) {
    ASSERT(MathIsPow2(chunkTilesXy));
    ASSERT(chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY);
    ASSERT_TEXT(chunkTilesXy < (1u << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)),
                "chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS))");

    // This has to happen while m_dims still describes the old grid, since PartitionClear takes its
    // cell count from there.
    if (partition->m_cells) {
        PartitionClear(partition);
        delete[] partition->m_cells;
        partition->m_cells = nullptr;
    }
    partition->m_query.SetCount(0);  // it points at the old cells
    partition->m_queryMasks.SetCount(0);

    float cellSize = (float)chunkTilesXy * PARTITION_TILE_UNITS;
    partition->m_invCellSize = 1.0f / cellSize;
    // Negative or NaN extents become huge unsigned counts and fail the same checks.
    partition->m_dims.x = (uint32_t)MathRoundToInt((bounds->x1 - bounds->x0) * partition->m_invCellSize);
    partition->m_dims.y = (uint32_t)MathRoundToInt((bounds->y1 - bounds->y0) * partition->m_invCellSize);
    // A range stores its exclusive ends in bytes, so 255 is the largest cell count an axis can
    // have.
    ASSERT_TEXT(partition->m_dims.x < 256, "m_dims.x < 256");
    ASSERT_TEXT(partition->m_dims.y < 256, "m_dims.y < 256");
    partition->m_bounds = *bounds;
    // Chunks of 2 tiles give level 0 and chunks of 32 tiles level 4.
    partition->m_level = MathHighBitPos(chunkTilesXy) - MAP_VIS_TILES_PER_BIT_XY_LOG2;

    partition->m_cells = new PartitionCell[partition->m_dims.x * partition->m_dims.y];
    // Row 0 is the top row. With cells of 3072 units and a top at 6144, row 0 spans y 3072 to 6144
    // and row 1 spans 0 to 3072.
    for (uint32_t y = 0; y < partition->m_dims.y; ++y) {
        for (uint32_t x = 0; x < partition->m_dims.x; ++x) {
            PartitionCellAt(partition, x, y)->m_rect = {
                bounds->x0 + (float)x * cellSize, bounds->y1 - (float)(y + 1) * cellSize,
                bounds->x0 + (float)(x + 1) * cellSize, bounds->y1 - (float)y * cellSize};
        }
    }
    partition->m_created = true;
}

void PartitionClear(Partition* partition) {
    if (!partition->m_cells) return;
    uint32_t cells = partition->m_dims.x * partition->m_dims.y;
    for (uint32_t i = 0; i < cells; ++i) {
        List<IPartition::Tag>& tags = partition->m_cells[i].m_tags;
        // Freeing a tag unlinks it, so the head moves on until the list is empty. An item that
        // covers several cells is reset once per tag, with the same result each time.
        while (IPartition::Tag* tag = tags.Head()) {
            PartitionResetItem(PartitionItemOf(partition, tag->m_item));
            PartitionFreeTag(partition, tag);
        }
    }
}

void PartitionRectToCells(const Partition* partition, PartitionRange* out, const MathRect* rect) {
    const MathRect& bounds = partition->m_bounds;
    MathRect r;
    RectIntersect(&r, rect, &bounds);
    // Empty as the map module defines it: no width or no height (NaN counts as none).
    if (!(r.x1 - r.x0 > 0.0f) || !(r.y1 - r.y0 > 0.0f)) {
        *out = {0, 0, 0, 0};
        return;
    }
    // Starts round down and ends round up, so a partly covered cell counts. The y axis flips: with
    // a top at 6144 and cells of 3072, a rectangle from y 1000 to 4000 starts at row floor(0.70) =
    // 0 and ends before row ceil(1.67) = 2.
    float inv = partition->m_invCellSize;
    out->x0 = PartitionClampCell(MathFloorToInt((r.x0 - bounds.x0) * inv), partition->m_dims.x);
    out->y0 = PartitionClampCell(MathFloorToInt((bounds.y1 - r.y1) * inv), partition->m_dims.y);
    out->x1 = PartitionClampCell(MathCeilToInt((r.x1 - bounds.x0) * inv), partition->m_dims.x);
    out->y1 = PartitionClampCell(MathCeilToInt((bounds.y1 - r.y0) * inv), partition->m_dims.y);
}

// The result holds pointers into m_cells and lasts until the next query or a rebuild of the grid.
// An item that covers several of the cells is listed in each, so a caller walking their tags can
// meet it more than once.
void PartitionQueryRect(Partition* partition, const PartitionRange* range) {
    ASSERT_TEXT(partition->m_created, "m_created");
    partition->m_query.SetCount(0);
    uint32_t x1 = range->x1 < partition->m_dims.x ? range->x1 : partition->m_dims.x;
    uint32_t y1 = range->y1 < partition->m_dims.y ? range->y1 : partition->m_dims.y;
    for (uint32_t y = range->y0; y < y1; ++y) {
        for (uint32_t x = range->x0; x < x1; ++x) {
            PartitionCell* cell = PartitionCellAt(partition, x, y);
            if (!cell->m_tags.IsEmpty()) partition->m_query.Add(cell);
        }
    }
}

uint32_t PartitionInsertRect(Partition* partition, void* item, const MathRect* rect) {
    ASSERT_TEXT(partition->m_created, "m_created");
    PartitionItem* record = PartitionItemOf(partition, item);
    PartitionRange range;
    PartitionRectToCells(partition, &range, rect);
    // An item that moves within the same cells costs no tag work. An item outside the grid that
    // stays outside also ends here, with 0.
    if (range == record->m_range) return PartitionPack(range);
    // A range can be empty without being all zeros, as when start and end both clamp to the grid's
    // edge, so emptiness is tested rather than equality with zero.
    if (PartitionRangeIsEmpty(range)) {
        PartitionRemove(partition, item);
        return 0;
    }

    const PartitionRange old = record->m_range;
    // When columns 2..5 become 3..6 in the same rows, the tags in column 2 are freed, those in 3
    // and 4 stay, and column 5 gets new ones.
    bool keepShared = !PartitionRangeIsEmpty(old) && PartitionRangesOverlap(old, range);
    // Tags of cells outside the new range go; with no overlap that is all of them.
    for (IPartition::Tag* tag = record->m_tags.Head(); tag;) {
        IPartition::Tag* next = record->m_tags.Next(tag);
        if (!keepShared || !PartitionRangeHas(range, tag->m_cellX, tag->m_cellY)) PartitionFreeTag(partition, tag);
        tag = next;
    }
    for (uint32_t y = range.y0; y < range.y1; ++y) {
        for (uint32_t x = range.x0; x < range.x1; ++x) {
            if (keepShared && PartitionRangeHas(old, x, y)) continue;
            PartitionAddTag(partition, item, record, x, y);
        }
    }
    // The stored range changes only once the tags match it, and the owner's m_user words survive a
    // move.
    record->m_range = range;
    return PartitionPack(range);
}

// A radius of 0 gives a rectangle without area, which covers no cell and so removes the item.
uint32_t PartitionInsertPoint(Partition* partition, void* item, const MathVec2* point, float radius) {
    MathRect rect = {point->x - radius, point->y - radius, point->x + radius, point->y + radius};
    return PartitionInsertRect(partition, item, &rect);
}

void PartitionRemove(Partition* partition, void* item) {
    ASSERT_TEXT(partition->m_created, "m_created");
    PartitionItem* record = PartitionItemOf(partition, item);
    while (IPartition::Tag* tag = record->m_tags.Head()) PartitionFreeTag(partition, tag);
    PartitionResetItem(record);
}

void PartitionQueryMasked(Partition* partition, const MathVec2* point, const uint32_t* maskA,
                          const uint32_t* maskB) {
    ASSERT_TEXT(partition->m_created, "this->IsCreated()");
    partition->m_query.SetCount(0);
    partition->m_queryMasks.SetCount(0);
    const PartitionDims dims = partition->m_dims;
    // Without this, dim - 1 in the clamps below would wrap around for an empty grid.
    if (!dims.x || !dims.y) return;
    const MathRect& bounds = partition->m_bounds;
    const float inv = partition->m_invCellSize;
    auto cellOf = [inv](float offset, uint32_t dim) {
        int32_t cell = MathFloorToInt(offset * inv);
        return cell < 0 ? 0 : ((uint32_t)cell >= dim ? (int32_t)dim - 1 : cell);
    };
    // Clamped into the bounds; a NaN coordinate floors to INT32_MIN and lands on cell 0.
    const int32_t px = cellOf(point->x - bounds.x0, dims.x), py = cellOf(bounds.y1 - point->y, dims.y);
    const uint32_t level = partition->m_level;
    // A chunk is 16 cells wide at level 0 and 1 cell at level 4. The window is 25 chunks either
    // way: 400 cells in rows of 13 words, or 25 cells in rows of 1 word.
    const int32_t perChunk = 1 << (MAP_VIS_MIP_LEVELS - 1 - level);
    const int32_t windowCells = (int32_t)(400u >> level);
    const uint32_t rowWords = (uint32_t)(windowCells + 31) / 32;
    // At level 2 a chunk has 4 cells, so px = 70 lies in chunk 17 and the window starts at cell
    // (17 - 12) * 4 = 20. Near the grid's low edge the start is negative.
    const int32_t windowX0 = (px / perChunk - 12) * perChunk, windowY0 = (py / perChunk - 12) * perChunk;
    // No axis has more than 255 cells, so 256 already reaches the whole grid, and the cap keeps
    // the sums below from overflowing.
    const int32_t view = (int32_t)(partition->m_viewSize < 256 ? partition->m_viewSize : 256);
    const int32_t x0 = px - view > 0 ? px - view : 0, y0 = py - view > 0 ? py - view : 0;
    const int32_t x1 = px + view < (int32_t)dims.x - 1 ? px + view : (int32_t)dims.x - 1;
    const int32_t y1 = py + view < (int32_t)dims.y - 1 ? py + view : (int32_t)dims.y - 1;
    // Cells outside the window count as not visible. At level 2 a row has 4 words, so column 37 of
    // row 3 is bit 5 of word 3 * 4 + 1 = 13.
    auto bitSet = [&](const uint32_t* mask, int32_t c, int32_t r) {
        if (!mask || c < 0 || r < 0 || c >= windowCells || r >= windowCells) return false;
        return ((mask[(uint32_t)r * rowWords + (uint32_t)c / 32] >> (c % 32)) & 1) != 0;
    };
    for (int32_t y = y0; y <= y1; ++y) {
        for (int32_t x = x0; x <= x1; ++x) {
            PartitionCell* cell = PartitionCellAt(partition, (uint32_t)x, (uint32_t)y);
            if (cell->m_tags.IsEmpty()) continue;
            const int32_t c = x - windowX0, r = y - windowY0;
            const uint8_t marks = (uint8_t)((bitSet(maskA, c, r) ? 1 : 0) | (bitSet(maskB, c, r) ? 2 : 0));
            if (!marks) continue;
            // Both arrays grow together, so the mark at an index belongs to the cell at that
            // index.
            partition->m_query.Add(cell);
            partition->m_queryMasks.Add(marks);
        }
    }
}

void PartitionRebaseRect(const PartitionCellRect* rect, const PartitionCellPoint* origin, uint32_t level,
                         PartitionCellRect* out) {
    ASSERT(level < MAP_VIS_MIP_LEVELS);
    uint32_t shift = 4 - level;
    int64_t step = (int64_t)1 << shift;
    // lo mod 2^s plus the coarse cell moved to the window, which starts 12 coarse cells
    // before the origin's; 64 bits so no cell coordinate can overflow on the way.
    auto rebase = [&](int32_t lo, int32_t hi, int32_t o, int32_t* outLo, int32_t* outHi) {
        // At level 2 a step is 4 fine cells: lo = 70 with origin 15 gives 2 + (17 - 15 + 12) * 4 =
        // 58, and hi = 75 becomes 63. With lo = 6 and hi = 9 the start would be -6, so it becomes
        // 0 and the end 3, which keeps the width.
        int64_t start = ((int64_t)lo & (step - 1)) + (((int64_t)lo >> shift) - o + 12) * step;
        if (start < 0) start = 0;
        *outLo = (int32_t)start;
        *outHi = (int32_t)((int64_t)hi + start - lo);
    };
    // Built in a local first, so out may be the same rectangle as rect.
    PartitionCellRect result;
    rebase(rect->x0, rect->x1, origin->x, &result.x0, &result.x1);
    rebase(rect->y0, rect->y1, origin->y, &result.y0, &result.y1);
    *out = result;
}
