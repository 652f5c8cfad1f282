// Builds little-endian byte images for file and wire fixtures, field by field, so a test
// states each field of the format it feeds a reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CByteWriter {
public:
    CByteWriter& U8(uint8_t v) { m_bytes.push_back(v); return *this; }
    CByteWriter& U16(uint16_t v) { return Le(v, 2); }
    CByteWriter& U32(uint32_t v) { return Le(v, 4); }
    CByteWriter& U64(uint64_t v) { return Le(v, 8); }
    CByteWriter& F32(float v) {
        uint32_t bits;
        __builtin_memcpy(&bits, &v, 4);
        return U32(bits);
    }
    CByteWriter& Bytes(const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + size);
        return *this;
    }
    CByteWriter& Text(const std::string& text) { return Bytes(text.data(), text.size()); }
    CByteWriter& Text16(const std::u16string& text) {
        for (char16_t c : text) U16(c);
        return *this;
    }
    CByteWriter& Fill(uint8_t v, size_t count) {
        m_bytes.insert(m_bytes.end(), count, v);
        return *this;
    }
    // Overwrites a 32-bit field written earlier, for sizes known only at the end.
    CByteWriter& PatchU32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.at(offset + i) = uint8_t(v >> (8 * i));
        return *this;
    }

    size_t Size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& Vec() const { return m_bytes; }
    std::string Str() const { return std::string(m_bytes.begin(), m_bytes.end()); }

private:
    CByteWriter& Le(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) m_bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }

    std::vector<uint8_t> m_bytes;
};

// One little-endian word as bytes, for fixtures written as concatenations.
inline std::string Le32(uint32_t value) { return CByteWriter().U32(value).Str(); }
