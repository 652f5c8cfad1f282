/*
 * Moves bit fields through a 64-bit rack. The reader fills it bytewise from the source and takes
 * fields from its low end; the writer puts fields above the waiting bits and hands full bytes to
 * the target array. BitWriterFlush must follow the last write, or up to 7 bits stay behind in the
 * rack.
 */
#include "Base/Rtl/BitStream.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"

void BitReaderClear(BitReader* reader) { *reader = {}; }

void BitReaderInitArray(BitReader* reader, const Array<uint8_t>& byteArray) {
    BitReaderInitBytes(reader, byteArray.Ptr(), byteArray.Count());
}

void BitReaderInitBytes(BitReader* reader, const void* data, uint32_t bytes) {
    BitReaderClear(reader);
    reader->m_start = reader->m_cursor = (const uint8_t*)data;
    // Null data gives an empty range whatever bytes says.
    reader->m_end = reader->m_start + (data ? bytes : 0);
}

uint32_t BitReaderRead(BitReader* reader, uint32_t bitCount) {
    ASSERT(bitCount <= 32);
    BitReader& r = *reader;
    if (!r.m_rackBitCount && r.m_cursor == r.m_end) {
        if (bitCount) r.m_overrun = 1;
        return 0;
    }
    while (r.m_rackBitCount < bitCount) {
        if (r.m_cursor == r.m_end) {
            // The rack's bits above the held ones are 0, so the missing bits read as 0.
            r.m_overrun = 1;
            // Counting the missing bits as held lets the subtraction below end at 0 instead of
            // wrapping. With 3 bits left, a read of 8 returns those 3 under five zeros.
            r.m_rackBitCount = bitCount;
            break;
        }
        // The loop runs only while fewer than 32 bits are held, so the rack never exceeds 39.
        ASSERT_TEXT(r.m_rackBitCount + 8 <= 8 * sizeof(r.m_rackData), "m_rackBitCount + 8 <= 8 * sizeof(m_rackData)");
        r.m_rackData |= (uint64_t)*r.m_cursor++ << r.m_rackBitCount;
        r.m_rackBitCount += 8;
    }
    uint32_t value = (uint32_t)(r.m_rackData & MathBitMaskCreate(bitCount));
    r.m_rackData >>= bitCount;
    r.m_rackBitCount -= bitCount;
    return value;
}

// A byte counts once it enters the rack, even if partly unread: after a first read of 3 bits this
// returns 1.
uint32_t BitReaderBytesRead(const BitReader* reader) { return (uint32_t)(reader->m_cursor - reader->m_start); }

bool BitReaderAtEnd(const BitReader* reader) { return !reader->m_rackBitCount && reader->m_cursor == reader->m_end; }

void BitWriterClear(BitWriter* writer) { *writer = {}; }

void BitWriterInit(BitWriter* writer, Array<uint8_t>* targetArray) {
    BitWriterClear(writer);
    writer->m_targetArray = targetArray;
}

void BitWriterWrite(BitWriter* writer, uint32_t bitCount, uint32_t value) {
    BitWriter& w = *writer;
    ASSERT(!(value & ~MathBitMaskCreate(bitCount)));
    ASSERT_TEXT(w.m_targetArray, "m_targetArray");
    ASSERT_TEXT(w.m_rackBitCount + bitCount <= 8 * sizeof(w.m_rackData),
                "m_rackBitCount + bitCount <= 8 * sizeof(m_rackData)");
    w.m_rackData |= (uint64_t)value << w.m_rackBitCount;
    w.m_rackBitCount += bitCount;
    // 3 waiting bits plus a 12-bit field make 15: one byte goes out and 7 bits stay.
    for (; w.m_rackBitCount >= 8; w.m_rackBitCount -= 8, w.m_rackData >>= 8)
        w.m_targetArray->Add((uint8_t)w.m_rackData);
}

void BitWriterFlush(BitWriter* writer) {
    BitWriter& w = *writer;
    ASSERT_TEXT(w.m_targetArray, "m_targetArray");
    ASSERT_TEXT(w.m_rackBitCount < 8, "m_rackBitCount < 8");
    if (w.m_rackBitCount) w.m_targetArray->Add((uint8_t)w.m_rackData);
    w.m_rackData = 0;
    w.m_rackBitCount = 0;
}
