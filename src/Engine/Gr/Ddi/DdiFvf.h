// The vertex-format word (FVF) the engine and its back ends share: one bit per vertex field,
// fields laid out in bit order, so the layout of a vertex follows from the word alone. The
// engine's conversions live above (GrFvf.h); here are the bits and the field placement the
// back ends need to point their vertex inputs at those bytes. Pure functions: any thread.
#pragma once

#include <cstdint>

constexpr uint32_t GR_FVF_POSITION = 0x0001;       // x, y, z
constexpr uint32_t GR_FVF_GROUP = 0x0002;          // u32 matrix group (conversions read its low byte)
constexpr uint32_t GR_FVF_NORMAL = 0x0004;         // x, y, z
constexpr uint32_t GR_FVF_DIFFUSE = 0x0008;        // ARGB word
constexpr uint32_t GR_FVF_TANGENT = 0x0010;        // x, y, z
constexpr uint32_t GR_FVF_BITANGENT = 0x0020;      // x, y, z
constexpr uint32_t GR_FVF_TANGENT_FRAME = 0x0040;  // normal, tangent, bitangent packed in 3 words
constexpr uint32_t GR_FVF_TEXCOORD0 = 0x0100;      // set k is bit 0x100 << k: u, v
constexpr uint32_t GR_FVF_TEXCOORD_SETS = 8;

// The first n texture coordinate sets.
constexpr uint32_t GR_FVF_TEXCOORDS(uint32_t n) { return ((1u << n) - 1) << 8; }
// Sets counted up to the highest set bit; 0 without any.
constexpr uint32_t GR_FVF_TEXCOORD_COUNT(uint32_t fvf) {
    uint32_t bits = fvf & 0xFF00, count = 0;
    while (bits >> (8 + count)) ++count;
    return count;
}

// Instanced draws. Each instance of an instanced geoset brings DDI_INSTANCE_FLOATS floats:
// three rows of its world matrix (axis x, y, z and one position component each: side,
// forward, up) and two rows of its texture transform of set 0 (u row, v row: scale, shear,
// offset). Texture-set codes, one nibble a set from set 0: DDI_INSTANCE_CODE_TRANSLATION
// fills a set the vertices lack with the instance's x and y, DDI_INSTANCE_CODE_ZERO with
// zeros.
constexpr uint32_t DDI_INSTANCE_FLOATS = 18;
constexpr uint32_t DDI_INSTANCE_CODE_TRANSLATION = 1, DDI_INSTANCE_CODE_ZERO = 2;
constexpr uint32_t DDI_INSTANCE_CODE_SETS = 3;  // the sets a code may name
// The word a back end keys an instanced draw's vertex shader by: the vertex format with
// DDI_FVF_INSTANCED and the three codes from bit 16. Vertex formats never hold these bits.
constexpr uint32_t DDI_FVF_INSTANCED = 0x80000000;
constexpr uint32_t DDI_FVF_INSTANCE_BITS = 0x8FFF0000;
constexpr uint32_t DdiFvfInstancedKey(uint32_t fvf, uint32_t codes) {
    return fvf | DDI_FVF_INSTANCED | (codes & 0xFFF) << 16;
}

// The bytes a field bit adds to a vertex (12 for the packed frame's three words, 8 for a
// texture set); 0 for a bit that is no field.
uint32_t DdiFvfFieldSize(uint32_t bit);
// Byte offset of the field of `bit` inside a vertex of fvf: the sizes of the set bits
// below it. The bit need not be set in fvf.
uint32_t DdiFvfFieldOffset(uint32_t fvf, uint32_t bit);
// The bytes of one vertex: the sizes of the set bits (position only when set).
uint32_t DdiFvfStride(uint32_t fvf);
// A packed tangent frame replaces normal, tangent and bitangent; a word with both is a
// fault of its maker.
constexpr bool DdiFvfIsValid(uint32_t fvf) {
    return !(fvf & GR_FVF_TANGENT_FRAME) || !(fvf & (GR_FVF_NORMAL | GR_FVF_TANGENT | GR_FVF_BITANGENT));
}
