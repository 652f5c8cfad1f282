/*
 * Decodes a bit stream of terrain heights into little-endian floats, one 32 x 32 chunk after
 * another. Each chunk brings two value ranges and its own Huffman table, followed by 64 blocks of
 * 4 x 4 coefficients that an integer transform turns into heights. One bit reader runs through all
 * the chunks, so each must be consumed exactly for the next to start in the right place. Table
 * checks come before table building, which relies on them, and a failure at any level ends the
 * whole decode with false.
 */
#include "Engine/Map/Terrain/TrnHeightCodec.h"

#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Map/Terrain/TrnBitStore.h"

namespace {

constexpr uint32_t TRN_TILE = 32;
constexpr uint32_t TRN_TILE_BLOCKS = TRN_TILE / 4;
// A chunk's smallest coding: its two 20-bit ranges, whole bytes after them.
constexpr uint64_t CHUNK_HEADER_BYTES_MIN = 5;
// Symbols are unsigned, so a coefficient is its symbol less 512: symbol 515 means 3.
constexpr int32_t TRN_COEFF_BIAS = 512;

int32_t TrnSigned16(uint32_t v) { return (int32_t)(int16_t)(uint16_t)v; }

// A value is base plus an unsigned field of width bits: base -100 and width 5 cover -100 to -69.
struct TrnRange {
    int32_t base;
    uint32_t width;  // 1 to 16
};

bool TrnHeightDecodeBlock(TrnBitStore* reader, const TrnRange& dc, const TrnRange& escape,
                          const TrnHuffmanTable* decode, int32_t* out) {
    int32_t c[16];
    if (!TrnBitStoreHasBits(reader)) return false;
    // The first coefficient sets the block's level and always uses the dc range; the other 15 are
    // Huffman symbols or, after an escape symbol, raw fields. All are read before out is touched,
    // so a failed block writes nothing.
    c[0] = (int32_t)TrnBitStoreRead(reader, dc.width) + dc.base;
    for (uint32_t i = 1; i < 16; ++i) {
        if (!TrnBitStoreHasBits(reader)) return false;
        uint32_t s = TrnHuffmanDecode(decode, reader);
        c[i] = s == TRN_HEIGHT_ESCAPE ? (int32_t)TrnBitStoreRead(reader, escape.width) + escape.base
                                      : (int32_t)s - TRN_COEFF_BIAS;
    }
    int32_t t[16];
    // Undoes a two-level difference transform, first down the columns, then along the rows. The
    // first input is the mean, the second splits the two pairs, the third and fourth split within
    // each pair: 10, 2, 1, 3 become 7, 9, 9, 15. There is no division, hence no rounding, and a
    // block with only c[0] set comes out flat.
    for (uint32_t k = 0; k < 4; ++k) {
        int32_t a0 = c[k], a1 = c[4 + k], a2 = c[8 + k], a3 = c[12 + k];
        t[k] = a0 - a1 - a2;
        t[4 + k] = a0 - a1 + a2;
        t[8 + k] = a0 + a1 - a3;
        t[12 + k] = a0 + a1 + a3;
    }
    for (uint32_t j = 0; j < 4; ++j) {
        int32_t b0 = t[4 * j], b1 = t[4 * j + 1], b2 = t[4 * j + 2], b3 = t[4 * j + 3];
        int32_t* row = out + (size_t)j * TRN_TILE;
        row[0] = b0 - b1 - b2;
        row[1] = b0 - b1 + b2;
        row[2] = b0 + b1 - b3;
        row[3] = b0 + b1 + b3;
    }
    return true;
}

}  // namespace

void TrnHuffmanInit(TrnHuffman* table, uint32_t alphabet, uint32_t maxLength) {
    ASSERT(maxLength <= TRN_HEIGHT_MAX_LENGTH);
    ASSERT(alphabet >= 2);
    table->alphabet = alphabet;
    table->total = 0;
    table->maxLength = maxLength;
    std::memset(table->counts, 0, sizeof(table->counts));
    // TrnHuffmanReadLengths frees this pointer first, so it must be set before the first read.
    table->symbols = nullptr;
}

