// Image memory blocks. The level table holds native pointers, so its slots are
// pointer-sized; levels still start on 4-byte boundaries. A cube's faces start on pointer
// boundaries (each face begins with its own level table).
#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgLevels.h"

namespace {

constexpr uint32_t PTR_BYTES = sizeof(void*);
constexpr uint32_t CUBE_FACES = 6;
constexpr uint32_t PALETTE_BYTES = 256 * 4;
// A block may be this much larger than its layout and still validate (the heap's slack).
constexpr uint64_t VALIDATE_SLACK = 4096;

// The level count an ImgMem call works with, after the side checks.
uint32_t MemResolveLevels(Coord2u dims, uint32_t levels) {
    ASSERT(dims.x <= IMG_MAX_SIDE);
    ASSERT(dims.y <= IMG_MAX_SIDE);
    uint32_t full = ImgCalcLevelCount(dims);
    return !levels || levels > full ? full : levels;
}

void MemCheckBlockDims(Coord2u blockDims) {
    ASSERT(MathIsPow2(blockDims.x));
    ASSERT(MathIsPow2(blockDims.y));
}

uint32_t MemLevelSlots(uint32_t levels) { return levels + 5 > 12 ? levels + 5 : 12; }

uint64_t MemRoundUp(uint64_t value, uint64_t multiple) { return (value + multiple - 1) / multiple * multiple; }

// The bytes of the levels from the smallest to the largest, each on a 4-byte boundary,
// starting at a 4-byte aligned offset.
uint64_t MemLevelBytes(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels) {
    uint64_t bytes = 0;
    for (uint32_t l = levels; l-- > 0;) bytes = MemRoundUp(bytes + ImgCalcLevelSize(bitCount, blockDims, dims, l), 4);
    return bytes;
}

uint32_t MemCheckedBytes(uint64_t bytes) {
    ASSERT_TEXT(bytes < MAX_ALLOC, "image bytes < MAX_ALLOC");
    return (uint32_t)bytes;
}

uint64_t MemFaceBytes(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels, uint32_t levelSlots) {
    return MemRoundUp((uint64_t)levelSlots * PTR_BYTES + MemLevelBytes(bitCount, blockDims, dims, levels), PTR_BYTES);
}

// True when the level table at `table` holds exactly the pointers of a fresh chain whose
// first level starts `firstOffset` bytes from `base`, with nulls up to levelSlots.
bool MemTableMatches(uint8_t* const* table, const uint8_t* base, uint32_t bitCount, Coord2u blockDims, Coord2u dims,
                     uint32_t levels, uint32_t levelSlots, uint64_t firstOffset) {
    uint64_t offset = firstOffset;
    for (uint32_t l = levels; l-- > 0;) {
        if ((uintptr_t)table[l] != (uintptr_t)base + offset) return false;
        offset = MemRoundUp(offset + ImgCalcLevelSize(bitCount, blockDims, dims, l), 4);
    }
    for (uint32_t l = levels; l < levelSlots; ++l) {
        if (table[l]) return false;
    }
    return true;
}

// The slot count a table implies from where its smallest level lies, or 0 when that
// level does not lie behind the table as a fresh block's would.
uint64_t MemDerivedSlots(uintptr_t smallest, uintptr_t tableStart, uint64_t afterTable, uint32_t levels) {
    if (smallest < tableStart + afterTable) return 0;
    uint64_t slots = (smallest - tableStart - afterTable) / PTR_BYTES;
    return slots > levels ? slots : 0;
}

}  // namespace

void ImgMemCalcLayout(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels, uint32_t levelSlots,
                      bool hasPalette, uint32_t* tableBytes, uint32_t* paletteBytes, uint32_t* levelBytes) {
    ASSERT(levelSlots > levels);
    *tableBytes = MemCheckedBytes((uint64_t)levelSlots * PTR_BYTES);
    *paletteBytes = hasPalette ? PALETTE_BYTES : 0;
    *levelBytes = MemCheckedBytes(MemLevelBytes(bitCount, blockDims, dims, levels));
}

void ImgMemFillLevelTable(uint8_t** block, uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels,
                          uint32_t levelSlots, uint32_t firstOffset) {
    uint64_t offset = firstOffset;
    for (uint32_t l = levels; l-- > 0;) {
        block[l] = (uint8_t*)block + offset;
        offset = MemRoundUp(offset + ImgCalcLevelSize(bitCount, blockDims, dims, l), 4);
    }
    for (uint32_t l = levels; l < levelSlots; ++l) block[l] = nullptr;
}

