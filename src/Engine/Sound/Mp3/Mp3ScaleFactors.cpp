// Scale factors (part 2 of a granule's data): the MPEG-1 layout with scale factor reuse
// between granules, and the MPEG-2 layout whose lengths come from the 9-bit
// scalefac_compress, with its own variant for the intensity-stereo right channel.
#include <cstring>

#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {
namespace {

// Bit widths of the lower and upper scale factor bands, indexed by the 4-bit scalefac_compress.
// Index 11, for example, gives 3 bits and 1 bit.
const uint8_t SLEN1[16] = {0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4};
const uint8_t SLEN2[16] = {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3};

// Scale factors per length group, by [table][long, short, mixed][group]; short counts are
// bands times windows.
const uint8_t LSF_BAND_COUNTS[6][3][4] = {
    {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},
    {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
    {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}},
    {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
    {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},
    {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
};

// Fills only the fields the granule's block type uses; the others keep older values, so readers
// must choose by the same block type.
void ReadMpeg1(Mp3State* s, Mp3BitReader* br, uint32_t gr, uint32_t ch) {
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
    Mp3ScaleFactors& sf = s->m_scale[gr][ch];
    // A width of 0 is valid: Get then returns 0 and consumes nothing.
    uint32_t slen1 = SLEN1[gi.m_scalefacCompress & 15], slen2 = SLEN2[gi.m_scalefacCompress & 15];
    memset(sf.m_illegalLong, 7, sizeof(sf.m_illegalLong));
    memset(sf.m_illegalShort, 7, sizeof(sf.m_illegalShort));
    if (gi.m_windowSwitching && gi.m_blockType == 2) {
        uint32_t band = 0;
        if (gi.m_mixedBlock) {
            // Eight long bands come first, then short bands from 3 up, matching the split
            // Mp3Requantize uses.
            for (; band < 8; ++band) sf.m_long[band] = uint8_t(br->Get(slen1));
            band = 3;
        }
        for (; band < 12; ++band)
            for (uint32_t w = 0; w < 3; ++w) sf.m_short[band][w] = uint8_t(br->Get(band < 6 ? slen1 : slen2));
        // Band 12 has no transmitted factor; zero leaves it to the global and subblock gains
        // alone.
        sf.m_short[12][0] = sf.m_short[12][1] = sf.m_short[12][2] = 0;
        return;
    }
    static const uint8_t GROUP_START[5] = {0, 6, 11, 16, 21};
    for (uint32_t g = 0; g < 4; ++g) {
        uint32_t slen = g < 2 ? slen1 : slen2;
        // A reused group takes no bits from the stream, so reading it anyway would shift
        // everything after it. Granule 0 of the same channel must have been read first.
        bool reuse = gr == 1 && s->m_side.m_scfsi[ch][g];
        for (uint32_t band = GROUP_START[g]; band < GROUP_START[g + 1]; ++band)
            sf.m_long[band] = reuse ? s->m_scale[0][ch].m_long[band] : uint8_t(br->Get(slen));
    }
    sf.m_long[21] = 0;
}

// Splits scalefac_compress into up to four bit widths, picks the matching row of counts, then
// reads the groups in sequence.
void ReadLsf(Mp3State* s, Mp3BitReader* br, uint32_t gr, uint32_t ch) {
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
    Mp3ScaleFactors& sf = s->m_scale[gr][ch];
    uint32_t sfc = gi.m_scalefacCompress;
    bool intensityRight = ch == 1 && s->m_header.m_mode == 1 && (s->m_header.m_modeExtension & 1);
    uint32_t slen[4] = {0, 0, 0, 0}, table;
    if (!intensityRight) {
        if (sfc < 400) {
            // The widths are packed as mixed-radix digits. 250 gives 250 >> 4 = 15, so 3 and 0,
            // then the low bits 10 give 2 and 2.
            slen[0] = (sfc >> 4) / 5, slen[1] = (sfc >> 4) % 5, slen[2] = (sfc & 15) >> 2, slen[3] = sfc & 3;
            table = 0;
        } else if (sfc < 500) {
            sfc -= 400;
            // 450 becomes 50, which gives widths 2, 2 and 2; the fourth group is empty.
            slen[0] = (sfc >> 2) / 5, slen[1] = (sfc >> 2) % 5, slen[2] = sfc & 3;
            table = 1;
        } else {
            sfc -= 500;
            slen[0] = sfc / 3, slen[1] = sfc % 3;
            table = 2;
        }
    } else {
        // The low bit is the intensity scale that Mp3Stereo reads, so only the upper eight bits
        // encode widths.
        uint32_t isc = sfc >> 1;
        if (isc < 180) {
            // Three digits in base 6: 100 gives 2, 4 and 4.
            slen[0] = isc / 36, slen[1] = (isc % 36) / 6, slen[2] = (isc % 36) % 6;
            table = 3;
        } else if (isc < 244) {
            isc -= 180;
            // The remainder is 0 to 63, two bits for each width.
            slen[0] = (isc & 63) >> 4, slen[1] = (isc & 15) >> 2, slen[2] = isc & 3;
            table = 4;
        } else {
            isc -= 244;
            slen[0] = isc / 3, slen[1] = isc % 3;
            table = 5;
        }
    }
    // The side information already set the preflag from scalefac_compress.
    uint32_t kind = gi.m_windowSwitching && gi.m_blockType == 2 ? (gi.m_mixedBlock ? 2 : 1) : 0;
    const uint8_t* counts = LSF_BAND_COUNTS[table][kind];

    // Bands that are not transmitted keep value and illegal mark both 0, which Mp3Stereo sees as
    // an illegal position.
    memset(&sf, 0, sizeof(sf));
    uint32_t idx = 0;  // running scale factor index in transmission order
    for (uint32_t g = 0; g < 4; ++g) {
        uint32_t bits = slen[g];
        // The all-ones value of the group's width marks an illegal position, such as 7 for 3 bits.
        uint8_t illegal = uint8_t((1u << bits) - 1);
        for (uint32_t n = 0; n < counts[g]; ++n, ++idx) {
            uint8_t v = uint8_t(br->Get(bits));
            if (kind == 0) {
                if (idx < 22) sf.m_long[idx] = v, sf.m_illegalLong[idx] = illegal;
            } else if (kind == 2 && idx < 6) {
                sf.m_long[idx] = v, sf.m_illegalLong[idx] = illegal;
            } else {
                // Short factors arrive window by window within a band. In a mixed block, index 10
                // gives k = 4, hence band 4, window 1.
                uint32_t k = kind == 2 ? idx - 6 : idx;
                uint32_t band = (kind == 2 ? 3 : 0) + k / 3;
                if (band < 13) {
                    sf.m_short[band][k % 3] = v;
                    sf.m_illegalShort[band] = illegal;
                }
            }
        }
    }
}

}  // namespace

// Leaves the reader just behind the scale factors. Calls must follow stream order, as the position
// is only ever advanced.
void Mp3ReadScaleFactors(Mp3State* s, Mp3BitReader* br, uint32_t gr, uint32_t ch) {
    if (s->m_header.m_id) ReadMpeg1(s, br, gr, ch);
    else ReadLsf(s, br, gr, ch);
}

}  // namespace IMp3
