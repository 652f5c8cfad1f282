/*
 * Tests a grid that files items by the cells their rectangles cover. An item gets one tag in each
 * covered cell, and the tag is linked both into the cell's list and into the item's own list; a
 * helper cross-checks the two after changes. Queries go the other way, from a cell range or from
 * visibility masks around a camera to the occupied cells, and leave their result in the partition
 * until the next query. Cell ranges have exclusive ends, and rows count down from the top while y
 * grows upward.
 */
#include "Engine/Services/Partition/Partition.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>
#include <vector>

namespace {

// The link data sits inside the item, behind another member, so the partition needs its offset to
// get from an item pointer to it. The id serves failure messages.
struct TestItem {
    int id = 0;
    PartitionItem part;
};

constexpr float CELL = 192.0f;  // chunkTilesXy 2 × 96
// 4 × 3 cells; row 0 is the top row, y from 384 to 576.
constexpr MathRect BOUNDS = {0, 0, 4 * CELL, 3 * CELL};

// Init comes first, and the offset has to be in place before an item is filed, because items are
// passed in as plain TestItem pointers.
void Create(Partition* partition, const MathRect& bounds = BOUNDS, uint32_t chunkTilesXy = 2) {
    PartitionInit(partition);
    partition->m_itemOffset = LINK_OFFSET(TestItem, part);
    PartitionCreate(partition, &bounds, chunkTilesXy);
}

std::tuple<int, int, int, int> RangeOf(const PartitionRange& r) { return {r.x0, r.y0, r.x1, r.y1}; }

// (item, x, y) -> its tag in that cell, read from the cells' lists.
typedef std::map<std::tuple<const TestItem*, int, int>, const IPartition::Tag*> TagMap;

// Every cell lists exactly the items whose range covers it, each once, and every item's
// own list holds just those tags.
TagMap CheckTags(Partition* partition, const std::vector<TestItem*>& items) {
    // The first pass collects each tag found in the cells; a second tag for the same item and cell
    // fails to insert and is reported. Callers pass every item that may be filed, since a tag of
    // an unlisted item upsets the total at the end.
    TagMap tags;
    for (uint32_t y = 0; y < partition->m_dims.y; ++y) {
        for (uint32_t x = 0; x < partition->m_dims.x; ++x) {
            const PartitionCell& cell = partition->m_cells[y * partition->m_dims.x + x];
            for (IPartition::Tag* tag = cell.m_tags.Head(); tag; tag = cell.m_tags.Next(tag)) {
                EXPECT_EQ(tag->m_cellX, x);
                EXPECT_EQ(tag->m_cellY, y);
                bool added = tags.emplace(std::make_tuple((const TestItem*)tag->m_item, x, y), tag).second;
                EXPECT_TRUE(added) << "two tags of one item in cell " << x << "," << y;
            }
        }
    }
    size_t expected = 0;
    for (TestItem* item : items) {
        const PartitionRange& r = item->part.m_range;
        std::set<const IPartition::Tag*> own;
        for (IPartition::Tag* tag = item->part.m_tags.Head(); tag; tag = item->part.m_tags.Next(tag)) own.insert(tag);
        size_t area = 0;
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x) {
                ++area;
                auto found = tags.find(std::make_tuple((const TestItem*)item, x, y));
                EXPECT_TRUE(found != tags.end()) << "item " << item->id << " missing from " << x << "," << y;
                if (found != tags.end()) {
                    EXPECT_TRUE(own.count(found->second));
                }
            }
        }
        // Each covered cell contributed a different tag found in the item's own list, so equal
        // sizes mean that list holds no leftovers.
        EXPECT_EQ(own.size(), area) << "item " << item->id;
        expected += area;
    }
    // Each covered cell has been found by now, so an equal total means no cell holds a tag outside
    // its item's range.
    EXPECT_EQ(tags.size(), expected);
    return tags;
}

