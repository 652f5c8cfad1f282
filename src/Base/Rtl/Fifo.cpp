/*
 * Keeps a queue of equal-sized elements in a circular buffer and enlarges it on demand. Writes and
 * reads each move their own position on by one slot, modulo the capacity. The two positions
 * coincide both when the ring is empty and when it is full, so m_count alone tells these apart.
 */
#include "Base/Rtl/Fifo.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

// The step a buffer takes once it grows by chunks.
static const uint32_t FIFO_CHUNK = 64;

// Small buffers double (capacity 4, request 5 gives 8). From a request of 64 on, growth goes by
// chunks: 128 with request 129 gives 192, while request 200 passes 192 and is rounded up to 256.
// Requests of at least twice the capacity are taken exactly.
uint32_t FifoGrow(uint32_t request, uint32_t capacity, uint32_t* chunk) {
    if (request <= capacity) return capacity;
    if (!capacity) return request;
    if (request >= std::max(2 * capacity, *chunk)) return request;
    if (request >= FIFO_CHUNK || *chunk) {
        if (!*chunk) *chunk = FIFO_CHUNK;
        if (request > capacity + *chunk) {
            uint64_t rounded = ((uint64_t)request + *chunk - 1) / *chunk * *chunk;
            return rounded > UINT32_MAX ? request : (uint32_t)rounded;
        }
        return capacity + *chunk;
    }
    return 2 * capacity;
}

void CFifoBase::Free() {
    MemFree(m_start);
    m_start = m_read = m_write = m_end = nullptr;
    m_capacity = m_count = 0;
}

uint8_t* CFifoBase::Advance(uint8_t* pos, uint32_t n, uint32_t elementBytes) const {
    size_t index = ((size_t)(pos - m_start) / elementBytes + n) % m_capacity;
    return m_start + index * elementBytes;
}

void CFifoBase::SetCapacityBytes(uint32_t capacity, uint32_t newCount, uint32_t elementBytes) {
    uint32_t newCapacity = FifoGrow(capacity, m_capacity, &m_chunk);
    ASSERT(newCount <= newCapacity);
    // Dropping comes before the reallocation, so dropped elements are not carried over; raising
    // the count comes after it, when the slots exist.
    if (newCount < m_count) {
        m_read = Advance(m_read, m_count - newCount, elementBytes);
        m_count = newCount;
    }
    if (newCapacity != m_capacity) Realloc(newCapacity, elementBytes);
    if (newCount > m_count) {
        m_write = Advance(m_write, newCount - m_count, elementBytes);
        m_count = newCount;
    }
}

void CFifoBase::Realloc(uint32_t capacity, uint32_t elementBytes) {
    size_t bytes = (size_t)capacity * elementBytes;
    size_t readIndex = m_start ? (size_t)(m_read - m_start) / elementBytes : 0;
    if (m_start && MemRealloc(m_start, bytes, MEM_FLAG_INPLACE, __FILE__, __LINE__)) {
        // The block grew where it lies: elements that wrapped keep their start piece at the
        // start, and the piece from the read position moves to the new end.
        if (m_count && readIndex + m_count > m_capacity) {
            // With capacity 8, read index 6 and 4 elements, growing to 16 moves slots 6 and 7 to
            // 14 and 15, and the write position becomes 2. This needs the old m_capacity, so that
            // is updated afterwards.
            size_t piece = (m_capacity - readIndex) * elementBytes;
            uint8_t* newEnd = m_start + bytes;
            // Growth smaller than the piece makes source and target overlap, hence memmove.
            memmove(newEnd - piece, m_read, piece);
            m_read = newEnd - piece;
        }
        m_capacity = capacity;
        m_end = m_start + bytes;
        m_write = Advance(m_read, m_count, elementBytes);
        return;
    }
    uint8_t* data = (uint8_t*)MemAlloc(bytes, 0, __FILE__, __LINE__);
    if (m_count) {
        // Copies up to the old end, then the wrapped rest, so the elements lie in order from slot
        // 0.
        size_t first = std::min<size_t>(m_count, m_capacity - readIndex);
        MemCopy(data, m_read, first * elementBytes);
        MemCopy(data + first * elementBytes, m_start, (m_count - first) * elementBytes);
    }
    MemFree(m_start);
    m_start = m_read = data;
    m_end = data + bytes;
    m_capacity = capacity;
    m_write = Advance(m_read, m_count, elementBytes);
}

void* CFifoBase::ReadRaw(uint32_t elementBytes) {
    ASSERT(m_count);
    uint8_t* element = m_read;
    m_read = Advance(m_read, 1, elementBytes);
    --m_count;
    return element;
}

void* CFifoBase::WriteRaw(uint32_t elementBytes) {
    if (m_count == m_capacity) SetCapacityBytes(m_count + 1, m_count, elementBytes);
    // Fetched only after the growth, which may have moved the buffer.
    uint8_t* element = m_write;
    m_write = Advance(m_write, 1, elementBytes);
    ++m_count;
    return element;
}
