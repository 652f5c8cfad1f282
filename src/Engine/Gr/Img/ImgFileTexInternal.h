// What the texture file's reader and writer share: the layout of a format's blocks in the
// file, the bit stream, the run codes and the terrain border rule.
#pragma once

#include <cstdint>

#include "Base/Rtl/Byte.h"
#include "Engine/Gr/Img/ImgFormat.h"

namespace IImgAtex {

constexpr uint32_t HEADER_BYTES = 12;        // magic, format code, u16 width, u16 height
constexpr uint32_t LEVEL_HEADER_BYTES = 8;   // u32 bytes of the whole record, u32 flags
constexpr uint32_t RUN_MAX = 18;             // a run reaching this length ends there
constexpr uint32_t TERRAIN_BORDERS = 0xC0000003;  // border positions modulo 32
constexpr uint32_t TERRAIN_SIDE = 256;

// The format codes, in format order from DXT1.
constexpr uint32_t FORMAT_CODES[] = {
    0x31545844,  // "DXT1"
    0x32545844,  // "DXT2"
    0x33545844,  // "DXT3"
    0x34545844,  // "DXT4"
    0x35545844,  // "DXT5"
    0x41545844,  // "DXTA"
    0x4C545844,  // "DXTL"
    0x4E545844,  // "DXTN"
};

// How a format's blocks split into the file's two parts. The first part (alpha or
// luminance block) is at word 0; the colour part follows it, or is at word 0 alone.
struct Layout {
    bool hasFirst;
    bool hasColor;
    uint32_t strideWords;  // words per block in memory
    uint32_t colorWord;    // word of the colour part within a block
};
inline Layout LayoutOf(uint32_t format) {
    bool hasFirst = format != GR_FORMAT_DXT1;
    bool hasColor = format != GR_FORMAT_DXTA;
    uint32_t stride = hasFirst && hasColor ? 4 : 2;
    return {hasFirst, hasColor, stride, hasFirst ? 2u : 0u};
}

// Which codings a format can use.
inline bool UsesTransparent(uint32_t format) { return format == GR_FORMAT_DXT1; }
inline bool UsesExplicitAlpha(uint32_t format) { return format == GR_FORMAT_DXT2 || format == GR_FORMAT_DXT3; }
inline bool UsesInterpAlpha(uint32_t format) {
    return format == GR_FORMAT_DXT4 || format == GR_FORMAT_DXT5 || format == GR_FORMAT_DXTA ||
           format == GR_FORMAT_DXTL;
}
inline bool UsesColor(uint32_t format) { return format != GR_FORMAT_DXTA; }

inline bool IsTerrainBorder(uint32_t blockPos) { return (1u << (blockPos & 31)) & TERRAIN_BORDERS; }

// A level's blocks: counts and one bit per block in each of the two masks (set: the part
// is rebuilt by a coding, or is a terrain border, and is not stored).
struct Blocks {
    uint32_t columns, rows, count;
};
inline Blocks BlocksOf(Coord2u levelDims) {
    uint32_t c = (levelDims.x + 3) / 4, r = (levelDims.y + 3) / 4;
    return {c, r, c * r};
}
inline bool MaskTest(const uint32_t* mask, uint32_t block) { return mask[block >> 5] & (1u << (block & 31)); }
inline void MaskSet(uint32_t* mask, uint32_t block) { mask[block >> 5] |= 1u << (block & 31); }
// Border blocks are neither coded nor stored.
inline void MarkTerrainBorders(const Blocks& blocks, uint32_t* firstMask, uint32_t* colorMask) {
    for (uint32_t y = 0; y < blocks.rows; ++y) {
        for (uint32_t x = 0; x < blocks.columns; ++x) {
            if (!IsTerrainBorder(x) && !IsTerrainBorder(y)) continue;
            MaskSet(firstMask, y * blocks.columns + x);
            MaskSet(colorMask, y * blocks.columns + x);
        }
    }
}

// Words of a block in level memory, which is 4-byte aligned but typed as bytes.
inline uint32_t BlockWord(const uint8_t* level, uint32_t block, const Layout& layout, uint32_t word) {
    return ByteLoadLe32(level + ((uint64_t)block * layout.strideWords + word) * 4);
}
inline void SetBlockWord(uint8_t* level, uint32_t block, const Layout& layout, uint32_t word, uint32_t value) {
    ByteStoreLe32(level + ((uint64_t)block * layout.strideWords + word) * 4, value);
}

// Run length codes: 1 is "1", 18 is "01", 2 to 17 are "00" and 4 bits of 17 - length.
inline uint32_t RunLengthBits(uint32_t length) { return length == 1 ? 1 : length == RUN_MAX ? 2 : 6; }
// Class codes: two classes take one bit; of three, class 0 is "0", 1 is "10" and 2 is "11".
inline uint32_t ClassBits(uint32_t cls, uint32_t classes) { return classes == 2 || cls == 0 ? 1 : 2; }

// Reads values most significant bit first from little-endian 32-bit words; past the end it
// reads zero bits.
class CBitReader {
public:
    CBitReader(const uint8_t* data, uint32_t words) : m_data(data), m_words(words) {}
    // The next n (1 to 32) bits, without consuming them.
    uint32_t Peek(uint32_t n) const {
        uint64_t w = m_bit / 32;
        uint64_t pair = (uint64_t)Word(w) << 32 | Word(w + 1);
        return (uint32_t)((pair << (m_bit % 32)) >> (64 - n));
    }
    void Skip(uint32_t n) { m_bit += n; }
    uint32_t Read(uint32_t n) {
        uint32_t v = Peek(n);
        Skip(n);
        return v;
    }
    uint32_t ReadRunLength() {
        uint32_t top = Peek(6);
        if (top & 0x20) {
            Skip(1);
            return 1;
        }
        if (top & 0x10) {
            Skip(2);
            return RUN_MAX;
        }
        Skip(6);
        return 17 - (top & 0xF);
    }
    uint32_t ReadClass(uint32_t classes) {
        if (!Read(1)) return 0;
        return classes == 2 ? 1 : 1 + Read(1);
    }
    // Words begun by what was consumed: the stored parts start after them.
    uint64_t WordsUsed() const { return (m_bit + 31) / 32; }

private:
    uint32_t Word(uint64_t index) const { return index < m_words ? ByteLoadLe32(m_data + index * 4) : 0; }

