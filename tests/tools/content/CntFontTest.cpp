#include "CntFont.h"

#include <gtest/gtest.h>

#include <vector>

// Font range files read back by a reader of the glyph record's description written here:
// every record's numbers and spans make exactly its width x height pixels and end on its own
// byte, one record per character.

namespace {

class CRecordReader {
public:
    explicit CRecordReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool AtEnd() const { return m_at >= m_bytes.size(); }
    uint8_t Nibble() {
        EXPECT_LT(m_at, m_bytes.size());
        if (m_at >= m_bytes.size()) return 0;
        const uint8_t n = m_high ? m_bytes[m_at++] >> 4 : m_bytes[m_at] & 15;
        m_high = !m_high;
        return n;
    }
    uint32_t Number() {
        const uint32_t e = Nibble();
        if (e < 8) return e;
        const uint32_t f = Nibble();
        if (f < 15) return (e & 7) + 8 * f;
        const uint32_t g = Nibble(), h = Nibble();
        return (e & 7) + 8 * g + 128 * h;
    }
    uint32_t Run() {
        uint32_t length = 1, a;
        do length += (a = Nibble());
        while (a == 15);
        return length;
    }
    void NextRecord() {
        if (m_high) ++m_at;
        m_high = false;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
    bool m_high = false;
};

struct Glyph {
    uint32_t top, width, height, inked;
};

std::vector<Glyph> Read(const std::vector<uint8_t>& bytes) {
    std::vector<Glyph> glyphs;
    CRecordReader in(bytes);
    while (!in.AtEnd()) {
        Glyph g = {in.Number(), in.Number() + 1, in.Number() + 1, 0};
        EXPECT_EQ(in.Nibble(), 1u);  // the 16-level run type
        for (uint32_t left = g.width * g.height; left;) {
            const uint8_t n = in.Nibble();
            const uint32_t length = n == 0 || n == 15 ? in.Run() : 1;
            EXPECT_LE(length, left);
            if (length > left) return glyphs;
            if (n) g.inked += length;
            left -= length;
        }
        in.NextRecord();
        glyphs.push_back(g);
    }
    return glyphs;
}

}  // namespace

TEST(CntFont, OneWholeRecordPerCharacter) {
    const std::vector<uint8_t> bytes =
        CntFontFromSource(CntSourceParse("face dejavu_sans\npixels 20\nchars 0x21 0x7F\n", "test"));
    const std::vector<Glyph> glyphs = Read(bytes);
    ASSERT_EQ(glyphs.size(), 0x7Eu - 0x20u);
    const Glyph& bar = glyphs['|' - 0x21];
    const Glyph& dot = glyphs['.' - 0x21];
    EXPECT_GT(bar.height, dot.height);  // a tall stroke and a small mark low in the cell
    EXPECT_GT(dot.top, bar.top);
    for (const Glyph& g : glyphs) EXPECT_GT(g.inked, 0u);
}

TEST(CntFont, SourcesThatCannotBeWrittenAreRefused) {
    for (const char* text : {"face other\npixels 12\nchars 33 34\n", "face dejavu_sans\npixels 0\nchars 33 34\n",
                             "face dejavu_sans\npixels 12\nchars 34 33\n"})
        EXPECT_THROW(CntFontFromSource(CntSourceParse(text, "test")), CntSourceError) << text;
}
