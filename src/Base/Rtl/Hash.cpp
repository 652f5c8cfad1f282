/*
 * Keeps caller-owned nodes findable by hash and walkable in insertion order. AddNode stores the
 * hash in the node's link, then chains the node into the full list and one bucket. SetSlotCount
 * rebuilds the buckets from the full list and those stored hashes, so a resize never needs the
 * keys.
 */
#include "Base/Rtl/Hash.h"

#include <cstddef>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/HashData.h"

// A bucket this long when a node joins it makes the table double its buckets.
static const uint32_t HASH_GROW_CHAIN = 4;

uint32_t HashKey32(uint32_t key) {
    uint8_t bytes[4];
    ByteStoreLe32(bytes, key);
    return HashData(bytes, sizeof(bytes));
}

uint32_t HashBytes(const void* key, uint32_t bytes) { return HashData(key, bytes); }

CHashBase::CHashBase(int32_t hashLinkOffset, uint32_t slotCount)
    : m_fullList(hashLinkOffset + (int32_t)offsetof(CHashLink, m_fullLink)), m_hashLinkOffset(hashLinkOffset) {
    SetSlotCount(slotCount);
}

// Stops after `count` nodes, so the test stays cheap however long the chain is.
static bool SlotHoldsAtLeast(const CListBase* slot, uint32_t count) {
    void* node = slot->HeadNode();
    for (; node && count; --count) node = slot->NextNode(node);
    return !count;
}

void CHashBase::AddNode(void* node, uint32_t hashValue) {
    CHashLink* link = HashLinkOf(node);
    link->m_hashValue = hashValue;
    CListBase* slot = Slot(hashValue & m_slotMask);
    uint32_t slotCount = m_slotListArray.Count();
    if (2 * slotCount <= m_maxSlotCount && SlotHoldsAtLeast(slot, HASH_GROW_CHAIN)) {
        SetSlotCount(2 * slotCount);
        // The resize replaced both the mask and the bucket heads: hash 29 was in bucket 5 of 8 and
        // belongs in bucket 13 of 16.
        slot = Slot(hashValue & m_slotMask);
    }
    m_fullList.LinkNode(node, LIST_LINK_BEFORE, nullptr);
    slot->LinkNode(node, LIST_LINK_BEFORE, nullptr);
}

void CHashBase::SetSlotCount(uint32_t count) {
    ASSERT(!(count & (count - 1)));
    ASSERT(count >= 2);
    uint32_t oldCount = m_slotListArray.Count();
    if (count == oldCount) return;
    m_slotMask = count - 1;
    // Destroying the old heads detaches the nodes' bucket links while their storage still exists;
    // the full list stays intact for the relinking below.
    for (uint32_t i = oldCount; i--;) Slot(i)->~CListBase();
    m_slotListArray.SetCount(0);
    m_slotListArray.SetCapacity(count, count);
    int32_t slotLinkOffset = m_hashLinkOffset + (int32_t)offsetof(CHashLink, m_slotLink);
    for (uint32_t i = 0; i < count; ++i) new (m_slotListArray[i].m_bytes) CListBase(slotLinkOffset);
    for (void* node = m_fullList.HeadNode(); node; node = m_fullList.NextNode(node))
        Slot(HashLinkOf(node)->m_hashValue & m_slotMask)->LinkNode(node, LIST_LINK_BEFORE, nullptr);
}

void CHashBase::Destroy() {
    for (uint32_t i = m_slotListArray.Count(); i--;) Slot(i)->~CListBase();
    m_slotListArray.Free();
    m_fullList.UnlinkAll();
}
