// Inside the character protocol: the reader the receive stubs take their fields with, and
// the stubs the table names. A stub copies the fields of the parsed record {u32 id, fields}
// out in order into locals (the record is bytes: nothing is read through a cast), reshapes
// them and returns what the character client's handler answers.
#pragma once

#include <cstdint>
#include <cstring>

#include "Base/Rtl/Byte.h"

// Reads a parsed record field after field: an integer or a float takes a 32-bit slot, a
// string of fewer than n units n units, a counted field a u32 count and room for its
// maximum. The message layer bounds every count before a stub runs; the reader clamps again
// so that a count never reaches past its field, whatever handed it the record.
class CCharMsgReader {
public:
    explicit CCharMsgReader(const void* record) : m_at((const uint8_t*)record + 4) {}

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

// The receive stubs, one per server message id.
#define CHAR_MSG_STUB(id) bool CharMsgRecv##id(const void* record, void*);
// clang-format off
CHAR_MSG_STUB(30) CHAR_MSG_STUB(31) CHAR_MSG_STUB(32) CHAR_MSG_STUB(33) CHAR_MSG_STUB(34) CHAR_MSG_STUB(35)
CHAR_MSG_STUB(36) CHAR_MSG_STUB(37) CHAR_MSG_STUB(38) CHAR_MSG_STUB(39) CHAR_MSG_STUB(3A) CHAR_MSG_STUB(3B)
CHAR_MSG_STUB(3C) CHAR_MSG_STUB(3D) CHAR_MSG_STUB(3E) CHAR_MSG_STUB(3F) CHAR_MSG_STUB(40) CHAR_MSG_STUB(41)
CHAR_MSG_STUB(42) CHAR_MSG_STUB(43) CHAR_MSG_STUB(44) CHAR_MSG_STUB(45) CHAR_MSG_STUB(46) CHAR_MSG_STUB(47)
CHAR_MSG_STUB(48) CHAR_MSG_STUB(49) CHAR_MSG_STUB(4A) CHAR_MSG_STUB(4B) CHAR_MSG_STUB(4C) CHAR_MSG_STUB(4D)
CHAR_MSG_STUB(4E) CHAR_MSG_STUB(50) CHAR_MSG_STUB(51) CHAR_MSG_STUB(52) CHAR_MSG_STUB(53) CHAR_MSG_STUB(54)
CHAR_MSG_STUB(56) CHAR_MSG_STUB(57) CHAR_MSG_STUB(58) CHAR_MSG_STUB(59) CHAR_MSG_STUB(5A) CHAR_MSG_STUB(5B)
CHAR_MSG_STUB(5C) CHAR_MSG_STUB(5D) CHAR_MSG_STUB(5E) CHAR_MSG_STUB(5F) CHAR_MSG_STUB(60) CHAR_MSG_STUB(61)
CHAR_MSG_STUB(62) CHAR_MSG_STUB(63) CHAR_MSG_STUB(64) CHAR_MSG_STUB(65) CHAR_MSG_STUB(66) CHAR_MSG_STUB(67)
CHAR_MSG_STUB(68) CHAR_MSG_STUB(69) CHAR_MSG_STUB(6A) CHAR_MSG_STUB(6B) CHAR_MSG_STUB(6C) CHAR_MSG_STUB(6D)
CHAR_MSG_STUB(6E) CHAR_MSG_STUB(6F) CHAR_MSG_STUB(70) CHAR_MSG_STUB(71) CHAR_MSG_STUB(72) CHAR_MSG_STUB(73)
CHAR_MSG_STUB(74) CHAR_MSG_STUB(75) CHAR_MSG_STUB(76) CHAR_MSG_STUB(77) CHAR_MSG_STUB(78) CHAR_MSG_STUB(79)
CHAR_MSG_STUB(7A) CHAR_MSG_STUB(7B) CHAR_MSG_STUB(7C) CHAR_MSG_STUB(7D) CHAR_MSG_STUB(7E) CHAR_MSG_STUB(80)
CHAR_MSG_STUB(81) CHAR_MSG_STUB(82) CHAR_MSG_STUB(83) CHAR_MSG_STUB(84) CHAR_MSG_STUB(85) CHAR_MSG_STUB(86)
CHAR_MSG_STUB(87) CHAR_MSG_STUB(88) CHAR_MSG_STUB(89) CHAR_MSG_STUB(8A) CHAR_MSG_STUB(8B) CHAR_MSG_STUB(8C)
CHAR_MSG_STUB(8D) CHAR_MSG_STUB(8E) CHAR_MSG_STUB(8F) CHAR_MSG_STUB(90) CHAR_MSG_STUB(91) CHAR_MSG_STUB(92)
CHAR_MSG_STUB(93) CHAR_MSG_STUB(94) CHAR_MSG_STUB(95) CHAR_MSG_STUB(96) CHAR_MSG_STUB(97) CHAR_MSG_STUB(98)
CHAR_MSG_STUB(99) CHAR_MSG_STUB(9A) CHAR_MSG_STUB(9B) CHAR_MSG_STUB(9C) CHAR_MSG_STUB(9D) CHAR_MSG_STUB(9E)
CHAR_MSG_STUB(9F) CHAR_MSG_STUB(A0) CHAR_MSG_STUB(A1) CHAR_MSG_STUB(A2) CHAR_MSG_STUB(A3) CHAR_MSG_STUB(A4)
CHAR_MSG_STUB(A5) CHAR_MSG_STUB(A6) CHAR_MSG_STUB(A7) CHAR_MSG_STUB(A8) CHAR_MSG_STUB(A9) CHAR_MSG_STUB(AA)
CHAR_MSG_STUB(AB) CHAR_MSG_STUB(AC) CHAR_MSG_STUB(AD) CHAR_MSG_STUB(AE) CHAR_MSG_STUB(AF) CHAR_MSG_STUB(B0)
CHAR_MSG_STUB(B1) CHAR_MSG_STUB(B2) CHAR_MSG_STUB(B3) CHAR_MSG_STUB(B4) CHAR_MSG_STUB(B5) CHAR_MSG_STUB(B6)
CHAR_MSG_STUB(B7) CHAR_MSG_STUB(B8) CHAR_MSG_STUB(B9) CHAR_MSG_STUB(BA) CHAR_MSG_STUB(BB) CHAR_MSG_STUB(BC)
CHAR_MSG_STUB(BD) CHAR_MSG_STUB(BE) CHAR_MSG_STUB(BF) CHAR_MSG_STUB(C0) CHAR_MSG_STUB(C1) CHAR_MSG_STUB(C2)
CHAR_MSG_STUB(C3) CHAR_MSG_STUB(C4) CHAR_MSG_STUB(C5) CHAR_MSG_STUB(C6) CHAR_MSG_STUB(C7) CHAR_MSG_STUB(C8)
CHAR_MSG_STUB(C9) CHAR_MSG_STUB(CA) CHAR_MSG_STUB(CB) CHAR_MSG_STUB(CC) CHAR_MSG_STUB(CD) CHAR_MSG_STUB(CE)
CHAR_MSG_STUB(CF) CHAR_MSG_STUB(D0) CHAR_MSG_STUB(D1) CHAR_MSG_STUB(D2) CHAR_MSG_STUB(D3) CHAR_MSG_STUB(D4)
CHAR_MSG_STUB(D5) CHAR_MSG_STUB(D6) CHAR_MSG_STUB(D7) CHAR_MSG_STUB(D8) CHAR_MSG_STUB(D9) CHAR_MSG_STUB(DA)
CHAR_MSG_STUB(DB) CHAR_MSG_STUB(DC) CHAR_MSG_STUB(DD) CHAR_MSG_STUB(DE) CHAR_MSG_STUB(DF) CHAR_MSG_STUB(E0)
CHAR_MSG_STUB(E1) CHAR_MSG_STUB(E2) CHAR_MSG_STUB(E3) CHAR_MSG_STUB(E4) CHAR_MSG_STUB(E5) CHAR_MSG_STUB(E6)
CHAR_MSG_STUB(E7) CHAR_MSG_STUB(E8) CHAR_MSG_STUB(E9) CHAR_MSG_STUB(EA) CHAR_MSG_STUB(EB) CHAR_MSG_STUB(EC)
CHAR_MSG_STUB(ED) CHAR_MSG_STUB(EE) CHAR_MSG_STUB(EF) CHAR_MSG_STUB(F0) CHAR_MSG_STUB(F1) CHAR_MSG_STUB(F2)
CHAR_MSG_STUB(F3) CHAR_MSG_STUB(F4) CHAR_MSG_STUB(F5) CHAR_MSG_STUB(F6) CHAR_MSG_STUB(F7) CHAR_MSG_STUB(F8)
CHAR_MSG_STUB(F9) CHAR_MSG_STUB(FA) CHAR_MSG_STUB(FB) CHAR_MSG_STUB(FC) CHAR_MSG_STUB(FD)
// clang-format on
#undef CHAR_MSG_STUB
