// A bounded cursor over chunk bytes from the map file: every take is checked against the
// end, and a bloated sub-chunk is read through a cursor of its own payload.
#pragma once

#include <cstdint>

#include "Engine/Map/Services/MsChunk.h"

class PropsReader {
public:
    PropsReader(const uint8_t* data, uint64_t bytes) : m_cursor(data), m_end(data + bytes) {}

    // The next n bytes, or null (and nothing taken) when fewer remain.
    const uint8_t* Take(uint64_t n) {
        if (n > (uint64_t)(m_end - m_cursor)) return nullptr;
        const uint8_t* p = m_cursor;
        m_cursor += n;
        return p;
    }
    // The header of `tag` at the cursor; a bloated one hands its payload to *payload and
    // moves past it.
    bool Tag(uint32_t stage, uint32_t tag, PropsReader* payload = nullptr) {
        uint32_t bytes = 0;
        if (!MsChunkReadTag(stage, m_cursor, m_end, tag, stage == MAP_STAGE_STRIP ? nullptr : &bytes)) return false;
        if (payload) *payload = PropsReader(m_cursor, bytes);
        m_cursor += bytes;
        return true;
    }
    // As Tag, with the cursor left where it was when another tag stands there.
    bool OptionalTag(uint32_t stage, uint32_t tag, PropsReader* payload = nullptr) {
        const uint8_t* at = m_cursor;
        if (Tag(stage, tag, payload)) return true;
        m_cursor = at;
        return false;
    }

private:
    const uint8_t* m_cursor;
    const uint8_t* m_end;
};
