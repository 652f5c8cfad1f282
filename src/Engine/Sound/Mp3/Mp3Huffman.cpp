// Huffman decoding of a granule's spectral values. Each table slot gets a binary tree built
// from its code words and a 256-entry lookup by the next 8 bits, so codes of up to 8 bits
// (nearly all of them) take one lookup and only longer ones walk the tree.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {
namespace {

constexpr uint16_t NODE_INNER = 0xFFFF;
constexpr uint32_t NODES_MAX = 512;

struct HuffNode {
    uint16_t m_child[2];
    uint16_t m_x, m_y;  // NODE_INNER on inner nodes
};

struct HuffSlot {
    HuffNode m_nodes[NODES_MAX];
    uint8_t m_value[256];   // x | y << 4 (count1: the 4-bit quadruple)
    uint8_t m_length[256];  // code length, or 9 and more when the code is longer than 8 bits
    uint32_t m_linbits;
    bool m_present;
};

HuffSlot s_slots[MP3_HUFF_SLOTS];

void HuffBuildSlot(HuffSlot* slot, const Mp3HuffSource& src, bool quadruples) {
    memset(slot, 0, sizeof(*slot));
    slot->m_linbits = src.m_linbits;
    if (!src.m_code) return;
    slot->m_present = true;
    uint32_t nodes = 1;
    slot->m_nodes[0] = {{0, 0}, NODE_INNER, NODE_INNER};
    uint32_t count = src.m_width * src.m_width;
    for (uint32_t v = 0; v < count; ++v) {
        uint32_t len = src.m_length[v], code = src.m_code[v];
        uint32_t x = quadruples ? v : v / src.m_width, y = quadruples ? 0 : v % src.m_width;
        uint32_t node = 0;
        for (uint32_t b = 0; b < len; ++b) {
            uint32_t bit = (code >> (len - 1 - b)) & 1;
            uint16_t& child = slot->m_nodes[node].m_child[bit];
            if (!child) {
                ASSERT(nodes < NODES_MAX);
                child = uint16_t(nodes);
                slot->m_nodes[nodes++] = {{0, 0}, NODE_INNER, NODE_INNER};
            }
            node = child;
        }
        slot->m_nodes[node].m_x = uint16_t(x);
        slot->m_nodes[node].m_y = uint16_t(y);
        if (len <= 8) {
            uint32_t first = code << (8 - len), span = 1u << (8 - len);
            for (uint32_t i = 0; i < span; ++i) {
                slot->m_value[first + i] = uint8_t(x | y << 4);
                slot->m_length[first + i] = uint8_t(len);
            }
        } else {
            slot->m_length[code >> (len - 8)] = uint8_t(len);
        }
    }
}

// Decodes one code word of `slot`: returns x | y << 4.
inline uint32_t HuffDecodeOne(const HuffSlot& slot, Mp3BitReader* br) {
    uint32_t peek = br->Peek32();
    uint32_t idx = peek >> 24;
    uint32_t len = slot.m_length[idx];
    if (len && len <= 8) {
        br->m_pos += len;
        return slot.m_value[idx];
    }
    // Long code (or a bit pattern no code starts with, in damaged data): walk the tree.
    uint32_t node = 0;
    for (uint32_t b = 0; b < 20; ++b) {
        uint32_t bit = (peek >> (31 - b)) & 1;
        uint32_t next = slot.m_nodes[node].m_child[bit];
        if (!next) {  // no code: take the shortest way out as zero
            br->m_pos += b + 1;
            return 0;
        }
        node = next;
        if (slot.m_nodes[node].m_x != NODE_INNER) {
            br->m_pos += b + 1;
            return uint32_t(slot.m_nodes[node].m_x | slot.m_nodes[node].m_y << 4);
        }
    }
    br->m_pos += 20;
    return 0;
}

inline int32_t HuffValue(uint32_t v, uint32_t linbits, Mp3BitReader* br) {
    if (v == 15 && linbits) v += br->Get(linbits);
    if (v && br->Get(1)) return -int32_t(v);
    return int32_t(v);
}

}  // namespace

void Mp3HuffBuild() {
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
            for (; i < end; ++i) out[i] = 0;
            continue;
        }
        for (; i < end; i += 2) {
            if (br->m_pos >= endBit) {  // damaged: the values ran out of their bits
                out[i] = out[i + 1] = 0;
                continue;
            }
            uint32_t v = HuffDecodeOne(slot, br);
            out[i] = int16_t(HuffValue(v & 15, slot.m_linbits, br));
            out[i + 1] = int16_t(HuffValue(v >> 4, slot.m_linbits, br));
        }
    }

    // count1 region: quadruples until the granule's bits end. A quadruple that runs past
    // the end is not part of the granule and is dropped.
    const HuffSlot& quad = s_slots[32 + (gi.m_count1Table & 1)];
    while (i + 4 <= MP3_GRANULE_LINES + 2 && br->m_pos < endBit) {
        uint32_t q = HuffDecodeOne(quad, br);
        int32_t v[4];
        for (uint32_t k = 0; k < 4; ++k) {
            uint32_t bit = (q >> (3 - k)) & 1;
            v[k] = bit && br->Get(1) ? -1 : int32_t(bit);
        }
        if (br->m_pos > endBit) break;
        for (uint32_t k = 0; k < 4; ++k) out[i + k] = int16_t(v[k]);
        i += 4;
    }
    if (i > MP3_GRANULE_LINES) i = MP3_GRANULE_LINES;
    s->m_nonzero[ch] = i;
    for (uint32_t k = i; k < MP3_GRANULE_LINES + 4; ++k) out[k] = 0;
    br->m_pos = endBit;
}

}  // namespace IMp3
