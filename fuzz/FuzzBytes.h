// A fuzz input read front to back as little-endian numbers; reads past its end give 0, so
// every input, however short, is a whole one.
#pragma once

#include <cstddef>
#include <cstdint>

class CFuzzBytes {
public:
    CFuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    uint32_t U32() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) value |= (uint32_t)U8() << shift;
        return value;
    }
    // The next n bytes into a record (zeros past the end).
    void Fill(void* out, size_t n) {
        for (size_t i = 0; i < n; ++i) ((uint8_t*)out)[i] = U8();
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

