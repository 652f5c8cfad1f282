// The decoder of both methods. Every length, distance and old-copy position comes from
// outside data, so each is checked against the output and the old copy before a byte moves.
//
// For speed the first-level decode tables carry, per symbol, what the symbol means: a
// literal's byte, or a length's base (with the stream's minimum added) or a distance's
// base, with the extra bits that follow, taken into the table where they fit. A symbol and
// its extra bits are consumed with one shift. The bits are kept in a 64-bit register that
// is refilled without a branch while input remains, and while output has room for the
// longest match no end is checked: the next symbol is looked up before the refill and
// before the copy, so neither delays it.
#include <bit>
#include <cstddef>
#include <cstring>

#include "Base/Compress/CmpDict.h"
#include "Base/Compress/CmpDictTables.h"
#include "Base/Compress/CmpHuff.h"
#include "Base/Rtl/Byte.h"

using namespace ICmp;

namespace {

// What a decode entry's bits 8 to 15 say (CmpHuff.h leaves them to the payload). A literal
// has none of them set; a first-table miss (CMP_HUFF_ENTRY_LONG) has bit 15.
constexpr uint32_t ENTRY_EXTRA_SHIFT = CMP_HUFF_PAYLOAD_EXTRA_SHIFT;  // extra bits not yet in the value
constexpr uint32_t ENTRY_EXTRA_MASK = CMP_HUFF_PAYLOAD_EXTRA_MASK;
constexpr uint32_t ENTRY_LENGTH = CMP_HUFF_PAYLOAD_FOLD;  // literal/length table: a length
constexpr uint32_t ENTRY_DELTA = 0x2000;                 // literal/length table: with ENTRY_LENGTH, a delta copy's
constexpr uint32_t ENTRY_INVALID = 0x2000;               // distance table: codes 30 and 31, never written
constexpr uint32_t ENTRY_MARKS = 0xFF00;

inline uint32_t CmpEntryExtra(uint32_t entry) { return entry >> ENTRY_EXTRA_SHIFT & ENTRY_EXTRA_MASK; }

struct CmpDistancePayloads {
    uint32_t window[DISTANCE_CODES];
    uint32_t delta[DELTA_CODES];
    constexpr CmpDistancePayloads() : window(), delta() {
        for (uint32_t c = 0; c < DISTANCE_CODES; ++c)
            window[c] = c < DISTANCE_CODES_USED ? s_extraBits.distanceBase[c] << 16 | CMP_HUFF_PAYLOAD_FOLD |
                                                      (uint32_t)s_extraBitsDistance[c] << ENTRY_EXTRA_SHIFT
                                                : ENTRY_INVALID;
        // The delta base needs more than 16 bits: the entry carries the symbol, and its
        // extra bits (up to 29) are read apart.
        for (uint32_t v = 0; v < DELTA_CODES; ++v)
            delta[v] = v << 16 | (uint32_t)s_extraBitsDistanceDelta[v] << ENTRY_EXTRA_SHIFT;
    }
};
constexpr CmpDistancePayloads s_distancePayloads;

// Output room that lets a symbol skip the end checks: the longest match (255 plus a
// minimum of up to 16) and the copy's overrun of up to 32 bytes, with room to spare.
constexpr size_t FAST_ROOM = 320;
// Input that lets a round of the fast loop refill without checks: three refills of up to
// one word each, every one reading two words.
constexpr ptrdiff_t FAST_INPUT = 24;

// Copies `length` bytes from `distance` bytes back; overlapping copies repeat data. The
// caller has checked that the source lies in the output and the copy ends by `end`.
inline void CmpCopyMatch(uint8_t* op, uint32_t distance, uint32_t length, const uint8_t* end) {
    const uint8_t* from = op - distance;
    if (distance >= 8) {
        // Eight bytes at a time never read bytes the same step writes. With room after the
        // copy, the last step may run past it: those bytes are rewritten later.
        if ((size_t)(end - op) >= (size_t)length + 16) {
            if (distance >= 16) {
                for (uint32_t i = 0; i < length; i += 16) memcpy(op + i, from + i, 16);
            } else {
                for (uint32_t i = 0; i < length; i += 8) memcpy(op + i, from + i, 8);
            }
            return;
        }
        for (; length >= 8; length -= 8, op += 8, from += 8) memcpy(op, from, 8);
    } else if (distance == 1) {
        memset(op, op[-1], length);
        return;
    }
    while (length--) *op++ = *from++;
}

// The same with room for the copy and 32 bytes more: the usual short matches copy without
// a loop.
inline void CmpCopyMatchRoomy(uint8_t* op, uint32_t distance, uint32_t length) {
    const uint8_t* from = op - distance;
    if (distance >= 16) {
        memcpy(op, from, 16);
        memcpy(op + 16, from + 16, 16);
        for (uint32_t i = 32; i < length; i += 16) memcpy(op + i, from + i, 16);
    } else if (distance >= 8) {
        memcpy(op, from, 8);
        memcpy(op + 8, from + 8, 8);
        for (uint32_t i = 16; i < length; i += 8) memcpy(op + i, from + i, 8);
    } else if (distance == 1) {
        const uint64_t word = op[-1] * 0x0101010101010101ull;
        for (uint32_t i = 0; i < length; i += 8) memcpy(op + i, &word, 8);
    } else {
        // Eight bytes at a time from the source, of which only the first `distance` are
        // right; committing just those doubles the distance, until it reaches eight.
        while ((size_t)(op - from) < 8) {
            uint64_t word;
            memcpy(&word, from, 8);
            memcpy(op, &word, 8);
            const uint32_t step = (uint32_t)(op - from);
            if (length <= step) return;
            length -= step;
            op += step;
        }
        for (uint32_t i = 0; i < length; i += 8) memcpy(op + i, from + i, 8);
    }
}

// The value of `extra` bits that end a run of `total` bits at the top of `bits`.
inline uint32_t CmpExtraValue(uint64_t bits, uint32_t total, uint32_t extra) {
    return (uint32_t)(((bits << (total - extra)) >> 1) >> (63 - extra));  // 0 when extra is 0
}

// The bit reader's state in locals, so that it stays in registers while bytes are stored.
// Its invariants are the reader's: the next `avail` bits of the stream sit at the top of
// `bits`, and what lies below them is either 0 or the stream's own next bits, so loading a
// word over them again changes nothing. After a refill from two whole words all 64 bits
// are the stream's, so a lookup may run ahead of the next refill.
struct CmpBits {
    uint64_t bits;
    uint32_t avail;
    const uint8_t* in;
    const uint8_t* inEnd;

