/*
 * Checks the tree of boxes over a 32 x 32-cell chunk: the tables of box places, neighbours and
 * covering triangles, and the sets of present boxes that rest on them. A set starts as box 0
 * alone; activating a leaf puts its four children in its place, and collecting then lists the
 * leaves along a Moore curve. The leaf count follows an activation at once, but the list has to be
 * collected again before it is read. Long lists spill into links of the chunk manager's buffer, so
 * the manager must outlive its sets.
 */
#include "Engine/Map/Terrain/TrnBox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Map/Terrain/TrnChunk.h"
#include "Engine/Map/Terrain/TrnPrefs.h"

namespace {

using Cell = std::pair<int, int>;

// The Moore curve of order 5, drawn turtle-fashion from its rewriting rules, as the cells it
// passes through.
std::vector<Cell> MooreCells() {
    // The axiom is already the curve of order 1, one letter L for each quarter, so four rewrites
    // reach order 5. A rewrite turns each letter into four, which gives 4^5 = 1024 letters with an
    // F between neighbours: 1023 steps after the starting cell.
    std::string s = "LFL+F+LFL";
    for (int order = 1; order < 5; ++order) {
        std::string next;
        for (char ch : s) {
            if (ch == 'L') next += "-RF+LFL+FR-";
            else if (ch == 'R') next += "+LF-RFR-FL+";
            else next += ch;
        }
        s = next;
    }
    std::vector<Cell> cells = {{0, 15}};
    int dx = 1, dy = 0;
    for (char ch : s) {
        // The old dx is kept because both assignments need it. A + turns the heading (1, 0) into
        // (0, 1), towards larger y, and a - undoes that; L and R draw nothing.
        int t = dx;
        if (ch == '+') dx = -dy, dy = t;
        else if (ch == '-') dx = dy, dy = -t;
        else if (ch == 'F') cells.push_back({cells.back().first + dx, cells.back().second + dy});
    }
    return cells;
}

class TrnBoxSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        const uint32_t dims[2] = {32, 32};
        TrnChunkMgrInit(&m_mgr, dims);
        TrnBoxSetInit(&m_set, &m_mgr);
    }
    void TearDown() override {
        TrnBoxSetFree(&m_set);
        TrnChunkMgrDestroy(&m_mgr);
    }
    std::vector<uint16_t> Leaves() {
        TrnBoxSetCollect(&m_set);
        std::vector<uint16_t> leaves;
        for (uint32_t i = 0; i < m_set.listLength; ++i) leaves.push_back(TrnBoxSetLeaf(&m_set, i));
        return leaves;
    }
    TrnChunkMgr m_mgr;
    TrnBoxSet m_set;
};

