// The crafting element cache: one chain of nodes per element, nodes in one array whose slot 0
// stands for "none", freed nodes reused last-freed first.
#include "Game/Ui/Game/Vendor/VnElementCache.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

constexpr uint32_t NODE_CHUNK = 21, NODE_RESERVE = 29, FREE_CHUNK = 64;

// Nodes refer to each other by index and not by address, since the array may move when it grows. A
// next of 0 ends the chain.
struct Node {
    uint32_t itemId;
    uint32_t quantity;  // as linked
    uint32_t next;
};

// The total always equals the sum of the quantities stored in the chain's nodes; Link and Unlink
// keep it so. The chain runs from the smallest stack to the largest.
struct Bucket {
    uint32_t total;
    uint32_t first;
};

struct ElementTable {
    uint32_t users = 0;
    Bucket buckets[VN_ELEMENTS] = {};
    Array<Node> nodes{NODE_CHUNK};
    Array<uint32_t> freeNodes{FREE_CHUNK};
};

ElementTable* s_elementTable = nullptr;

// Everything but creation, destruction and the existence test goes through here and needs a live
// cache.
ElementTable& Table() {
    ASSERT_TEXT(s_elementTable, "s_elementTable");
    return *s_elementTable;
}

Node& NodeAt(ElementTable& t, uint32_t index) {
    ASSERT_TEXT(index < t.nodes.Count(), "index < m_count");
    return t.nodes[index];
}

// The element of a material; false for anything else. The element comes from the server's
// item record: one past the table is logged and the item left out.
bool ElementOf(uint32_t itemId, uint32_t* element) {
    if (!IVnReads::ReadMaterialElement(itemId, element)) return false;
    if (*element < VN_ELEMENTS) return true;
    LogMsg(LOG_ERROR, u"VnElementCache: item %u names element %u; left out", itemId, *element);
    return false;
}

// Inserts by ascending quantity, a new node going after equal ones: a 20 added to 10, 20, 50 lands
// between the 20 and the 50. The node's quantity must be set beforehand, as it decides the place
// and is added to the total.
void Link(ElementTable& t, uint32_t element, uint32_t index) {
    Node& node = NodeAt(t, index);
    Bucket& bucket = t.buckets[element];
    uint32_t* at = &bucket.first;
    while (*at && node.quantity >= NodeAt(t, *at).quantity) at = &NodeAt(t, *at).next;
    node.next = *at;
    *at = index;
    bucket.total += node.quantity;
}

// The node of an item in its chain, unlinked; 0 when it is not there.
uint32_t Unlink(ElementTable& t, uint32_t element, uint32_t itemId) {
    Bucket& bucket = t.buckets[element];
    // Walks the links rather than the nodes, so that removing the first node needs no special
    // case.
    for (uint32_t* at = &bucket.first; *at; at = &NodeAt(t, *at).next) {
        const uint32_t index = *at;
        Node& node = NodeAt(t, index);
        if (node.itemId != itemId) continue;
        *at = node.next;
        // Subtracts the quantity as it was linked, not the item's present one; otherwise the total
        // would drift.
        bucket.total -= node.quantity;
        node.next = 0;
        return index;
    }
    return 0;
}

uint32_t Find(ElementTable& t, uint32_t element, uint32_t itemId) {
    for (uint32_t index = t.buckets[element].first; index; index = NodeAt(t, index).next)
        if (NodeAt(t, index).itemId == itemId) return index;
    return 0;
}

// Never returns 0, because slot 0 is taken at creation. The caller has to fill the node.
uint32_t TakeNode(ElementTable& t) {
    if (t.freeNodes.Count()) {
        const uint32_t index = *t.freeNodes.Top();
        t.freeNodes.SetCount(t.freeNodes.Count() - 1);
        return index;
    }
    return (uint32_t)(t.nodes.New() - t.nodes.Ptr());
}

}  // namespace