// Reads the number of codes of each length, then the symbols in code order. On success the table
// owns the symbols until TrnHuffmanFreeLengths; on failure the pointer is null.
bool TrnHuffmanReadLengths(TrnHuffman* table, TrnBitStore* reader, uint32_t fieldBits) {
    TrnHuffmanFreeLengths(table);
    uint32_t width = TrnBitStoreRead(reader, fieldBits) + 1;
    // Wider counts could only be read 32 bits or more at a time, and name more codes than
    // any alphabet here has.
    if (width > 31) return false;
    uint64_t total = 0, room = 1;
    for (uint32_t length = 1; length <= table->maxLength; ++length) {
        table->counts[length] = TrnBitStoreRead(reader, width);
        total += table->counts[length];
        // Kraft: the codes of this length must fit what the shorter ones leave. An
        // over-subscribed table would fill the fast table past its end.
        room = room * 2;
        // With one code of length 1, one of the two places is left and doubles to 2, so three
        // codes of length 2 are refused.
        if (table->counts[length] > room) return false;
        room -= table->counts[length];
    }
    if (!TrnBitStoreHasBits(reader)) return false;
    if (total > table->alphabet) return false;
    table->total = (uint32_t)total;
    // Enough bits for the greatest symbol, which can still name symbols beyond the alphabet: 1000
    // symbols take 10 bits, and those reach 1023. Such symbols and repeated ones are refused
    // below.
    uint32_t symbolBits = MathHighBitPos(table->alphabet - 1) + 1;
    table->symbols = (uint32_t*)MEM_ALLOC((total ? total : 1) * sizeof(uint32_t));
    uint8_t seen[TRN_HEIGHT_ALPHABET] = {};
    ASSERT(table->alphabet <= TRN_HEIGHT_ALPHABET);
    for (uint32_t i = 0; i < total; ++i) {
        uint32_t symbol = TrnBitStoreRead(reader, symbolBits);
        if (symbol >= table->alphabet || seen[symbol]) {
            TrnHuffmanFreeLengths(table);
            return false;
        }
        seen[symbol] = 1;
        table->symbols[i] = symbol;
    }
    return true;
}

void TrnHuffmanFreeLengths(TrnHuffman* table) {
    MemFree(table->symbols);
    table->symbols = nullptr;
}

void TrnHuffmanBuildTable(TrnHuffmanTable* decode, const TrnHuffman* table) {
    // Only the pointer is kept, so the lengths table must outlive the decode table.
    decode->lengths = table;
    std::memset(decode->fast, 0, sizeof(decode->fast));
    int32_t code = 0;
    int32_t r = 0;
    for (uint32_t length = 1; length <= table->maxLength; ++length) {
        uint32_t count = table->counts[length];
        if (count) {
            decode->firstIndex[length] = r;
            decode->firstCode[length] = code;
            decode->lastCode[length] = code + (int32_t)count - 1;
        } else {
            decode->firstIndex[length] = r;
            decode->firstCode[length] = code;
            // Marks a length without codes; TrnHuffmanDecode skips it.
            decode->lastCode[length] = -1;
        }
        if (length <= TRN_HUFFMAN_FAST_BITS) {
            // A short code fills each entry that begins with it, whatever bits follow. With two
            // bits to spare, code 5 fills entries 20 to 23. Entries left at length 0 send the
            // decoder to the longer codes.
            uint32_t span = 1u << (TRN_HUFFMAN_FAST_BITS - length);
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t first = (uint32_t)(code + (int32_t)i) * span;
                ASSERT(first + span <= arrsize(decode->fast));  // the lengths were checked
                for (uint32_t e = first; e < first + span; ++e)
                    decode->fast[e] = {(uint16_t)table->symbols[r + i], (uint8_t)length};
            }
        }
        // Codes are canonical: the next length continues after the last code with a 0 bit
        // appended. One code of length 1 is 0, so length 2 starts at (0 + 1) * 2, binary 10.
        code = (code + (int32_t)count) * 2;
        r += (int32_t)count;
    }
    for (uint32_t length = table->maxLength + 1; length <= TRN_HEIGHT_MAX_LENGTH; ++length)
        decode->lastCode[length] = -1;
}

uint32_t TrnHuffmanDecode(const TrnHuffmanTable* decode, TrnBitStore* reader) {
    uint32_t v = TrnBitStorePeek(reader, TRN_HUFFMAN_FAST_BITS);
    const TrnHuffmanFast& fast = decode->fast[v];
    if (fast.length) {
        TrnBitStoreSkip(reader, fast.length);
        return fast.symbol;
    }
    // Longer codes: one look at the window, one comparison per extra bit; without a match
    // the code's longest length is consumed, as reading bit by bit would.
    const TrnHuffman* table = decode->lengths;
    const uint32_t max = table->maxLength;
    const uint32_t window = TrnBitStorePeek(reader, max);
    for (uint32_t length = TRN_HUFFMAN_FAST_BITS + 1; length <= max; ++length) {
        // The top bits of the window are the candidate code. Comparing with the last code is
        // enough, because a value below the first code of this length would begin with a shorter
        // code and have matched already.
        int32_t code = (int32_t)(window >> (max - length));
        if (decode->lastCode[length] != -1 && code <= decode->lastCode[length]) {
            TrnBitStoreSkip(reader, length);
            int32_t index = decode->firstIndex[length] + code - decode->firstCode[length];
            return index >= 0 && (uint32_t)index < table->total ? table->symbols[index] : 0;
        }
    }
    TrnBitStoreSkip(reader, max > TRN_HUFFMAN_FAST_BITS ? max : TRN_HUFFMAN_FAST_BITS);
    return 0;
}

