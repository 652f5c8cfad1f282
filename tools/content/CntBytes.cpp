/*
 * Packs a value bit by bit, opening a zeroed byte at each byte boundary.
 */
#include "CntBytes.h"

#include <stdexcept>

void CntBits::Put(uint32_t count, uint32_t value) {
    if (count > 32 || (count < 32 && (value >> count) != 0)) throw std::logic_error("bit field does not fit");
    for (uint32_t i = count; i-- > 0;) {
        if (m_bits % 8 == 0) m_bytes.push_back(0);
        // Put(3, 5) on an empty stream gives 0xA0.
        if ((value >> i) & 1) m_bytes.back() |= (uint8_t)(0x80 >> (m_bits % 8));
        ++m_bits;
    }
}
