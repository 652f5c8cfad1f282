// What the template code's writer and reader share: the header and the fixed field widths.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"

namespace IAcctTemplate {

constexpr uint32_t HEADER_BITS = 4;  // the type, then the version
constexpr uint32_t HEADER_SKILL = 14;
constexpr uint32_t HEADER_EQUIP = 15;
// Before the header existed an equipment code began with a 4-bit field of 1.
constexpr uint32_t HEADERLESS_EQUIP = 1;
constexpr uint32_t VERSION = 0;

constexpr uint32_t PROF_WIDTH_CODE_BITS = 2;
constexpr uint32_t PROF_BASE_BITS = 4;  // the profession width is 2 w + 4
constexpr uint32_t COUNT_BITS = 4;      // attribute count and both width codes
constexpr uint32_t ATTRIB_BASE_BITS = 4;
constexpr uint32_t ATTRIB_VALUE_BITS = 4;
constexpr uint32_t SKILL_BASE_BITS = 8;

constexpr uint32_t EQUIP_WIDTH_BITS = 4;
constexpr uint32_t EQUIP_COUNT_BITS = 3;
constexpr uint32_t EQUIP_SLOT_BITS = 3;
constexpr uint32_t EQUIP_UNLOCK_COUNT_BITS = 2;
constexpr uint32_t EQUIP_COLOR_BITS = 4;

constexpr uint32_t ATTRIB_RANK_MAX = 12;
constexpr uint32_t COLOR_MAX = 13;
constexpr uint32_t COLOR_NEVER = 1;  // a dye no code may name

// Bits that hold `value`, at least 1.
inline uint32_t BitLength(uint32_t value) { return value ? MathHighBitPos(value) + 1 : 1; }

}  // namespace IAcctTemplate
