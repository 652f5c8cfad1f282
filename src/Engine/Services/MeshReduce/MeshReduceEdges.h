// The edge records of a reduction and their two indexes: a table from the edge key to the
// record (open addressing, linear probing, deletions that shift the run back so no
// tombstones pile up) and a binary min-heap by (cost, key) that knows where each record
// sits, so a new cost moves the record in place. Records freed by collapses are reused:
// the collapses never make more edges live than the mesh had.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "Base/Rtl/Err.h"

namespace IMeshReduce {

constexpr uint32_t NONE = UINT32_MAX;

// The key of an edge: the smaller end in the high 16 bits, the larger in the low 16.
inline uint32_t EdgeKey(uint32_t a, uint32_t b) { return a < b ? a << 16 | b : b << 16 | a; }

// Vertex numbers are 16-bit (the index lists are).
struct Edge {
    float cost;
    uint32_t heapAt;  // NONE while out of the heap
    uint16_t r, s;    // its ends, r the first end of its first use
    uint16_t collapseVertex;
    uint8_t flags;
    uint32_t Key() const { return EdgeKey(r, s); }
};

class CEdges {
public:
    // Empties the records for a mesh of expectedEdges edges (the count a closed mesh of its
    // triangles has; the table grows past it), keeping the memory of the last one.
    void Reset(uint32_t expectedEdges) {
        uint32_t slots = 16;
        while (3ull * slots < 4ull * expectedEdges) slots *= 2;
        m_slots.assign(slots, {0, NONE});
        m_mask = slots - 1;
        m_shift = 32 - (uint32_t)std::countr_zero(slots);
        m_live = 0;
        m_records.clear();
        m_free.clear();
        m_heap.clear();
        m_records.reserve(expectedEdges);
        m_heap.reserve(expectedEdges);
    }

    Edge& operator[](uint32_t id) { return m_records[id]; }
    const Edge& operator[](uint32_t id) const { return m_records[id]; }

    uint32_t Find(uint32_t key) const {
        for (uint32_t i = Home(key);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.id == NONE || slot.key == key) return slot.id;
        }
    }

    // The record of edge (a, b), made with ends r = a, s = b when it is new.
    uint32_t FindOrAdd(uint32_t a, uint32_t b) {
        const uint32_t key = EdgeKey(a, b);
        uint32_t i = Home(key);
        for (;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (slot.id == NONE) break;
            if (slot.key == key) return slot.id;
        }
        uint32_t id;
        if (!m_free.empty()) {
            id = m_free.back();
            m_free.pop_back();
        } else {
            id = (uint32_t)m_records.size();
            m_records.emplace_back();
        }
        m_records[id] = {0, NONE, (uint16_t)a, (uint16_t)b, 0, 0};
        m_slots[i] = {key, id};
        // At most three quarters full (fresh memory is dear; runs stay short).
        if (4ull * ++m_live > 3ull * m_slots.size()) Resize(2 * (uint32_t)m_slots.size());
        return id;
    }

    // Takes the edge out of the heap and the table; its record is reused.
    void Remove(uint32_t id) {
        Unqueue(id);
        uint32_t i = Home(m_records[id].Key());
        while (m_slots[i].id != id) i = (i + 1) & m_mask;
        // Backward shift: later members of the run move up unless they would pass their home.
        for (uint32_t j = (i + 1) & m_mask;; j = (j + 1) & m_mask) {
            const Slot other = m_slots[j];
            if (other.id == NONE) break;
            const uint32_t home = Home(other.key);
            if (((j - home) & m_mask) >= ((j - i) & m_mask)) {
                m_slots[i] = other;
                i = j;
            }
        }
        m_slots[i] = {0, NONE};
        m_free.push_back(id);
        --m_live;
    }

    // The heap by (cost, key).
    bool Empty() const { return m_heap.empty(); }
    uint32_t Top() const { return m_heap[0].id; }
    // Enters or moves the edge with its new cost.
    void Queue(uint32_t id, float cost) {
        Edge& e = m_records[id];
        e.cost = cost;
        if (e.heapAt == NONE) {
            e.heapAt = (uint32_t)m_heap.size();
            m_heap.push_back({});
        }
        Fix(e.heapAt, {cost, e.Key(), id});
    }
    void Unqueue(uint32_t id) {
        Edge& e = m_records[id];
        if (e.heapAt == NONE) return;
        const uint32_t at = e.heapAt;
        const Entry last = m_heap.back();
        m_heap.pop_back();
        e.heapAt = NONE;
        if (last.id != id) Fix(at, last);
    }

    // Every live record, in no particular order.
    template <typename F>
    void ForEach(F f) {
        for (const Slot& slot : m_slots)
            if (slot.id != NONE) f(slot.id);
    }

private:
    void Resize(uint32_t slots) {
        std::vector<Slot> old(slots, {0, NONE});
        old.swap(m_slots);
        m_mask = slots - 1;
        m_shift = 32 - (uint32_t)std::countr_zero(slots);
        for (const Slot& slot : old) {
            if (slot.id == NONE) continue;
            uint32_t i = Home(slot.key);
            while (m_slots[i].id != NONE) i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }
    uint32_t Home(uint32_t key) const { return key * 0x9E3779B1u >> m_shift; }  // Fibonacci hashing

    // A heap entry holds what the order needs, so sifting reads no records.
    struct Entry {
        float cost;
        uint32_t key;
        uint32_t id;
    };
    static bool Less(const Entry& x, const Entry& y) {
        return x.cost < y.cost || (!(y.cost < x.cost) && x.key < y.key);
    }
    void Put(uint32_t at, const Entry& entry) {
        m_heap[at] = entry;
        m_records[entry.id].heapAt = at;
    }
    // Puts the entry at `at` (a hole) and moves it up or down to its place.
    void Fix(uint32_t at, const Entry& entry) {
        while (at > 0) {
            const uint32_t parent = (at - 1) / 2;
            if (!Less(entry, m_heap[parent])) break;
            Put(at, m_heap[parent]);
            at = parent;
        }
        const uint32_t n = (uint32_t)m_heap.size();
        for (;;) {
            uint32_t child = 2 * at + 1;
            if (child >= n) break;
            if (child + 1 < n && Less(m_heap[child + 1], m_heap[child])) ++child;
            if (!Less(m_heap[child], entry)) break;
            Put(at, m_heap[child]);
            at = child;
        }
        Put(at, entry);
    }

    std::vector<Edge> m_records;
    std::vector<uint32_t> m_free;
    // A slot keeps the key beside the record id, so a probe reads no record.
    struct Slot {
        uint32_t key;
        uint32_t id;  // NONE: empty
    };
    std::vector<Slot> m_slots;
    std::vector<Entry> m_heap;
    uint32_t m_mask = 0;
    uint32_t m_shift = 0;
    uint32_t m_live = 0;
};

}  // namespace IMeshReduce
