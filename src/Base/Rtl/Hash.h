// Hash tables of intrusive nodes. Every node is on one list of all nodes in insertion order
// and on the list of its bucket; the node keeps its hash value. The bucket count is a power
// of two that doubles when a node joins a bucket already holding four, up to a maximum
// (1024 unless changed). The table keeps no node count, never allocates except its bucket
// array, and never owns its nodes. No lock: the owner serialises its use.
#pragma once

#include <cstdint>
#include <new>
#include <type_traits>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Str.h"

// The byte hash (HashData) of a 32-bit key's four bytes, and of any key's bytes.
uint32_t HashKey32(uint32_t key);
uint32_t HashBytes(const void* key, uint32_t bytes);

// Key classes. A hashed node derives from one (it holds the node's key); Find takes a key
// object of the same class. Each gives its hash (GetHash) and compares (operator==).
// Integral keys up to 32 bits hash with HashKey32, 64-bit keys with HashBytes.
template <typename V>
class THashKeyVal {
    static_assert(std::is_integral_v<V> && sizeof(V) <= 8, "integral keys only");

public:
    THashKeyVal() = default;
    explicit THashKeyVal(V value) : m_value(value) {}
    uint32_t GetHash() const {
        if constexpr (sizeof(V) <= 4) return HashKey32((uint32_t)m_value);
        uint64_t value = (uint64_t)m_value;
        uint8_t bytes[8];
        ByteStoreLe64(bytes, value);
        return HashBytes(bytes, 8);
    }
    bool operator==(const THashKeyVal& other) const { return m_value == other.m_value; }
    V GetValue() const { return m_value; }
    void SetValue(V value) { m_value = value; }

    V m_value{};
};

// A 32-bit key that is its own hash, for keys that are hash values already.
class CHashKeyRaw {
public:
    CHashKeyRaw() = default;
    explicit CHashKeyRaw(uint32_t value) : m_value(value) {}
    uint32_t GetHash() const { return m_value; }
    bool operator==(const CHashKeyRaw& other) const { return m_value == other.m_value; }

    uint32_t m_value = 0;
};

// Text keys: the node's key points at text the node keeps alive. The I form ignores the
// case of 'A'-'Z' (StrHashI / StrCmpI).
class CHashKeyStr {
public:
    CHashKeyStr() = default;
    explicit CHashKeyStr(const char16_t* str) : m_str(str) {}
    uint32_t GetHash() const { return StrHash(m_str); }
    bool operator==(const CHashKeyStr& other) const { return !StrCmp(m_str, other.m_str); }

    const char16_t* m_str = u"";
};

class CHashKeyStrI {
public:
    CHashKeyStrI() = default;
    explicit CHashKeyStrI(const char16_t* str) : m_str(str) {}
    uint32_t GetHash() const { return StrHashI(m_str); }
    bool operator==(const CHashKeyStrI& other) const { return !StrCmpI(m_str, other.m_str); }

    const char16_t* m_str = u"";
};

class CHashKeyStrA {
public:
    CHashKeyStrA() = default;
    explicit CHashKeyStrA(const char* str) : m_str(str) {}
    uint32_t GetHash() const { return StrHashA(m_str); }
    bool operator==(const CHashKeyStrA& other) const { return !StrCmpA(m_str, other.m_str); }

    const char* m_str = "";
};

// The hash link inside a hashed node: its hash value, its link in the list of all nodes
// and its link in its bucket's list. Destroying a node takes it out of its table.
class CHashLink {
public:
    void Unlink() {
        m_slotLink.Unlink();
        m_fullLink.Unlink();
    }
    bool IsLinked() const { return m_fullLink.IsLinked(); }

    uint32_t m_hashValue = 0;
    CLink m_fullLink;
    CLink m_slotLink;
};

// Storage of one bucket list inside the bucket array; the lists are built in place after
// the array is sized, because a list head cannot move.
struct HashSlot {
    alignas(CListBase) unsigned char m_bytes[sizeof(CListBase)];
};

// The untyped table: all table logic, shared by every Hash<T, K>.
class CHashBase {
public:
    CHashBase(int32_t hashLinkOffset, uint32_t slotCount);
    ~CHashBase() { Destroy(); }
    CHashBase(const CHashBase&) = delete;
    CHashBase& operator=(const CHashBase&) = delete;

    // Links the node at the tail of the full list and of its bucket, after doubling the
    // bucket count when that bucket already holds 4 nodes and twice the count is within
    // the maximum. A node that is in a table already moves.
    void AddNode(void* node, uint32_t hashValue);
    // Rebuckets every node into `count` buckets (a power of two, at least 2); chains keep
    // insertion order. May exceed the maximum, which only limits automatic growth.
    void SetSlotCount(uint32_t count);
    void SetMaxSlotCount(uint32_t maxCount) { m_maxSlotCount = maxCount; }
    uint32_t SlotCount() const { return m_slotListArray.Count(); }
    // Unlinks every node (each left self-terminated) and frees the bucket array. The table
    // then has no buckets: only SetSlotCount makes it usable again.
    void Destroy();

    int32_t HashLinkOffset() const { return m_hashLinkOffset; }
    CHashLink* HashLinkOf(const void* node) const {
        return (CHashLink*)((uintptr_t)node + (uintptr_t)(intptr_t)m_hashLinkOffset);
    }
    CListBase* Slot(uint32_t index) { return std::launder((CListBase*)m_slotListArray[index].m_bytes); }
    const CListBase* Slot(uint32_t index) const {
        return std::launder((const CListBase*)m_slotListArray[index].m_bytes);
    }

    CListBase m_fullList;
    int32_t m_hashLinkOffset;
    Array<HashSlot> m_slotListArray;
    uint32_t m_slotMask = 0;
    uint32_t m_maxSlotCount = 1024;
};

// A table of T, which derives from its key class K and holds a CHashLink at
// hashLinkOffset (LINK_OFFSET(T, member)). Buckets: 8 unless given.
template <typename T, typename K>
class Hash : public CHashBase {
public:
    explicit Hash(int32_t hashLinkOffset, uint32_t slotCount = 8) : CHashBase(hashLinkOffset, slotCount) {}

    void Add(T* node, uint32_t hashValue) { AddNode(node, hashValue); }
    void Add(T* node) { AddNode(node, static_cast<const K&>(*node).GetHash()); }
    // The first node, in insertion order, with the key's hash and an equal key; or null.
    T* Find(const K& key) const {
        static_assert(std::is_base_of_v<K, T>, "a hashed node derives from its key class");
        uint32_t hashValue = key.GetHash();
        const CListBase* slot = Slot(hashValue & m_slotMask);
        for (void* node = slot->HeadNode(); node; node = slot->NextNode(node)) {
            if (HashLinkOf(node)->m_hashValue == hashValue && static_cast<const K&>(*(const T*)node) == key)
                return (T*)node;
        }
        return nullptr;
    }
    void Remove(T* node) { HashLinkOf(node)->Unlink(); }

    // Every node in insertion order.
    T* Head() const { return (T*)m_fullList.HeadNode(); }
    T* Next(const T* node) const { return (T*)m_fullList.NextNode(node); }
};
