// Texture files: the probe and the reader.
#include "Engine/Gr/Img/ImgFileTex.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFileTexInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"

using namespace IImgAtex;

namespace {

// A code's place in FORMAT_CODES is its distance from GR_FORMAT_DXT1, so the table and the format
// constants must keep the same order: a match at index 2 gives GR_FORMAT_DXT1 + 2. GR_FORMATS
// stands for an unknown code.
uint32_t FormatFromCode(uint32_t code) {
    for (uint32_t i = 0; i < sizeof FORMAT_CODES / sizeof FORMAT_CODES[0]; ++i) {
        if (FORMAT_CODES[i] == code) return GR_FORMAT_DXT1 + i;
    }
    return GR_FORMATS;
}

// What the decoding steps of one level share. The masks are pointers, so steps that take the
// reader as const still set bits in them, and each later step sees which parts are already done.
struct LevelReader {
    uint8_t* level;
    Layout layout;
    Blocks blocks;
    uint32_t* firstMask;
    uint32_t* colorMask;
};

// Runs the classes of one coding over the blocks its mask leaves, calling apply(block,
// class) for every class other than 0. A run longer than the blocks left ends with them.
template <typename Apply>
void DecodeRuns(CBitReader* bits, const uint32_t* consider, uint32_t blockCount, uint32_t classes, Apply apply) {
    // Run and class outlive skipped blocks, so a run counts only blocks the mask leaves: a run of
    // 3 starting at block 0 with block 1 masked covers blocks 0, 2 and 3. The callbacks set bits
    // in the mask being walked, which is harmless because they touch only block b, already tested.
    uint32_t run = 0, cls = 0;
    for (uint32_t b = 0; b < blockCount; ++b) {
        if (MaskTest(consider, b)) continue;
        if (!run) {
            // The length read is at least 1, so the decrement below cannot wrap.
            run = bits->ReadRunLength();
            cls = bits->ReadClass(classes);
        }
        --run;
        // Class 0 leaves the mask bit clear, so the part falls to a later coding or to the stored
        // words.
        if (cls) apply(b, cls);
    }
}

void DecodeTransparent(CBitReader* bits, const LevelReader& r) {
    DecodeRuns(bits, r.colorMask, r.blocks.count, 2, [&](uint32_t b, uint32_t) {
        // A three-colour block (endpoint 1 above endpoint 0) whose texels all take index 3.
        SetBlockWord(r.level, b, r.layout, r.layout.colorWord, 0xFFFFFFFE);
        SetBlockWord(r.level, b, r.layout, r.layout.colorWord + 1, 0xFFFFFFFF);
        MaskSet(r.firstMask, b);
        // Keeps DecodeColor and ReadStored, which run later, from overwriting the block.
        MaskSet(r.colorMask, b);
    });
}

void DecodeExplicitAlpha(CBitReader* bits, const LevelReader& r) {
    uint32_t best = bits->Read(4);
    // Copies the 4-bit value into all eight nibbles of a word: 0xA becomes 0xAAAAAAAA, and two
    // such words cover the 16 texels.
    uint32_t bestWord = best * 0x11111111u;
    DecodeRuns(bits, r.firstMask, r.blocks.count, 3, [&](uint32_t b, uint32_t cls) {
        uint32_t word = cls == 1 ? 0 : bestWord;
        SetBlockWord(r.level, b, r.layout, 0, word);
        SetBlockWord(r.level, b, r.layout, 1, word);
        MaskSet(r.firstMask, b);
    });
}

void DecodeInterpAlpha(CBitReader* bits, const LevelReader& r) {
    // The value precedes the runs in the stream and is consumed even if no block turns out to use
    // it.
    uint32_t best = bits->Read(8);
    DecodeRuns(bits, r.firstMask, r.blocks.count, 3, [&](uint32_t b, uint32_t cls) {
        // Both ends at the value and every index 0 decode to the value on every texel.
        SetBlockWord(r.level, b, r.layout, 0, cls == 1 ? 0 : best | best << 8);
        SetBlockWord(r.level, b, r.layout, 1, 0);
        MaskSet(r.firstMask, b);
    });
}

void DecodeColor(CBitReader* bits, const LevelReader& r, uint32_t format) {
    uint32_t color = bits->Read(24);
    uint32_t block[2];
    // Encoded once per level; every block of class 1 gets a copy of the same two words.
    ImgDxtEncodeSolidColor(block, color | 0xFF000000, format == GR_FORMAT_DXT1);
    DecodeRuns(bits, r.colorMask, r.blocks.count, 2, [&](uint32_t b, uint32_t) {
        SetBlockWord(r.level, b, r.layout, r.layout.colorWord, block[0]);
        SetBlockWord(r.level, b, r.layout, r.layout.colorWord + 1, block[1]);
        MaskSet(r.colorMask, b);
    });
}

// The stored parts, in three lists: first parts (2 words each), colour endpoints, colour
// indices, each over the blocks its mask leaves. Past `words` every word reads 0.
void ReadStored(const uint8_t* data, uint32_t words, const LevelReader& r) {
    // One cursor serves all three lists. With two unmasked blocks of a format that has both parts,
    // words 0 to 3 are their first parts, 4 and 5 the endpoints, 6 and 7 the indices.
    uint32_t next = 0;
    auto take = [&]() { return next < words ? ByteLoadLe32(data + 4 * (uint64_t)next++) : 0u; };
    if (r.layout.hasFirst) {
        for (uint32_t b = 0; b < r.blocks.count; ++b) {
            if (MaskTest(r.firstMask, b)) continue;
            SetBlockWord(r.level, b, r.layout, 0, take());
            SetBlockWord(r.level, b, r.layout, 1, take());
        }
    }
    if (r.layout.hasColor) {
        // Word 0 of every block comes before word 1 of any, unlike the first parts, whose two
        // words lie together.
        for (uint32_t word = 0; word < 2; ++word) {
            for (uint32_t b = 0; b < r.blocks.count; ++b) {
                if (!MaskTest(r.colorMask, b)) SetBlockWord(r.level, b, r.layout, r.layout.colorWord + word, take());
            }
        }
    }
}

// Texels of one row of a block reversed: four nibbles of an explicit alpha row, four
// 2-bit indices of a colour index byte.
uint32_t MirrorNibbleRow(uint32_t row) {
    // For example 0x1234 becomes 0x4321.
    return (row & 0xF) << 12 | (row & 0xF0) << 4 | (row & 0xF00) >> 4 | (row & 0xF000) >> 12;
}
// For example 0xE4 (indices 0, 1, 2, 3 from the low bits up) becomes 0x1B.
uint32_t MirrorIndexRow(uint32_t row) { return (row & 3) << 6 | (row & 0xC) << 2 | (row & 0x30) >> 2 | (row & 0xC0) >> 6; }

// Needs the neighbours complete, so it runs after ReadStored. It uses words 0 to 3 of a block and
// so fits only the four-word explicit alpha layout.
void FillTerrainBorders(const LevelReader& r) {
    for (uint32_t y = 0; y < r.blocks.rows; ++y) {
        for (uint32_t x = 0; x < r.blocks.columns; ++x) {
            bool borderX = IsTerrainBorder(x), borderY = IsTerrainBorder(y);
            if (!borderX && !borderY) continue;
            // Flipping the low two bits mirrors across the edge: 0 takes 3, 1 takes 2, 30 takes 29
            // and 31 takes 28. No source is itself a border, so the visiting order does not
            // matter; a corner block mirrors both ways.
            uint32_t xSource = borderX ? x ^ 3 : x, ySource = borderY ? y ^ 3 : y;
            ASSERT_TEXT(!((1u << (xSource & 31)) & TERRAIN_BORDERS), "!(1 << (xSource & 31) & TERRAIN_BORDERS)");
            ASSERT_TEXT(!((1u << (ySource & 31)) & TERRAIN_BORDERS), "!(1 << (ySource & 31) & TERRAIN_BORDERS)");
            uint32_t source = ySource * r.blocks.columns + xSource, dest = y * r.blocks.columns + x;
            uint32_t alpha[2] = {BlockWord(r.level, source, r.layout, 0), BlockWord(r.level, source, r.layout, 1)};
            // The endpoints are copied as they are, since mirroring only moves texels and so only
            // their indices.
            uint32_t ends = BlockWord(r.level, source, r.layout, 2);
            uint32_t indices = BlockWord(r.level, source, r.layout, 3);
            // Alpha rows are 16 bits (rows 0 and 1 in word 0), index rows 8 bits.
            uint32_t rows[4] = {alpha[0] & 0xFFFF, alpha[0] >> 16, alpha[1] & 0xFFFF, alpha[1] >> 16};
            if (borderX) {
                for (uint32_t& row : rows) row = MirrorNibbleRow(row);
                uint32_t mirrored = 0;
                for (uint32_t k = 0; k < 4; ++k) mirrored |= MirrorIndexRow((indices >> (8 * k)) & 0xFF) << (8 * k);
                indices = mirrored;
            }
            if (borderY) {
                uint32_t t = rows[0];
                rows[0] = rows[3];
                rows[3] = t;
                t = rows[1];
                rows[1] = rows[2];
                rows[2] = t;
                // Each byte holds one row of indices, so reversing the bytes reverses the rows.
                indices = ByteSwap32(indices);
            }
            SetBlockWord(r.level, dest, r.layout, 0, rows[0] | rows[1] << 16);
            SetBlockWord(r.level, dest, r.layout, 1, rows[2] | rows[3] << 16);
            SetBlockWord(r.level, dest, r.layout, 2, ends);
            SetBlockWord(r.level, dest, r.layout, 3, indices);
        }
    }
}


}  // namespace

