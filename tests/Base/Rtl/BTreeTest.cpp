/*
 * Drives the B-tree through its C-style calls with small records and compares the outcome with
 * hand-written node shapes, a std::multimap or a backward walk. Records are inserted from
 * short-lived locals, so the tests count on the tree keeping its own sizeof(Rec) bytes. BTreeInit
 * comes first and BTreeDestroy last, and an iterator attached by BTreeIterLast has to be released
 * before the tree may change.
 */
#include "Base/Rtl/BTree.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

struct Rec {
    uint32_t key;
    uint32_t serial;  // tells equal keys apart
};

// Compares with < and > instead of subtracting, because unsigned keys would wrap: 1 - 2 is
// 4294967295, not a negative number. The serial is left out, so records with the same key count as
// equal.
int CompareKeys(const void* key, const void* item, uintptr_t) {
    uint32_t a = ((const Rec*)key)->key;
    uint32_t b = ((const Rec*)item)->key;
    return a < b ? -1 : a > b;
}

std::vector<uint32_t> Keys(const BTreeNode* node) {
    std::vector<uint32_t> keys;
    for (uint32_t i = 0; i < node->count; ++i) keys.push_back(((const Rec*)node->item[i])->key);
    return keys;
}

// Checks the node fill and order invariants; returns the leaf depth below node.
int CheckNode(const BTreeNode* node, bool isRoot, const Rec* low, const Rec* high) {
    EXPECT_LE(node->count, BTREE_ITEMS);
    // The root may go down to one item, as it has no neighbour to borrow from. Zero is not allowed
    // even there: an empty tree has no root node.
    EXPECT_GE(node->count, isRoot ? 1u : BTREE_MIN_ITEMS);
    for (uint32_t i = 0; i < node->count; ++i) {
        const Rec* r = (const Rec*)node->item[i];
        // low and high come from the direct parent and are null at its outer edges. Equality
        // passes, since records with the same key may lie on both sides of a separator.
        if (low) {
            EXPECT_LE(low->key, r->key);
        }
        if (high) {
            EXPECT_LE(r->key, high->key);
        }
        low = r;
    }
    // A null first child marks a leaf. All BTREE_ITEMS + 1 child slots must then be null, the
    // unused ones too.
    if (!node->child[0]) {
        for (uint32_t i = 0; i <= BTREE_ITEMS; ++i) EXPECT_EQ(node->child[i], nullptr);
        return 0;
    }
    int depth = -1;
    // count items separate count + 1 children. Under a root [9, 18], child 0 has only the upper
    // bound 9, child 1 lies between 9 and 18, and child 2 has only the lower bound 18.
    for (uint32_t i = 0; i <= node->count; ++i) {
        const Rec* l = i ? (const Rec*)node->item[i - 1] : nullptr;
        const Rec* h = i < node->count ? (const Rec*)node->item[i] : nullptr;
        int d = CheckNode(node->child[i], false, l, h);
        if (depth < 0) depth = d;
        EXPECT_EQ(d, depth);  // every leaf at the same depth
    }
    return depth + 1;
}

// The keys from last to first, walked with an iterator.
std::vector<uint32_t> WalkBack(BTree* tree) {
    std::vector<uint32_t> keys;
    BTreeIter iter;
    BTreeIterInit(&iter);
    for (void* r = BTreeIterLast(&iter, tree); r; r = BTreeIterPrev(&iter)) keys.push_back(((Rec*)r)->key);
    BTreeIterRelease(&iter);
    return keys;
}

}  // namespace

// Sixteen records fill the root leaf and the seventeenth splits it. Whichever key comes last (17,
// 1 or 9), the middle key 9 moves up and eight keys stay on each side.
TEST(BTree, SeventeenAscendingRecordsSplitAroundTheNinth) {
    struct Case {
        std::vector<uint32_t> inserts;
        std::vector<uint32_t> root, left, right;
    };
    const Case CASES[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17},
         {9},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {10, 11, 12, 13, 14, 15, 16, 17}},
        // The new record goes into the left half: its ninth item goes up.
        {{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 1},
         {9},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {10, 11, 12, 13, 14, 15, 16, 17}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 9},
         {9},
         {1, 2, 3, 4, 5, 6, 7, 8},
         {10, 11, 12, 13, 14, 15, 16, 17}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.inserts.back());
        BTree tree;
        BTreeInit(&tree, CompareKeys, sizeof(Rec));
        for (uint32_t k : c.inserts) {
            Rec r{k, 0};
            BTreeInsert(&tree, &r);
        }
        ASSERT_NE(tree.m_root, nullptr);
        EXPECT_EQ(Keys(tree.m_root), c.root);
        ASSERT_NE(tree.m_root->child[0], nullptr);
        EXPECT_EQ(Keys(tree.m_root->child[0]), c.left);
        EXPECT_EQ(Keys(tree.m_root->child[1]), c.right);
        BTreeDestroy(&tree);
        EXPECT_EQ(tree.m_root, nullptr);
    }
}