uint8_t** ImgMemAllocLevels(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels, uint32_t** palette) {
    MemCheckBlockDims(blockDims);
    levels = MemResolveLevels(dims, levels);
    uint32_t levelSlots = MemLevelSlots(levels);
    uint32_t tableBytes, paletteBytes, levelBytes;
    ImgMemCalcLayout(bitCount, blockDims, dims, levels, levelSlots, palette != nullptr, &tableBytes, &paletteBytes,
                     &levelBytes);
    uint8_t** block = (uint8_t**)MEM_ALLOC(MemCheckedBytes((uint64_t)tableBytes + paletteBytes + levelBytes));
    ImgMemFillLevelTable(block, bitCount, blockDims, dims, levels, levelSlots, tableBytes + paletteBytes);
    if (palette) *palette = (uint32_t*)((uint8_t*)block + tableBytes);
    return block;
}

uint8_t** ImgMemAlloc(uint32_t format, Coord2u dims, uint32_t levels, uint32_t** palette) {
    ASSERT(format < GR_FORMATS);
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    if (palette && !(ImgFmtClassify(format) & IMG_FMT_PALETTED)) {
        *palette = nullptr;
        palette = nullptr;
    }
    return ImgMemAllocLevels(ImgFmtGetBitCount(format), blockDims, dims, levels, palette);
}

uint8_t*** ImgMemAllocCubeLevels(uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels) {
    MemCheckBlockDims(blockDims);
    levels = MemResolveLevels(dims, levels);
    uint32_t levelSlots = MemLevelSlots(levels);
    uint32_t tableBytes, paletteBytes, levelBytes;
    ImgMemCalcLayout(bitCount, blockDims, dims, levels, levelSlots, false, &tableBytes, &paletteBytes, &levelBytes);
    ASSERT(!paletteBytes);
    uint64_t faceBytes = MemFaceBytes(bitCount, blockDims, dims, levels, levelSlots);
    uint8_t*** block = (uint8_t***)MEM_ALLOC(MemCheckedBytes(CUBE_FACES * (faceBytes + PTR_BYTES)));
    for (uint32_t f = 0; f < CUBE_FACES; ++f) {
        uint8_t** face = (uint8_t**)((uint8_t*)block + CUBE_FACES * PTR_BYTES + f * faceBytes);
        block[f] = face;
        ImgMemFillLevelTable(face, bitCount, blockDims, dims, levels, levelSlots, tableBytes);
    }
    return block;
}

uint8_t*** ImgMemAllocCube(uint32_t format, Coord2u dims, uint32_t levels) {
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgMemAllocCubeLevels(ImgFmtGetBitCount(format), blockDims, dims, levels);
}

uint8_t** ImgMemResizeLevels(uint8_t** block, uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels) {
    MemCheckBlockDims(blockDims);
    levels = MemResolveLevels(dims, levels);
    uint32_t prevLevels = 0;
    while (block[prevLevels]) ++prevLevels;
    ASSERT(prevLevels);
    if (levels == prevLevels) return block;

    // The table size, read back from where the smallest level lies (the block has no palette).
    uint32_t levelSlots = (uint32_t)((block[prevLevels - 1] - (uint8_t*)block) / PTR_BYTES);
    if (levelSlots >= levels + 1) {
        uint32_t tableBytes, paletteBytes, levelBytes;
        ImgMemCalcLayout(bitCount, blockDims, dims, levels, levelSlots, false, &tableBytes, &paletteBytes, &levelBytes);
        uint64_t total = (uint64_t)tableBytes + levelBytes;
        // The C heap answers "in place" only for a block that already has the room, and it
        // cannot give back what a shrink frees: a block left that much larger than its
        // layout would no longer validate, so it moves instead.
        if (MemRealloc(block, MemCheckedBytes(total), MEM_FLAG_INPLACE, __FILE__, __LINE__) &&
            MemSize(block) <= total + VALIDATE_SLACK) {
            ImgMemFillLevelTable(block, bitCount, blockDims, dims, levels, levelSlots, tableBytes);
            return block;
        }
    }

    uint8_t** moved = ImgMemAllocLevels(bitCount, blockDims, dims, levels, nullptr);
    if (levels > prevLevels) {
        for (uint32_t j = 0; j < prevLevels; ++j) {
            uint32_t l = levels - prevLevels + j;
            MemCopy(moved[l], block[j], ImgCalcLevelSize(bitCount, blockDims, dims, l));
        }
    } else {
        for (uint32_t i = 0; i < levels; ++i)
            MemCopy(moved[i], block[prevLevels - levels + i], ImgCalcLevelSize(bitCount, blockDims, dims, i));
    }
    MemFree(block);
    return moved;
}

