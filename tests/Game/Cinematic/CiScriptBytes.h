// Cinematic script data for tests, written statement by statement in the server's form:
// a header byte (nonzero: every statement carries a key byte), then for each statement its
// kind, key (when the header says so), track, time in ms and its parameters.
#pragma once

#include <cstdint>
#include <string>

class CiScriptBytes {
public:
    explicit CiScriptBytes(uint8_t header) : m_keys(header != 0) { m_bytes.push_back((char)header); }

    CiScriptBytes& Stmt(uint8_t kind, uint8_t track, uint32_t ms, uint8_t key = 0) {
        U8(kind);
        if (m_keys) U8(key);
        U8(track);
        return U32(ms);
    }
    // Position definitions carry no key, track or time.
    CiScriptBytes& Position(uint8_t token, int32_t x, int32_t y, int32_t z) {
        U8(8).U8(token).U32((uint32_t)x).U32((uint32_t)y);
        return U32((uint32_t)z);
    }
    CiScriptBytes& U8(uint32_t v) {
        m_bytes.push_back((char)v);
        return *this;
    }
    CiScriptBytes& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
    CiScriptBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    CiScriptBytes& Text(const char16_t* text) {
        for (; *text; ++text) U16(*text);
        return U16(0);
    }
    const std::string& Bytes() const { return m_bytes; }

private:
    bool m_keys;
    std::string m_bytes;
};
