// The spatial partition: a world rectangle divided into a grid of square cells, each
// listing the items whose rectangles cover it, so that a query rectangle finds its
// candidate items (lights, props, zones, agent views, effects) without looking at all of
// them. Every item carries a PartitionItem record at the partition's m_itemOffset and
// must leave the partition (PartitionRemove) before it is destroyed. No lock: a partition
// belongs to the module that created it.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Pool.h"

struct Partition;
struct PartitionCellPoint;
struct PartitionCellRect;
struct PartitionRange;

// --- The grid ----------------------------------------------------------------------------

// Empty and not created; frees whatever the partition held, and every item leaves it.
void PartitionInit(Partition* partition);
// Builds the grid over bounds (y1 is the top) with square cells of chunkTilesXy × 96
// world units; a created partition is cleared first. Fatal: chunkTilesXy not a power of
// two ("MathIsPow2(chunkTilesXy)"), below 2 ("chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY") or
// 64 and above, and 256 or more cells in an axis ("m_dims.x < 256", "m_dims.y < 256").
void PartitionCreate(Partition* partition, const MathRect* bounds, uint32_t chunkTilesXy);
// Removes every tag of every cell; each item's record is reset as by PartitionRemove.
void PartitionClear(Partition* partition);

// --- Items -------------------------------------------------------------------------------

// The cells a world rectangle covers, rows counted down from the top; all 0 when it misses
// the bounds. Always within the grid.
void PartitionRectToCells(const Partition* partition, PartitionRange* out, const MathRect* rect);
// Places or moves an item: afterwards it has one tag in each cell of the rectangle's range
// (tags of cells it keeps stay as they were). Returns the range packed as four bytes
// (first x, first y, end x, end y from the low byte up), or 0 when the rectangle covers no
// cell, which removes the item. Fatal: a partition not created ("m_created").
uint32_t PartitionInsertRect(Partition* partition, void* item, const MathRect* rect);
// PartitionInsertRect of the square from point - radius to point + radius.
uint32_t PartitionInsertPoint(Partition* partition, void* item, const MathVec2* point, float radius);
// Frees all of the item's tags; its range becomes 0 and its user words -1. Fatal: a
// partition not created ("m_created").
void PartitionRemove(Partition* partition, void* item);

// --- Queries -----------------------------------------------------------------------------

// Fills m_query with the cells of the range (clamped to the grid) that hold a tag, row by
// row. Fatal: a partition not created ("m_created").
void PartitionQueryRect(Partition* partition, const PartitionRange* range);

// Fills m_query with the non-empty cells within m_viewSize cells of the point's cell (the
// point clamped into the bounds) whose bit is set in either visibility mask, and
// m_queryMasks with 1 (mask A), 2 (mask B) or 3 (both) for each. The masks are the map's
// visibility bit maps at this partition's level (a cell of 2^(L+1) tiles is level L):
// rows of ceil((400 >> L) / 32) words over a window that starts 12 chunks before the
// point's chunk, bit c % 32 of word r x row words + c / 32 for window column c and row r.
// A null mask has no bit set. Fatal: a partition not created ("this->IsCreated()").
void PartitionQueryMasked(Partition* partition, const MathVec2* point, const uint32_t* maskA,
                          const uint32_t* maskB);

// Re-bases a rectangle of fine cells of level `level` (0 to 4) to a window that starts 12
// coarse cells (2^(4 - level) fine cells each) before the origin's coarse cell; starts
// below 0 become 0 with the end moved by as much. Fatal: level 5 or more
// ("level < MAP_VIS_MIP_LEVELS").
void PartitionRebaseRect(const PartitionCellRect* rect, const PartitionCellPoint* origin, uint32_t level,
                         PartitionCellRect* out);

// --- Records -----------------------------------------------------------------------------

// A range of cells: x0 <= x < x1, y0 <= y < y1; empty when x0 >= x1 or y0 >= y1.
struct PartitionRange {
    uint8_t x0, y0, x1, y1;
    bool operator==(const PartitionRange&) const = default;
};

struct PartitionCellRect {
    int32_t x0, y0, x1, y1;
};

struct PartitionCellPoint {
    int32_t x, y;
};

namespace IPartition {

// One cell's entry for one item.
struct Tag {
    void* m_item;
    uint8_t m_cellX;
    uint8_t m_cellY;
    CLink m_itemLink;  // in the item's list of tags
    CLink m_cellLink;  // in the cell's list of tags
};

}  // namespace IPartition

// The partition's record inside an item.
struct PartitionItem {
    PartitionItem() : m_tags(LINK_OFFSET(IPartition::Tag, m_itemLink)) {}

    List<IPartition::Tag> m_tags;
    PartitionRange m_range = {0, 0, 0, 0};
    int32_t m_user[2] = {-1, -1};  // the owner's; -1 whenever the item leaves the partition
};

struct PartitionCell {
    PartitionCell() : m_tags(LINK_OFFSET(IPartition::Tag, m_cellLink)) {}

    MathRect m_rect = {0, 0, 0, 0};
    List<IPartition::Tag> m_tags;
};

struct PartitionDims {
    uint32_t x, y;
};

struct Partition {
    Partition() = default;
    ~Partition() { PartitionInit(this); }
    Partition(const Partition&) = delete;
    Partition& operator=(const Partition&) = delete;

    bool m_created = false;
    PartitionDims m_dims = {0, 0};  // cells in x and in y
    float m_invCellSize = 0;
    MathRect m_bounds = {0, 0, 0, 0};
    PartitionCell* m_cells = nullptr;  // m_dims.y rows from the top down, each from x0 up
    Pool m_tagPool;                    // IPartition::Tag objects
    int32_t m_itemOffset = 0;          // where PartitionItem lies in every item; set after PartitionInit
    Array<PartitionCell*> m_query;     // the result of PartitionQueryRect or PartitionQueryMasked
    Array<uint8_t> m_queryMasks;       // PartitionQueryMasked: which masks each m_query cell is in
    uint32_t m_viewSize = 0;           // PartitionQueryMasked: cells around the point's cell
    uint32_t m_level = 0;              // the visibility level its cells match
};