TEST(Partition, CreateBuildsSquareCellsFromTheTop) {
    Partition partition;
    // A cell is 16 tiles of 96 units, 1536 across, so 3072 units give 2 cells a side. The first
    // cell is the top left one, from y = 2000 + 1536 = 3536 up to 5072.
    const MathRect bounds = {1000, 2000, 1000 + 3072, 2000 + 3072};
    Create(&partition, bounds, 16);
    EXPECT_TRUE(partition.m_created);
    EXPECT_EQ(partition.m_dims.x, 2u);
    EXPECT_EQ(partition.m_dims.y, 2u);
    const MathRect want[] = {
        {1000, 3536, 2536, 5072},
        {2536, 3536, 4072, 5072},
        {1000, 2000, 2536, 3536},
        {2536, 2000, 4072, 3536},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const MathRect& got = partition.m_cells[i].m_rect;
        EXPECT_EQ(got.x0, want[i].x0);
        EXPECT_EQ(got.y0, want[i].y0);
        EXPECT_EQ(got.x1, want[i].x1);
        EXPECT_EQ(got.y1, want[i].y1);
    }
}

TEST(PartitionDeathTest, CreateChecksItsArguments) {
    Partition partition;
    // A death test runs its statement in a child process, so the failed creations leave this
    // partition as it was and it can still be created further down.
    EXPECT_DEATH(Create(&partition, BOUNDS, 1), "Assertion: chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY\n");
    EXPECT_DEATH(Create(&partition, BOUNDS, 3), "Assertion: MathIsPow2\\(chunkTilesXy\\)\n");
    EXPECT_DEATH(Create(&partition, BOUNDS, 64), "Assertion: chunkTilesXy < \\(1 << \\(MAP_VIS_TILES_PER_BIT_XY_LOG2");
    // Packed ranges give each bound one byte. With 255 cells the exclusive end is still at most
    // 255 and fits; 256 would not.
    const MathRect wide = {0, 0, 256 * CELL, CELL};
    EXPECT_DEATH(Create(&partition, wide), "Assertion: m_dims.x < 256\n");
    const MathRect tall = {0, 0, CELL, 256 * CELL};
    EXPECT_DEATH(Create(&partition, tall), "Assertion: m_dims.y < 256\n");
    // The width comes out as -1 cell, and the limit meant for grids that are too wide catches it
    // as well.
    const MathRect flipped = {CELL, 0, 0, CELL};
    EXPECT_DEATH(Create(&partition, flipped), "Assertion: m_dims.x < 256\n");
    const MathRect widest = {0, 0, 255 * CELL, 255 * CELL};
    Create(&partition, widest);
    EXPECT_EQ(partition.m_dims.x, 255u);

    // Inserting, removing and querying each need a created partition, even when there is nothing
    // to find.
    Partition unused;
    TestItem item;
    EXPECT_DEATH(PartitionInsertRect(&unused, &item, &BOUNDS), "Assertion: m_created\n");
    EXPECT_DEATH(PartitionRemove(&unused, &item), "Assertion: m_created\n");
    PartitionRange range = {0, 0, 1, 1};
    EXPECT_DEATH(PartitionQueryRect(&unused, &range), "Assertion: m_created\n");
}

struct CellsCase {
    const char* what;
    MathRect rect;
    PartitionRange want;
};
// Bounds are {x0, y0, x1, y1}, and rows are measured from the top at 576. For the case across a
// border, y from 191 to 193 lies 383 to 385 below the top, so it touches rows 1 and 2 and gives 1
// to 3 with the exclusive end. A rectangle ending exactly on a border does not reach into the next
// cell, and one without area or off the grid gives all zeros.
constexpr CellsCase CELLS_CASES[] = {
    {"inside the top-left cell", {10, 500, 20, 510}, {0, 0, 1, 1}},
    {"the bottom-left cell", {0, 0, 10, 10}, {0, 2, 1, 3}},
    {"on cell borders", {CELL, CELL, 2 * CELL, 2 * CELL}, {1, 1, 2, 2}},
    {"across a border", {CELL - 1, CELL - 1, CELL + 1, CELL + 1}, {0, 1, 2, 3}},
    {"covering everything", {-1000, -1000, 5000, 5000}, {0, 0, 4, 3}},
    {"entirely outside", {800, 0, 900, 100}, {0, 0, 0, 0}},
    {"touching the edge from outside", {4 * CELL, 0, 900, 100}, {0, 0, 0, 0}},
    {"no width", {100, 100, 100, 200}, {0, 0, 0, 0}},
    {"inverted", {200, 100, 100, 200}, {0, 0, 0, 0}},
};