// The keys of the root and of each of its children, one vector each.
std::vector<std::vector<uint32_t>> Shape(const BTree& tree) {
    // The root is read unchecked, so the tree must not be empty.
    std::vector<std::vector<uint32_t>> shape{Keys(tree.m_root)};
    if (tree.m_root->child[0]) {
        for (uint32_t i = 0; i <= tree.m_root->count; ++i) shape.push_back(Keys(tree.m_root->child[i]));
    }
    return shape;
}

// Both ends are included: Range(1, 17, 10) gives sixteen keys. The default skip is above every key
// used here, so nothing is left out.
std::vector<uint32_t> Range(uint32_t first, uint32_t last, uint32_t skip = UINT32_MAX) {
    std::vector<uint32_t> keys;
    for (uint32_t k = first; k <= last; ++k) {
        if (k != skip) keys.push_back(k);
    }
    return keys;
}

// A child that falls from 8 to 7 items must be repaired. With 1..18 the root is [9]; removing 1
// pulls 9 down into the left leaf and sends 10 up from the right one, which held 9 items. With
// 1..17 the right leaf has just 8, so 7 items, the separator 9 and those 8 join into one full node
// of 16, which becomes the root.
TEST(BTree, ShortChildrenBorrowOrMergeByTheirNeighbours) {
    struct Case {
        const char* what;
        std::vector<uint32_t> inserts;  // in this order
        uint32_t remove;
        std::vector<std::vector<uint32_t>> want;
    };
    // 1..26 ascending leaves three leaves 1-8, 10-17, 19-26 under the root [9, 18].
    const Case CASES[] = {
        {"first child merges with its right neighbour; the empty root goes", Range(1, 17), 1, {Range(2, 17)}},
        {"first child borrows from a right neighbour of 9", Range(1, 18), 1, {{10}, Range(2, 9), Range(11, 18)}},
        {"a left neighbour of 8 takes the short child in", Range(1, 26), 10, {{18}, Range(1, 17, 10), Range(19, 26)}},
        {"a right neighbour of 9 lends first", Range(1, 27), 10, {{9, 19}, Range(1, 8), Range(11, 18), Range(20, 27)}},
        {"else the left neighbour lends",
         [] {
             // The 0 goes in last, after the three leaves exist. It makes the left leaf 0-8, nine
             // items, while the right neighbour has 8 and cannot lend; 8 then moves up and 9 comes
             // down.
             auto keys = Range(1, 26);
             keys.push_back(0);
             return keys;
         }(),
         10,
         {{8, 18}, Range(0, 7), Range(9, 17, 10), Range(19, 26)}},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        BTree tree;
        BTreeInit(&tree, CompareKeys, sizeof(Rec));
        for (uint32_t k : c.inserts) {
            Rec r{k, 0};
            BTreeInsert(&tree, &r);
        }
        Rec k{c.remove, 0};
        BTreeRemove(&tree, &k);
        EXPECT_EQ(Shape(tree), c.want);
        BTreeDestroy(&tree);
    }
}

TEST(BTree, KeepsOrderAndShapeThroughRandomInsertsAndRemoves) {
    BTree tree;
    BTreeInit(&tree, CompareKeys, sizeof(Rec));
    std::multimap<uint32_t, uint32_t> model;
    // The fixed seed replays the same steps in each run. With 700 possible keys over 6000 steps,
    // duplicates and removals of absent keys both come up.
    std::mt19937 rng(20240601);
    uint32_t serial = 0;
    for (int step = 0; step < 6000; ++step) {
        uint32_t key = rng() % 700;
        if (rng() % 5 < 3) {
            Rec r{key, ++serial};
            BTreeInsert(&tree, &r);
            model.emplace(key, serial);
        } else {
            Rec k{key, 0};
            BTreeRemove(&tree, &k);
            // One record is dropped for one BTreeRemove. Among equal keys the two sides may pick
            // different records, which is why the later checks compare keys and not serials.
            auto it = model.find(key);
            if (it != model.end()) model.erase(it);
        }
        Rec k{key, 0};
        Rec* found = (Rec*)BTreeFind(&tree, &k, nullptr);
        ASSERT_EQ(found != nullptr, model.count(key) != 0);
        if (found) {
            ASSERT_EQ(found->key, key);
        }
        if (step % 500 == 0 && tree.m_root) CheckNode(tree.m_root, true, nullptr, nullptr);
    }
    std::vector<uint32_t> want;
    for (auto it = model.rbegin(); it != model.rend(); ++it) want.push_back(it->first);
    EXPECT_EQ(WalkBack(&tree), want);
    CheckNode(tree.m_root, true, nullptr, nullptr);

    // Removing everything frees every node.
    for (auto& [key, s] : model) {
        Rec k{key, 0};
        BTreeRemove(&tree, &k);
    }
    EXPECT_EQ(tree.m_root, nullptr);
    BTreeDestroy(&tree);
}

