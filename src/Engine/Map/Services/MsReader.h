// A bounded cursor over a chunk's bytes for the map components that read fixed records,
// and the index of the map's dependency names that their records point into. Every take
// checks the bytes are there; a short read leaves the cursor failed. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Byte.h"

class CMsReader {
public:
    CMsReader(const void* data, uint32_t bytes)
        : m_cursor(static_cast<const uint8_t*>(data)), m_end(m_cursor + (data ? bytes : 0)) {}

    // The next count bytes, or null (and failed from then on) when fewer remain.
    const uint8_t* Take(uint32_t count) {
        if (m_failed || (uint64_t)(m_end - m_cursor) < count) {
            m_failed = true;
            return nullptr;
        }
        const uint8_t* at = m_cursor;
        m_cursor += count;
        return at;
    }
    bool U8(uint8_t* out) {
        const uint8_t* p = Take(1);
        if (p) *out = *p;
        return p != nullptr;
    }
    bool U16(uint16_t* out) {
        const uint8_t* p = Take(2);
        if (p) *out = ByteLoadLe16(p);
        return p != nullptr;
    }
    bool U32(uint32_t* out) {
        const uint8_t* p = Take(4);
        if (p) *out = ByteLoadLe32(p);
        return p != nullptr;
    }
    bool F32(float* out) {
        uint32_t bits = 0;
        if (!U32(&bits)) return false;
        __builtin_memcpy(out, &bits, sizeof bits);
        return true;
    }
    uint32_t Left() const { return (uint32_t)(m_end - m_cursor); }

private:
    const uint8_t* m_cursor;
    const uint8_t* m_end;
    bool m_failed = false;
};

// The map's dependency names (zero-terminated 16-bit strings ended by an empty one) as an
// array a record's index selects from; null names give none.
void MsListNames(const char16_t* names, std::vector<const char16_t*>* out);