TEST(Partition, RectToCellsCountsRowsFromTheTop) {
    Partition partition;
    Create(&partition);
    for (const CellsCase& c : CELLS_CASES) {
        SCOPED_TRACE(c.what);
        // Starting from nines shows that the call writes zeros for an empty result instead of
        // leaving the range alone.
        PartitionRange range = {9, 9, 9, 9};
        PartitionRectToCells(&partition, &range, &c.rect);
        EXPECT_EQ(RangeOf(range), RangeOf(c.want));
    }
}

TEST(Partition, RangesStayOnTheGridWhenTheBoundsAreNotWholeCells) {
    Partition partition;
    // The grid ends at 384 although the bounds go on to 460.8. The rectangle below ends at 441.6,
    // inside the bounds but past the last column, so its end has to be clamped to 2 or a tag would
    // be filed in a cell that does not exist.
    const MathRect bounds = {0, 0, 2.4f * CELL, CELL};  // rounds to 2 cells across
    Create(&partition, bounds);
    ASSERT_EQ(partition.m_dims.x, 2u);
    const MathRect rect = {CELL + 10, 0, 2.3f * CELL, 10};
    PartitionRange range;
    PartitionRectToCells(&partition, &range, &rect);
    EXPECT_EQ(RangeOf(range), std::make_tuple(1, 0, 2, 1));
    TestItem item;
    PartitionInsertRect(&partition, &item, &rect);
    CheckTags(&partition, {&item});
}

TEST(Partition, InsertReturnsThePackedRange) {
    Partition partition;
    Create(&partition);
    TestItem item;
    // The result packs x0, y0, x1, y1 from the lowest byte up, so columns 1 to 3 and rows 1 to 3
    // read 0x03030101. A filed item has ends of at least 1, which keeps its value distinct from
    // the 0 returned when nothing is filed.
    const MathRect rect = {CELL + 1, 1, 3 * CELL - 1, CELL + 1};  // x 1..3, rows 1..3
    EXPECT_EQ(PartitionInsertRect(&partition, &item, &rect), 0x03030101u);
    EXPECT_EQ(PartitionInsertRect(&partition, &item, &rect), 0x03030101u);  // unchanged
    // The point is widened by its radius to x 5 to 15 and y 495 to 505, which stays within the top
    // left cell.
    const MathVec2 point = {10, 500};
    EXPECT_EQ(PartitionInsertPoint(&partition, &item, &point, 5), 0x01010000u);
    CheckTags(&partition, {&item});
}

