#include "Base/Compress/CmpHuff.h"

#include <algorithm>
#include <cstring>

using ICmp::CBitReader;
using ICmp::CBitWriter;

namespace {

// Code lengths of the code-length code, by run (rows) and by the length a run carries
// (columns). Data format: every table description is written with these codes.
constexpr uint8_t LENGTH_CODE_BITS[8][32] = {
    {4,  10, 10, 7,  6,  6,  5,  4,  3,  3,  3,  4,  4,  7,  11, 15,
     15, 15, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {6,  16, 13, 9,  8,  7,  7,  7,  6,  5,  5,  6,  6,  10, 13, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {6,  16, 16, 10, 10, 10, 9,  8,  7,  7,  6,  8,  8,  11, 14, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {9,  16, 16, 9,  11, 10, 10, 9,  9,  8,  8,  11, 11, 14, 16, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {10, 16, 16, 12, 11, 11, 12, 10, 9,  9,  10, 11, 13, 15, 16, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {9,  16, 16, 16, 11, 11, 12, 12, 10, 10, 11, 15, 15, 16, 16, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {10, 16, 16, 16, 13, 16, 14, 12, 11, 10, 12, 16, 15, 16, 16, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
    {5,  16, 16, 16, 13, 11, 13, 12, 9,  10, 15, 16, 14, 16, 16, 16,
     16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16},
};
constexpr uint32_t LENGTH_CODE_SYMBOLS = 256;
constexpr uint32_t LENGTH_CODE_MAX_RUN = 8;

// The first code of every length when codes count up from 0, shortest lengths first and
// lower symbols first within a length; the stored codes are their complements within the
// length, so the lowest symbol of the shortest length is all ones. False when the lengths
// ask for more codes than there are.
constexpr bool CmpHuffFirstCodes(const uint32_t* lengthCount, uint32_t* first) {
    int64_t left = 1;
    uint32_t code = 0;
    first[0] = 0;
    for (uint32_t bits = 1; bits <= CMP_HUFF_MAX_BITS; ++bits) {
        left = 2 * left - lengthCount[bits];
        if (left < 0) return false;
        code = (code + (bits > 1 ? lengthCount[bits - 1] : 0)) << 1;
        first[bits] = code;
    }
    return true;
}

constexpr uint32_t CmpHuffMask(uint32_t bits) { return (uint32_t)((1ull << bits) - 1); }

// Canonical codes from lengths: within a length, the lowest symbol gets the highest code.
constexpr bool CmpHuffAssignCodes(const uint8_t* lengths, uint32_t symbolCount, CmpHuffCode* codes) {
    uint32_t lengthCount[CMP_HUFF_MAX_BITS + 1] = {};
    for (uint32_t s = 0; s < symbolCount; ++s) ++lengthCount[lengths[s]];
    lengthCount[0] = 0;
    uint32_t next[CMP_HUFF_MAX_BITS + 1] = {};
    if (!CmpHuffFirstCodes(lengthCount, next)) return false;
    for (uint32_t s = 0; s < symbolCount; ++s) {
        uint32_t bits = lengths[s];
        codes[s] = {bits, bits ? CmpHuffMask(bits) - next[bits]++ : 0};
    }
    return true;
}

// A first-table entry's value part: the symbol, or its payload.
constexpr uint32_t CmpHuffValue(const uint32_t* payloads, uint32_t symbol) {
    return payloads ? payloads[symbol] : symbol << 16;
}

// Extra bits a folding payload counts; 0 for any other.
constexpr uint32_t CmpHuffPayloadExtra(uint32_t value) {
    return value & CMP_HUFF_PAYLOAD_FOLD ? value >> CMP_HUFF_PAYLOAD_EXTRA_SHIFT & CMP_HUFF_PAYLOAD_EXTRA_MASK : 0;
}

// An entry of a code `bits` long: a folding payload's extra bits count in its length.
constexpr uint32_t CmpHuffEntryWithExtra(uint32_t value, uint32_t bits) { return value | (bits + CmpHuffPayloadExtra(value)); }

// The decode table of a code whose lengths are all used (a zero length is an unused
// symbol); lengthCount[bits] counts the symbols of each length.
constexpr bool CmpHuffFillTable(const uint8_t* lengths, uint32_t symbolCount, const uint32_t* lengthCount,
                                CmpHuffTable* table, const uint32_t* payloads, uint32_t minHashBits) {
    uint32_t first[CMP_HUFF_MAX_BITS + 1] = {};
    if (!CmpHuffFirstCodes(lengthCount, first)) return false;

    // Used symbols by length, then symbol; unused ones (length 0) after all of them, so
    // that placing a symbol takes no branch.
    uint32_t index[CMP_HUFF_MAX_BITS + 1] = {};
    uint32_t used = 0;
    for (uint32_t bits = 1; bits <= CMP_HUFF_MAX_BITS; ++bits) {
        index[bits] = used;
        used += lengthCount[bits];
    }
    uint32_t next[CMP_HUFF_MAX_BITS + 1] = {};
    for (uint32_t bits = 1; bits <= CMP_HUFF_MAX_BITS; ++bits) next[bits] = index[bits];
    next[0] = used;
    for (uint32_t s = 0; s < symbolCount; ++s) table->symbols[next[lengths[s]]++] = (uint16_t)s;

    // Complemented, the short codes count up from 0 in symbol-array order, so they fill the
    // first table from its top down without a gap; below them, patterns start a long code
    // or belong to no symbol at all. Every entry is written once.
    uint32_t longest = CMP_HUFF_MAX_BITS;
    while (longest > minHashBits && !lengthCount[longest]) --longest;
    const uint32_t hashBits = longest < HASH_BITS ? longest : HASH_BITS;
    table->hashBits = hashBits;
    uint32_t* fill = table->hash + (1u << hashBits);
    const uint16_t* symbol = table->symbols;
    for (uint32_t bits = 1; bits <= hashBits; ++bits) {
        const uint32_t span = 1u << (hashBits - bits);
        for (uint32_t i = 0; i < lengthCount[bits]; ++i) {
            const uint32_t entry = CmpHuffEntryWithExtra(CmpHuffValue(payloads, *symbol++), bits);
            fill -= span;
            const uint32_t extra = CmpHuffPayloadExtra(entry);
            if (extra && bits + extra <= hashBits) {
                // The pattern's bits after the code are the extra bits' value, first bit highest.
                const uint32_t shift = hashBits - bits - extra;
                const uint32_t folded = entry & ~(CMP_HUFF_PAYLOAD_EXTRA_MASK << CMP_HUFF_PAYLOAD_EXTRA_SHIFT);
                for (uint32_t j = 0; j < span; ++j) fill[j] = folded + ((j >> shift) << 16);
            } else {
                for (uint32_t j = 0; j < span; ++j) fill[j] = entry;
            }
        }
    }
    for (uint32_t* p = table->hash; p != fill; ++p) *p = CMP_HUFF_ENTRY_LONG;

    table->longCount = 0;
    for (uint32_t bits = hashBits + 1; bits <= CMP_HUFF_MAX_BITS; ++bits) {
        if (!lengthCount[bits]) continue;
        table->longCodes[table->longCount++] = {(uint64_t)(first[bits] + lengthCount[bits]) << (32 - bits), first[bits],
                                                (uint16_t)index[bits], (uint16_t)bits};
    }
    return true;
}

// The one used symbol of a code without bits: every pattern decodes to it, consuming none.
constexpr void CmpHuffFillSingle(uint32_t symbol, CmpHuffTable* table, const uint32_t* payloads, uint32_t hashBits) {
    const uint32_t entry = CmpHuffEntryWithExtra(CmpHuffValue(payloads, symbol), 0);
    table->hashBits = hashBits;
    for (uint32_t i = 0; i < 1u << hashBits; ++i) table->hash[i] = entry;
    table->longCount = 0;
}

// No used symbol at all: every pattern is corrupt.
constexpr void CmpHuffFillEmpty(CmpHuffTable* table, uint32_t hashBits) {
    table->hashBits = hashBits;
    for (uint32_t i = 0; i < 1u << hashBits; ++i) table->hash[i] = CMP_HUFF_ENTRY_LONG;
    table->longCount = 0;
}

struct CmpHuffLengthCode {
    CmpHuffCode codes[LENGTH_CODE_SYMBOLS];
    CmpHuffTable table;
    bool valid;
    constexpr CmpHuffLengthCode() : codes(), table(), valid() {
        uint8_t lengths[LENGTH_CODE_SYMBOLS] = {};
        uint32_t lengthCount[CMP_HUFF_MAX_BITS + 1] = {};
        for (uint32_t s = 0; s < LENGTH_CODE_SYMBOLS; ++s) {
            lengths[s] = LENGTH_CODE_BITS[s >> 5][s & 31];
            ++lengthCount[lengths[s]];
        }
        lengthCount[0] = 0;
        valid = CmpHuffAssignCodes(lengths, LENGTH_CODE_SYMBOLS, codes) &&
                CmpHuffFillTable(lengths, LENGTH_CODE_SYMBOLS, lengthCount, &table, nullptr, 1);
    }
};

constexpr CmpHuffLengthCode s_lengthCode;
static_assert(s_lengthCode.valid, "the code-length code fits its code space");

// Lengths from frequencies: a Huffman tree over the used symbols (`order`, most frequent
// first, ties by lower symbol), its depths limited to 31 bits, handed out in that order.
void CmpHuffLengths(const uint16_t* order, uint32_t usedCount, const uint32_t* frequencies, uint8_t* lengths) {
    // The tree is one list: leaves and sums are appended in non-decreasing frequency, so the
    // two oldest nodes not yet combined are always the two least frequent.
    const uint32_t nodeCount = 2 * usedCount - 1;
    uint64_t nodeFreq[2 * CMP_HUFF_MAX_SYMBOLS];
    int32_t firstChild[2 * CMP_HUFF_MAX_SYMBOLS];  // -1 for a leaf; children are adjacent
    uint32_t nodes = 0;
    uint32_t combine = 0;
    int32_t nextLeaf = (int32_t)usedCount - 1;
    auto addLeaf = [&] {
        ASSERT(nextLeaf >= 0);
        nodeFreq[nodes] = frequencies[order[nextLeaf--]];
        firstChild[nodes++] = -1;
    };
    addLeaf();
    addLeaf();
    while (nodes < nodeCount) {
        if (combine + 1 < nodes &&
            (nextLeaf < 0 || nodeFreq[combine] + nodeFreq[combine + 1] < frequencies[order[nextLeaf]])) {
            nodeFreq[nodes] = nodeFreq[combine] + nodeFreq[combine + 1];
            firstChild[nodes++] = (int32_t)combine;
            combine += 2;
        } else {
            addLeaf();
        }
    }

    uint32_t groupCount[MAX_POSSIBLE_BITS] = {};
    uint32_t depth[2 * CMP_HUFF_MAX_SYMBOLS];
    depth[nodeCount - 1] = 0;
    for (uint32_t i = nodeCount; i-- > 0;) {  // parents come after their children
        if (firstChild[i] < 0) {
            uint32_t bitCount = depth[i];
            ASSERT(bitCount < MAX_POSSIBLE_BITS);
            ++groupCount[bitCount];
        } else {
            depth[firstChild[i]] = depth[firstChild[i] + 1] = depth[i] + 1;
        }
    }

    // Two leaves at the deepest level become one a level up; a leaf at the deepest level
    // below that moves down one and takes the freed sibling place. The code space stays full.
    for (uint32_t bits = MAX_POSSIBLE_BITS - 1; bits > CMP_HUFF_MAX_BITS; --bits) {
        while (groupCount[bits] > 0) {
            uint32_t j = bits - 2;
            while (!groupCount[j]) {
                ASSERT(j > 1);
                --j;
            }
            groupCount[bits] -= 2;
            groupCount[bits - 1] += 1;
            groupCount[j + 1] += 2;
            groupCount[j] -= 1;
        }
    }
    ASSERT(!groupCount[0]);

    uint32_t processed = 0;
    for (uint32_t bits = 1; bits <= CMP_HUFF_MAX_BITS; ++bits)
        for (uint32_t i = 0; i < groupCount[bits]; ++i) lengths[order[processed++]] = (uint8_t)bits;
    ASSERT_TEXT(processed <= usedCount, "processed <= symbolCount");
}

void CmpHuffWriteDescription(CBitWriter* bitStream, const uint8_t* lengths, uint32_t symbolCount) {
    ASSERT(symbolCount <= 0xFFFF);
    bitStream->Write(symbolCount, 16);
    for (int32_t s = (int32_t)symbolCount - 1; s >= 0;) {
        uint32_t bitCount = lengths[s];
        ASSERT(bitCount <= 0x1f);
        uint32_t count = 0;  // symbols in the run after the first
        while (count + 1 < LENGTH_CODE_MAX_RUN && s - (int32_t)count - 1 >= 0 && lengths[s - count - 1] == bitCount)
            ++count;
        ASSERT(count <= 7);
        CmpHuffWriteSymbol(bitStream, s_lengthCode.codes[count * 32 + bitCount]);
        s -= (int32_t)count + 1;
    }
}

}  // namespace

uint32_t CmpHuffBuildCode(uint32_t symbolCount, const uint32_t* frequencies, CmpHuffCode* codes,
                          CBitWriter* bitStream) {
    ASSERT(symbolCount <= CMP_HUFF_MAX_SYMBOLS);
    uint32_t sent = symbolCount;
    while (sent && !frequencies[sent - 1]) --sent;

    // Most frequent first, ties by lower symbol: one integer key per symbol sorts that way
    // (the frequency complemented above the symbol), without a comparison that looks up both.
    uint64_t keys[CMP_HUFF_MAX_SYMBOLS];
    uint32_t usedCount = 0;
    for (uint32_t s = 0; s < sent; ++s)
        if (frequencies[s]) keys[usedCount++] = (uint64_t)~frequencies[s] << 32 | s;
    std::sort(keys, keys + usedCount);
    uint16_t order[CMP_HUFF_MAX_SYMBOLS];
    for (uint32_t i = 0; i < usedCount; ++i) order[i] = (uint16_t)keys[i];

    // A lone used symbol keeps length 0: it is written with no bits at all.
    uint8_t lengths[CMP_HUFF_MAX_SYMBOLS] = {};
    if (usedCount >= 2) CmpHuffLengths(order, usedCount, frequencies, lengths);

    bool assigned = CmpHuffAssignCodes(lengths, sent, codes);
    ASSERT(assigned);
    for (uint32_t s = sent; s < symbolCount; ++s) codes[s] = {0, 0};
    for (uint32_t s = 0; s < sent; ++s) {
        const CmpHuffCode& code = codes[s];
        ASSERT(code.bitCount < 8 * sizeof(code.value));
    }

    if (bitStream) CmpHuffWriteDescription(bitStream, lengths, sent);
    return sent;
}

bool CmpHuffReadTable(CBitReader* bitStream, uint32_t symbolCount, CmpHuffTable* table, const uint32_t* payloads,
                      uint32_t minHashBits) {
    ASSERT(symbolCount <= CMP_HUFF_MAX_SYMBOLS);
    ASSERT(minHashBits >= 1 && minHashBits <= HASH_BITS);
    uint32_t sent = bitStream->Read(16);
    if (sent > symbolCount) return false;

    // A run is written as eight bytes ending at its last symbol: the bytes below it belong
    // to lower symbols, which come later and overwrite them, or to the padding in front.
    uint8_t padded[LENGTH_CODE_MAX_RUN + CMP_HUFF_MAX_SYMBOLS];
    uint8_t* const lengths = padded + LENGTH_CODE_MAX_RUN;
    uint32_t lengthCount[CMP_HUFF_MAX_BITS + 1] = {};
    CBitReader reader = *bitStream;  // a local the length stores cannot alias
    for (uint32_t left = sent; left;) {  // runs go from the highest symbol down
        reader.Refill();
        uint32_t entry = CmpHuffDecode(s_lengthCode.table, reader.Window());
        if (entry == CMP_HUFF_ENTRY_NONE) return false;
        reader.Consume(CmpHuffEntryBits(entry));
        uint32_t symbol = CmpHuffEntrySymbol(entry);
        uint32_t run = (symbol >> 5) + 1;
        uint32_t length = symbol & 31;
        if (run > left) return false;
        lengthCount[length] += run;
        const uint64_t eight = length * 0x0101010101010101ull;
        memcpy(lengths + left - LENGTH_CODE_MAX_RUN, &eight, sizeof(eight));
        left -= run;
    }
    *bitStream = reader;

    if (!sent) CmpHuffFillEmpty(table, minHashBits);
    else if (lengthCount[0] == sent) CmpHuffFillSingle(sent - 1, table, payloads, minHashBits);  // the only symbol a one-symbol code sends
    else {
        lengthCount[0] = 0;
        if (!CmpHuffFillTable(lengths, sent, lengthCount, table, payloads, minHashBits)) return false;
    }
    return true;
}

uint32_t CmpHuffDecodeLong(const CmpHuffTable& table, uint32_t window) {
    uint32_t canonical = ~window;
    for (uint32_t i = 0; i < table.longCount; ++i) {
        const CmpHuffTable::Long& l = table.longCodes[i];
        if (canonical < l.limit)
            return (uint32_t)table.symbols[l.index + (canonical >> (32 - l.length)) - l.first] << 16 | l.length;
    }
    return CMP_HUFF_ENTRY_NONE;  // a pattern of an incomplete code: never written
}
