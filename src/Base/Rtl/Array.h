// The growable array: the one sequence container of the program. Every instance grows by
// the same capacity policy and stores its elements in one block from the memory API.
// Elements are moved by plain byte copies, so they must be relocatable, and new elements
// are not initialised unless an operation says so. An array owns its storage.
// Arrays nest: an Array of arrays constructs its new elements empty and destroys the ones
// it drops. Not thread-safe: the owner serialises its use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

// The capacity policy: the capacity an array of `capacity` elements takes to hold
// `needed`. May double *chunk for arrays that keep growing by small steps.
uint32_t ArrayGrow(uint32_t needed, uint32_t capacity, uint32_t* chunk);

// Storage for `bytes`: the old block resized in place when it can be, else a new block
// that the caller fills before freeing the old one. 0 bytes give null.
void* ArrayAllocStorage(void* oldData, size_t bytes);

// Moves elements between storage blocks that must not overlap.
void ArrayMove(void* dest, const void* source, size_t bytes);

template <typename T>
class Array;
class BitArray;

// Whether T may be an element: elements move as bytes. An array points only at its own
// storage, so arrays move that way too, which is what lets them nest.
template <typename T>
struct ArrayRelocatable : std::is_trivially_copyable<T> {};
template <typename T>
struct ArrayRelocatable<Array<T>> : std::true_type {};
template <>
struct ArrayRelocatable<BitArray> : std::true_type {};

template <typename T>
class Array {
    static_assert(ArrayRelocatable<T>::value, "array elements are moved as bytes");
    // Nested elements (arrays) are constructed empty when the count grows and destroyed
    // when it drops; plain elements are left as they are.
    static constexpr bool NESTED = !std::is_trivially_copyable_v<T>;

public:
    Array() = default;
    explicit Array(uint32_t chunk) : m_chunk(chunk) {}
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    ~Array() { Free(); }

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    uint32_t Chunk() const { return m_chunk; }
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
    T* At(uint32_t index) { return &(*this)[index]; }
    void SetChunk(uint32_t chunk) { m_chunk = chunk; }

    // Shrinks the count to newCount if larger, moves the kept elements into storage of
    // exactly `capacity` elements (none: no storage), then raises the count to newCount.
    void SetCapacity(uint32_t capacity, uint32_t newCount) {
        ASSERT(newCount <= capacity);
        if (m_count > newCount) Drop(newCount);
        if (capacity != m_capacity) Realloc(capacity);
        if (newCount > m_count) Raise(newCount);
    }
    // The capacity becomes exactly n; the count becomes n.
    void SetCountExact(uint32_t n) { SetCapacity(n, n); }
    // Grows by the policy when the capacity is below minCapacity; sets the count.
    void SetCount(uint32_t minCapacity, uint32_t newCount) {
        if (m_count > newCount) Drop(newCount);
        if (m_capacity < minCapacity) Realloc(ArrayGrow(minCapacity, m_capacity, &m_chunk));
        ASSERT(newCount <= m_capacity);
        if (newCount > m_count) Raise(newCount);
    }
    void SetCount(uint32_t newCount) { SetCount(newCount, newCount); }
    // Room for `extra` more elements; the count is unchanged.
    void Reserve(uint32_t extra) {
        uint32_t needed = CountPlus(extra);
        if (m_capacity < needed) Realloc(ArrayGrow(needed, m_capacity, &m_chunk));
    }
    // Makes the count at least n + 1, zero-filling the new elements when asked.
    void GrowCount(uint32_t n, bool zero) {
        uint32_t oldCount = m_count;
        if (n < oldCount) return;
        ASSERT(n + 1 > n);
        SetCount(n + 1);
        if (zero) MemZero(m_data + oldCount, (size_t)(m_count - oldCount) * sizeof(T));
    }

    uint32_t Add(const T& value) requires(!NESTED) {
        T copy = value;  // value may live in this array's storage
        SetCount(CountPlus(1));
        m_data[m_count - 1] = copy;
        return m_count - 1;
    }
    T* New() {  // one more element: uninitialised, or an empty array when nested
        SetCount(CountPlus(1));
        return m_data + m_count - 1;
    }
    // Extends the count by n and returns the added space, uninitialised.
    T* AddRaw(uint32_t n) requires(!NESTED) {
        uint32_t oldCount = m_count;
        SetCount(CountPlus(n));
        return m_data + oldCount;
    }
    // Appends `count` elements copied from `data`, which must not lie in this array.
    uint32_t AddN(const T* data, uint32_t count) requires(!NESTED) {
        CheckOutside(data, count);
        T* dest = AddRaw(count);
        ArrayMove(dest, data, (size_t)count * sizeof(T));
        return (uint32_t)(dest - m_data);
    }
    // Byte arrays: appends `bytes` bytes and returns the offset where they start.
    uint32_t Append(const void* data, uint32_t bytes) requires(sizeof(T) == 1 && !NESTED) {
        return AddN((const T*)data, bytes);
    }
    // Replaces the contents by `count` elements copied from `data` (not from this array).
    void Copy(const T* data, uint32_t count) requires(!NESTED) {
        CheckOutside(data, count);
        SetCount(count);
        ArrayMove(m_data, data, (size_t)count * sizeof(T));
    }
    // The last element takes the removed one's place.
    void RemoveSwap(uint32_t index) {
        ASSERT(index < m_count);
        if constexpr (NESTED) m_data[index].~T();
        if (index != m_count - 1) memcpy((void*)(m_data + index), (const void*)(m_data + m_count - 1), sizeof(T));
        --m_count;
    }
    void Free() {
        if (m_count) Drop(0);
        MemFree(m_data);
        m_data = nullptr;
        m_capacity = m_count = 0;
    }

private:
    uint32_t CountPlus(uint32_t extra) const {
        uint32_t needed = m_count + extra;
        ASSERT(needed >= m_count);
        return needed;
    }
    void CheckOutside(const T* data, uint32_t count) const {
        const char* s = (const char*)data;
        const char* d = (const char*)m_data;
        size_t sourceBytes = (size_t)count * sizeof(T);
        size_t storageBytes = (size_t)m_capacity * sizeof(T);
        ASSERT_TEXT(!sourceBytes || !storageBytes || (d + storageBytes <= s) || (s + sourceBytes <= d),
                    "(dest + count <= source) || (source + count <= dest)");
    }
    void Drop(uint32_t newCount) {
        if constexpr (NESTED) {
            for (uint32_t i = m_count; i-- > newCount;) m_data[i].~T();
        }
        m_count = newCount;
    }
    void Raise(uint32_t newCount) {
        if constexpr (NESTED) {
            for (uint32_t i = m_count; i < newCount; ++i) new (m_data + i) T();
        }
        m_count = newCount;
    }
    void Realloc(uint32_t capacity) {
        T* data = (T*)ArrayAllocStorage(m_data, (size_t)capacity * sizeof(T));
        if (data != m_data) {
            if (data && m_count) ArrayMove(data, m_data, (size_t)m_count * sizeof(T));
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