// Checks that a move touches just the cells that differ between the old and new range. The maps
// hold tag addresses, so equal entries mean the same tag stayed in place.
TEST(Partition, SmallMoveKeepsTagsAndOneCellMoveSwapsAColumn) {
    Partition partition;
    Create(&partition);
    TestItem a, b;
    a.id = 1;
    b.id = 2;
    const MathRect rectA = {10, 10, CELL + 10, 2 * CELL + 10};  // x 0..2, rows 0..3
    const MathRect rectB = {CELL + 5, 5, CELL + 6, 6};
    PartitionInsertRect(&partition, &a, &rectA);
    PartitionInsertRect(&partition, &b, &rectB);
    a.part.m_user[0] = 7;
    TagMap before = CheckTags(&partition, {&a, &b});
    // Item a covers 2 columns by 3 rows, 6 tags, and b adds one in the bottom row of column 1,
    // which it shares with a.
    ASSERT_EQ(before.size(), 7u);

    const MathRect nudged = {20, 20, CELL + 20, 2 * CELL + 20};  // same cells
    PartitionInsertRect(&partition, &a, &nudged);
    EXPECT_EQ(CheckTags(&partition, {&a, &b}), before);

    const MathRect right = {CELL + 10, 10, 2 * CELL + 10, 2 * CELL + 10};  // x 1..3
    EXPECT_EQ(PartitionInsertRect(&partition, &a, &right), 0x03030001u);
    TagMap after = CheckTags(&partition, {&a, &b});
    for (int y = 0; y < 3; ++y) {
        SCOPED_TRACE(y);
        EXPECT_FALSE(after.count({&a, 0, y}));                   // column 0 left
        EXPECT_TRUE(after.count({&a, 2, y}));                    // column 2 came
        EXPECT_EQ(after.at({&a, 1, y}), before.at({&a, 1, y}));  // column 1 kept its tags
    }
    EXPECT_EQ(after.at({&b, 1, 2}), before.at({&b, 1, 2}));
    EXPECT_EQ(a.part.m_user[0], 7);  // moving is not leaving

    // Old and new range share no cell here, so each old tag must go. The new range is column 3,
    // row 2, with ends 4 and 3.
    const MathRect far = {3 * CELL + 1, 1, 3 * CELL + 2, 2};  // no overlap
    EXPECT_EQ(PartitionInsertRect(&partition, &a, &far), 0x03040203u);
    CheckTags(&partition, {&a, &b});
}

TEST(Partition, MovingOutsideRemovesTheItem) {
    Partition partition;
    Create(&partition);
    TestItem item;
    PartitionInsertRect(&partition, &item, &BOUNDS);
    // Values other than -1 make the reset visible: leaving the grid clears the user slots, whereas
    // a move between cells keeps them.
    item.part.m_user[0] = 3;
    item.part.m_user[1] = 4;
    const MathRect outside = {-500, -500, -100, -100};
    EXPECT_EQ(PartitionInsertRect(&partition, &item, &outside), 0u);
    EXPECT_TRUE(item.part.m_tags.IsEmpty());
    EXPECT_EQ(RangeOf(item.part.m_range), std::make_tuple(0, 0, 0, 0));
    EXPECT_EQ(item.part.m_user[0], -1);
    EXPECT_EQ(item.part.m_user[1], -1);
    CheckTags(&partition, {&item});
}

TEST(Partition, QueryListsTheOccupiedCellsOfTheRange) {
    Partition partition;
    Create(&partition);
    TestItem a, b;
    const MathRect rectA = {1, 1, 2, 2};                        // cell (0, 2)
    const MathRect rectB = {CELL + 1, 400, 3 * CELL - 1, 410};  // cells (1, 0), (2, 0)
    PartitionInsertRect(&partition, &a, &rectA);
    PartitionInsertRect(&partition, &b, &rectB);
    const PartitionRange everything = {0, 0, 255, 255};  // clamped to the grid
    PartitionQueryRect(&partition, &everything);
    // Cells come row by row from the top, each once, and empty ones are skipped. Index 8 is row 2
    // times 4 columns plus column 0.
    std::vector<PartitionCell*> want = {&partition.m_cells[1], &partition.m_cells[2], &partition.m_cells[8]};
    EXPECT_EQ(std::vector<PartitionCell*>(partition.m_query.Ptr(), partition.m_query.Term()), want);
    // Rows 1 and 2 leave out b in row 0. The count of 1 also shows that a query replaces the
    // previous result.
    const PartitionRange someRows = {0, 1, 4, 3};
    PartitionQueryRect(&partition, &someRows);
    ASSERT_EQ(partition.m_query.Count(), 1u);
    EXPECT_EQ(partition.m_query[0], &partition.m_cells[8]);
    EXPECT_EQ(partition.m_query[0]->m_tags.Head()->m_item, &a);
}

