// Huffman decoding of a granule's spectral values. Each table slot gets a 256-entry lookup
// by the next 8 bits, which resolves every code of up to 8 bits (nearly all of them) at
// once; an 8-bit prefix of longer codes points into a second table indexed by the bits that
// follow, so no code takes more than two lookups.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {
namespace {

// An entry is the decoded value (x | y << 4, or the count1 quadruple) and the code length
// above it; 0 marks a bit pattern no code starts with (only damaged data meets it).
constexpr uint32_t ENTRY_LENGTH_SHIFT = 8;
constexpr uint32_t SUB_POOL = 1u << 15;

struct HuffSlot {
    uint16_t m_first[256];     // entry; 0 for the prefix of a longer code
    uint16_t m_subOffset[256]; // into s_subPool, for prefixes of longer codes
    uint8_t m_subBits[256];    // index bits of that second table
    uint32_t m_linbits;
    bool m_present;
};

HuffSlot s_slots[MP3_HUFF_SLOTS];
uint16_t s_subPool[SUB_POOL];
uint32_t s_subUsed;

void HuffBuildSlot(HuffSlot* slot, const Mp3HuffSource& src, bool quadruples) {
    memset(slot, 0, sizeof(*slot));
    slot->m_linbits = src.m_linbits;
    if (!src.m_code) return;
    slot->m_present = true;
    uint32_t count = src.m_width * src.m_width;
    // Second-table sizes: the longest code under each 8-bit prefix.
    for (uint32_t v = 0; v < count; ++v) {
        uint32_t len = src.m_length[v];
        if (len <= 8) continue;
        uint32_t prefix = src.m_code[v] >> (len - 8);
        if (len - 8 > slot->m_subBits[prefix]) slot->m_subBits[prefix] = uint8_t(len - 8);
    }
    for (uint32_t prefix = 0; prefix < 256; ++prefix) {
        if (!slot->m_subBits[prefix]) continue;
        uint32_t size = 1u << slot->m_subBits[prefix];
        ASSERT(s_subUsed + size <= SUB_POOL);
        slot->m_subOffset[prefix] = uint16_t(s_subUsed);
        memset(s_subPool + s_subUsed, 0, size * sizeof(uint16_t));
        s_subUsed += size;
    }
    for (uint32_t v = 0; v < count; ++v) {
        uint32_t len = src.m_length[v], code = src.m_code[v];
        uint32_t value = quadruples ? v : (v / src.m_width) | (v % src.m_width) << 4;
        uint16_t entry = uint16_t(value | len << ENTRY_LENGTH_SHIFT);
        uint16_t* table;
        uint32_t bits, first;
        if (len <= 8) {
            table = slot->m_first, bits = 8, first = code << (8 - len);
        } else {
            uint32_t prefix = code >> (len - 8);
            table = s_subPool + slot->m_subOffset[prefix];
            bits = slot->m_subBits[prefix];
            first = (code & ((1u << (len - 8)) - 1)) << (bits - (len - 8));
            len -= 8;
        }
        for (uint32_t i = 0; i < (1u << (bits - len)); ++i) {
            ASSERT(table[first + i] == 0);  // the codes are prefix-free
            table[first + i] = entry;
        }
    }
}

// The next 64 bits at bit `pos`, most significant first; at least 57 of them are valid,
// enough for one pair with its linbits and signs.
inline uint64_t HuffPeek(const uint8_t* buf, uint32_t pos) {
    uint64_t w;
    memcpy(&w, buf + (pos >> 3), 8);
    return __builtin_bswap64(w) << (pos & 7);
}

// Decodes one code word from the top of `w`: returns x | y << 4 and sets *used. A pattern
// no code starts with (damaged data) reads as zero and uses the bits looked at.
inline uint32_t HuffDecodeOne(const HuffSlot& slot, uint64_t w, uint32_t* used) {
    uint32_t idx = uint32_t(w >> 56);
    uint32_t entry = slot.m_first[idx];
    uint32_t len = entry >> ENTRY_LENGTH_SHIFT;
    if (len) {
        *used = len;
        return entry & 0xFF;
    }
    uint32_t bits = slot.m_subBits[idx];
    if (!bits) {
        *used = 8;
        return 0;
    }
    entry = s_subPool[slot.m_subOffset[idx] + uint32_t((w << 8) >> (64 - bits))];
    len = entry >> ENTRY_LENGTH_SHIFT;
    *used = len ? len : 8 + bits;
    return entry & 0xFF;
}

// Linbits and sign of one value from the top of `w`, which moves past what was read.
inline int32_t HuffValue(uint32_t v, uint32_t linbits, uint64_t* w, uint32_t* used) {
    if (v == 15 && linbits) {
        v += uint32_t(*w >> (64 - linbits));
        *w <<= linbits;
        *used += linbits;
    }
    if (!v) return 0;
    bool negative = *w >> 63;
    *w <<= 1;
    *used += 1;
    return negative ? -int32_t(v) : int32_t(v);
}

// The sign of one value without linbits, without a branch: a nonzero value is followed by
// its sign bit, a zero one is not.
inline int32_t HuffSigned(uint32_t v, uint64_t* w, uint32_t* used) {
    uint32_t nonzero = v != 0;
    int32_t negative = -int32_t(uint32_t(*w >> 63) & nonzero);
    *w <<= nonzero;
    *used += nonzero;
    return (int32_t(v) ^ negative) - negative;
}

}  // namespace

