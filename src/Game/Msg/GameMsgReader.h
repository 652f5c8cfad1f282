// Reading a parsed game-protocol record {u32 id, fields} field after field, as every receive
// handler of the game modules does: the record is bytes, nothing is read through a cast.
#pragma once

#include <cstdint>
#include <cstring>

#include "Base/Rtl/Byte.h"

// Reads a parsed record field after field: an integer or a float takes a 32-bit slot, a
// string of fewer than n units n units, a counted field a u32 count and room for its
// maximum. The message layer bounds every count before a stub runs; the reader clamps again
// so that a count never reaches past its field, whatever handed it the record.
class CGameMsgReader {
public:
    explicit CGameMsgReader(const void* record) : m_at((const uint8_t*)record + 4) {}

    uint32_t U32() {
        uint32_t value = ByteLoadLe32(m_at);
        m_at += 4;
        return value;
    }
    float Float() {
        uint32_t bits = U32();
        float value;
        memcpy(&value, &bits, sizeof(value));
        return value;
    }
    void Vec2(float out[2]) {
        out[0] = Float();
        out[1] = Float();
    }
    void Vec3(uint32_t out[3]) {
        for (uint32_t i = 0; i < 3; ++i) out[i] = U32();
    }
    // Always terminated within its n units.
    void Str(char16_t* out, uint32_t units) {
        for (uint32_t i = 0; i < units; ++i) out[i] = (char16_t)ByteLoadLe16(m_at + 2 * i);
        out[units - 1] = 0;
        m_at += 2 * units;
    }
    // The count, at most `max`; the elements land in out[0..count).
    uint32_t Words(uint32_t* out, uint32_t max) {
        uint32_t count = Count(max);
        for (uint32_t i = 0; i < count; ++i) out[i] = ByteLoadLe32(m_at + 4 * i);
        m_at += 4 * max;
        return count;
    }
    // An array of items of `itemWords` slots each: the count counts items.
    uint32_t Items(uint32_t* out, uint32_t maxItems, uint32_t itemWords) {
        uint32_t count = Count(maxItems);
        for (uint32_t i = 0; i < count * itemWords; ++i) out[i] = ByteLoadLe32(m_at + 4 * i);
        m_at += 4 * maxItems * itemWords;
        return count;
    }
    uint32_t Octets(uint8_t* out, uint32_t max) {
        uint32_t count = Count(max);
        memcpy(out, m_at, count);
        m_at += max;
        return count;
    }

private:
    uint32_t Count(uint32_t max) {
        uint32_t count = U32();
        return count < max ? count : max;
    }

    const uint8_t* m_at;
};
