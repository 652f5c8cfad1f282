// Writes src/Engine/Gr/GrGlyphDefault.cpp: the built-in default font of the bitmap font
// engine, characters 33 to 126 as glyph records (the run-length format GrGlyph.h describes),
// in a cell 21 pixels high whose widest glyph is at most 18 pixels.
// The glyphs are DejaVu Sans (Debian's fonts-dejavu-core,
// /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf) rasterised by FreeType at 18 pixels per
// em with the font's own hinting, 8-bit anti-aliased. Each coverage value goes to the
// nearest of the sixteen record levels (values below 51 to none). A glyph whose levels are
// all none or full is stored two-level (run type 0 or 15, by its first pixel), any other
// sixteen-level (run type 1). Rows run from the cell top; the baseline lies at the font's
// rounded ascender.
// The build never runs this tool; run it by hand and check the output in:
//   g++ -std=c++20 -O2 -o /tmp/FntDefaultGen tools/FntDefaultGen.cpp $(pkg-config --cflags --libs freetype2)
//   /tmp/FntDefaultGen /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf > src/Engine/Gr/GrGlyphDefault.cpp
// The byte count and the count of each run type go to standard error.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr uint32_t FIRST = 33, TERM = 127;
constexpr uint32_t PIXEL_SIZE = 18, CELL_HEIGHT = 21, MAX_WIDTH = 18;
constexpr uint8_t LEVELS[16] = {0, 102, 121, 141, 151, 165, 175, 189, 198, 206, 214, 222, 231, 239, 247, 255};

struct Nibbles {
    std::vector<uint8_t> bytes;
    bool high = false;
    void Put(uint32_t n) {
        if (!high)
            bytes.push_back((uint8_t)(n & 0xF));
        else
            bytes.back() |= (uint8_t)(n << 4);
        high = !high;
    }
    void Number(uint32_t v) {
        if (v < 8) {
            Put(v);
        } else if (v < 8 + 8 * 15 && (v - (v & 7)) / 8 < 15) {
            Put(8 | (v & 7));
            Put((v - (v & 7)) / 8);
        } else {
            uint32_t rest = (v - (v & 7)) / 8;
            Put(8 | (v & 7));
            Put(15);
            Put(rest % 16);
            Put(rest / 16);
        }
    }
    void Run(uint32_t length) {
        if (length - 1 < 15) return Put(length - 1);
        Put(15);
        uint32_t rest = length - 16;
        while (rest >= 15) Put(15), rest -= 15;
        Put(rest);
    }
};

uint32_t Quantize(uint32_t v) {
    if (v < 51) return 0;
    uint32_t best = 0;
    for (uint32_t i = 1; i < 16; ++i)
        if ((v > LEVELS[i] ? v - LEVELS[i] : LEVELS[i] - v) < (v > LEVELS[best] ? v - LEVELS[best] : LEVELS[best] - v))
            best = i;
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: FntDefaultGen font.ttf > GrGlyphDefault.cpp\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, argv[1], 0, &face) ||
        FT_Set_Pixel_Sizes(face, 0, PIXEL_SIZE)) {
        fprintf(stderr, "cannot load %s\n", argv[1]);
        return 1;
    }
    int ascender = (int)((face->size->metrics.ascender + 32) >> 6);
    std::vector<uint8_t> data;
    uint32_t types[3] = {}, widest = 0;
    for (uint32_t ch = FIRST; ch < TERM; ++ch) {
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER)) {
            fprintf(stderr, "no glyph for %u\n", ch);
            return 1;
        }
        const FT_Bitmap& bm = face->glyph->bitmap;
        uint32_t w = bm.width, h = bm.rows;
        int top = ascender - face->glyph->bitmap_top;
        if (!w || !h || top < 0 || (uint32_t)top + h > CELL_HEIGHT || w > MAX_WIDTH) {
            fprintf(stderr, "glyph %u does not fit the cell (w %u h %u top %d)\n", ch, w, h, top);
            return 1;
        }
        if (w > widest) widest = w;
        std::vector<uint32_t> levels(w * h);
        bool twoLevel = true;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                uint32_t n = Quantize(bm.buffer[y * bm.pitch + x]);
                levels[y * w + x] = n;
                if (n != 0 && n != 15) twoLevel = false;
            }
        Nibbles out;
        out.Number((uint32_t)top);
        out.Number(w - 1);
        out.Number(h - 1);
        if (twoLevel) {
            uint32_t type = levels[0] ? 15 : 0;
            out.Put(type);
            ++types[type ? 2 : 0];
            for (uint32_t i = 0; i < levels.size();) {
                uint32_t j = i;
                while (j < levels.size() && levels[j] == levels[i]) ++j;
                out.Run(j - i);
                i = j;
            }
        } else {
            out.Put(1);
            ++types[1];
            for (uint32_t i = 0; i < levels.size();) {
                uint32_t n = levels[i];
                if (n != 0 && n != 15) {
                    out.Put(n);
                    ++i;
                    continue;
                }
                uint32_t j = i;
                while (j < levels.size() && levels[j] == n) ++j;
                out.Put(n);
                out.Run(j - i);
                i = j;
            }
        }
        data.insert(data.end(), out.bytes.begin(), out.bytes.end());
    }
    fprintf(stderr, "%zu bytes; run types 0: %u, 1: %u, 15: %u; widest %u\n", data.size(), types[0], types[1],
            types[2], widest);

    printf("// The built-in default font: glyph records of characters %u to %u, cell %u pixels high,\n", FIRST,
           TERM - 1, CELL_HEIGHT);
    printf("// widest glyph %u. Written by tools/FntDefaultGen.cpp from DejaVu Sans (fonts-dejavu-core)\n",
           MAX_WIDTH);
    printf("// at %u pixels per em; its header says how. Do not edit by hand.\n", PIXEL_SIZE);
    printf("#include \"Engine/Gr/GrGlyph.h\"\n\nnamespace {\n\n");
    printf("const uint8_t DEFAULT_FONT[%zu] = {", data.size());
    for (size_t i = 0; i < data.size(); ++i) printf("%s0x%02X,", i % 16 ? " " : "\n    ", data[i]);
    printf("\n};\n\n}  // namespace\n\n");
    printf("void FntGetDefaultFontData(uint32_t* first, const uint8_t** data, uint32_t* bytes, Coord2u* metrics) {\n");
    printf("    *first = %u;\n    *data = DEFAULT_FONT;\n    *bytes = sizeof(DEFAULT_FONT);\n", FIRST);
    printf("    *metrics = {%u, %u};\n}\n", MAX_WIDTH, CELL_HEIGHT);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
