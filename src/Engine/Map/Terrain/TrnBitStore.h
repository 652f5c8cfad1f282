// Bit readers and writers over byte ranges, most significant bit first: what the stored
// Terrain chunk, its height code and its shadow run code are read and written with. No
// state beyond the object: any thread.
#pragma once

#include <cstdint>

// Reads never pass `end`: bits past it read as 0 and leave the window empty, so a cut
// stream shows as a window without valid bits rather than as a read out of bounds.
struct TrnBitStore {
    const uint8_t* start;
    const uint8_t* end;
    const uint8_t* cursor;  // the next byte to load
    uint64_t bits;          // the window and the look-ahead, left-aligned
    uint32_t valid;         // how many of them are valid
};

void TrnBitStoreInit(TrnBitStore* reader, const void* bytes, uint32_t length);
// Drops n bits (n below 32, "bitCount < 8 * sizeof(dword)"); past the end the window
// simply empties.
void TrnBitStoreSkip(TrnBitStore* reader, uint32_t n);
// The next n bits (1 to 31; fatal: "bitCount", "bitCount < 8 * sizeof(dword)") as an
// unsigned number, consumed. Peek leaves them (n up to 32).
uint32_t TrnBitStoreRead(TrnBitStore* reader, uint32_t n);
inline uint32_t TrnBitStorePeek(const TrnBitStore* reader, uint32_t n) {
    return n ? (uint32_t)(reader->bits >> (64 - n)) : 0;
}
// True while the window holds a valid bit.
inline bool TrnBitStoreHasBits(const TrnBitStore* reader) { return reader->valid != 0; }
// Skips to the next byte boundary (nothing when the window is empty).
void TrnBitStoreAlign(TrnBitStore* reader);
// Bits taken so far; a sub-chunk read with the reader moves its cursor by the bytes they
// cover.
uint64_t TrnBitStoreConsumed(const TrnBitStore* reader);
inline uint32_t TrnBitStoreConsumedBytes(const TrnBitStore* reader) {
    return (uint32_t)((TrnBitStoreConsumed(reader) + 7) / 8);
}

// Writes whole bytes into [start, end): bits that find no room are dropped, so a caller
// bounds what it writes itself (the shadow decoder checks its run sums against the row).
struct TrnBitWriter {
    uint8_t* start;
    uint8_t* end;
    uint8_t* cursor;
    uint32_t freeBits;  // 32 at the start
    uint32_t acc;       // bits left-aligned
};

void TrnBitWriterInit(TrnBitWriter* writer, uint8_t* start, uint8_t* end);
// n below 32 ("bitCount < 8 * sizeof(dword)"), value below 2^n ("!(value & ~((1 <<
// bitCount) - 1))").
void TrnBitWriterPut(TrnBitWriter* writer, uint32_t n, uint32_t value);
// Writes the pending bits' bytes while room remains.
void TrnBitWriterFlush(TrnBitWriter* writer);