    explicit CmpBits(const CBitReader& r) : bits(r.m_rackData0), avail(r.m_rackBits), in(r.m_ptr), inEnd(r.m_end) {
        // The reader may hold 64 bits; the refill below wants at most 63. Its last word is
        // then read again: while two words remain, no word past the end was counted.
        if (avail == 64 && inEnd - in >= 8) {
            in -= 4;
            avail = 32;
        }
    }
    void Store(CBitReader* r) const {
        r->m_rackData0 = bits;
        r->m_rackBits = avail;
        r->m_ptr = in;
    }

    // REQUIRES: two words of input left. Lays both below the ready bits and counts as many
    // whole words as fit, leaving 32 to 63 bits ready, without a branch.
    void RefillFast() {
        uint64_t next = std::rotl(ByteLoadLe64(in), 32);  // the first word's bits first
        bits |= next >> avail;
        uint32_t words = (63 - avail) >> 5;
        in += 4 * words;
        avail += 32 * words;
    }
    // Makes at least 32 bits ready; past the end of the input, zeros.
    void Refill() {
        if (inEnd - in >= 8) {
            RefillFast();
        } else if (avail < 32) {
            uint32_t word = 0;
            if (in != inEnd) {
                word = ByteLoadLe32(in);
                in += 4;
            }
            bits |= (uint64_t)word << (32 - avail);
            avail += 32;
        }
    }
    uint32_t Peek(uint32_t bitCount) const { return (uint32_t)((bits >> 32) >> (32 - bitCount)); }  // 0 to 32
    void Consume(uint32_t bitCount) {
        bits <<= bitCount;
        avail -= bitCount;
    }

