// Priority queues: binary heaps of intrusive nodes. Every node that can be queued embeds a
// CPriLink, which knows the node's queue, its place in the heap and its key, so a node
// leaves the queue or changes its key in O(log n) without a search, and destroying a node
// takes it out of its queue. A queue never owns its nodes and has no lock: its owner
// serialises its use. The root is the node before all others by the queue's key class.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/List.h"

// Key classes: the key's type and Before(a, b), true when a belongs nearer the root.
// Equal keys are never before each other, so an insert never moves past an equal key.

// Times that wrap at 32 bits: the earliest first, compared by signed difference.
struct PriQKeyTime {
    typedef uint32_t Value;
    static bool Before(Value a, Value b) { return (int32_t)(a - b) < 0; }
};

// A time and an unsigned tie value: the earliest time, then the smaller tie value.
struct PriQTimeTie {
    uint32_t time;
    uint32_t tie;
    bool operator==(const PriQTimeTie& other) const { return time == other.time && tie == other.tie; }
};
struct PriQKeyTimeTie {
    typedef PriQTimeTie Value;
    static bool Before(const Value& a, const Value& b) {
        int32_t diff = (int32_t)(a.time - b.time);
        return diff < 0 || (diff == 0 && a.tie < b.tie);
    }
};

// Unsigned values: the largest first.
struct PriQKeyMax {
    typedef uint32_t Value;
    static bool Before(Value a, Value b) { return a > b; }
};

// Floats: the smallest first.
struct PriQKeyMinFloat {
    typedef float Value;
    static bool Before(Value a, Value b) { return a < b; }
};

template <typename Key>
class CPriQ;

// The link inside a queued node. Not copyable: the queue points at it.
template <typename Key>
class CPriLink {
public:
    CPriLink() = default;
    explicit CPriLink(typename Key::Value priority) : m_priority(priority) {}
    ~CPriLink();
    CPriLink(const CPriLink&) = delete;
    CPriLink& operator=(const CPriLink&) = delete;

    bool IsLinked() const { return m_owner != nullptr; }

    CPriQ<Key>* m_owner = nullptr;
    uint32_t m_index = 0;  // the node's place in its owner's heap
    typename Key::Value m_priority{};
};

// The untyped heap: nodes are addresses and each node's link lies m_linkOffset bytes in.
template <typename Key>
class CPriQ {
public:
    typedef typename Key::Value Value;

    explicit CPriQ(int32_t linkOffset = LINK_OFFSET_UNINIT) : m_linkOffset(linkOffset) {}
    ~CPriQ() { Clear(); }
    CPriQ(const CPriQ&) = delete;
    CPriQ& operator=(const CPriQ&) = delete;

    void SetLinkOffset(int32_t linkOffset) { m_linkOffset = linkOffset; }
    uint32_t Count() const { return m_heap.Count(); }
    void* RootNode() const { return m_heap.Count() ? m_heap[0] : nullptr; }
    void* NodeAt(uint32_t index) const {
        ASSERT_TEXT(index < m_heap.Count(), "index < m_count");
        return m_heap[index];
    }
    CPriLink<Key>* LinkOf(const void* node) const {
        ASSERT_TEXT(m_linkOffset != LINK_OFFSET_UNINIT, "m_linkOffset != LINK_OFFSET_UNINIT");
        return (CPriLink<Key>*)((uintptr_t)node + (uintptr_t)(intptr_t)m_linkOffset);
    }

    // Appends the node and sifts it up; the node must be in no queue.
    void InsertNode(void* node) {
        CPriLink<Key>* link = LinkOf(node);
        ASSERT_TEXT(!link->IsLinked(), "!priority->IsLinked()");
        uint32_t index = m_heap.Count();
        m_heap.Add(node);
        SiftUp(node, index);
    }
    // Removes the node at a heap index and restores the heap; the removed node's link is
    // cleared.
    void RemoveAt(uint32_t index) {
        ASSERT_TEXT(m_heap.Count(), "this->m_count");
        ASSERT_TEXT(index < m_heap.Count(), "index < m_count");
        ClearIndex(index);
        uint32_t count = m_heap.Count() - 1;
        void* last = m_heap[count];
        m_heap.SetCount(count);
        if (index == count) return;
        if (index > 0 && Key::Before(LinkOf(last)->m_priority, LinkOf(m_heap[(index - 1) / 2])->m_priority))
            SiftUp(last, index);
        else SiftDown(last, index);
    }
    void Remove(uint32_t index) { RemoveAt(index); }
    void RemoveNode(void* node) {
        CPriLink<Key>* link = LinkOf(node);
        ASSERT_TEXT(link->m_owner == this, "priority->m_owner == this");
        RemoveAt(link->m_index);
    }
    // Changes a node's key; a queued node moves to its new place.
    void SetPriorityOf(void* node, const Value& priority) {
        CPriLink<Key>* link = LinkOf(node);
        if (link->m_priority == priority) return;
        link->m_priority = priority;
        if (link->m_owner != this) return;
        RemoveAt(link->m_index);
        InsertNode(node);
    }

    // Write or clear the owner and index in the link of the node at a heap index.
    void SetIndex(uint32_t index) {
        CPriLink<Key>* link = LinkOf(NodeAt(index));
        link->m_owner = this;
        link->m_index = index;
    }
    void ClearIndex(uint32_t index) {
        CPriLink<Key>* link = LinkOf(NodeAt(index));
        link->m_owner = nullptr;
        link->m_index = 0;
    }
    // Takes every node out, last first, and frees the heap.
    void Clear() {
        for (uint32_t index = m_heap.Count(); index-- > 0;) ClearIndex(index);
        m_heap.Free();
    }

    int32_t m_linkOffset;

private:
    void Place(void* node, uint32_t index) {
        m_heap[index] = node;
        SetIndex(index);
    }
    void SiftUp(void* node, uint32_t index) {
        const Value& key = LinkOf(node)->m_priority;
        while (index > 0) {
            uint32_t parent = (index - 1) / 2;
            if (!Key::Before(key, LinkOf(m_heap[parent])->m_priority)) break;
            Place(m_heap[parent], index);
            index = parent;
        }
        Place(node, index);
    }
    void SiftDown(void* node, uint32_t index) {
        const Value& key = LinkOf(node)->m_priority;
        uint32_t count = m_heap.Count();
        for (;;) {
            uint32_t child = 2 * index + 1;
            if (child >= count) break;
            if (child + 1 < count &&
                Key::Before(LinkOf(m_heap[child + 1])->m_priority, LinkOf(m_heap[child])->m_priority))
                ++child;
            if (Key::Before(key, LinkOf(m_heap[child])->m_priority)) break;
            Place(m_heap[child], index);
            index = child;
        }
        Place(node, index);
    }

    Array<void*> m_heap;
};

template <typename Key>
CPriLink<Key>::~CPriLink() {
    if (m_owner) m_owner->RemoveAt(m_index);
}

// A queue of T, whose CPriLink<Key> lies at the given offset (LINK_OFFSET(T, member)).
template <typename T, typename Key>
class PriQ : public CPriQ<Key> {
public:
    explicit PriQ(int32_t linkOffset = LINK_OFFSET_UNINIT) : CPriQ<Key>(linkOffset) {}

    T* Root() const { return (T*)this->RootNode(); }
    T* At(uint32_t index) const { return (T*)this->NodeAt(index); }
    void Insert(T* node) { this->InsertNode(node); }
    void SetPriority(T* node, const typename Key::Value& priority) { this->SetPriorityOf(node, priority); }
};
