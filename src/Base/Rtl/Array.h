// The growable array: the one sequence container of the program. Every instance grows by
// the same capacity policy and stores its elements in one block from the memory API.
// Elements are moved by plain byte copies, so they must be relocatable, and new elements
// are not initialised unless an operation says so. An array owns its storage.
// Not thread-safe: the owner serialises its use.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

// The capacity policy: the capacity an array of `capacity` elements takes to hold
// `needed`. May double *chunk for arrays that keep growing by small steps.
uint32_t ArrayGrow(uint32_t needed, uint32_t capacity, uint32_t* chunk);

// Storage for `bytes`: the old block resized in place when it can be, else a new block
// that the caller fills before freeing the old one. 0 bytes give null.
void* ArrayAllocStorage(void* oldData, uint32_t bytes);

// Moves elements between storage blocks that must not overlap.
void ArrayMove(void* dest, const void* source, uint32_t bytes);

template <typename T>
class Array {
    static_assert(std::is_trivially_copyable_v<T>, "array elements are moved as bytes");

public:
    Array() = default;
    explicit Array(uint32_t chunk) : m_chunk(chunk) {}
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { Free(); }

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t Bytes() const { return m_count * (uint32_t)sizeof(T); }
    T* Ptr() { return m_data; }
    const T* Ptr() const { return m_data; }
    T* Term() { return m_data + m_count; }  // one past the last element
    const T* Term() const { return m_data + m_count; }
    T* Top() {  // the last element
        ASSERT(m_count);
        return m_data + m_count - 1;
    }
    T& operator[](uint32_t index) {
        ASSERT(index < m_count);
        return m_data[index];
    }
    const T& operator[](uint32_t index) const {
        ASSERT(index < m_count);
        return m_data[index];
    }
    void SetChunk(uint32_t chunk) { m_chunk = chunk; }

    // Shrinks the count to newCount if larger, moves the kept elements into storage of
    // exactly `capacity` elements, then raises the count to newCount.
    void SetCapacity(uint32_t capacity, uint32_t newCount) {
        if (m_count > newCount) m_count = newCount;
        if (capacity != m_capacity) Resize(capacity);
        if (newCount > m_count) m_count = newCount;
    }
    // Grows by the policy when the capacity is below minCapacity; sets the count.
    void SetCount(uint32_t minCapacity, uint32_t newCount) {
        if (m_capacity < minCapacity) {
            if (m_count > newCount) m_count = newCount;
            Resize(ArrayGrow(minCapacity, m_capacity, &m_chunk));
        }
        m_count = newCount;
    }
    void SetCount(uint32_t newCount) { SetCount(newCount, newCount); }
    void Reserve(uint32_t extra) {
        uint32_t needed = m_count + extra;
        if (m_capacity < needed) Resize(ArrayGrow(needed, m_capacity, &m_chunk));
    }
    uint32_t Add(const T& value) {
        T copy = value;  // value may live in this array's storage
        SetCount(m_count + 1);
        m_data[m_count - 1] = copy;
        return m_count - 1;
    }
    T* New() {  // one more element, uninitialised
        SetCount(m_count + 1);
        return m_data + m_count - 1;
    }
    // The last element takes the removed one's place.
    void RemoveSwap(uint32_t index) {
        ASSERT(index < m_count);
        m_data[index] = m_data[m_count - 1];
        --m_count;
    }
    void Free() {
        MemFree(m_data);
        m_data = nullptr;
        m_capacity = m_count = 0;
    }

private:
    void Resize(uint32_t capacity) {
        T* data = (T*)ArrayAllocStorage(m_data, capacity * (uint32_t)sizeof(T));
        if (data != m_data) {
            if (data && m_count) ArrayMove(data, m_data, m_count * (uint32_t)sizeof(T));
            MemFree(m_data);
            m_data = data;
        }
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_count = 0;
    uint32_t m_chunk = 64;
};
