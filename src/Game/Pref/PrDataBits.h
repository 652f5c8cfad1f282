// Reading and writing record blocks: a bounded byte cursor, and the bit packing of the
// value records (fields of 0 to 32 bits, least significant bit first). Each lives on the
// caller's stack for one block.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"

namespace IPref {

// Appending little-endian fields to a block.
inline void PutU8(Array<uint8_t>* out, uint32_t v) { out->Add((uint8_t)v); }
inline void PutU16(Array<uint8_t>* out, uint32_t v) { ByteStoreLe16(out->AddRaw(2), (uint16_t)v); }

// A cursor over bytes from a block; every read fails once the bytes are used up.
struct PrReader {
    const uint8_t* p;
    const uint8_t* end;

    uint32_t Left() const { return (uint32_t)(end - p); }
    bool U8(uint32_t* v) {
        if (Left() < 1) return false;
        *v = *p++;
        return true;
    }
    bool U16(uint32_t* v) {
        if (Left() < 2) return false;
        *v = ByteLoadLe16(p);
        p += 2;
        return true;
    }
    bool Bytes(uint32_t n, const uint8_t** at) {
        if (Left() < n) return false;
        *at = p;
        p += n;
        return true;
    }
};

class PrBitWriter {
public:
    explicit PrBitWriter(Array<uint8_t>* target) : m_target(target) {}

    // Appends the low bitCount bits of value (nothing above them may be set).
    void Write(uint32_t bitCount, uint32_t value) {
        ASSERT(bitCount <= 32);
        ASSERT(bitCount == 32 || !(value >> bitCount));
        m_rack |= (uint64_t)value << m_rackBits;
        m_rackBits += bitCount;
        while (m_rackBits >= 8) {
            m_target->Add((uint8_t)m_rack);
            m_rack >>= 8;
            m_rackBits -= 8;
        }
    }
    // Appends the last partial byte, its high bits zero.
    void Flush() {
        if (m_rackBits) m_target->Add((uint8_t)m_rack);
        m_rack = 0;
        m_rackBits = 0;
    }

private:
    Array<uint8_t>* m_target;
    uint64_t m_rack = 0;
    uint32_t m_rackBits = 0;  // below 8 between calls
};

class PrBitReader {
public:
    PrBitReader(const uint8_t* data, uint32_t bytes) : m_cursor(data), m_end(data + bytes) {}

    // The next bitCount bits (0 to 32). Reading past the end gives 0 bits there and sets
    // the overrun flag.
    uint32_t Read(uint32_t bitCount) {
        ASSERT(bitCount <= 32);
        while (m_rackBits < bitCount) {
            if (m_cursor == m_end) {
                m_overrun = true;
                m_rackBits = bitCount;
                break;
            }
            m_rack |= (uint64_t)*m_cursor++ << m_rackBits;
            m_rackBits += 8;
        }
        uint32_t value = (uint32_t)(m_rack & ((1ull << bitCount) - 1));
        m_rack >>= bitCount;
        m_rackBits -= bitCount;
        return value;
    }
    bool Overrun() const { return m_overrun; }

private:
    const uint8_t* m_cursor;
    const uint8_t* m_end;
    uint64_t m_rack = 0;
    uint32_t m_rackBits = 0;
    bool m_overrun = false;
};

}  // namespace IPref
