// First-in first-out ring buffers of fixed-size elements. The elements in use run from the
// read position towards the write position, wrapping from the buffer end to its start.
// The buffer grows by the array family's policy (doubling, then by a chunk of 64) and
// never shrinks until freed. Elements move as bytes. Not thread-safe: the owner
// serialises its use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

// The capacity a buffer of `capacity` elements takes for a request of `request`; sets
// *chunk to 64 the first time it grows by chunks.
uint32_t FifoGrow(uint32_t request, uint32_t capacity, uint32_t* chunk);

// The untyped ring: all buffer logic, shared by every Fifo<T>.
class CFifoBase {
public:
    CFifoBase() = default;
    ~CFifoBase() { Free(); }
    CFifoBase(const CFifoBase&) = delete;
    CFifoBase& operator=(const CFifoBase&) = delete;

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    void SetChunk(uint32_t chunk) { m_chunk = chunk; }
    void Free();

protected:
    // Grows the buffer by the policy to hold `capacity` elements, keeping the elements in
    // order. A newCount below the count drops the oldest elements; above it, the count
    // rises by elements that are not initialised.
    void SetCapacityBytes(uint32_t capacity, uint32_t newCount, uint32_t elementBytes);
    // The oldest element; the read position moves on ("m_count": not empty).
    void* ReadRaw(uint32_t elementBytes);
    // Room for one more element at the write position, growing as needed.
    void* WriteRaw(uint32_t elementBytes);

private:
    uint8_t* Advance(uint8_t* pos, uint32_t n, uint32_t elementBytes) const;
    void Realloc(uint32_t capacity, uint32_t elementBytes);

    uint32_t m_capacity = 0;
    uint32_t m_chunk = 0;
    uint32_t m_count = 0;
    uint8_t* m_start = nullptr;
    uint8_t* m_read = nullptr;
    uint8_t* m_write = nullptr;
    uint8_t* m_end = nullptr;
};

template <typename T>
class Fifo : public CFifoBase {
    static_assert(std::is_trivially_copyable_v<T>, "ring buffer elements are moved as bytes");

public:
    void SetCapacity(uint32_t capacity, uint32_t newCount) { SetCapacityBytes(capacity, newCount, sizeof(T)); }
    void Add(const T& value) {
        T copy = value;  // value may live in this buffer
        *(T*)WriteRaw(sizeof(T)) = copy;
    }
    T Read() { return *(const T*)ReadRaw(sizeof(T)); }
};