// The outputs are written only on success.
bool ImgAtexProbe(const void* data, uint32_t bytes, uint32_t* format, Coord2u* dims, uint32_t* levels) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (bytes < HEADER_BYTES + LEVEL_HEADER_BYTES) return false;
    uint32_t magic = ByteLoadLe32(p);
    if (magic != IMG_ATEX_MAGIC && magic != IMG_ATTX_MAGIC) return false;
    uint32_t f = FormatFromCode(ByteLoadLe32(p + 4));
    if (f == GR_FORMATS) return false;
    Coord2u d = {ByteLoadLe16(p + 8), ByteLoadLe16(p + 10)};
    // Image memory takes sides of 1 to IMG_MAX_SIDE only.
    if (!ImgDimsValid(d)) return false;
    uint32_t count = 0;
    uint64_t offset = HEADER_BYTES;
    // Runs until both sides have shifted to 0: 8 x 2 allows four levels. Bytes after a full chain
    // are ignored.
    for (uint32_t k = 0; k < 32 && ((d.x >> k) | (d.y >> k)); ++k) {
        // A record header past the end is as malformed as a record running past it.
        if (offset + LEVEL_HEADER_BYTES > bytes) return false;
        uint32_t recordBytes = ByteLoadLe32(p + offset);
        uint32_t flags = ByteLoadLe32(p + offset + 4);
        // A record must be longer than its own header, which also makes the offset advance. The
        // 64-bit offset keeps the sum from wrapping.
        if (recordBytes <= LEVEL_HEADER_BYTES || offset + recordBytes > bytes || flags >= ATEX_LEVEL_FLAGS)
            return false;
        ++count;
        offset += recordBytes;
        // Ending exactly between records is a valid shorter chain; ending inside one is refused
        // above.
        if (offset == bytes) break;
    }
    *format = f;
    *dims = d;
    *levels = count;
    return true;
}

