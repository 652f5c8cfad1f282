/*
 * Renders a range of characters with FreeType and packs each into a record of nibbles. The entry
 * point checks the source lines, opens the face, then loads one character at a time; its coverage
 * is reduced to 16 levels and run-length coded. One nibble writer is shared by the whole range, so
 * records follow each other in character order.
 */
#include "CntFont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>

// Written from the glyph record's description: a stream of nibbles, low nibble of each byte
// first; numbers of one, two or four nibbles; run lengths as a first nibble plus nibbles of
// 15 that keep adding; run type 1, the 16-level form, for every glyph.

namespace {

// The coverage each nibble stands for.
constexpr uint8_t COVERAGE[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};
// The largest value the four-nibble number holds: 3 + 4 + 4 bits.
constexpr uint32_t RECORD_NUMBER_MAX = 2047;
constexpr uint8_t RUN_TYPE_LEVELS = 1;

class CNibbles {
public:
    void Put(uint8_t nibble) {
        // The low nibble was stored with a clear upper half, so OR is enough to add the second
        // one.
        if (m_half) m_bytes.back() |= (uint8_t)(nibble << 4);
        else m_bytes.push_back(nibble & 15);
        m_half = !m_half;
    }
    void Number(uint32_t v) {
        // Bit 3 of the first nibble says more follow. 100 becomes 12, 12 (low bits 4, then 100 >>
        // 3). A second nibble of 15 marks the long form, so 120 to 127 must take it too: 120
        // becomes 8, 15, 15, 0.
        if (v < 8) {
            Put((uint8_t)v);
        } else if (v < 8 + 8 * 15 && (v >> 3) < 15) {
            Put((uint8_t)(8 | (v & 7)));
            Put((uint8_t)(v >> 3));
        } else {
            Put((uint8_t)(8 | (v & 7)));
            Put(15);
            Put((uint8_t)((v >> 3) & 15));
            Put((uint8_t)(v >> 7));
        }
    }
    void Run(uint32_t length) {
        // Length must be at least 1. A run of 20 gives 15, 4; a run of 16 gives 15, 0, as the
        // closing nibble must be below 15.
        uint32_t rest = length - 1;
        for (; rest >= 15; rest -= 15) Put(15);
        Put((uint8_t)rest);
    }
    // The next record starts on a byte boundary.
    void EndRecord() { m_half = false; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
    bool m_half = false;
};

uint8_t Level(uint8_t coverage) {
    uint8_t best = 0;
    // The strict comparison leaves ties at the lower level: 51 stays 0, 52 becomes 1.
    for (uint8_t n = 1; n < 16; ++n)
        if (std::abs((int)COVERAGE[n] - coverage) < std::abs((int)COVERAGE[best] - coverage)) best = n;
    return best;
}

// One record: the glyph's rows inside a cell whose top is the face's ascender.
void Record(const FT_GlyphSlot glyph, int32_t ascender, CNibbles* out) {
    const FT_Bitmap& bitmap = glyph->bitmap;
    // A blank glyph such as a space has no bitmap; it is stored as one texel of level 0, since
    // sizes are written minus one.
    const uint32_t width = std::max(1u, bitmap.width), height = std::max(1u, bitmap.rows);
    std::vector<uint8_t> levels(width * height, 0);
    for (uint32_t y = 0; y < bitmap.rows; ++y)
        for (uint32_t x = 0; x < bitmap.width; ++x)
            levels[y * width + x] = Level(bitmap.buffer[y * bitmap.pitch + x]);
    const uint32_t top = (uint32_t)std::clamp<int32_t>(ascender - glyph->bitmap_top, 0, RECORD_NUMBER_MAX);
    out->Number(top);
    out->Number(std::min(width - 1, RECORD_NUMBER_MAX));
    out->Number(std::min(height - 1, RECORD_NUMBER_MAX));
    out->Put(RUN_TYPE_LEVELS);
    for (size_t i = 0; i < levels.size();) {
        const uint8_t n = levels[i];
        if (n != 0 && n != 15) {
            out->Put(n);
            ++i;
            continue;
        }
        // Only levels 0 and 15 carry a run length. Runs may cross row ends because the rows lie
        // back to back.
        size_t end = i + 1;
        while (end < levels.size() && levels[end] == n) ++end;
        out->Put(n);
        out->Run((uint32_t)(end - i));
        i = end;
    }
    out->EndRecord();
}

const char* FacePath(const CntNode& face) {
    if (face.Str(0) == "dejavu_sans") return TV_CONTENT_FACE_DEJAVU_SANS;
    face.Fail("names no face the build knows (dejavu_sans)");
    return nullptr;
}

}  // namespace

std::vector<uint8_t> CntFontFromSource(const CntNode& entry) {
    const char* path = FacePath(entry.Need("face"));
    const uint32_t pixels = entry.Need("pixels").U32(0);
    const CntNode& chars = entry.Need("chars");
    const uint32_t first = chars.U32(0), end = chars.U32(1);
    if (!pixels || first >= end || end > 0x10000) chars.Fail("needs a pixel size and a range of 16-bit characters");
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, path, 0, &face) || FT_Set_Pixel_Sizes(face, 0, pixels))
        entry.Fail(std::string("cannot open the face ") + path);
    // FreeType gives this metric in 64ths of a pixel.
    const int32_t ascender = (int32_t)(face->size->metrics.ascender >> 6);
    CNibbles out;
    for (uint32_t c = first; c < end; ++c) {
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
            entry.Fail("cannot render character " + std::to_string(c));
        Record(face->glyph, ascender, &out);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return out.Take();
}
