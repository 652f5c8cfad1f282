// Image flips in place, left-right, top-bottom or both, on every level. Packed formats
// flip as rows of 8-, 16-, 24- or 32-bit pixels whatever their channels mean. Block
// formats flip without decoding: whole blocks change places and the texel indices inside
// each block are permuted, so nothing is quantised again. A level smaller than a block is
// flipped inside its one block; a level neither rule fits goes through ARGB 8888.
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgLevels.h"
#include "Engine/Gr/Img/ImgProcess.h"
#include "Engine/Gr/Img/ImgRegistry.h"

namespace {

// --- Packed pixels ------------------------------------------------------------------------

template <uint32_t BYTES>
void SwapPixels(uint8_t* a, uint8_t* b) {
    uint8_t t[BYTES];
    memcpy(t, a, BYTES);
    memcpy(a, b, BYTES);
    memcpy(b, t, BYTES);
}

template <uint32_t BYTES>
void ReverseRow(uint8_t* row, uint32_t width) {
    for (uint32_t i = 0, j = width - 1; i < j; ++i, --j) SwapPixels<BYTES>(row + i * BYTES, row + j * BYTES);
}

void SwapRows(uint8_t* a, uint8_t* b, size_t bytes) {
    uint8_t t[256];
    for (size_t done = 0; done < bytes; done += sizeof t) {
        size_t n = bytes - done < sizeof t ? bytes - done : sizeof t;
        memcpy(t, a + done, n);
        memcpy(a + done, b + done, n);
        memcpy(b + done, t, n);
    }
}

template <uint32_t BYTES, bool FLIP_X, bool FLIP_Y>
void PackedFlip(uint8_t* bits, const Coord2u* dims, uint32_t pitch) {
    uint32_t w = dims->x, h = dims->y;
    if (!w || !h) return;
    if (!FLIP_Y) {
        for (uint32_t r = 0; r < h; ++r) ReverseRow<BYTES>(bits + (size_t)r * pitch, w);
        return;
    }
    for (uint32_t r = 0, q = h - 1; r < q; ++r, --q) {
        uint8_t* top = bits + (size_t)r * pitch;
        uint8_t* bottom = bits + (size_t)q * pitch;
        if (!FLIP_X) {
            SwapRows(top, bottom, (size_t)w * BYTES);
            continue;
        }
        for (uint32_t i = 0; i < w; ++i) SwapPixels<BYTES>(top + i * BYTES, bottom + (w - 1 - i) * BYTES);
    }
    if (FLIP_X && (h & 1)) ReverseRow<BYTES>(bits + (size_t)(h / 2) * pitch, w);
}

// --- Inside a block -----------------------------------------------------------------------
// Rows of a block: colour indices one byte per row (2 bits a texel), explicit alpha one
// 16-bit word per row (4 bits a texel), interpolated alpha indices one 12-bit group per
// row (3 bits a texel), each with texel x at the low end.

uint32_t MirrorColorX(uint32_t v) {
    return (v & 0x03030303) << 6 | (v & 0x0C0C0C0C) << 2 | ((v >> 2) & 0x0C0C0C0C) | ((v >> 6) & 0x03030303);
}
uint32_t MirrorColorY(uint32_t v) { return ByteSwap32(v); }

uint64_t MirrorExplicitX(uint64_t v) {
    constexpr uint64_t N0 = 0x000F000F000F000F, N1 = N0 << 4;
    return (v & N0) << 12 | (v & N1) << 4 | ((v >> 4) & N1) | ((v >> 12) & N0);
}
uint64_t MirrorExplicitY(uint64_t v) {
    return v << 48 | (v & 0xFFFF0000) << 16 | ((v >> 16) & 0xFFFF0000) | v >> 48;
}

uint64_t MirrorInterpX(uint64_t v) {
    constexpr uint64_t F0 = 0x007007007007, F1 = F0 << 3;
    return (v & F0) << 9 | (v & F1) << 3 | ((v >> 3) & F1) | ((v >> 9) & F0);
}
uint64_t MirrorInterpY(uint64_t v) {
    return (v & 0xFFF) << 36 | (v & 0xFFF000) << 12 | ((v >> 12) & 0xFFF000) | ((v >> 36) & 0xFFF);
}

enum BlockClass { CLASS_DXT1, CLASS_EXPLICIT, CLASS_INTERP, CLASS_DXTA, CLASSES };
constexpr uint32_t CLASS_BYTES[CLASSES] = {8, 16, 16, 8};

void MirrorColorBlock(uint8_t* color, bool x, bool y) {
    uint32_t v = ByteLoadLe32(color + 4);
    if (x) v = MirrorColorX(v);
    if (y) v = MirrorColorY(v);
    ByteStoreLe32(color + 4, v);
}

void MirrorInterpBlock(uint8_t* alpha, bool x, bool y) {
    uint64_t w = ByteLoadLe64(alpha);
    uint64_t v = w >> 16;
    if (x) v = MirrorInterpX(v);
    if (y) v = MirrorInterpY(v);
    ByteStoreLe64(alpha, (w & 0xFFFF) | v << 16);
}

template <BlockClass CLASS>
void MirrorBlock(uint8_t* block, bool x, bool y) {
    switch (CLASS) {
    case CLASS_DXT1: MirrorColorBlock(block, x, y); break;
    case CLASS_EXPLICIT: {
        uint64_t v = ByteLoadLe64(block);
        if (x) v = MirrorExplicitX(v);
        if (y) v = MirrorExplicitY(v);
        ByteStoreLe64(block, v);
        MirrorColorBlock(block + 8, x, y);
        break;
    }
    case CLASS_INTERP:
        MirrorInterpBlock(block, x, y);
        MirrorColorBlock(block + 8, x, y);
        break;
    case CLASS_DXTA: MirrorInterpBlock(block, x, y); break;
    default: break;
    }
}

template <BlockClass CLASS>
void SwapBlocks(uint8_t* a, uint8_t* b) {
    uint8_t t[16];
    memcpy(t, a, CLASS_BYTES[CLASS]);
    memcpy(a, b, CLASS_BYTES[CLASS]);
    memcpy(b, t, CLASS_BYTES[CLASS]);
}

// One row of blocks mirrored left-right; with mirrorY each block is also mirrored
// top-bottom (the middle row of a half turn).
template <BlockClass CLASS>
void FlipBlockRowX(uint8_t* row, uint32_t blocks, bool mirrorY) {
    constexpr uint32_t BYTES = CLASS_BYTES[CLASS];
    for (uint32_t i = 0; i < blocks / 2; ++i) {
        uint8_t* a = row + i * BYTES;
        uint8_t* b = row + (blocks - 1 - i) * BYTES;
        SwapBlocks<CLASS>(a, b);
        MirrorBlock<CLASS>(a, true, mirrorY);
        MirrorBlock<CLASS>(b, true, mirrorY);
    }
    if (blocks & 1) MirrorBlock<CLASS>(row + blocks / 2 * BYTES, true, mirrorY);
}

// Block levels. Left-right takes any height and top-bottom any width (a partial block
// column or row stays where it is); a half turn needs both sides in whole blocks.
template <BlockClass CLASS, bool FLIP_X, bool FLIP_Y>
void BlockFlip(uint8_t* bits, const Coord2u* dims, uint32_t pitch) {
    constexpr uint32_t BYTES = CLASS_BYTES[CLASS];
    if (FLIP_Y) ASSERT(!(dims->y % DXT_BLOCK_CY));
    if (FLIP_X && FLIP_Y) ASSERT(!(dims->x % DXT_BLOCK_CX));
    uint32_t columns = FLIP_X ? dims->x / DXT_BLOCK_CX : (dims->x + 3) / 4;
    uint32_t rows = FLIP_Y ? dims->y / DXT_BLOCK_CY : (dims->y + 3) / 4;
    if (!columns || !rows) return;
    if (!FLIP_Y) {
        for (uint32_t r = 0; r < rows; ++r) FlipBlockRowX<CLASS>(bits + (size_t)r * pitch, columns, false);
        return;
    }
    for (uint32_t r = 0, q = rows - 1; r <= q; ++r, --q) {
        uint8_t* top = bits + (size_t)r * pitch;
        uint8_t* bottom = bits + (size_t)q * pitch;
        if (r == q) {
            if (FLIP_X) FlipBlockRowX<CLASS>(top, columns, true);
            else for (uint32_t i = 0; i < columns; ++i) MirrorBlock<CLASS>(top + i * BYTES, false, true);
            break;
        }
        for (uint32_t i = 0; i < columns; ++i) {
            uint8_t* a = top + i * BYTES;
            uint8_t* b = bottom + (FLIP_X ? columns - 1 - i : i) * BYTES;
            SwapBlocks<CLASS>(a, b);
            MirrorBlock<CLASS>(a, FLIP_X, true);
            MirrorBlock<CLASS>(b, FLIP_X, true);
        }
    }
}

// A plane of 16 fields of `bits` bits; texel (x, y) of the w x h corner takes the field
// of its mirror image, the other texels keep theirs.
uint64_t PermutePlane(uint64_t plane, uint32_t bits, Coord2u dims, bool flipX, bool flipY) {
    uint64_t mask = (1ull << bits) - 1, out = plane;
    for (uint32_t y = 0; y < dims.y; ++y) {
        for (uint32_t x = 0; x < dims.x; ++x) {
            uint32_t from = 4 * (flipY ? dims.y - 1 - y : y) + (flipX ? dims.x - 1 - x : x);
            uint32_t to = 4 * y + x;
            out = (out & ~(mask << (bits * to))) | ((plane >> (bits * from)) & mask) << (bits * to);
        }
    }
    return out;
}

// A level in the top-left corner of its one block. Sides of 4 take the same rule.
template <BlockClass CLASS>
void InBlockFlip(uint8_t* bits, Coord2u dims, bool flipX, bool flipY) {
    ASSERT(dims.x);
    ASSERT(dims.y);
    ASSERT(dims.x <= DXT_BLOCK_CX);
    ASSERT(dims.y <= DXT_BLOCK_CY);
    if (!((flipX && dims.x > 1) || (flipY && dims.y > 1))) return;
    uint8_t* color = CLASS == CLASS_DXT1 ? bits : CLASS == CLASS_DXTA ? nullptr : bits + 8;
    if (color) ByteStoreLe32(color + 4, (uint32_t)PermutePlane(ByteLoadLe32(color + 4), 2, dims, flipX, flipY));
    if (CLASS == CLASS_EXPLICIT) ByteStoreLe64(bits, PermutePlane(ByteLoadLe64(bits), 4, dims, flipX, flipY));
    if (CLASS == CLASS_INTERP || CLASS == CLASS_DXTA) {
        uint64_t w = ByteLoadLe64(bits);
        ByteStoreLe64(bits, (w & 0xFFFF) | PermutePlane(w >> 16, 3, dims, flipX, flipY) << 16);
    }
}

uint32_t FlipBlockClass(uint32_t format) {
    switch (format) {
    case GR_FORMAT_DXT1: return CLASS_DXT1;
    case GR_FORMAT_DXT2:
    case GR_FORMAT_DXT3: return CLASS_EXPLICIT;
    case GR_FORMAT_DXT4:
    case GR_FORMAT_DXT5:
    case GR_FORMAT_DXTL: return CLASS_INTERP;
    case GR_FORMAT_DXTA: return CLASS_DXTA;
    default: FATAL_SWITCH(format);
    }
    return CLASSES;
}

void InBlockFlipOfClass(uint32_t blockClass, uint8_t* bits, Coord2u dims, bool flipX, bool flipY) {
    switch (blockClass) {
    case CLASS_DXT1: InBlockFlip<CLASS_DXT1>(bits, dims, flipX, flipY); break;
    case CLASS_EXPLICIT: InBlockFlip<CLASS_EXPLICIT>(bits, dims, flipX, flipY); break;
    case CLASS_INTERP: InBlockFlip<CLASS_INTERP>(bits, dims, flipX, flipY); break;
    default: InBlockFlip<CLASS_DXTA>(bits, dims, flipX, flipY); break;
    }
}

template <uint32_t KEY, uint32_t BYTES>
constexpr ImgFlipEntry PACKED[3] = {
    {KEY, 1, 0, PackedFlip<BYTES, true, false>},
    {KEY, 0, 1, PackedFlip<BYTES, false, true>},
    {KEY, 1, 1, PackedFlip<BYTES, true, true>},
};
template <BlockClass CLASS>
constexpr ImgFlipEntry BLOCK[3] = {
    {CLASS, 1, 0, BlockFlip<CLASS, true, false>},
    {CLASS, 0, 1, BlockFlip<CLASS, false, true>},
    {CLASS, 1, 1, BlockFlip<CLASS, true, true>},
};

Coord2u Half(Coord2u d) { return {d.x >> 1 ? d.x >> 1 : 1, d.y >> 1 ? d.y >> 1 : 1}; }

}  // namespace

