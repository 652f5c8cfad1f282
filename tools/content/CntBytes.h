// Byte images of the content formats, written field by field, little-endian, and bit
// streams written most significant bit first. The content tool's own writers: they share no
// code with the readers of the client. Any thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

class CntBytes {
public:
    const std::vector<uint8_t>& Data() const { return m_bytes; }
    std::vector<uint8_t>& Data() { return m_bytes; }
    size_t Size() const { return m_bytes.size(); }

    void U8(uint32_t v) { m_bytes.push_back((uint8_t)v); }
    void U16(uint32_t v) {
        U8(v);
        U8(v >> 8);
    }
    void U32(uint32_t v) {
        for (int shift = 0; shift < 32; shift += 8) U8(v >> shift);
    }
    void I8(int32_t v) { U8((uint32_t)v); }
    void I16(int32_t v) { U16((uint32_t)v); }
    void I32(int32_t v) { U32((uint32_t)v); }
    void F32(float v) {
        uint32_t bits;
        memcpy(&bits, &v, 4);
        U32(bits);
    }
    void Bytes(const void* data, size_t count) {
        const uint8_t* p = (const uint8_t*)data;
        m_bytes.insert(m_bytes.end(), p, p + count);
    }
    void Bytes(const std::vector<uint8_t>& data) { m_bytes.insert(m_bytes.end(), data.begin(), data.end()); }
    void Bytes(const CntBytes& other) { Bytes(other.m_bytes); }
    // A terminated 16-bit string, and a terminated 8-bit one.
    void Str16(const std::u16string& s) {
        for (char16_t c : s) U16(c);
        U16(0);
    }
    void Str8(const std::string& s) {
        Bytes(s.data(), s.size());
        U8(0);
    }
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) m_bytes.at(at + i) = (uint8_t)(v >> (8 * i));
    }

private:
    std::vector<uint8_t> m_bytes;
};

// Bits most significant first into bytes; the last byte is padded with 0 bits.
class CntBits {
public:
    // REQUIRES: count <= 32 and value < 2^count.
    void Put(uint32_t count, uint32_t value);
    // Pads to the next byte boundary.
    void Align() {
        while (m_bits % 8) Put(1, 0);
    }
    uint64_t BitCount() const { return m_bits; }
    const std::vector<uint8_t>& Data() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_bits = 0;
};

// Floats from their bit patterns and back, for images that pin them.
inline uint32_t CntFloatBits(float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    return bits;
}