// Format, dims and level count come from the caller, not from the header. A false return can leave
// earlier levels already written.
bool ImgAtexRead(const void* data, uint32_t bytes, uint32_t format, Coord2u dims, uint32_t levels,
                 uint8_t* const* bits, uint32_t* palette) {
    ASSERT_TEXT(!palette, "!palette");
    ASSERT(ImgFmtClassify(format) & IMG_FMT_COMPRESSED);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    Layout layout = LayoutOf(format);
    Blocks top = BlocksOf(dims);
    uint32_t maskWords = (top.count + 31) / 32;
    // Both masks share one allocation sized for the top level, the largest: 256 x 256 has 4096
    // blocks, so 128 words per mask.
    std::vector<uint32_t> masks(2 * (size_t)maskWords);
    uint64_t offset = HEADER_BYTES;
    Coord2u levelDims = dims;
    for (uint32_t level = 0; level < levels; ++level) {
        // Checked again here: the reader must hold even for bytes it did not probe.
        if (offset + LEVEL_HEADER_BYTES >= bytes) return false;
        uint32_t recordBytes = ByteLoadLe32(p + offset);
        uint32_t flags = ByteLoadLe32(p + offset + 4);
        if (recordBytes <= LEVEL_HEADER_BYTES || offset + recordBytes > bytes) return false;

        Blocks blocks = BlocksOf(levelDims);
        uint32_t words = (blocks.count + 31) / 32;
        LevelReader r = {bits[level], layout, blocks, masks.data(), masks.data() + maskWords};
        // Bits left from the level before would make this one skip blocks.
        std::fill(masks.begin(), masks.begin() + words, 0);
        std::fill(masks.begin() + maskWords, masks.begin() + maskWords + words, 0);

        const uint8_t* record = p + offset + LEVEL_HEADER_BYTES;
        // Rounds down, so one to three odd bytes at the end of a record are ignored.
        uint32_t recordWords = (recordBytes - LEVEL_HEADER_BYTES) / 4;
        bool borders = (flags & ATEX_LEVEL_TERRAIN_BORDERS) && levelDims.x == TERRAIN_SIDE &&
                       levelDims.y == TERRAIN_SIDE && UsesExplicitAlpha(format);
        uint64_t storedWord = 0;
        if (flags) {
            CBitReader stream(record, recordWords);
            // Marked before any coding runs, because border blocks take up no run length.
            if (borders) MarkTerrainBorders(blocks, r.firstMask, r.colorMask);
            // The codings follow each other in the stream in this order. A flag that does not suit
            // the format is ignored and consumes no bits.
            if ((flags & ATEX_LEVEL_TRANSPARENT) && UsesTransparent(format)) DecodeTransparent(&stream, r);
            if ((flags & ATEX_LEVEL_EXPLICIT_ALPHA) && UsesExplicitAlpha(format)) DecodeExplicitAlpha(&stream, r);
            if ((flags & ATEX_LEVEL_INTERP_ALPHA) && UsesInterpAlpha(format)) DecodeInterpAlpha(&stream, r);
            if ((flags & ATEX_LEVEL_COLOR) && UsesColor(format)) DecodeColor(&stream, r, format);
            // Stored parts start on a whole word: after 33 bits consumed they begin at word 2.
            storedWord = stream.WordsUsed();
        }
        // The bit reader can run past the record, reading zeros; the clamp keeps the subtraction
        // from wrapping and the pointer below within the record.
        uint32_t storedWords = storedWord < recordWords ? recordWords - (uint32_t)storedWord : 0;
        ReadStored(record + 4 * (storedWord < recordWords ? storedWord : recordWords), storedWords, r);
        if (borders) FillTerrainBorders(r);

        // Advances by the record's stated length, however much of it was consumed.
        offset += recordBytes;
        levelDims = {levelDims.x > 1 ? levelDims.x >> 1 : 1, levelDims.y > 1 ? levelDims.y >> 1 : 1};
    }
    return true;
}
