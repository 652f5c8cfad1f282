// Texture files: the writer. Each coding counts its bits first and is used only when it
// saves more than it costs, so a level is never larger than its raw blocks.
#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Img/ImgDxt.h"
#include "Engine/Gr/Img/ImgFileTex.h"
#include "Engine/Gr/Img/ImgFileTexInternal.h"
#include "Engine/Gr/Img/ImgLevels.h"

using namespace IImgAtex;

namespace {

// The class of every block for one coding; SKIP for blocks the coding does not consider.
constexpr uint8_t SKIP = 0xFF;
constexpr uint32_t SAVED_BITS = 64;  // one stored part: two words

struct LevelWriter {
    const uint8_t* level;
    Layout layout;
    Blocks blocks;
    uint32_t* firstMask;
    uint32_t* colorMask;
};

// Cuts the considered blocks into runs of one class (at most RUN_MAX long) and hands each
// to emit(length, class).
template <typename Emit>
void ForEachRun(const std::vector<uint8_t>& classes, Emit emit) {
    uint32_t length = 0, cls = 0;
    for (uint8_t c : classes) {
        if (c == SKIP) continue;
        if (length && (c != cls || length == RUN_MAX)) {
            emit(length, cls);
            length = 0;
        }
        cls = c;
        ++length;
    }
    if (length) emit(length, cls);
}

// Writes the coding when its bits cost less than the parts it saves, and marks the blocks
// it rebuilds in `mark` (and `markToo` when given). True when used.
bool ApplyCoding(CBitWriter* stream, const std::vector<uint8_t>& classes, uint32_t classCount, uint32_t header,
                 uint32_t headerBits, uint32_t* mark, uint32_t* markToo) {
    uint64_t cost = headerBits, saving = 0;
    ForEachRun(classes, [&](uint32_t length, uint32_t cls) {
        cost += RunLengthBits(length) + ClassBits(cls, classCount);
        if (cls) saving += (uint64_t)length * SAVED_BITS;
    });
    if (cost >= saving) return false;
    if (headerBits) stream->Write(header, headerBits);
    ForEachRun(classes, [&](uint32_t length, uint32_t cls) { stream->WriteRun(length, cls, classCount); });
    for (uint32_t b = 0; b < classes.size(); ++b) {
        if (classes[b] == SKIP || !classes[b]) continue;
        MaskSet(mark, b);
        if (markToo) MaskSet(markToo, b);
    }
    return true;
}

// The value that occurs most often among `values` (non-zero ones, below `range`), the one
// that first reached the highest count on a tie; 0 when there is none.
uint32_t CommonestNonZero(const std::vector<uint32_t>& values, uint32_t range) {
    std::vector<uint32_t> counts(range);
    uint32_t best = 0, bestCount = 0;
    for (uint32_t v : values) {
        if (!v) continue;
        if (++counts[v] > bestCount) {
            bestCount = counts[v];
            best = v;
        }
    }
    return best;
}

bool EncodeTransparent(CBitWriter* stream, const LevelWriter& w) {
    std::vector<uint8_t> classes(w.blocks.count, SKIP);
    for (uint32_t b = 0; b < w.blocks.count; ++b) {
        if (MaskTest(w.colorMask, b)) continue;
        uint32_t ends = BlockWord(w.level, b, w.layout, w.layout.colorWord);
        uint32_t indices = BlockWord(w.level, b, w.layout, w.layout.colorWord + 1);
        classes[b] = indices == 0xFFFFFFFF && (ends >> 16) >= (ends & 0xFFFF);
    }
    return ApplyCoding(stream, classes, 2, 0, 0, w.colorMask, w.firstMask);
}

bool EncodeExplicitAlpha(CBitWriter* stream, const LevelWriter& w) {
    // A block is uniform when all sixteen 4-bit alphas are equal; value 16 marks the others.
    std::vector<uint32_t> values;
    std::vector<uint8_t> classes(w.blocks.count, SKIP);
    std::vector<uint32_t> uniform(w.blocks.count, 16);
    for (uint32_t b = 0; b < w.blocks.count; ++b) {
        if (MaskTest(w.firstMask, b)) continue;
        uint32_t w0 = BlockWord(w.level, b, w.layout, 0), w1 = BlockWord(w.level, b, w.layout, 1);
        uint32_t v = w0 & 0xF;
        if (w0 == w1 && w0 == v * 0x11111111u) {
            uniform[b] = v;
            values.push_back(v);
        }
    }
    uint32_t best = CommonestNonZero(values, 16);
    for (uint32_t b = 0; b < w.blocks.count; ++b) {
        if (MaskTest(w.firstMask, b)) continue;
        classes[b] = uniform[b] == 0 ? 1 : best && uniform[b] == best ? 2 : 0;
    }
    return ApplyCoding(stream, classes, 3, best, 4, w.firstMask, nullptr);
}

bool EncodeInterpAlpha(CBitWriter* stream, const LevelWriter& w) {
    // A block is uniform when all sixteen 3-bit indices are equal; its value is the alpha
    // that index decodes to. 256 marks the others.
    std::vector<uint32_t> values;
    std::vector<uint8_t> classes(w.blocks.count, SKIP);
    std::vector<uint32_t> uniform(w.blocks.count, 256);
    for (uint32_t b = 0; b < w.blocks.count; ++b) {
        if (MaskTest(w.firstMask, b)) continue;
        uint32_t w0 = BlockWord(w.level, b, w.layout, 0), w1 = BlockWord(w.level, b, w.layout, 1);
        uint64_t indices = (uint64_t)w1 << 16 | w0 >> 16;
        uint64_t index = indices & 7;
        if (indices != index * 0x249249249249ull) continue;  // 0x249249249249: 1 in every 3-bit field
        uint32_t palette[8];
        ImgDxtAlphaPalette(palette, w0);
        uniform[b] = palette[index];
        values.push_back(palette[index]);
    }
    uint32_t best = CommonestNonZero(values, 256);
    for (uint32_t b = 0; b < w.blocks.count; ++b) {
        if (MaskTest(w.firstMask, b)) continue;
        classes[b] = uniform[b] == 0 ? 1 : best && uniform[b] == best ? 2 : 0;
    }
    return ApplyCoding(stream, classes, 3, best, 8, w.firstMask, nullptr);
}

// The colour the file stores for `color`: what solid encoding turns it into, repeated
// until it stays, so the reader's block decodes to the colour written.
uint32_t StableSolidColor(uint32_t color, bool dxt1) {
    for (int i = 0; i < 32; ++i) {
        uint32_t block[2], palette[4];
        ImgDxtEncodeSolidColor(block, color | 0xFF000000, dxt1);
        ImgDxtColorPalette(palette, block[0], true);
        uint32_t decoded = palette[block[1] & 3] & 0xFFFFFF;
        if (decoded == color) break;
        color = decoded;
    }
    return color;
}

bool EncodeColor(CBitWriter* stream, const LevelWriter& w, uint32_t format) {
    // Uniform blocks (every texel the same index) with their decoded colour, when opaque.
    constexpr uint32_t NONE = 0xFFFFFFFF;
    std::vector<uint32_t> uniform(w.blocks.count, NONE), colors;
    for (uint32_t b = 0; b < w.blocks.count; ++b) {
        if (MaskTest(w.colorMask, b)) continue;
        uint32_t indices = BlockWord(w.level, b, w.layout, w.layout.colorWord + 1);
        if (indices != 0 && indices != 0x55555555 && indices != 0xAAAAAAAA && indices != 0xFFFFFFFF) continue;
        uint32_t palette[4];
        ImgDxtColorPalette(palette, BlockWord(w.level, b, w.layout, w.layout.colorWord), true);
        uint32_t color = palette[indices & 3];
        if (color >> 24 != 0xFF) continue;
        uniform[b] = color & 0xFFFFFF;
        colors.push_back(color & 0xFFFFFF);
    }
    if (colors.empty()) return false;
    // The commonest colour; on a tie the smallest.
    std::sort(colors.begin(), colors.end());
    uint32_t best = colors[0], bestCount = 0;
    for (size_t i = 0; i < colors.size();) {
        size_t j = i;
        while (j < colors.size() && colors[j] == colors[i]) ++j;
        if (j - i > bestCount) {
            bestCount = (uint32_t)(j - i);
            best = colors[i];
        }
        i = j;
    }
    std::vector<uint8_t> classes(w.blocks.count, SKIP);
    for (uint32_t b = 0; b < w.blocks.count; ++b) {
        if (!MaskTest(w.colorMask, b)) classes[b] = uniform[b] == best;
    }
    return ApplyCoding(stream, classes, 2, StableSolidColor(best, format == GR_FORMAT_DXT1), 24, w.colorMask,
                       nullptr);
}


// Writes the stored parts after the stream; returns the words written.
uint32_t WriteStored(uint8_t* out, const LevelWriter& w) {
    uint32_t n = 0;
    auto put = [&](uint32_t word) { ByteStoreLe32(out + 4 * (uint64_t)n++, word); };
    if (w.layout.hasFirst) {
        for (uint32_t b = 0; b < w.blocks.count; ++b) {
            if (MaskTest(w.firstMask, b)) continue;
            put(BlockWord(w.level, b, w.layout, 0));
            put(BlockWord(w.level, b, w.layout, 1));
        }
    }
    if (w.layout.hasColor) {
        for (uint32_t word = 0; word < 2; ++word) {
            for (uint32_t b = 0; b < w.blocks.count; ++b) {
                if (!MaskTest(w.colorMask, b)) put(BlockWord(w.level, b, w.layout, w.layout.colorWord + word));
            }
        }
    }
    return n;
}

}  // namespace