void Mp3HuffBuild() {
    s_subUsed = 0;
    for (uint32_t i = 0; i < MP3_HUFF_SLOTS; ++i) HuffBuildSlot(&s_slots[i], MP3_HUFF_SOURCES[i], i >= 32);
}

void Mp3HuffDecode(Mp3State* s, Mp3BitReader* br, uint32_t endBit, uint32_t gr, uint32_t ch) {
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
    const uint16_t* longBands = MP3_BANDS_LONG[s->m_bandTable];
    const uint16_t* shortBands = MP3_BANDS_SHORT[s->m_bandTable];
    int16_t* out = s->m_values[ch];

    uint32_t bigEnd = gi.m_bigValues * 2;
    if (bigEnd > MP3_GRANULE_LINES) bigEnd = MP3_GRANULE_LINES;
    uint32_t region1, region2;
    if (gi.m_windowSwitching) {
        region1 = (gi.m_blockType == 2 && !gi.m_mixedBlock) ? shortBands[3] * 3 : longBands[8];
        region2 = MP3_GRANULE_LINES;
    } else {
        uint32_t r1 = gi.m_region0Count + 1, r2 = gi.m_region0Count + gi.m_region1Count + 2;
        region1 = longBands[r1 > 22 ? 22 : r1];
        region2 = longBands[r2 > 22 ? 22 : r2];
    }
    if (region1 > bigEnd) region1 = bigEnd;
    if (region2 > bigEnd) region2 = bigEnd;
    if (region2 < region1) region2 = region1;

    uint32_t i = 0;
    const uint32_t ends[3] = {region1, region2, bigEnd};
    for (uint32_t r = 0; r < 3; ++r) {
        const HuffSlot& slot = s_slots[gi.m_tableSelect[r] & 31];
        uint32_t end = ends[r];
        if (!slot.m_present) {
            if (end > i) memset(out + i, 0, (end - i) * sizeof(int16_t));
            i = end > i ? end : i;
            continue;
        }
        uint32_t pos = br->m_pos;
        uint32_t linbits = slot.m_linbits;
        for (; i < end; i += 2) {
            if (pos >= endBit) {  // damaged: the values ran out of their bits
                out[i] = out[i + 1] = 0;
                continue;
            }
            uint64_t w = HuffPeek(br->m_buf, pos);
            uint32_t used;
            uint32_t v = HuffDecodeOne(slot, w, &used);
            w <<= used;
            if (linbits) {
                out[i] = int16_t(HuffValue(v & 15, linbits, &w, &used));
                out[i + 1] = int16_t(HuffValue(v >> 4, linbits, &w, &used));
            } else {
                out[i] = int16_t(HuffSigned(v & 15, &w, &used));
                out[i + 1] = int16_t(HuffSigned(v >> 4, &w, &used));
            }
            pos += used;
        }
        br->m_pos = pos;
    }

    // count1 region: quadruples until the granule's bits end. A quadruple that runs past
    // the end is not part of the granule and is dropped.
    const HuffSlot& quad = s_slots[32 + (gi.m_count1Table & 1)];
    while (i + 4 <= MP3_GRANULE_LINES + 2 && br->m_pos < endBit) {
        uint64_t w = HuffPeek(br->m_buf, br->m_pos);
        uint32_t used;
        uint32_t q = HuffDecodeOne(quad, w, &used);
        w <<= used;
        int32_t v[4];
        for (uint32_t k = 0; k < 4; ++k) {
            uint32_t bit = (q >> (3 - k)) & 1;
            v[k] = int32_t(bit);
            if (bit) {
                if (w >> 63) v[k] = -1;
                w <<= 1;
                ++used;
            }
        }
        br->m_pos += used;
        if (br->m_pos > endBit) break;
        for (uint32_t k = 0; k < 4; ++k) out[i + k] = int16_t(v[k]);
        i += 4;
    }
    if (i > MP3_GRANULE_LINES) i = MP3_GRANULE_LINES;
    s->m_nonzero[ch] = i;
    memset(out + i, 0, (MP3_GRANULE_LINES + 4 - i) * sizeof(int16_t));
    br->m_pos = endBit;
}

}  // namespace IMp3
