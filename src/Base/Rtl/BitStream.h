// Bit streams: fields of 0 to 32 bits packed least significant bit first into bytes, for
// the preferences file and the template codes. A reader takes bytes from a range it does
// not own; a writer appends whole bytes to a growable byte array it does not own. Each
// object is used by one thread at a time.
#pragma once

#include <cstdint>

template <typename T>
class Array;

struct BitReader;
struct BitWriter;

// --- Reading -----------------------------------------------------------------------------

void BitReaderClear(BitReader* reader);  // every field 0, no source
// Reads the array's bytes from the first; the array must not change while it is read.
void BitReaderInitArray(BitReader* reader, const Array<uint8_t>& byteArray);
void BitReaderInitBytes(BitReader* reader, const void* data, uint32_t bytes);
// The next bitCount bits (0 to 32; more is fatal: "bitCount <= 32"). Past the end the
// missing high bits read as 0 and m_overrun is set; a read of 0 bits never sets it.
uint32_t BitReaderRead(BitReader* reader, uint32_t bitCount);
// Source bytes taken into the rack so far.
uint32_t BitReaderBytesRead(const BitReader* reader);
// True when no bit is left, neither in the rack nor in the source.
bool BitReaderAtEnd(const BitReader* reader);

// --- Writing -----------------------------------------------------------------------------

void BitWriterClear(BitWriter* writer);  // empty rack, no target
void BitWriterInit(BitWriter* writer, Array<uint8_t>* targetArray);
// Appends the low bitCount bits (0 to 32) of value. Fatal: bits set above bitCount
// ("!(value & ~MathBitMaskCreate(bitCount))") or no target ("m_targetArray").
void BitWriterWrite(BitWriter* writer, uint32_t bitCount, uint32_t value);
// Appends the last partial byte, its high bits 0; nothing when no bit waits.
void BitWriterFlush(BitWriter* writer);

// --- Records -----------------------------------------------------------------------------

struct BitReader {
    uint32_t m_overrun;       // set once a read asked for more bits than remained
    uint32_t m_rackBitCount;  // bits held in the rack
    uint64_t m_rackData;      // the next bit in bit 0
    const uint8_t* m_cursor;
    const uint8_t* m_start;
    const uint8_t* m_end;
};

struct BitWriter {
    uint32_t m_rackBitCount;  // below 8 between calls
    uint64_t m_rackData;      // the oldest waiting bit in bit 0
    Array<uint8_t>* m_targetArray;
};
