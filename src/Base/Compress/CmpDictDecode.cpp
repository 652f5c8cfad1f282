// The decoder of both methods. Every length, distance and old-copy position comes from
// outside data, so each is checked against the output and the old copy before a byte moves.
#include <cstring>

#include "Base/Compress/CmpDict.h"
#include "Base/Compress/CmpDictTables.h"
#include "Base/Compress/CmpHuff.h"

using namespace ICmp;

namespace {

// Copies `length` bytes from `distance` bytes back; overlapping copies repeat data. The
// caller has checked that the source lies in the output and the copy ends by `end`.
inline void CmpCopyMatch(uint8_t* op, uint32_t distance, uint32_t length, const uint8_t* end) {
    const uint8_t* from = op - distance;
    if (distance >= 8) {
        // Eight bytes at a time never read bytes the same step writes. With room after the
        // copy, the last step may run past it: those bytes are rewritten later.
        if ((size_t)(end - op) >= (size_t)length + 8) {
            for (uint32_t i = 0; i < length; i += 8) memcpy(op + i, from + i, 8);
            return;
        }
        for (; length >= 8; length -= 8, op += 8, from += 8) memcpy(op, from, 8);
    } else if (distance == 1) {
        memset(op, op[-1], length);
        return;
    }
    while (length--) *op++ = *from++;
}

template <bool DELTA>
bool CmpDecode(uint8_t* output, uint32_t outputBytes, CBitReader* reader, const uint8_t* oldSource,
               uint32_t oldSourceBytes) {
    const uint32_t minLength = reader->Read(4) + 1;
    const uint32_t minDeltaLength = DELTA ? reader->Read(4) + 1 : 0;
    const uint32_t litLenSymbols = DELTA ? DELTA_LIT_LEN_SYMBOLS : DICT_LIT_LEN_SYMBOLS;
    int64_t cursor = 0;  // follows the output through the old copy
    int64_t prevDeltaPos = 0;

    CmpHuffTable litLen, distance, delta;
    uint8_t* op = output;
    uint8_t* const end = output + outputBytes;
    while (op != end) {
        if (!CmpHuffReadTable(reader, litLenSymbols, &litLen)) return false;
        if (!CmpHuffReadTable(reader, DISTANCE_CODES, &distance)) return false;
        if (DELTA && !CmpHuffReadTable(reader, DELTA_CODES, &delta)) return false;
        uint32_t symbols = (reader->Read(4) + 1) * BLOCK_SYMBOLS;

        CBitReader br = *reader;  // a local the byte stores below cannot alias
        for (; symbols && op != end; --symbols) {
            br.Refill();
            uint32_t entry = CmpHuffDecode(litLen, br.Window());
            if (entry == CMP_HUFF_ENTRY_NONE) return false;
            br.Consume(CmpHuffEntryBits(entry));
            uint32_t symbol = CmpHuffEntrySymbol(entry);
            if (symbol < LITERALS) {
                *op++ = (uint8_t)symbol;
                if (DELTA) ++cursor;
                continue;
            }

            uint32_t code = symbol - LITERALS;
            const bool window = !DELTA || code < LENGTH_CODES;
            if (!window) code -= LENGTH_CODES;
            br.Refill();
            uint32_t extraBits = s_extraBitsLength[code];
            uint32_t length = s_baseLength[code] + br.Peek(extraBits) + (window ? minLength : minDeltaLength);
            br.Consume(extraBits);
            if (length > (size_t)(end - op)) return false;

            if (window) {
                br.Refill();
                entry = CmpHuffDecode(distance, br.Window());
                if (entry == CMP_HUFF_ENTRY_NONE) return false;
                br.Consume(CmpHuffEntryBits(entry));
                code = CmpHuffEntrySymbol(entry);
                if (code >= DISTANCE_CODES_USED) return false;
                br.Refill();
                extraBits = s_extraBitsDistance[code];
                uint32_t value = s_extraBits.distanceBase[code] | br.Peek(extraBits);
                br.Consume(extraBits);
                if (value >= (size_t)(op - output)) return false;
                CmpCopyMatch(op, value + 1, length, end);
                op += length;
                if (DELTA) cursor += length;
                continue;
            }

            br.Refill();
            entry = CmpHuffDecode(delta, br.Window());
            if (entry == CMP_HUFF_ENTRY_NONE) return false;
            br.Consume(CmpHuffEntryBits(entry));
            code = CmpHuffEntrySymbol(entry);
            br.Refill();
            extraBits = s_extraBitsDistanceDelta[code];
            int64_t magnitude = s_extraBits.deltaBase[code] | br.Peek(extraBits);
            br.Consume(extraBits);
            int64_t position = (code & 1) ? cursor - magnitude : cursor + magnitude;
            if (position < 0 || position + length > oldSourceBytes) return false;
            memcpy(op, oldSource + position, length);
            op += length;
            // A copy near the previous one continues from its end; a far jump leaves the
            // cursor following the output.
            int64_t jump = position - prevDeltaPos;
            if (jump > (int64_t)minDeltaLength + 255 || -jump > (int64_t)minDeltaLength + 255) cursor += length;
            else cursor = position + length;
            prevDeltaPos = position;
        }
        *reader = br;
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