bool TrnHeightDecodeChunk(TrnBitStore* reader, int32_t tile[32 * 32]) {
    TrnRange dc, escape;
    dc.base = TrnSigned16(TrnBitStorePeek(reader, 16));
    TrnBitStoreSkip(reader, 16);
    dc.width = TrnBitStoreRead(reader, 4) + 1;
    escape.base = TrnSigned16(TrnBitStorePeek(reader, 16));
    TrnBitStoreSkip(reader, 16);
    escape.width = TrnBitStoreRead(reader, 4) + 1;
    // The two ranges fill 2 * (16 + 4) = 40 bits; the Huffman table starts on a whole byte.
    TrnBitStoreAlign(reader);
    TrnHuffman lengths;
    TrnHuffmanInit(&lengths, TRN_HEIGHT_ALPHABET, TRN_HEIGHT_MAX_LENGTH);
    if (!TrnHuffmanReadLengths(&lengths, reader, 8)) {
        TrnHuffmanFreeLengths(&lengths);
        return false;
    }
    TrnHuffmanTable* decode = (TrnHuffmanTable*)MEM_ALLOC(sizeof(TrnHuffmanTable));
    TrnHuffmanBuildTable(decode, &lengths);
    bool ok = true;
    for (uint32_t by = 0; ok && by < TRN_TILE_BLOCKS; ++by)
        for (uint32_t bx = 0; ok && bx < TRN_TILE_BLOCKS; ++bx)
            ok = TrnHeightDecodeBlock(reader, dc, escape, decode, tile + (size_t)(4 * by) * TRN_TILE + 4 * bx);
    TrnBitStoreAlign(reader);
    MemFree(decode);
    TrnHuffmanFreeLengths(&lengths);
    return ok;
}

// The cursor moves only on success. After a failure, out keeps the chunks appended before the bad
// one.
bool TrnHeightDecode(const uint32_t dims[2], const uint8_t*& cursor, const uint8_t* end, Array<uint8_t>* out) {
    ASSERT_TEXT(dims[0] % TRN_TILE == 0, "dims.x % CHUNK_SIZE == 0");
    ASSERT_TEXT(dims[1] % TRN_TILE == 0, "dims.y % CHUNK_SIZE == 0");
    uint64_t chunks = (uint64_t)(dims[0] / TRN_TILE) * (dims[1] / TRN_TILE);
    uint64_t available = (uint64_t)(end - cursor);
    ASSERT(available <= UINT32_MAX);
    TrnBitStore reader;
    TrnBitStoreInit(&reader, cursor, (uint32_t)available);
    // The whole output is reserved once, so the decode never copies what it wrote; but a
    // chunk takes at least its 40-bit header, so no more chunks are reserved than the stream
    // can hold: damaged dimensions over a short stream never reserve their full size.
    uint64_t fit = available / CHUNK_HEADER_BYTES_MIN;
    // A 50-byte stream can hold at most 10 chunks, so at most 10 * 4096 bytes are reserved
    // whatever the dimensions say.
    uint64_t reserved = (chunks < fit ? chunks : fit) * TRN_TILE * TRN_TILE * sizeof(float);
    // A size beyond 32 bits skips the reservation, leaving the growth to AddRaw.
    if (reserved && reserved <= UINT32_MAX - out->Count()) out->Reserve((uint32_t)reserved);
    int32_t tile[TRN_TILE * TRN_TILE];
    for (uint64_t i = 0; i < chunks; ++i) {
        if (!TrnHeightDecodeChunk(&reader, tile)) return false;
        uint8_t* dest = out->AddRaw(TRN_TILE * TRN_TILE * sizeof(float));
        for (uint32_t k = 0; k < TRN_TILE * TRN_TILE; ++k) {
            float h = (float)tile[k];
            uint32_t bits;
            // The float's bits are stored through an integer, which fixes the byte order whatever
            // the host's is.
            std::memcpy(&bits, &h, sizeof(bits));
            ByteStoreLe32(dest + 4 * k, bits);
        }
    }
    TrnBitStoreAlign(&reader);
    // Counted after the align, so the cursor lands on the first whole byte behind the heights.
    cursor += TrnBitStoreConsumedBytes(&reader);
    return true;
}
