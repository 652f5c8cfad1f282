// The record readers of the model loader: copies of blocks, tables of variable records,
// string tables and the checks every key track and range passes. Chunk bytes lie at any
// alignment, so they are read byte-wise and copied into aligned storage before any typed
// pointer looks at them.

#include <cmath>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Model/Intern/MdlLoad.h"

namespace {

// No table of a model file comes near this; a bound keeps a count from sizing a block past
// reason before its records are looked at.
constexpr uint64_t MDL_MAX_BLOCK_BYTES = 0x40000000;

uint64_t Align8(uint64_t n) { return (n + 7) & ~(uint64_t)7; }

}  // namespace

const uint8_t* MdlCursor::Take(uint64_t bytes) {
    if (!Fits(bytes)) return nullptr;
    const uint8_t* p = at;
    at += bytes;
    return p;
}

uint8_t* IMdlLoadBlock(MdlCursor* cursor, uint64_t bytes) {
    const uint8_t* p = cursor->Take(bytes);
    if (!p) return nullptr;
    uint8_t* block = (uint8_t*)MEM_ALLOC(bytes ? bytes : 1);
    if (bytes) memcpy(block, p, bytes);
    return block;
}

const uint8_t** IMdlLoadRecords(MdlCursor* cursor, uint32_t count, uint32_t fixedBytes, MdlSizeRule rule) {
    ASSERT(count);
    MdlCursor walk = *cursor;
    uint64_t total = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* fixed = walk.Take(fixedBytes);
        if (!fixed) return nullptr;
        uint64_t variable = 0;
        if (rule && !rule(fixed, &variable)) return nullptr;
        if (!walk.Take(variable)) return nullptr;
        total += fixedBytes + variable;
    }
    const uint64_t tableBytes = Align8((uint64_t)count * sizeof(uint8_t*));
    if (tableBytes + total > MDL_MAX_BLOCK_BYTES) return nullptr;
    uint8_t* block = (uint8_t*)MEM_ALLOC(tableBytes + total);
    const uint8_t** table = (const uint8_t**)block;
    uint8_t* data = block + tableBytes;
    const uint8_t* from = cursor->Take(total);
    memcpy(data, from, total);
    // The walk above accepted every record; walk the copy the same way for the pointers.
    uint8_t* at = data;
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t variable = 0;
        if (rule) rule(at, &variable);
        table[i] = at;
        at += fixedBytes + variable;
    }
    return table;
}

// A terminated 16-bit string from the cursor: its unit count without the terminator, or -1.
static int64_t MdlStringUnits(const MdlCursor& cursor) {
    const uint8_t* p = cursor.at;
    for (uint64_t units = 0; (units + 1) * 2 <= cursor.Left(); ++units, p += 2)
        if (!p[0] && !p[1]) return (int64_t)units;
    return -1;
}

const char16_t** IMdlLoadStrings(MdlCursor* cursor, uint32_t count) {
    MdlCursor walk = *cursor;
    uint64_t units = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int64_t n = MdlStringUnits(walk);
        if (n < 0) return nullptr;
        walk.Take((uint64_t)(n + 1) * 2);
        units += (uint64_t)n + 1;
    }
    const uint64_t tableBytes = Align8((uint64_t)count * sizeof(char16_t*));
    if (tableBytes + units * 2 > MDL_MAX_BLOCK_BYTES) return nullptr;
    uint8_t* block = (uint8_t*)MEM_ALLOC(tableBytes + units * 2 + 1);
    const char16_t** table = (const char16_t**)block;
    char16_t* out = (char16_t*)(block + tableBytes);
    for (uint32_t i = 0; i < count; ++i) {
        table[i] = out;
        const int64_t n = MdlStringUnits(*cursor);
        const uint8_t* p = cursor->Take((uint64_t)(n + 1) * 2);
        for (int64_t k = 0; k <= n; ++k) *out++ = (char16_t)ByteLoadLe16(p + 2 * k);
    }
    return table;
}

const char16_t** IMdlLoadStringList(HRiff riff, uint32_t chunkId, uint32_t* count) {
    *count = 0;
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)RiffChunkLock(riff, chunkId, &bytes);
    if (!data) return nullptr;
    MdlCursor cursor = {data, data + bytes};
    const char16_t** table = nullptr;
    if (const uint8_t* n = cursor.Take(4); n && ByteLoadLe32(n)) {
        table = IMdlLoadStrings(&cursor, ByteLoadLe32(n));
        if (table) *count = ByteLoadLe32(n);
    }
    RiffChunkUnlock(riff, chunkId);
    return table;
}

bool IMdlLoadTimesValid(const uint8_t* times, uint32_t n, uint32_t stride) {
    if (n == 0) return true;
    if (n == 1) return false;  // a track is sampled between two keys at least
    for (uint32_t i = 1; i < n; ++i)
        if ((int32_t)ByteLoadLe32(times + (size_t)i * stride) <= (int32_t)ByteLoadLe32(times + (size_t)(i - 1) * stride))
            return false;
    return true;
}

bool IMdlLoadFloatsValid(const uint8_t* p, uint64_t count, uint32_t floats, uint64_t stride, float limit) {
    for (uint64_t i = 0; i < count; ++i)
        for (uint32_t k = 0; k < floats; ++k) {
            const float v = ByteLoadLeF32(p + i * stride + 4 * k);
            if (!(v >= -limit && v <= limit)) return false;  // NaN fails too
        }
    return true;
}

bool IMdlLoadTicks(float seconds, int32_t* ticks) {
    const double t = (double)seconds * 100000.0;
    if (!(t > -2147483648.0 && t < 2147483648.0)) return false;
    *ticks = (int32_t)t;
    return true;
}

bool IMdlRangeValid(const uint8_t* p, bool positive) {
    const float lo = IMdlF32(p), hi = IMdlF32(p + 4);
    if (!(lo <= hi)) return false;
    return !positive || lo > 0;
}

void* CMdlPack::Take(uint64_t bytes) {
    const uint64_t at = Align8(m_used);
    m_used = at + bytes;
    return m_block ? m_block + at : nullptr;
}

bool CMdlPack::Allocate() {
    ASSERT(!m_block);
    if (m_used > MDL_MAX_BLOCK_BYTES) return false;
    m_block = (uint8_t*)MEM_ALLOC_ZERO(m_used ? m_used : 1);
    m_used = 0;
    return true;
}