TEST(Partition, ClearAndRecreateResetEveryItem) {
    Partition partition;
    Create(&partition);
    TestItem a, b;
    PartitionInsertRect(&partition, &a, &BOUNDS);
    PartitionInsertRect(&partition, &b, &BOUNDS);
    // Each item gets a value in a different slot, so the reset of both slots is seen.
    a.part.m_user[0] = b.part.m_user[1] = 5;
    PartitionClear(&partition);
    for (TestItem* item : {&a, &b}) {
        EXPECT_TRUE(item->part.m_tags.IsEmpty());
        EXPECT_EQ(RangeOf(item->part.m_range), std::make_tuple(0, 0, 0, 0));
        EXPECT_EQ(item->part.m_user[0], -1);
        EXPECT_EQ(item->part.m_user[1], -1);
    }
    CheckTags(&partition, {&a, &b});

    PartitionInsertRect(&partition, &a, &BOUNDS);
    const MathRect smaller = {0, 0, 2 * CELL, 2 * CELL};
    // The item is still filed when the cells are replaced, so its tags and range have to be
    // dropped along with them.
    PartitionCreate(&partition, &smaller, 2);  // a created partition is cleared first
    EXPECT_TRUE(a.part.m_tags.IsEmpty());
    EXPECT_EQ(partition.m_dims.x, 2u);
    // The rectangle now reaches past the 2 by 2 grid and is clamped to its four cells.
    PartitionInsertRect(&partition, &a, &BOUNDS);
    CheckTags(&partition, {&a});
    PartitionRemove(&partition, &a);
    CheckTags(&partition, {&a});
}

TEST(Partition, RebaseMovesTheWindowTwelveCoarseCellsBeforeTheOrigin) {
    struct RebaseCase {
        const char* what;
        PartitionCellRect rect;
        PartitionCellPoint origin;
        uint32_t level;
        PartitionCellRect want;
    };
    // A chunk has 16 >> level cells a side, and the window starts 12 chunks before the origin. At
    // level 0 with origin x = 1 it starts at (1 - 12) x 16 = -176, so cell 37 becomes 213. In the
    // last case the start would be 0 - 8 = -8 and becomes 0, while the end is expected at 5, which
    // keeps the width.
    const RebaseCase cases[] = {
        {"finest level", {5, 6, 9, 10}, {3, 4}, 4, {14, 14, 18, 18}},
        {"coarse cells of 16", {37, 16, 40, 20}, {1, 0}, 0, {213, 208, 216, 212}},
        {"coarse cells of 4", {9, 1, 11, 3}, {4, 0}, 2, {41, 49, 43, 51}},
        {"start clamped to 0", {0, 0, 5, 5}, {20, 12}, 4, {0, 0, 5, 5}},
    };
    for (const RebaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        PartitionCellRect out;
        PartitionRebaseRect(&c.rect, &c.origin, c.level, &out);
        EXPECT_EQ(std::make_tuple(out.x0, out.y0, out.x1, out.y1),
                  std::make_tuple(c.want.x0, c.want.y0, c.want.x1, c.want.y1));
    }
    const PartitionCellRect rect = {0, 0, 1, 1};
    const PartitionCellPoint origin = {0, 0};
    PartitionCellRect out;
    EXPECT_DEATH(PartitionRebaseRect(&rect, &origin, 5, &out), "Assertion: level < MAP_VIS_MIP_LEVELS\n");
}

}  // namespace

