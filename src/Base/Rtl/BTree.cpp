#include "Base/Rtl/BTree.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

static const char BTREE_POOL_NAME[] = "BTreeSpare";

static BTreeNode* NodeAlloc() { return (BTreeNode*)MemAlloc(sizeof(BTreeNode), MEM_FLAG_ZERO, __FILE__, __LINE__); }

static bool IsLeaf(const BTreeNode* node) { return !node->child[0]; }

// The position in `node` for `key`: 0 when key sorts before the first item, else the
// number of the last item that key does not sort before. *compareResult is that item's
// comparison (negative for position 0).
static uint32_t NodeSearch(const BTreeNode* node, const void* key, BTreeCompareProc compare, uintptr_t userValue,
                           int* compareResult) {
    int first = compare(key, node->item[0], userValue);
    *compareResult = first;
    if (first < 0) return 0;
    for (uint32_t i = node->count; i > 1; --i) {
        int result = compare(key, node->item[i - 1], userValue);
        if (result >= 0) {
            *compareResult = result;
            return i;
        }
    }
    return 1;
}

void BTreeInit(BTree* tree, BTreeCompareProc compare, uint32_t recordBytes) {
    tree->m_root = nullptr;
    tree->m_compare = compare;
    PoolInit(&tree->m_pool);
    tree->m_recordBytes = recordBytes;
    tree->m_iterators = 0;
}

// Inserts item (with `right` as the child after it) at position pos of node. A full node
// splits around the middle of the 17 items: the left keeps 8, the right gets 8, and the
// ninth goes up with the new right node through *up. Returns whether it split.
static bool NodeInsert(BTreeNode* node, uint32_t pos, void* item, BTreeNode* right, void** upItem,
                       BTreeNode** upRight) {
    if (node->count < BTREE_ITEMS) {
        memmove(&node->item[pos + 1], &node->item[pos], (node->count - pos) * sizeof(void*));
        memmove(&node->child[pos + 2], &node->child[pos + 1], (node->count - pos) * sizeof(BTreeNode*));
        node->item[pos] = item;
        node->child[pos + 1] = right;
        ++node->count;
        return false;
    }
    void* items[BTREE_ITEMS + 1];
    BTreeNode* children[BTREE_ITEMS + 2];
    memcpy(items, node->item, pos * sizeof(void*));
    items[pos] = item;
    memcpy(&items[pos + 1], &node->item[pos], (BTREE_ITEMS - pos) * sizeof(void*));
    memcpy(children, node->child, (pos + 1) * sizeof(BTreeNode*));
    children[pos + 1] = right;
    memcpy(&children[pos + 2], &node->child[pos + 1], (BTREE_ITEMS - pos) * sizeof(BTreeNode*));

    BTreeNode* newNode = NodeAlloc();
    const uint32_t left = BTREE_MIN_ITEMS;
    const uint32_t rightCount = BTREE_ITEMS - left;
    memcpy(node->item, items, left * sizeof(void*));
    memcpy(node->child, children, (left + 1) * sizeof(BTreeNode*));
    memset(&node->child[left + 1], 0, (BTREE_ITEMS - left) * sizeof(BTreeNode*));
    node->count = left;
    memcpy(newNode->item, &items[left + 1], rightCount * sizeof(void*));
    memcpy(newNode->child, &children[left + 1], (rightCount + 1) * sizeof(BTreeNode*));
    newNode->count = rightCount;
    *upItem = items[left];
    *upRight = newNode;
    return true;
}

static bool InsertInto(BTree* tree, BTreeNode* node, void* record, void** upItem, BTreeNode** upRight) {
    int result;
    uint32_t pos = NodeSearch(node, record, tree->m_compare, 0, &result);
    if (IsLeaf(node)) return NodeInsert(node, pos, record, nullptr, upItem, upRight);
    void* item;
    BTreeNode* right;
    if (!InsertInto(tree, node->child[pos], record, &item, &right)) return false;
    return NodeInsert(node, pos, item, right, upItem, upRight);
}