uint8_t** ImgMemResize(uint8_t** block, uint32_t format, Coord2u dims, uint32_t levels) {
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgMemResizeLevels(block, ImgFmtGetBitCount(format), blockDims, dims, levels);
}

bool ImgMemValidateLevels(uint8_t* const* block, uint32_t bitCount, Coord2u blockDims, Coord2u dims, uint32_t levels,
                          bool hasPalette) {
    MemCheckBlockDims(blockDims);
    if (!block) return false;
    levels = MemResolveLevels(dims, levels);
    uint64_t size = MemSize(block);
    if (size <= (uint64_t)levels * PTR_BYTES + PTR_BYTES) return false;

    uint32_t paletteBytes = hasPalette ? PALETTE_BYTES : 0;
    uint64_t levelSlots = MemDerivedSlots((uintptr_t)block[levels - 1], (uintptr_t)block, paletteBytes, levels);
    if (!levelSlots || levelSlots * PTR_BYTES > size) return false;

    uint64_t tableBytes = levelSlots * PTR_BYTES;
    uint64_t total = tableBytes + paletteBytes + MemLevelBytes(bitCount, blockDims, dims, levels);
    if (total > size || size > total + VALIDATE_SLACK) return false;
    return MemTableMatches(block, (const uint8_t*)block, bitCount, blockDims, dims, levels, (uint32_t)levelSlots,
                           tableBytes + paletteBytes);
}

bool ImgMemValidate(uint8_t* const* block, uint32_t format, Coord2u dims, uint32_t levels, bool hasPalette) {
    ASSERT(format < GR_FORMATS);
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    bool paletted = ImgFmtClassify(format) & IMG_FMT_PALETTED;
    return ImgMemValidateLevels(block, ImgFmtGetBitCount(format), blockDims, dims, levels, hasPalette && paletted);
}

bool ImgMemValidateCubeLevels(uint8_t* const* const* block, uint32_t bitCount, Coord2u blockDims, Coord2u dims,
                              uint32_t levels) {
    MemCheckBlockDims(blockDims);
    if (!block) return false;
    levels = MemResolveLevels(dims, levels);
    uint64_t size = MemSize(block);
    uint64_t headBytes = CUBE_FACES * PTR_BYTES;
    if (size <= (uint64_t)levels * PTR_BYTES + headBytes + PTR_BYTES) return false;

    // Face 0 must start right after the face pointers before its table can be read.
    uintptr_t base = (uintptr_t)block;
    if ((uintptr_t)block[0] != base + headBytes) return false;
    uint64_t levelSlots = MemDerivedSlots((uintptr_t)block[0][levels - 1], base, headBytes, levels);
    if (!levelSlots || headBytes + levelSlots * PTR_BYTES > size) return false;

    uint64_t faceBytes = MemFaceBytes(bitCount, blockDims, dims, levels, (uint32_t)levelSlots);
    uint64_t total = CUBE_FACES * faceBytes + headBytes;
    if (total > size || size > total + VALIDATE_SLACK) return false;
    for (uint32_t f = 0; f < CUBE_FACES; ++f) {
        uintptr_t face = base + headBytes + f * faceBytes;
        if ((uintptr_t)block[f] != face) return false;
        if (!MemTableMatches(block[f], (const uint8_t*)face, bitCount, blockDims, dims, levels, (uint32_t)levelSlots,
                             levelSlots * PTR_BYTES))
            return false;
    }
    return true;
}

bool ImgMemValidateCube(uint8_t* const* const* block, uint32_t format, Coord2u dims, uint32_t levels) {
    ASSERT(format < GR_FORMATS);
    ASSERT(!(ImgFmtClassify(format) & IMG_FMT_PALETTED));
    Coord2u blockDims;
    ImgFmtGetBlockDims(&blockDims, format);
    return ImgMemValidateCubeLevels(block, ImgFmtGetBitCount(format), blockDims, dims, levels);
}
