// Shader token words for tests and the fuzz seed corpus: instructions and operands in the
// published token format, written one field at a time.
#pragma once

#include <cstdint>

namespace ShaderTokens {

constexpr uint32_t TEMP = 0, INPUT = 1, CONST = 2, ADDR = 3, RASTOUT = 4, ATTROUT = 5, TEXCRDOUT = 6, COLOROUT = 8,
                   SAMPLER = 10;
constexpr uint32_t VS_11 = 0xFFFE0101, VS_20 = 0xFFFE0200, PS_11 = 0xFFFF0101, PS_20 = 0xFFFF0200;
constexpr uint32_t VS_30 = 0xFFFE0300, PS_30 = 0xFFFF0300;
constexpr uint32_t END = 0x0000FFFF;
constexpr uint32_t XYZW = 0xE4, WWWW = 0xFF;

constexpr uint32_t TypeBits(uint32_t type) { return ((type & 7) << 28) | ((type & 0x18) << 8); }
constexpr uint32_t Ins(uint32_t opcode, uint32_t length = 0, uint32_t control = 0) {
    return opcode | (control << 16) | (length << 24);
}
constexpr uint32_t Dst(uint32_t type, uint32_t n, uint32_t mask = 0xF, uint32_t resultMod = 0, uint32_t shift = 0) {
    return 0x80000000u | TypeBits(type) | n | (mask << 16) | (resultMod << 20) | (shift << 24);
}
constexpr uint32_t Src(uint32_t type, uint32_t n, uint32_t swizzle = XYZW, uint32_t mod = 0, bool relative = false) {
    return 0x80000000u | TypeBits(type) | n | (swizzle << 16) | (mod << 24) | (relative ? 1u << 13 : 0);
}
// dcl usage tokens.
constexpr uint32_t Usage(uint32_t usage, uint32_t index = 0) { return 0x80000000u | usage | (index << 16); }
constexpr uint32_t Sampler2d() { return 0x80000000u | (2u << 27); }

}  // namespace ShaderTokens