void BTreeInsert(BTree* tree, const void* record) {
    ASSERT_TEXT(!tree->m_iterators, "!m_iterators");
    void* copy = PoolAlloc(&tree->m_pool, tree->m_recordBytes, BTREE_POOL_NAME);
    memcpy(copy, record, tree->m_recordBytes);
    if (!tree->m_root) {
        tree->m_root = NodeAlloc();
        tree->m_root->count = 1;
        tree->m_root->item[0] = copy;
        return;
    }
    void* upItem;
    BTreeNode* upRight;
    if (InsertInto(tree, tree->m_root, copy, &upItem, &upRight)) {
        BTreeNode* root = NodeAlloc();
        root->count = 1;
        root->item[0] = upItem;
        root->child[0] = tree->m_root;
        root->child[1] = upRight;
        tree->m_root = root;
    }
}

// Item i of the parent moves down to the end of child i, the first item of child i + 1
// moves up in its place.
static void RotateFromRight(BTreeNode* parent, uint32_t i) {
    BTreeNode* node = parent->child[i];
    BTreeNode* right = parent->child[i + 1];
    node->item[node->count] = parent->item[i];
    node->child[node->count + 1] = right->child[0];
    ++node->count;
    parent->item[i] = right->item[0];
    --right->count;
    memmove(&right->item[0], &right->item[1], right->count * sizeof(void*));
    memmove(&right->child[0], &right->child[1], (right->count + 1) * sizeof(BTreeNode*));
    right->child[right->count + 1] = nullptr;
}

// Item i - 1 of the parent moves down to the front of child i, the last item of child
// i - 1 moves up in its place.
static void RotateFromLeft(BTreeNode* parent, uint32_t i) {
    BTreeNode* node = parent->child[i];
    BTreeNode* left = parent->child[i - 1];
    memmove(&node->item[1], &node->item[0], node->count * sizeof(void*));
    memmove(&node->child[1], &node->child[0], (node->count + 1) * sizeof(BTreeNode*));
    node->item[0] = parent->item[i - 1];
    node->child[0] = left->child[left->count];
    ++node->count;
    parent->item[i - 1] = left->item[left->count - 1];
    left->child[left->count] = nullptr;
    --left->count;
}

// Child i + 1 and the parent's item i between them join child i; child i + 1 is freed.
static void Merge(BTreeNode* parent, uint32_t i) {
    BTreeNode* node = parent->child[i];
    BTreeNode* right = parent->child[i + 1];
    node->item[node->count] = parent->item[i];
    memcpy(&node->item[node->count + 1], right->item, right->count * sizeof(void*));
    memcpy(&node->child[node->count + 1], right->child, (right->count + 1) * sizeof(BTreeNode*));
    node->count += right->count + 1;
    ASSERT(node->count <= BTREE_ITEMS);
    MemFree(right);
    --parent->count;
    memmove(&parent->item[i], &parent->item[i + 1], (parent->count - i) * sizeof(void*));
    memmove(&parent->child[i + 1], &parent->child[i + 2], (parent->count - i) * sizeof(BTreeNode*));
    parent->child[parent->count + 1] = nullptr;
}

// Refills child i of parent when a removal left it below the minimum.
static void FixChild(BTreeNode* parent, uint32_t i) {
    BTreeNode* node = parent->child[i];
    if (node->count >= BTREE_MIN_ITEMS) return;
    if (i) {
        BTreeNode* left = parent->child[i - 1];
        BTreeNode* right = i < parent->count ? parent->child[i + 1] : nullptr;
        if (left->count <= BTREE_MIN_ITEMS && right && right->count > BTREE_MIN_ITEMS) RotateFromRight(parent, i);
        else if (left->count <= BTREE_MIN_ITEMS) Merge(parent, i - 1);
        else RotateFromLeft(parent, i);
    } else {
        if (parent->child[1]->count <= BTREE_MIN_ITEMS) Merge(parent, 0);
        else RotateFromRight(parent, 0);
    }
}

static void ItemRemove(BTreeNode* node, uint32_t index) {
    --node->count;
    memmove(&node->item[index], &node->item[index + 1], (node->count - index) * sizeof(void*));
}

// Takes out the first item of the subtree (the first of its leftmost leaf).
static void* RemoveFirst(BTreeNode* node) {
    if (IsLeaf(node)) {
        void* item = node->item[0];
        ItemRemove(node, 0);
        return item;
    }
    void* item = RemoveFirst(node->child[0]);
    FixChild(node, 0);
    return item;
}

