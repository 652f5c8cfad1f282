/*
 * Implements a bit reader and a bit writer, each working through a small left-aligned register.
 * The reader tops up its 64-bit window after every skip, so peeks need no bounds check. The writer
 * gathers 32 bits before it stores four bytes, so a final flush is needed to get the rest out.
 */
#include "Engine/Map/Terrain/TrnBitStore.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"

namespace {

// Keeps at least 57 valid bits while bytes remain, so any read of up to 32 bits is served
// from the buffer.
void TrnBitStoreFill(TrnBitStore* reader) {
    if (reader->valid <= 56 && reader->end - reader->cursor >= 8) {
        // Whole bytes only: what does not fit stays for the next fill.
        const uint32_t take = (64 - reader->valid) / 8;
        // With 13 valid bits, take is 51 / 8 = 6: the mask keeps the top 48 bits, the shift places
        // them behind the 13, and valid becomes 61.
        const uint64_t next = ByteLoadBe64(reader->cursor) & ~0ull << (64 - 8 * take);
        reader->bits |= next >> reader->valid;
        reader->valid += 8 * take;
        reader->cursor += take;
        return;
    }
    // Near the end, where fewer than 8 bytes are left to load, single bytes are taken so that
    // nothing past the end is touched.
    while (reader->valid <= 56 && reader->cursor < reader->end) {
        reader->bits |= (uint64_t)*reader->cursor++ << (56 - reader->valid);
        reader->valid += 8;
    }
}

}  // namespace

void TrnBitStoreInit(TrnBitStore* reader, const void* bytes, uint32_t length) {
    reader->start = (const uint8_t*)bytes;
    reader->end = reader->start + length;
    reader->cursor = reader->start;
    reader->bits = 0;
    reader->valid = 0;
    TrnBitStoreFill(reader);
}

void TrnBitStoreSkip(TrnBitStore* reader, uint32_t n) {
    ASSERT_TEXT(n < 32, "bitCount < 8 * sizeof(dword)");
    reader->bits <<= n;
    reader->valid = reader->valid > n ? reader->valid - n : 0;
    TrnBitStoreFill(reader);
}

uint32_t TrnBitStoreRead(TrnBitStore* reader, uint32_t n) {
    ASSERT_TEXT(n, "bitCount");
    ASSERT_TEXT(n < 32, "bitCount < 8 * sizeof(dword)");
    uint32_t value = TrnBitStorePeek(reader, n);
    TrnBitStoreSkip(reader, n);
    return value;
}

void TrnBitStoreAlign(TrnBitStore* reader) {
    // Only whole bytes are loaded, so valid % 8 is the distance to the next boundary: after 3 of
    // 64 bits, 61 % 8 = 5 are skipped.
    if (reader->valid) TrnBitStoreSkip(reader, reader->valid % 8);
}

uint64_t TrnBitStoreConsumed(const TrnBitStore* reader) {
    // Bits loaded less bits still unread: 8 bytes loaded with 61 valid make 3.
    return 8ull * (uint64_t)(reader->cursor - reader->start) - reader->valid;
}

void TrnBitWriterInit(TrnBitWriter* writer, uint8_t* start, uint8_t* end) {
    writer->start = start;
    writer->end = end;
    writer->cursor = start;
    writer->freeBits = 32;
    writer->acc = 0;
}

void TrnBitWriterPut(TrnBitWriter* writer, uint32_t n, uint32_t value) {
    ASSERT_TEXT(n < 32, "bitCount < 8 * sizeof(dword)");
    ASSERT_TEXT(!(value & ~((1u << n) - 1)), "!(value & ~((1 << bitCount) - 1))");
    if (!n) return;
    if (n <= writer->freeBits) {
        writer->acc |= (uint32_t)((uint64_t)value << (writer->freeBits - n));
        writer->freeBits -= n;
        return;
    }
    // The value straddles two words. With 4 free bits and n = 10, the top 4 bits complete the
    // word, four bytes go out high byte first, and the other 6 start the next word with 26 free.
    uint32_t rest = n - writer->freeBits;
    writer->acc |= value >> rest;
    for (uint32_t i = 0; i < 4 && writer->cursor < writer->end; ++i) *writer->cursor++ = (uint8_t)(writer->acc >> (24 - 8 * i));
    writer->acc = (uint32_t)((uint64_t)value << (32 - rest));
    writer->freeBits = 32 - rest;
}

void TrnBitWriterFlush(TrnBitWriter* writer) {
    // The last byte is padded with zero bits. Ten pending bits take two bytes and move freeBits
    // from 22 to 38, so start again with TrnBitWriterInit before more puts.
    while (writer->freeBits < 32 && writer->cursor < writer->end) {
        *writer->cursor++ = (uint8_t)(writer->acc >> 24);
        writer->acc <<= 8;
        writer->freeBits += 8;
    }
}