TEST(BTree, EqualRecordsGoAfterTheExistingOnes) {
    BTree tree;
    BTreeInit(&tree, CompareKeys, sizeof(Rec));
    for (uint32_t serial = 1; serial <= 40; ++serial) {
        Rec r{serial % 2 ? 5u : 7u, serial};
        BTreeInsert(&tree, &r);
    }
    BTreeIter iter;
    BTreeIterInit(&iter);
    std::vector<uint32_t> serials;
    for (void* r = BTreeIterLast(&iter, &tree); r; r = BTreeIterPrev(&iter)) serials.push_back(((Rec*)r)->serial);
    BTreeIterRelease(&iter);
    ASSERT_EQ(serials.size(), 40u);
    // Walking back: the 7s newest first, then the 5s newest first.
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(serials[i], 40 - 2 * i);
    // Index 20 holds serial 39, the newest 5, and index 39 holds serial 1.
    for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(serials[20 + i], 39 - 2 * i);
    BTreeDestroy(&tree);
}

TEST(BTree, FindTakesItsOwnCompareAndUserValue) {
    BTree tree;
    BTreeInit(&tree, CompareKeys, sizeof(Rec));
    for (uint32_t k = 0; k < 50; ++k) {
        Rec r{k * 10, k};
        BTreeInsert(&tree, &r);
    }
    // Matches a record whose key lies within userValue of the key.
    auto near = [](const void* key, const void* item, uintptr_t userValue) {
        uint32_t a = ((const Rec*)key)->key;
        uint32_t b = ((const Rec*)item)->key;
        // Adding on either side avoids the wrap that a - userValue would give for small keys. For
        // key 243 and userValue 3, item 250 gives -1 (246 < 250) and item 240 gives 0 (243 is not
        // above 243). With 1, item 240 gives 1, so nothing matches.
        if (a + userValue < b) return -1;
        if (a > b + userValue) return 1;
        return 0;
    };
    Rec k{243, 0};
    EXPECT_EQ(BTreeFind(&tree, &k, CompareKeys), nullptr);
    Rec* found = (Rec*)BTreeFind(&tree, &k, near, 3);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->key, 240u);
    EXPECT_EQ(BTreeFind(&tree, &k, near, 1), nullptr);
    BTreeDestroy(&tree);
}

TEST(BTree, IteratorOnAnEmptyTreeDetaches) {
    BTree tree;
    BTreeInit(&tree, CompareKeys, sizeof(Rec));
    BTreeIter iter;
    BTreeIterInit(&iter);
    EXPECT_EQ(BTreeIterLast(&iter, &tree), nullptr);
    EXPECT_EQ(tree.m_iterators, 0u);
    EXPECT_EQ(iter.m_tree, nullptr);
    Rec r{1, 0};
    BTreeInsert(&tree, &r);  // allowed: nothing is attached
    EXPECT_NE(BTreeIterLast(&iter, &tree), nullptr);
    EXPECT_EQ(tree.m_iterators, 1u);
    EXPECT_EQ(BTreeIterPrev(&iter), nullptr);
    EXPECT_EQ(BTreeIterPrev(&iter), nullptr);  // stays at the end
    BTreeIterRelease(&iter);
    EXPECT_EQ(tree.m_iterators, 0u);
    BTreeDestroy(&tree);
}

// EXPECT_DEATH runs each statement in a child process, so the parent's tree stays as it was and
// the iterator is still attached for the next check.
TEST(BTreeDeathTest, AnAttachedIteratorBlocksChanges) {
    BTree tree;
    BTreeInit(&tree, CompareKeys, sizeof(Rec));
    Rec r{1, 0};
    BTreeInsert(&tree, &r);
    BTreeIter iter;
    BTreeIterInit(&iter);
    ASSERT_NE(BTreeIterLast(&iter, &tree), nullptr);
    EXPECT_DEATH(BTreeInsert(&tree, &r), "Assertion: !m_iterators\n");
    EXPECT_DEATH(BTreeRemove(&tree, &r), "Assertion: !m_iterators\n");
    EXPECT_DEATH(BTreeClear(&tree), "Assertion: !m_iterators\n");
    BTreeIterRelease(&iter);
    BTreeDestroy(&tree);
}
