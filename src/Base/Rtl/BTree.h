// B-trees of fixed-size records kept in key order. The tree copies each record into an
// object of its own pool; nodes hold 8 to 16 items (the root fewer) and come from the
// memory API. Equal records are kept, each new one after the existing equal ones.
// Iterators attached to a tree block every change to it. Not thread-safe: the owner
// serialises its use.
#pragma once

#include <cstdint>

#include "Base/Rtl/Pool.h"

struct BTree;
struct BTreeIter;

// Negative, zero or positive as key sorts before, with or after the item.
typedef int (*BTreeCompareProc)(const void* key, const void* item, uintptr_t userValue);

// Trees. The tree's own compare function gets user value 0.
void BTreeInit(BTree* tree, BTreeCompareProc compare, uint32_t recordBytes);
void BTreeInsert(BTree* tree, const void* record);  // copies the record
// Removes one record equal to key; nothing when none matches.
void BTreeRemove(BTree* tree, const void* key);
// A record equal to key under `compare` (the tree's own when null), or null. The record
// stays the tree's and lives until it is removed.
void* BTreeFind(const BTree* tree, const void* key, BTreeCompareProc compare, uintptr_t userValue = 0);
// Frees every node and record.
void BTreeClear(BTree* tree);
void BTreeDestroy(BTree* tree);

// Iterators walk backwards from the last record. An attached iterator must be released
// before the tree changes ("!m_iterators").
void BTreeIterInit(BTreeIter* iter);
// Attaches to tree and returns its last record; null (detached again) when it is empty.
void* BTreeIterLast(BTreeIter* iter, BTree* tree);
// The record before the current one; null after the first (the iterator stays attached).
void* BTreeIterPrev(BTreeIter* iter);
void BTreeIterRelease(BTreeIter* iter);

constexpr uint32_t BTREE_ITEMS = 16;     // items of a full node
constexpr uint32_t BTREE_MIN_ITEMS = 8;  // items of every node but the root
// Levels an iterator can walk: a tree of non-root nodes holding at least 8 items is this
// deep only past 2 * 9^14 records.
constexpr uint32_t BTREE_MAX_DEPTH = 16;

struct BTreeNode {
    uint32_t count;                     // items in use
    BTreeNode* child[BTREE_ITEMS + 1];  // child i before item i, child count after the last; null in a leaf
    void* item[BTREE_ITEMS];            // records in ascending key order
};

struct BTree {
    BTreeNode* m_root;
    BTreeCompareProc m_compare;
    Pool m_pool;  // record copies, type name "BTreeSpare"
    uint32_t m_recordBytes;
    uint32_t m_iterators;  // iterators attached
};

struct BTreeIterPos {
    BTreeNode* node;
    uint32_t index;  // the current item's number (from 1) at the deepest level; the child taken above it
};

struct BTreeIter {
    BTree* m_tree;  // null while detached
    BTreeIterPos m_stack[BTREE_MAX_DEPTH];
    uint32_t m_depth;
    bool m_forward;
};