    const uint8_t* m_data;
    uint32_t m_words;
    uint64_t m_bit = 0;
};

// Writes values most significant bit first into little-endian words at `out`, which has
// room for every word written (the writer counts bits before it writes).
class CBitWriter {
public:
    explicit CBitWriter(uint8_t* out) : m_out(out) {}
    void Write(uint32_t value, uint32_t n) {
        for (uint32_t i = n; i-- > 0;) {
            m_word |= ((value >> i) & 1) << (31 - m_used);
            if (++m_used == 32) Flush();
        }
    }
    void WriteRun(uint32_t length, uint32_t cls, uint32_t classes) {
        if (length == 1) Write(1, 1);
        else if (length == RUN_MAX) Write(1, 2);
        else Write(17 - length, 6);
        if (classes == 2) Write(cls, 1);
        else if (cls == 0) Write(0, 1);
        else Write(cls + 1, 2);  // 1 -> "10", 2 -> "11"
    }
    // Pads a partial word with zero bits and stores it.
    void Flush() {
        if (!m_used) return;
        ByteStoreLe32(m_out + m_words * 4, m_word);
        ++m_words;
        m_word = 0;
        m_used = 0;
    }
    uint32_t Words() const { return m_words; }

private:
    uint8_t* m_out;
    uint32_t m_word = 0;
    uint32_t m_used = 0;
    uint32_t m_words = 0;
};

}  // namespace IImgAtex