bool ImgAtexWrite(const uint8_t* const* bits, uint32_t format, Coord2u dims, uint32_t levels, uint32_t magic,
                  Array<uint8_t>* out) {
    if (!(ImgFmtClassify(format) & IMG_FMT_COMPRESSED) || dims.x >= 65536 || dims.y >= 65536 || !levels)
        return false;
    uint32_t bitCount = ImgFmtGetBitCount(format);
    const Coord2u blockDims = {DXT_BLOCK_CX, DXT_BLOCK_CY};
    uint64_t total = HEADER_BYTES;
    for (uint32_t l = 0; l < levels; ++l) total += LEVEL_HEADER_BYTES + ImgCalcLevelSize(bitCount, blockDims, dims, l);
    ASSERT_TEXT(total < MAX_ALLOC, "file bytes < MAX_ALLOC");
    out->SetCount((uint32_t)total);
    uint8_t* p = out->Ptr();
    ByteStoreLe32(p, magic);
    ByteStoreLe32(p + 4, FORMAT_CODES[format - GR_FORMAT_DXT1]);
    ByteStoreLe16(p + 8, (uint16_t)dims.x);
    ByteStoreLe16(p + 10, (uint16_t)dims.y);

    Layout layout = LayoutOf(format);
    Blocks top = BlocksOf(dims);
    uint32_t maskWords = (top.count + 31) / 32;
    std::vector<uint32_t> masks(2 * (size_t)maskWords);
    uint64_t offset = HEADER_BYTES;
    Coord2u levelDims = dims;
    for (uint32_t level = 0; level < levels; ++level) {
        Blocks blocks = BlocksOf(levelDims);
        std::fill(masks.begin(), masks.end(), 0);
        LevelWriter w = {bits[level], layout, blocks, masks.data(), masks.data() + maskWords};
        uint32_t flags = 0;
        if (magic == IMG_ATTX_MAGIC && level == 0 && levelDims.x == TERRAIN_SIDE && levelDims.y == TERRAIN_SIDE &&
            UsesExplicitAlpha(format)) {
            flags |= ATEX_LEVEL_TERRAIN_BORDERS;
            MarkTerrainBorders(blocks, w.firstMask, w.colorMask);
        }
        uint8_t* record = p + offset;
        CBitWriter stream(record + LEVEL_HEADER_BYTES);
        if (UsesTransparent(format) && EncodeTransparent(&stream, w)) flags |= ATEX_LEVEL_TRANSPARENT;
        if (UsesExplicitAlpha(format) && EncodeExplicitAlpha(&stream, w)) flags |= ATEX_LEVEL_EXPLICIT_ALPHA;
        if (UsesInterpAlpha(format) && EncodeInterpAlpha(&stream, w)) flags |= ATEX_LEVEL_INTERP_ALPHA;
        if (UsesColor(format) && EncodeColor(&stream, w, format)) flags |= ATEX_LEVEL_COLOR;
        stream.Flush();
        uint32_t words = stream.Words();
        words += WriteStored(record + LEVEL_HEADER_BYTES + 4 * words, w);
        uint32_t recordBytes = LEVEL_HEADER_BYTES + 4 * words;
        ASSERT_TEXT(recordBytes <= LEVEL_HEADER_BYTES + ImgCalcLevelSize(bitCount, blockDims, dims, level),
                    "levelInfo->bytes <= 2 * sizeof(dword) + ImgCalcLevelSize(bitCount, Coord2u(DXT_BLOCK_CX, "
                    "DXT_BLOCK_CY), dims, level)");
        ByteStoreLe32(record, recordBytes);
        ByteStoreLe32(record + 4, flags);
        offset += recordBytes;
        levelDims = {levelDims.x > 1 ? levelDims.x >> 1 : 1, levelDims.y > 1 ? levelDims.y >> 1 : 1};
    }
    out->SetCount((uint32_t)offset);
    return true;
}

bool ImgAtexWriteAtex(const uint8_t* const* bits, const uint32_t*, uint32_t format, Coord2u dims, uint32_t levels,
                      Array<uint8_t>* out) {
    return ImgAtexWrite(bits, format, dims, levels, IMG_ATEX_MAGIC, out);
}

bool ImgAtexWriteAttx(const uint8_t* const* bits, const uint32_t*, uint32_t format, Coord2u dims, uint32_t levels,
                      Array<uint8_t>* out) {
    return ImgAtexWrite(bits, format, dims, levels, IMG_ATTX_MAGIC, out);
}