void ImgFlipRegister(ImgRegistrar* registrar) {
    registrar->Add(PACKED<8, 1>);
    registrar->Add(PACKED<16, 2>);
    registrar->Add(PACKED<24, 3>);
    registrar->Add(PACKED<32, 4>);
    registrar->Add(BLOCK<CLASS_DXT1>);
    registrar->Add(BLOCK<CLASS_EXPLICIT>);
    registrar->Add(BLOCK<CLASS_INTERP>);
    registrar->Add(BLOCK<CLASS_DXTA>);
}

void ImgFlipApply(uint8_t* const* levels, uint32_t format, uint32_t width, uint32_t height, uint32_t count,
                  uint32_t flipX, uint32_t flipY) {
    if (!flipX && !flipY) return;
    Coord2u block;
    ImgFmtGetBlockDims(&block, format);
    bool compressed = ImgFmtClassify(format) & IMG_FMT_COMPRESSED;
    uint32_t blockClass = compressed ? FlipBlockClass(format) : (uint32_t)CLASSES;
    const ImgFlipEntry* fullFlip = ImgFlipFind(compressed ? blockClass : ImgFmtGetBitCount(format), flipX, flipY);
    ASSERT(fullFlip);

    Coord2u dims = {width, height};
    uint32_t level = 0;
    while (level < count && (!flipX || !(dims.x % block.x)) && (!flipY || !(dims.y % block.y))) {
        uint32_t pitch;
        ImgBltCalcPitches(format, dims.x, 1, &pitch);
        fullFlip->Flip(levels[level], &dims, pitch);
        dims = Half(dims);
        ++level;
    }
    if (level == count) return;

    while (level < count && dims.x <= block.x && dims.y <= block.y) {
        InBlockFlipOfClass(blockClass, levels[level], dims, flipX, flipY);
        dims = Half(dims);
        ++level;
    }
    if (level == count) return;

    // What is left neither lies on whole blocks nor fits in one: through ARGB 8888.
    uint8_t* buffer = (uint8_t*)MEM_ALLOC((size_t)dims.x * dims.y * 4);
    const ImgFlipEntry* bufferedFlip = ImgFlipFind(32, flipX, flipY);
    ASSERT(bufferedFlip);
    for (; level < count; ++level) {
        uint8_t* bufferLevels[1] = {buffer};
        ImgBlt(bufferLevels, nullptr, GR_FORMAT_ARGB8888, nullptr, &levels[level], nullptr, format, nullptr, dims, 1, 0,
               nullptr);
        bufferedFlip->Flip(buffer, &dims, dims.x * 4);
        ImgBlt(&levels[level], nullptr, format, nullptr, bufferLevels, nullptr, GR_FORMAT_ARGB8888, nullptr, dims, 1,
               0, nullptr);
        dims = Half(dims);
    }
    MemFree(buffer);
}