TEST(TrnBoxTables, BoxesAndTheirCoveringTriangles) {
    struct Case {
        uint32_t box;
        uint8_t size, x, y, edgeMask;
        uint32_t quadOffset;
        uint16_t tri0, tri1;
    };
    // The mask has 1 for a box on the chunk's left edge, 2 right, 4 top and 8 bottom: box 3, at
    // the bottom left, has 1 + 8 = 9. The quad offset counts four for each cell of the boxes
    // before it on its level, so box 2 follows 16 * 16 * 4 = 1024.
    const Case cases[] = {
        {0, 32, 0, 0, 15, 0, 0, 1},   {1, 16, 0, 0, 5, 0, 7, 8},      {2, 16, 16, 0, 6, 1024, 9, 10},
        {3, 16, 0, 16, 9, 2048, 6, 13}, {4, 16, 16, 16, 10, 3072, 12, 11}, {6, 8, 8, 0, 4, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_EQ(TrnBoxTable.size[c.box], c.size);
        EXPECT_EQ(TrnBoxTable.pos[c.box][0], c.x);
        EXPECT_EQ(TrnBoxTable.pos[c.box][1], c.y);
        EXPECT_EQ(TrnBoxTable.edgeMask[c.box], c.edgeMask);
        EXPECT_EQ(TrnBoxTable.quadOffset[c.box], c.quadOffset);
        // A row with both triangles 0 leaves them uncompared, as for box 6. Box 0 is still
        // checked, since its second triangle is 1.
        if (c.tri0 || c.tri1) {
            EXPECT_EQ(TrnBoxTable.triangles[c.box][0], c.tri0);
            EXPECT_EQ(TrnBoxTable.triangles[c.box][1], c.tri1);
        }
    }
    // Neighbours wrap to the far side of the chunk; cell 341 is the first cell.
    EXPECT_EQ(TrnBoxTable.left[1], 2);
    EXPECT_EQ(TrnBoxTable.down[3], 1);
    // The boxes of the five levels come first, 1 + 4 + 16 + 64 + 256 = 341, so the single cells
    // start at index 341.
    EXPECT_EQ(TrnBoxTable.size[341], 1);
    EXPECT_EQ(TrnBoxTable.right[341], 342);
}

TEST(TrnBoxTables, EveryBoxAndCellIsCoveredByItsTwoTriangles) {
    for (uint32_t b = 0; b < TRN_BOX_ENTRIES; ++b) {
        // Two triangles name six corners, but the two ends of their common diagonal coincide, so a
        // covered box leaves exactly four in the set.
        std::set<uint16_t> corners;
        for (uint16_t t : TrnBoxTable.triangles[b]) {
            const TrnTriangle& tri = TrnTriTable.tri[t];
            for (uint16_t v : {tri.a, tri.b, tri.c}) corners.insert(v);
        }
        uint32_t s = TrnBoxTable.size[b], x = TrnBoxTable.pos[b][0], y = TrnBoxTable.pos[b][1];
        std::set<uint16_t> expected;
        for (uint32_t cy : {y, y + s})
            for (uint32_t cx : {x, x + s}) expected.insert((uint16_t)TrnGridVertexIndex[cy * 33 + cx]);
        ASSERT_EQ(corners, expected) << "box " << b;
    }
}

TEST(TrnTriTables, FirstTrianglesAndEveryPoint) {
    const TrnTriangle& t2 = TrnTriTable.tri[2];
    const TrnTriangle& t3 = TrnTriTable.tri[3];
    EXPECT_EQ((std::vector<int>{t2.a, t2.b, t2.c}), (std::vector<int>{4, 0, 1}));
    EXPECT_EQ((std::vector<int>{t3.a, t3.b, t3.c}), (std::vector<int>{4, 1, 2}));
    std::set<std::pair<int, int>> points;
    for (const TrnTriangle& t : TrnTriTable.tri)
        for (uint16_t v : {t.a, t.b, t.c}) points.insert({TrnTriTable.vertex[v][0], TrnTriTable.vertex[v][1]});
    EXPECT_EQ(points.size(), 1089u);
    for (uint32_t p = 0; p < TRN_GRID_POINTS; ++p) {
        uint32_t v = TrnGridVertexIndex[p];
        ASSERT_EQ(TrnTriTable.vertex[v][1] * 33u + TrnTriTable.vertex[v][0], p);
    }
    // Every triangle is a right isosceles one with its right angle at a.
    for (uint32_t t = 0; t < TRN_TRIANGLES; ++t) {
        const TrnTriangle& tri = TrnTriTable.tri[t];
        int ax = TrnTriTable.vertex[tri.a][0], ay = TrnTriTable.vertex[tri.a][1];
        int bx = TrnTriTable.vertex[tri.b][0] - ax, by = TrnTriTable.vertex[tri.b][1] - ay;
        int cx = TrnTriTable.vertex[tri.c][0] - ax, cy = TrnTriTable.vertex[tri.c][1] - ay;
        ASSERT_EQ(bx * cx + by * cy, 0) << t;
        ASSERT_EQ(bx * bx + by * by, cx * cx + cy * cy) << t;
    }
    EXPECT_EQ(TrnTriTable.baseNeighbour[0], 1);
    EXPECT_EQ(TrnTriTable.extent[4093], 1);
}

TEST_F(TrnBoxSetTest, SplitsCollectInCurveOrder) {
    EXPECT_EQ(m_set.leafCount, 1u);
    EXPECT_EQ(Leaves(), (std::vector<uint16_t>{0}));
    TrnBoxSetActivate(&m_set, 0);
    EXPECT_EQ(m_set.leafCount, 4u);
    // The curve goes round the quarters from top left to top right, bottom right and bottom left,
    // hence 4 before 3. Four leaves still need no chain link.
    EXPECT_EQ(Leaves(), (std::vector<uint16_t>{1, 2, 4, 3}));
    EXPECT_EQ(m_set.chainHead, 0);
    TrnBoxSetActivate(&m_set, 1);
    EXPECT_EQ(m_set.leafCount, 7u);
    // Box 1 is entered at its bottom-left corner and left at its bottom-right.
    EXPECT_EQ(Leaves(), (std::vector<uint16_t>{7, 5, 6, 8, 2, 4, 3}));
}

TEST_F(TrnBoxSetTest, FindActiveReturnsTheDeepestPresentAncestor) {
    TrnBoxSetActivate(&m_set, 0);
    TrnBoxSetActivate(&m_set, 1);  // level-2 boxes 5..8 present
    // The children of box b are 4b + 1 to 4b + 4, so this is box 85, whose parents are 21 and then
    // 5. Box 21 is not present, which makes 5 the answer.
    const uint32_t leafBox = 4 * (4 * 5 + 1) + 1;  // a level-4 box under box 5
    EXPECT_EQ(TrnBoxFindActive(&m_set, leafBox), 5u);
    EXPECT_EQ(TrnBoxFindActive(&m_set, 0), 0u);
    TrnBoxSet other;
    TrnBoxSetInit(&other, &m_mgr);
    EXPECT_EQ(TrnBoxFindActive(&other, leafBox), 0u);
    TrnBoxSetFree(&other);
}

TEST_F(TrnBoxSetTest, LongListsGoToChainLinks) {
    // 19 leaves: 15 past the first four, one link; 22: two links.
    for (uint32_t box : {0u, 1u, 2u, 3u, 4u, 5u}) TrnBoxSetActivate(&m_set, box);
    std::vector<uint16_t> leaves = Leaves();
    ASSERT_EQ(leaves.size(), 19u);
    ASSERT_NE(m_set.chainHead, 0);
    EXPECT_EQ(m_mgr.m_chunkBuffer[m_set.chainHead].next, 0);
    // The set holds the first four leaves itself, so the chain begins with the fifth. Link 0
    // stands for no link.
    EXPECT_EQ(m_mgr.m_chunkBuffer[m_set.chainHead].values[0], leaves[4]);
    TrnBoxSetActivate(&m_set, 6);
    leaves = Leaves();
    ASSERT_EQ(leaves.size(), 22u);
    EXPECT_NE(m_mgr.m_chunkBuffer[m_set.chainHead].next, 0);
    EXPECT_EQ(TrnBoxSetLeaf(&m_set, 21), leaves[21]);
    // Collecting again reuses the returned links.
    uint32_t links = m_mgr.m_chunkBuffer.Count();
    Leaves();
    EXPECT_EQ(m_mgr.m_chunkBuffer.Count(), links);
}

TEST_F(TrnBoxSetTest, AClearedSetFollowsTheMooreCurveOverEveryCell) {
    // Clearing does not go back to the single box 0 of a new set: it leaves every box split down
    // to the cells.
    TrnBoxSetClear(&m_set);
    EXPECT_EQ(m_set.leafCount, 1024u);
    std::vector<uint16_t> leaves = Leaves();
    ASSERT_EQ(leaves.size(), 1024u);
    std::vector<Cell> cells;
    for (uint16_t c : leaves) {
        ASSERT_GE(c, TRN_BOXES);
        cells.push_back({TrnBoxTable.pos[c][0], TrnBoxTable.pos[c][1]});
    }
    EXPECT_EQ(cells, MooreCells());
    EXPECT_EQ(cells.back(), Cell(0, 16));
}

TEST_F(TrnBoxSetTest, MoveAndCopyHandOverTheList) {
    TrnBoxSet other;
    TrnBoxSetInit(&other, &m_mgr);
    TrnBoxSetClear(&other);
    TrnBoxSetCollect(&other);
    // The copy takes the collected list along with the boxes, and the source gives up its chain,
    // so the links have one owner and are not returned twice.
    TrnBoxSetCopy(&m_set, &other);
    EXPECT_EQ(m_set.leafCount, 1024u);
    EXPECT_EQ(m_set.listLength, 1024u);
    EXPECT_EQ(other.chainHead, 0);
    EXPECT_EQ(m_set.checksum, 0xFFFFFFFFu);
    EXPECT_EQ(TrnBoxSetLeaf(&m_set, 1023), Leaves()[1023]);
    TrnBoxSetFree(&other);
}

TEST(TrnBoxSetDeathTest, OnlyPresentBoxesSplit) {
    const uint32_t dims[2] = {32, 32};
    TrnChunkMgr mgr;
    TrnChunkMgrInit(&mgr, dims);
    TrnBoxSet set;
    TrnBoxSetInit(&set, &mgr);
    // The statement runs in a child process, so the set here is unchanged and can still be used
    // and freed. Box 5 cannot split because a new set holds only box 0. The brackets are escaped
    // because the message is matched as a regular expression.
    EXPECT_DEATH(TrnBoxSetActivate(&set, 5), "m_boxMap\\[offset\\] & mask");
    EXPECT_DEATH(TrnBoxSetMove(&set, &set), "rhs != this");
    TrnBoxSetFree(&set);
    TrnChunkMgrDestroy(&mgr);
}

}  // namespace