namespace {

// Sets bit (c, r) of a visibility level of rows of `rowWords` words.
void SetVisBit(std::vector<uint32_t>* mask, uint32_t rowWords, uint32_t c, uint32_t r) {
    (*mask)[r * rowWords + c / 32] |= 1u << (c % 32);
}

TEST(Partition, MaskedQueryKeepsVisibleCellsWithTheirMasks) {
    // Level 4: a cell is a chunk, one 25-bit word a row, the point's chunk at bit (12, 12).
    Partition partition;
    // 32 tiles of 96 units make a cell of 3072, the size of a chunk.
    Create(&partition, {0, 0, 40 * 3072.0f, 40 * 3072.0f}, 32);
    EXPECT_EQ(partition.m_level, 4u);
    TestItem items[4];
    // Gives the centre of a cell, with the row counted down from the top edge. The radius of 10
    // used below is far less than half a cell, so each item is filed in one cell.
    auto at = [](uint32_t x, uint32_t y) { return MathVec2{3072.0f * (float)x + 1536, 40 * 3072.0f - 3072.0f * (float)y - 1536}; };
    const uint32_t cells[4][2] = {{20, 20}, {21, 20}, {5, 5}, {10, 25}};
    for (int i = 0; i < 4; ++i) {
        MathVec2 p = at(cells[i][0], cells[i][1]);
        PartitionInsertPoint(&partition, &items[i], &p, 10.0f);
    }
    std::vector<uint32_t> a(25), b(25);
    SetVisBit(&a, 1, 12, 12);
    SetVisBit(&a, 1, 13, 12);
    SetVisBit(&b, 1, 13, 12);
    SetVisBit(&b, 1, 2, 17);  // chunk (10, 25): 12 chunks before chunk 20 is 8
    SetVisBit(&a, 1, 0, 0);   // chunk (8, 8) has nothing filed
    partition.m_viewSize = 30;
    // The camera's chunk is (20, 20), so the window covers chunks 8 to 32 on both axes. Chunk (21,
    // 20) is bit (13, 12), and chunk (5, 5) would need bit -3.
    const MathVec2 camera = at(20, 20);
    PartitionQueryMasked(&partition, &camera, a.data(), b.data());
    ASSERT_EQ(partition.m_query.Count(), 3u);  // chunk (5, 5) lies outside the window
    const PartitionCell* want[3] = {&partition.m_cells[20 * 40 + 20], &partition.m_cells[20 * 40 + 21],
                                    &partition.m_cells[25 * 40 + 10]};
    // Bit 0 of a mark means the cell is set in the first mask and bit 1 in the second, so the cell
    // set in both gets 3.
    const uint8_t marks[3] = {1, 3, 2};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(partition.m_query[i], want[i]);
        EXPECT_EQ(partition.m_queryMasks[i], marks[i]);
    }
    // Without a second mask chunk (10, 25) drops out, as its bit is set just there. The neighbour
    // one cell from the camera is still listed at a view size of 1.
    partition.m_viewSize = 1;
    PartitionQueryMasked(&partition, &camera, a.data(), nullptr);
    EXPECT_EQ(partition.m_query.Count(), 2u);
    for (TestItem& item : items) PartitionRemove(&partition, &item);
}

TEST(Partition, MaskedQueryReadsFineLevelsByRow) {
    // Level 0: cells of two tiles, 16 to a chunk, 400-bit rows of 13 words.
    Partition partition;
    Create(&partition, {0, 0, 100 * 192.0f, 100 * 192.0f}, 2);
    TestItem item;
    MathVec2 p = {41 * 192.0f + 96, 100 * 192.0f - 50 * 192.0f - 96};
    PartitionInsertPoint(&partition, &item, &p, 10.0f);
    // 25 chunks of 16 cells make 400 bits, and 400 / 32 = 12.5 rounds up to 13 words, so each row
    // ends in padding. The bit set below is (201, 194): word 194 x 13 + 6 = 2528, bit 9. Reading
    // the rows as if they were packed without the padding would miss it.
    std::vector<uint32_t> a(400 * 13);
    // Cell (41, 50) seen from cell (40, 50), chunk (2, 3): the window starts at cell
    // (2 - 12) x 16 = -160 across and (3 - 12) x 16 = -144 down.
    SetVisBit(&a, 13, 41 + 160, 50 + 144);
    partition.m_viewSize = 4;
    // The camera stands one cell to the left of the item in the same row, so a view size of 4
    // reaches it.
    const MathVec2 camera = {40 * 192.0f + 96, p.y};
    PartitionQueryMasked(&partition, &camera, a.data(), nullptr);
    ASSERT_EQ(partition.m_query.Count(), 1u);
    EXPECT_EQ(partition.m_queryMasks[0], 1);
    PartitionRemove(&partition, &item);
}

TEST(PartitionDeathTest, MaskedQueryNeedsACreatedPartition) {
    Partition partition;
    MathVec2 p = {0, 0};
    // The check on the partition has to come before the masks are used, since both are null here.
    EXPECT_DEATH(PartitionQueryMasked(&partition, &p, nullptr, nullptr), "this->IsCreated\\(\\)");
}

}  // namespace
