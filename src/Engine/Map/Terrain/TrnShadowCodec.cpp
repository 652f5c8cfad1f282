// The shadow run code: per row, alternating runs starting with 0-bits, a byte 0-254 a run
// after which the value flips, 255 254 bits with the value kept.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnBitStore.h"
#include "Engine/Map/Terrain/TrnMap.h"

namespace {

constexpr uint32_t TRN_RUN_CONTINUE = 255;
constexpr uint32_t TRN_RUN_LONG = 254;  // what a continue byte stands for

// A bounded output: once a byte does not fit, full stays set and later bytes are dropped, so out
// holds a prefix of the code.
struct TrnRunOut {
    uint8_t* out;
    uint32_t capacity;
    uint32_t length;
    bool full;
};

void TrnShadowEmit(TrnRunOut* o, uint32_t byte) {
    if (o->length < o->capacity) o->out[o->length++] = (uint8_t)byte;
    else o->full = true;
}

void TrnShadowPutRun(TrnRunOut* o, uint32_t n) {
    ASSERT(n);
    // Leaves 1 to 254, so a run always ends in a byte that flips the value: 255 becomes 255, 1 and
    // 508 becomes 255, 254.
    while (n >= TRN_RUN_CONTINUE) {
        TrnShadowEmit(o, TRN_RUN_CONTINUE);
        n -= TRN_RUN_LONG;
    }
    if (n) TrnShadowEmit(o, n);
}

void TrnShadowEncodeRow(TrnRunOut* o, const uint8_t* row, uint32_t bits) {
    auto bit = [row](uint32_t i) { return (uint32_t)(row[i >> 3] >> (7 - (i & 7))) & 1; };
    if (!bits) return;
    uint32_t value = bit(0);
    // Decoding starts each row at 0, so a leading 1-bit needs an empty run to flip it: 11100000
    // becomes 0, 3, 5.
    if (value) TrnShadowEmit(o, 0);
    uint32_t run = 1;
    for (uint32_t i = 1; i < bits; ++i) {
        if (bit(i) == value) {
            ++run;
            continue;
        }
        TrnShadowPutRun(o, run);
        value ^= 1;
        run = 1;
    }
    TrnShadowPutRun(o, run);
}

// The cursor carries on from row to row while the value restarts at 0. Fails when the code ends
// early or a run passes the row's end.
bool TrnShadowDecodeRow(const uint8_t*& cursor, const uint8_t* end, uint32_t bits, TrnBitWriter* writer) {
    uint32_t sum = 0, value = 0;
    while (sum < bits && cursor < end) {
        uint32_t v = *cursor++;
        uint32_t n = v == TRN_RUN_CONTINUE ? TRN_RUN_LONG : v;
        uint32_t runValue = value;
        if (v != TRN_RUN_CONTINUE) value ^= 1;
        sum += n;
        // The writer drops what does not fit the row; an overshoot fails below.
        if (sum > bits) break;
        // Pieces of at most 31 bits keep the shift below in range: 254 becomes eight writes of 31
        // and one of 6.
        for (; n > 30; n -= 31) TrnBitWriterPut(writer, 31, runValue ? 0x7FFFFFFFu : 0);
        if (n) TrnBitWriterPut(writer, n, runValue ? (1u << n) - 1 : 0);
    }
    return sum == bits;
}

}  // namespace

bool TrnShadowEncode(const uint8_t* map, uint32_t bitsPerRow, uint32_t stride, uint32_t rows, uint32_t capacity,
                     uint8_t* out, uint32_t* outLength) {
    TrnRunOut o = {out, capacity, 0, false};
    for (uint32_t y = 0; y < rows; ++y) TrnShadowEncodeRow(&o, map + (size_t)y * stride, bitsPerRow);
    *outLength = o.length;
    // When the buffer was too small, *outLength is the bytes stored, not the size needed.
    return !o.full;
}

// Code left over after the last row is not an error. On false, earlier rows are decoded and later
// ones untouched.
bool TrnShadowDecode(uint32_t codeLength, const uint8_t* code, uint8_t* map, uint32_t bitsPerRow, uint32_t stride,
                     uint32_t rows) {
    const uint8_t* cursor = code;
    const uint8_t* end = code + codeLength;
    const uint32_t rowBytes = (bitsPerRow + 7) / 8;
    ASSERT(rowBytes <= stride);
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* row = map + (size_t)y * stride;
        std::memset(row, 0, rowBytes);
        TrnBitWriter writer;
        TrnBitWriterInit(&writer, row, row + rowBytes);
        if (!TrnShadowDecodeRow(cursor, end, bitsPerRow, &writer)) return false;
        TrnBitWriterFlush(&writer);
    }
    return true;
}
