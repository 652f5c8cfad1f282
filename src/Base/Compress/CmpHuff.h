// The Huffman coder of the codec: builds prefix codes from symbol frequencies, writes their
// descriptions into the bit stream, reads them back and decodes symbols. The description
// format and the canonical code assignment are data format; how lengths are chosen only
// decides how well data compresses. Tables are per call; the code-length code is constant.
#pragma once

#include <cstdint>

#include "Base/Compress/CmpBits.h"

// One symbol's code on the writing side: the code right-aligned in bitCount bits. An unused
// symbol, and the single used symbol of a one-symbol alphabet, have {0, 0}.
struct CmpHuffCode {
    uint32_t bitCount;
    uint32_t value;
};

struct CmpHuffTable;

// Codes for the alphabet of `symbolCount` symbols (at most CMP_HUFF_MAX_SYMBOLS) from their
// frequencies; every entry of `codes` is set. With a bit stream the description is written.
// Returns the transmitted alphabet size: the highest used symbol plus 1, 0 when none is used.
uint32_t CmpHuffBuildCode(uint32_t symbolCount, const uint32_t* frequencies, CmpHuffCode* codes,
                          ICmp::CBitWriter* bitStream);

inline void CmpHuffWriteSymbol(ICmp::CBitWriter* bitStream, const CmpHuffCode& code) {
    bitStream->Write(code.value, code.bitCount);
}

// Reads a description for an alphabet of at most `symbolCount` symbols into `table`.
// Returns false when the description is corrupt: a larger alphabet, a run past its first
// symbol, or lengths that over-subscribe the code space. The stream is outside data, so
// nothing in it reaches an assertion.
//
// With `payloads` (one per symbol of the alphabet, bits 0 to 7 and 15 clear), the first
// table's entries carry a symbol's payload in place of the symbol, so that a decoder finds
// what a symbol means in one lookup. A payload with CMP_HUFF_PAYLOAD_FOLD set counts in
// bits 8 to 12 the extra bits that follow its code and holds in bits 16 to 31 a value they
// are added to. Its entries give as their length the code's and the extra bits' together,
// so both are consumed at once; where both fit the first table, the extra bits are taken
// in as well: such an entry's value has them added and its count is 0.
//
// The first table is as wide as the longest code, but at least `minHashBits` (up to
// HASH_BITS) wide: a decoder can then look up with a fixed width.
bool CmpHuffReadTable(ICmp::CBitReader* bitStream, uint32_t symbolCount, CmpHuffTable* table,
                      const uint32_t* payloads = nullptr, uint32_t minHashBits = 1);
constexpr uint32_t CMP_HUFF_PAYLOAD_FOLD = 0x4000;
constexpr uint32_t CMP_HUFF_PAYLOAD_EXTRA_SHIFT = 8;
constexpr uint32_t CMP_HUFF_PAYLOAD_EXTRA_MASK = 0x1F;

// Decodes one symbol from the window (the next 32 bits, first bit in bit 31). Returns its
// entry: the symbol in bits 16 to 31 and its code length, which the caller consumes, in
// bits 0 to 7; or CMP_HUFF_ENTRY_NONE for a bit pattern that belongs to no symbol (an
// incomplete or empty code, never written by the coder). A table read with payloads gives
// the payload in place of the symbol for codes of up to the table's hashBits.
inline uint32_t CmpHuffDecode(const CmpHuffTable& table, uint32_t window);
inline uint32_t CmpHuffEntrySymbol(uint32_t entry) { return entry >> 16; }
inline uint32_t CmpHuffEntryBits(uint32_t entry) { return entry & 0xFF; }

// --- Tables -------------------------------------------------------------------------------

constexpr uint32_t CMP_HUFF_MAX_SYMBOLS = 314;  // the largest alphabet: method 1's literal/length
constexpr uint32_t CMP_HUFF_MAX_BITS = 31;      // code lengths are 0 to 31
constexpr uint32_t MAX_POSSIBLE_BITS = 48;      // tree depths before limiting stay below it

// Codes of up to `hashBits` bits are found with one lookup in the first table; longer ones
// by the thresholds of their lengths. The first table is as wide as the longest code, up to
// HASH_BITS: eleven bits hold nearly every literal and distance code, and often a length's
// or a distance's extra bits too, while a code of short codes keeps its table small.
constexpr uint32_t HASH_BITS = 11;
constexpr uint32_t HASH_SIZE = 1u << HASH_BITS;

// A first-table entry: code length in bits 0 to 7, bits 8 to 15 clear, the symbol (or its
// payload) above; or CMP_HUFF_ENTRY_LONG when the code is longer than hashBits or the
// pattern is unused. A payload may use bits 8 to 14 for marks of its own.
constexpr uint32_t CMP_HUFF_ENTRY_LONG = 0x00008000;
constexpr uint32_t CMP_HUFF_ENTRY_NONE = 0xFFFFFFFF;  // what a decode of an unused pattern gives

struct CmpHuffTable {
    uint32_t hash[HASH_SIZE];  // the first 1 << hashBits entries are used
    uint32_t hashBits;         // 1 to HASH_BITS
    // Lengths above HASH_BITS that have codes, in increasing order. The codes are read
    // complemented, which turns them into canonical codes counting up from 0: a complemented
    // window below `limit` (that length's last code + 1, at the top of 32 bits) has a code of
    // that length, namely symbols[index + (complemented window >> (32 - length)) - first].
    struct Long {
        uint64_t limit;
        uint32_t first;
        uint16_t index;
        uint16_t length;
    } longCodes[CMP_HUFF_MAX_BITS];
    uint32_t longCount;
    uint16_t symbols[CMP_HUFF_MAX_SYMBOLS];  // used symbols by code length, then symbol
};

uint32_t CmpHuffDecodeLong(const CmpHuffTable& table, uint32_t window);

inline uint32_t CmpHuffDecode(const CmpHuffTable& table, uint32_t window) {
    uint32_t entry = table.hash[window >> (32 - table.hashBits)];
    return entry == CMP_HUFF_ENTRY_LONG ? CmpHuffDecodeLong(table, window) : entry;
}