    // Takes a symbol of a table read with payloads and the extra bits that follow it;
    // returns its entry, or CMP_HUFF_ENTRY_NONE for a pattern of no code, with *value the
    // entry's value plus the extra bits'. REQUIRES: 32 bits ready.
    uint32_t Take(const CmpHuffTable& table, const uint32_t* payloads, uint32_t* value) {
        uint32_t entry = table.hash[bits >> (64 - table.hashBits)];
        if (entry != CMP_HUFF_ENTRY_LONG) {
            // Code and extra bits together, at most 11 and 13.
            const uint64_t before = bits;
            const uint32_t total = entry & 0xFF;
            Consume(total);
            *value = (entry >> 16) + CmpExtraValue(before, total, CmpEntryExtra(entry));
            return entry;
        }
        entry = CmpHuffDecodeLong(table, (uint32_t)(bits >> 32));
        if (entry == CMP_HUFF_ENTRY_NONE) return entry;
        Consume(CmpHuffEntryBits(entry));
        entry = payloads[CmpHuffEntrySymbol(entry)];
        Refill();
        const uint32_t extra = CmpEntryExtra(entry);
        *value = (entry >> 16) + Peek(extra);
        Consume(extra);
        return entry;
    }
    // A symbol of a table read without folding payloads (the delta table): its entry with
    // the code consumed, its extra bits left.
    uint32_t TakeCode(const CmpHuffTable& table, const uint32_t* payloads) {
        uint32_t entry = table.hash[bits >> (64 - table.hashBits)];
        if (entry == CMP_HUFF_ENTRY_LONG) {
            entry = CmpHuffDecodeLong(table, (uint32_t)(bits >> 32));
            if (entry == CMP_HUFF_ENTRY_NONE) return entry;
            entry = payloads[CmpHuffEntrySymbol(entry)] | CmpHuffEntryBits(entry);
        }
        Consume(entry & 0xFF);
        return entry;
    }
};

// The fast loop: symbols while the output has room for the longest match and the input
// holds every refill of a round, so neither end is checked. A refill leaves 32 bits ready
// and all 64 the stream's; no step consumes more than 24 before the next refill, and every
// lookup still has HASH_BITS of the stream's bits, so the next symbol is looked up before
// the refill and before the copy. Leaves when room or symbols run short, or before a
// symbol it does not take (a code the first table lacks, a delta copy), which the careful
// path then takes. Returns false on corrupt data.
template <bool DELTA>
bool CmpDecodeFast(CmpBits* reader, uint8_t** outputPos, uint32_t* symbolsLeft, int64_t* cursor, uint8_t* output,
                   uint8_t* end, const CmpHuffTable& litLen, const CmpHuffTable& distance) {
    CmpBits br = *reader;
    uint8_t* op = *outputPos;
    uint32_t symbols = *symbolsLeft;
    const uint32_t distanceShift = 64 - distance.hashBits;
    bool ok = true;

    br.RefillFast();
    uint32_t entry = litLen.hash[br.bits >> (64 - HASH_BITS)];
    do {
        if (!(entry & ENTRY_MARKS)) {
            br.Consume(entry & 0xFF);
            *op++ = (uint8_t)(entry >> 16);
            --symbols;
            entry = litLen.hash[br.bits >> (64 - HASH_BITS)];
            if (!(entry & ENTRY_MARKS)) {  // two literals take at most 22 bits
                br.Consume(entry & 0xFF);
                *op++ = (uint8_t)(entry >> 16);
                --symbols;
                entry = litLen.hash[br.bits >> (64 - HASH_BITS)];
            }
            br.RefillFast();  // an entry looked up stays valid: a refill only adds bits below
            continue;
        }
        if (entry == CMP_HUFF_ENTRY_LONG || (DELTA && (entry & ENTRY_DELTA))) break;
        --symbols;
        uint64_t before = br.bits;
        uint32_t total = entry & 0xFF;
        br.Consume(total);
        const uint32_t length = (entry >> 16) + CmpExtraValue(before, total, CmpEntryExtra(entry));
        uint32_t code = distance.hash[br.bits >> distanceShift];
        br.RefillFast();
        uint32_t value;
        if (code & (CMP_HUFF_ENTRY_LONG | ENTRY_INVALID)) {
            code = br.Take(distance, s_distancePayloads.window, &value);
            if (code == CMP_HUFF_ENTRY_NONE || (code & ENTRY_INVALID)) {
                ok = false;
                break;
            }
        } else {
            before = br.bits;
            total = code & 0xFF;
            br.Consume(total);
            value = (code >> 16) + CmpExtraValue(before, total, CmpEntryExtra(code));
        }
        entry = litLen.hash[br.bits >> (64 - HASH_BITS)];
        br.RefillFast();
        if (value >= (size_t)(op - output)) {
            ok = false;
            break;
        }
        CmpCopyMatchRoomy(op, value + 1, length);
        op += length;
    } while (symbols >= 2 && (size_t)(end - op) >= FAST_ROOM && br.inEnd - br.in >= FAST_INPUT);

    if (DELTA) *cursor += op - *outputPos;  // literals and window copies: the cursor follows the output
    *reader = br;
    *outputPos = op;
    *symbolsLeft = symbols;
    return ok;
}

template <bool DELTA>
bool CmpDecode(uint8_t* output, uint32_t outputBytes, CBitReader* reader, const uint8_t* oldSource,
               uint32_t oldSourceBytes) {
    const uint32_t minLength = reader->Read(4) + 1;
    const uint32_t minDeltaLength = DELTA ? reader->Read(4) + 1 : 0;
    const uint32_t litLenSymbols = DELTA ? DELTA_LIT_LEN_SYMBOLS : DICT_LIT_LEN_SYMBOLS;
    int64_t cursor = 0;  // follows the output through the old copy
    int64_t prevDeltaPos = 0;

    uint32_t litLenPayloads[DELTA_LIT_LEN_SYMBOLS];
    for (uint32_t s = 0; s < LITERALS; ++s) litLenPayloads[s] = s << 16;
    for (uint32_t c = 0; c < LENGTH_CODES; ++c) {
        const uint32_t extra = (uint32_t)s_extraBitsLength[c] << ENTRY_EXTRA_SHIFT;
        litLenPayloads[LITERALS + c] = (s_baseLength[c] + minLength) << 16 | ENTRY_LENGTH | extra;
        if (DELTA)
            litLenPayloads[LITERALS + LENGTH_CODES + c] =
                (s_baseLength[c] + minDeltaLength) << 16 | ENTRY_LENGTH | ENTRY_DELTA | extra;
    }
    const uint32_t* const windowPayloads = s_distancePayloads.window;

    CmpHuffTable litLen, distance, delta;
    uint8_t* op = output;
    uint8_t* const end = output + outputBytes;
    while (op != end) {
        if (!CmpHuffReadTable(reader, litLenSymbols, &litLen, litLenPayloads, HASH_BITS)) return false;
        if (!CmpHuffReadTable(reader, DISTANCE_CODES, &distance, windowPayloads)) return false;
        if (DELTA && !CmpHuffReadTable(reader, DELTA_CODES, &delta, s_distancePayloads.delta)) return false;
        uint32_t symbols = (reader->Read(4) + 1) * BLOCK_SYMBOLS;
        CmpBits br(*reader);

        auto literal = [&](uint32_t byte) {
            *op++ = (uint8_t)byte;
            if (DELTA) ++cursor;
        };
        // A window copy of `length` bytes (already checked to fit) from distance value + 1;
        // `roomy` when the output has FAST_ROOM bytes left.
        auto windowCopy = [&](uint32_t length, uint32_t value, bool roomy) -> bool {
            if (value >= (size_t)(op - output)) return false;
            if (roomy) CmpCopyMatchRoomy(op, value + 1, length);
            else CmpCopyMatch(op, value + 1, length, end);
            op += length;
            if (DELTA) cursor += length;
            return true;
        };
        // A delta copy of `length` bytes (already checked to fit): its position follows.
        auto deltaCopy = [&](uint32_t length) -> bool {
            br.Refill();
            const uint32_t code = br.TakeCode(delta, s_distancePayloads.delta);
            if (code == CMP_HUFF_ENTRY_NONE) return false;
            br.Refill();
            const uint32_t symbol = code >> 16;
            const uint32_t deltaBits = CmpEntryExtra(code);
            const int64_t magnitude = s_extraBits.deltaBase[symbol] | br.Peek(deltaBits);
            br.Consume(deltaBits);
            const int64_t position = (symbol & 1) ? cursor - magnitude : cursor + magnitude;
            if (position < 0 || position + length > oldSourceBytes) return false;
            memcpy(op, oldSource + position, length);
            op += length;
            // A copy near the previous one continues from its end; a far jump leaves the
            // cursor following the output.
            const int64_t jump = position - prevDeltaPos;
            if (jump > (int64_t)minDeltaLength + 255 || -jump > (int64_t)minDeltaLength + 255) cursor += length;
            else cursor = position + length;
            prevDeltaPos = position;
            return true;
        };
        // One symbol with every check: near the ends, and for codes the first table lacks.
        auto carefulSymbol = [&]() -> bool {
            br.Refill();
            uint32_t value;
            uint32_t entry = br.Take(litLen, litLenPayloads, &value);
            if (entry == CMP_HUFF_ENTRY_NONE) return false;
            if (!(entry & ENTRY_MARKS)) {
                literal(value);
                return true;
            }
            const uint32_t length = value;
            if (length > (size_t)(end - op)) return false;
            if (DELTA && (entry & ENTRY_DELTA)) return deltaCopy(length);
            br.Refill();
            entry = br.Take(distance, windowPayloads, &value);
            if (entry == CMP_HUFF_ENTRY_NONE || (entry & ENTRY_INVALID)) return false;
            return windowCopy(length, value, false);
        };
        auto fast = [&] { return symbols >= 2 && (size_t)(end - op) >= FAST_ROOM && br.inEnd - br.in >= FAST_INPUT; };

        while (symbols && op != end) {
            if (fast()) {
                if (!CmpDecodeFast<DELTA>(&br, &op, &symbols, &cursor, output, end, litLen, distance)) return false;
                if (!symbols || op == end) break;
            }
            --symbols;
            if (!carefulSymbol()) return false;
        }
        br.Store(reader);
    }
    return true;
}

}  // namespace

bool CmpDictDecompress(uint8_t* output, uint32_t outputBytes, CBitReader* bitReader) {
    return CmpDecode<false>(output, outputBytes, bitReader, nullptr, 0);
}

bool CmpDeltaDecompress(uint8_t* output, uint32_t outputBytes, CBitReader* bitReader, const uint8_t* oldSource,
                        uint32_t oldSourceBytes) {
    return CmpDecode<true>(output, outputBytes, bitReader, oldSource, oldSourceBytes);
}
