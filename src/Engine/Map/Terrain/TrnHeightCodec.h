// The stored heights of a Terrain chunk: per 32 x 32 chunk tile, 64 blocks of 4 x 4 integer
// coefficients of a two-level transform, the first of each block a fixed-width offset, the
// others in a per-chunk canonical Huffman code with an escape for large values. Only
// decoding exists here. No shared state: any thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

struct TrnBitStore;

// Appends dims[0] x dims[1] floats (little-endian, tile order) to out and moves the cursor
// past the stream, padded to a byte. False at the first chunk that runs out of input or
// whose code table is invalid; out then holds a partial append. Dims must be multiples of
// 32 ("dims.x % CHUNK_SIZE == 0").
bool TrnHeightDecode(const uint32_t dims[2], const uint8_t*& cursor, const uint8_t* end, Array<uint8_t>* out);

// One chunk tile of 32 x 32 heights, row-major.
bool TrnHeightDecodeChunk(TrnBitStore* reader, int32_t tile[32 * 32]);

// --- The canonical Huffman code ------------------------------------------------------------

constexpr uint32_t TRN_HEIGHT_ALPHABET = 1024;
constexpr uint32_t TRN_HEIGHT_MAX_LENGTH = 18;
constexpr uint32_t TRN_HEIGHT_ESCAPE = 1023;
constexpr uint32_t TRN_HUFFMAN_FAST_BITS = 8;

// Code lengths: counts[L] codes of length L, and the symbols in code order.
struct TrnHuffman {
    uint32_t alphabet;
    uint32_t total;
    uint32_t maxLength;
    uint32_t counts[TRN_HEIGHT_MAX_LENGTH + 1];
    uint32_t* symbols;
};

struct TrnHuffmanFast {
    uint16_t symbol;
    uint8_t length;  // 0: not a code of 8 bits or less
};

struct TrnHuffmanTable {
    const TrnHuffman* lengths;
    int32_t firstIndex[TRN_HEIGHT_MAX_LENGTH + 1];
    int32_t firstCode[TRN_HEIGHT_MAX_LENGTH + 1];
    int32_t lastCode[TRN_HEIGHT_MAX_LENGTH + 1];  // -1: no code of that length
    TrnHuffmanFast fast[1u << TRN_HUFFMAN_FAST_BITS];
};

void TrnHuffmanInit(TrnHuffman* table, uint32_t alphabet, uint32_t maxLength);
// Reads the count width (fieldBits wide, stored less one), the counts and the symbols.
// False when the input runs out, or for a table no canonical code can have: a count width
// above 31, more symbols than the alphabet, a symbol named twice, or more codes of some
// length than that length leaves room for.
bool TrnHuffmanReadLengths(TrnHuffman* table, TrnBitStore* reader, uint32_t fieldBits);
void TrnHuffmanFreeLengths(TrnHuffman* table);
// Needs a table TrnHuffmanReadLengths accepted.
void TrnHuffmanBuildTable(TrnHuffmanTable* decode, const TrnHuffman* table);
// The next symbol; 0 when no code matches.
uint32_t TrnHuffmanDecode(const TrnHuffmanTable* decode, TrnBitStore* reader);