// Counts its users: only the first call builds the table and reads the carried items, and each
// call needs its own VnElementCacheDestroy. The table is in place before the loop, as
// VnElementCacheAdd works on it.
void VnElementCacheCreate() {
    if (s_elementTable) {
        ++s_elementTable->users;
        return;
    }
    s_elementTable = new ElementTable;
    s_elementTable->users = 1;
    s_elementTable->nodes.SetCount(NODE_RESERVE, 1);  // slot 0: "none"
    s_elementTable->nodes[0] = Node{};
    uint32_t ids[VN_ELEMENT_CARRIED_MAX];
    const uint32_t count = IVnReads::ReadCarriedItems(VN_ELEMENT_CARRIED_MAX, ids);
    for (uint32_t i = 0; i < count && i < VN_ELEMENT_CARRIED_MAX; ++i) VnElementCacheAdd(ids[i]);
}

void VnElementCacheDestroy() {
    if (!s_elementTable || --s_elementTable->users) return;
    delete s_elementTable;
    s_elementTable = nullptr;
}

bool VnElementCacheExists() { return s_elementTable != nullptr; }

uint32_t VnElementCacheGetTotal(uint32_t element) {
    ElementTable& t = Table();
    return element < VN_ELEMENTS ? t.buckets[element].total : 0;
}

// Does not look for an existing node, so an item already in the cache must not be added again. The
// element is checked before a node is taken, so a refused item uses none.
uint32_t VnElementCacheAdd(uint32_t itemId) {
    ElementTable& t = Table();
    uint32_t element = 0;
    if (!ElementOf(itemId, &element)) return 0;
    const uint32_t index = TakeNode(t);
    t.nodes[index] = Node{itemId, IVnReads::ReadQuantity(itemId), 0};
    Link(t, element, index);
    return 1;
}

// Returns 1 only when a linked item's quantity has really changed; an item not in the chain is not
// added.
uint32_t VnElementCacheUpdate(uint32_t itemId) {
    ElementTable& t = Table();
    uint32_t element = 0;
    if (!ElementOf(itemId, &element) || !IVnReads::ReadFlagged4(itemId)) return 0;
    const uint32_t index = Find(t, element, itemId);
    const uint32_t quantity = IVnReads::ReadQuantity(itemId);
    if (!index || NodeAt(t, index).quantity == quantity) return 0;
    // Unlinking must come before the new quantity is written, since it subtracts the old one. A
    // stack going from 10 to 30 in a total of 60 gives 50, then 80, and moves to its new place in
    // the chain.
    Unlink(t, element, itemId);
    t.nodes[index].quantity = quantity;
    Link(t, element, index);
    return 1;
}

// The element is read from the item again to find the chain, so the item must still be readable at
// this point.
uint32_t VnElementCacheRemove(uint32_t itemId) {
    ElementTable& t = Table();
    uint32_t element = 0;
    if (!ElementOf(itemId, &element)) return 0;
    const uint32_t index = Unlink(t, element, itemId);
    if (!index) return 0;
    t.nodes[index] = Node{};
    t.freeNodes.Add(index);
    return 1;
}

// Start with a cursor of 0 and call until it returns 0. The cursor holds the index of the node to
// give next, so the chain must not change during a walk.
uint32_t VnElementCacheNext(uint32_t element, uint32_t* cursor) {
    ElementTable& t = Table();
    // The end has its own value because a cursor of 0 would start the chain over.
    if (*cursor == VN_ELEMENT_CURSOR_END || element >= VN_ELEMENTS) {
        *cursor = VN_ELEMENT_CURSOR_END;
        return 0;
    }
    const uint32_t index = *cursor ? *cursor : t.buckets[element].first;
    if (!index) {
        *cursor = VN_ELEMENT_CURSOR_END;
        return 0;
    }
    const Node& node = NodeAt(t, index);
    *cursor = node.next ? node.next : VN_ELEMENT_CURSOR_END;
    return node.itemId;
}