// The removed record, or null when the subtree holds none equal to key.
static void* RemoveFrom(BTree* tree, BTreeNode* node, const void* key) {
    int result;
    uint32_t pos = NodeSearch(node, key, tree->m_compare, 0, &result);
    void* removed;
    if (pos && !result) {
        removed = node->item[pos - 1];
        if (IsLeaf(node)) {
            ItemRemove(node, pos - 1);
            return removed;
        }
        // Its in-order successor takes its place.
        node->item[pos - 1] = RemoveFirst(node->child[pos]);
    } else {
        if (IsLeaf(node)) return nullptr;
        removed = RemoveFrom(tree, node->child[pos], key);
        if (!removed) return nullptr;
    }
    FixChild(node, pos);
    return removed;
}

void BTreeRemove(BTree* tree, const void* key) {
    ASSERT_TEXT(!tree->m_iterators, "!m_iterators");
    if (!tree->m_root) return;
    void* removed = RemoveFrom(tree, tree->m_root, key);
    if (!tree->m_root->count) {
        BTreeNode* root = tree->m_root;
        tree->m_root = root->child[0];
        MemFree(root);
    }
    if (removed) PoolFree(&tree->m_pool, removed, tree->m_recordBytes);
}

void* BTreeFind(const BTree* tree, const void* key, BTreeCompareProc compare, uintptr_t userValue) {
    if (!compare) compare = tree->m_compare;
    for (const BTreeNode* node = tree->m_root; node;) {
        int result;
        uint32_t pos = NodeSearch(node, key, compare, userValue, &result);
        if (pos && !result) return node->item[pos - 1];
        node = node->child[pos];
    }
    return nullptr;
}

static void NodeFree(BTreeNode* node) {
    if (!node) return;
    for (uint32_t i = 0; i <= node->count; ++i) NodeFree(node->child[i]);
    MemFree(node);
}

void BTreeClear(BTree* tree) {
    ASSERT_TEXT(!tree->m_iterators, "!m_iterators");
    NodeFree(tree->m_root);
    tree->m_root = nullptr;
    // The records go back with their pool whole.
    PoolDestroy(&tree->m_pool, BTREE_POOL_NAME);
}

void BTreeDestroy(BTree* tree) { BTreeClear(tree); }

void BTreeIterInit(BTreeIter* iter) {
    iter->m_tree = nullptr;
    iter->m_depth = 0;
    iter->m_forward = false;
}

void BTreeIterRelease(BTreeIter* iter) {
    if (iter->m_tree) --iter->m_tree->m_iterators;
    iter->m_tree = nullptr;
    iter->m_depth = 0;
}

// Descends from `node` along the last children to the last item of the subtree.
static void* IterDescendLast(BTreeIter* iter, BTreeNode* node) {
    for (;;) {
        ASSERT(iter->m_depth < BTREE_MAX_DEPTH);
        iter->m_stack[iter->m_depth++] = BTreeIterPos{node, node->count};
        if (IsLeaf(node)) return node->item[node->count - 1];
        node = node->child[node->count];
    }
}

void* BTreeIterLast(BTreeIter* iter, BTree* tree) {
    BTreeIterRelease(iter);
    ASSERT_TEXT(!iter->m_forward, "!m_forward");
    iter->m_tree = tree;
    ++tree->m_iterators;
    if (!tree->m_root) {
        BTreeIterRelease(iter);
        return nullptr;
    }
    return IterDescendLast(iter, tree->m_root);
}

void* BTreeIterPrev(BTreeIter* iter) {
    if (!iter->m_depth) return nullptr;
    BTreeIterPos* top = &iter->m_stack[iter->m_depth - 1];
    BTreeNode* node = top->node;
    uint32_t index = top->index;
    if (!IsLeaf(node)) {
        // The item before item `index` is the last of the subtree on its left.
        top->index = index - 1;
        return IterDescendLast(iter, node->child[index - 1]);
    }
    if (index > 1) {
        top->index = index - 1;
        return node->item[index - 2];
    }
    // The first item of a leaf: back up to the nearest level entered from a child with an
    // item on its left.
    while (--iter->m_depth) {
        top = &iter->m_stack[iter->m_depth - 1];
        if (top->index) return top->node->item[top->index - 1];
    }
    return nullptr;
}
