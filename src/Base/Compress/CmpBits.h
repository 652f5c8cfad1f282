// The bit stream both coders write and read. A coded stream is a sequence of 32-bit words
// stored little-endian; bits run from bit 31 of a word down to bit 0, then on to the next
// word, and bits past the last word read as 0. Writer and reader live on the caller's stack
// for one call; nothing here is shared.
#pragma once

#include <cstdint>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"

namespace ICmp {

// Writes into a buffer of `bytes` bytes, of which only whole words are used. A full buffer
// stops storing words without any check per symbol: the caller sees from the byte count
// that the coded form did not fit and stores the data raw instead.
class CBitWriter {
public:
    CBitWriter(void* output, uint32_t bytes)
        : m_start((uint8_t*)output), m_ptr((uint8_t*)output), m_end((uint8_t*)output + (bytes & ~3u)) {}

    // `value` fits in `bitCount` bits, bitCount < 32.
    void Write(uint32_t value, uint32_t bitCount) {
        ASSERT(bitCount < 8 * sizeof(value));
        ASSERT_TEXT(!(value & ~((1u << bitCount) - 1)), "!(value & ~((1 << bitCount) - 1))");
        m_acc = (m_acc << bitCount) | value;  // bits above m_accBits are stale and never stored
        m_accBits += bitCount;
        if (m_accBits >= 32) {
            m_accBits -= 32;
            Store((uint32_t)(m_acc >> m_accBits));
        }
    }

    // Stores the last, partly filled word when there is room; returns the bytes written,
    // a multiple of 4 and never more than the buffer's whole words.
    uint32_t Finish() {
        if (m_accBits) Store((uint32_t)(m_acc << (32 - m_accBits)));
        m_accBits = 0;
        return (uint32_t)(m_ptr - m_start);
    }

private:
    void Store(uint32_t word) {
        if (m_ptr == m_end) return;
        ByteStoreLe32(m_ptr, word);
        m_ptr += 4;
    }

    uint8_t* m_start;
    uint8_t* m_ptr;
    uint8_t* m_end;
    uint64_t m_acc = 0;  // the current word's bits, right-aligned
    uint32_t m_accBits = 0;
};

// Reads a stream of `bytes` bytes; a trailing part word is ignored. The rack keeps up to 64
// bits ready with the next bit at bit 63, so one refill is enough for any code (up to 31
// bits) or any extra-bits field. Hot loops copy a reader into a local so that its state
// stays in registers while output bytes are stored, and copy it back afterwards.
class CBitReader {
public:
    CBitReader(const void* data, uint32_t bytes)
        : m_ptr((const uint8_t*)data), m_end((const uint8_t*)data + (bytes & ~3u)) {
        Refill();
        Refill();
    }

    // Makes at least 33 bits ready.
    void Refill() {
        if (m_rackBits > 32) return;
        uint32_t word = 0;
        if (m_ptr != m_end) {
            word = ByteLoadLe32(m_ptr);
            m_ptr += 4;
        }
        m_rackData0 |= (uint64_t)word << (32 - m_rackBits);
        m_rackBits += 32;
    }

    // The next 32 bits of the stream, first bit in bit 31.
    uint32_t Window() const { return (uint32_t)(m_rackData0 >> 32); }
    // The next `bitCount` bits (0 to 32), right-aligned; needs that many ready.
    uint32_t Peek(uint32_t bitCount) const { return (uint32_t)((m_rackData0 >> 32) >> (32 - bitCount)); }
    void Consume(uint32_t bitCount) {
        m_rackData0 <<= bitCount;
        m_rackBits -= bitCount;
    }
    // bitCount 0 to 32.
    uint32_t Read(uint32_t bitCount) {
        Refill();
        uint32_t value = Peek(bitCount);
        Consume(bitCount);
        return value;
    }

    const uint8_t* m_ptr;
    const uint8_t* m_end;
    uint64_t m_rackData0 = 0;  // window and look-ahead: the next m_rackBits bits, left-aligned
    uint32_t m_rackBits = 0;
};

}  // namespace ICmp
