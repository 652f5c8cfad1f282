// Requantisation of the Huffman values into the spectrum, stereo processing (mid/side and
// intensity stereo of both MPEG versions) and the reordering of short blocks into
// window-interleaved order.
#include <cmath>
#include <cstring>

#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {
namespace {

// The block type counts only while window switching is set. Mixed blocks return true as well, so
// callers must treat their long bands separately.
inline bool IsShort(const Mp3GranuleInfo& gi) {
    return gi.m_windowSwitching && gi.m_blockType == 2;
}

// The long bands of a mixed block: 8 in MPEG-1, 6 otherwise (both end at line 36 for the
// common rates).
inline uint32_t MixedLongBands(const Mp3State* s) {
    // The short part of a mixed block then resumes at short band 3, whatever the version.
    return s->m_header.m_id ? 8 : 6;
}

// Writes sign(v) * pow43[|v|] * factor for lines from..to-1. The magnitude must stay below the
// table's 8208 entries.
inline void ScaleRange(float* out, const int16_t* in, uint32_t from, uint32_t to, float factor) {
    const float* pow43 = g_mp3Tables.m_pow43;
    for (uint32_t i = from; i < to; ++i) {
        int32_t v = in[i];
        int32_t sign = v >> 31;
        // For negative v, sign is -1 and the expression negates: v = -3 gives (2) + 1 = 3. For v
        // >= 0 sign is 0 and v passes unchanged.
        float m = pow43[(v ^ sign) - sign] * factor;
        uint32_t bits;
        memcpy(&bits, &m, 4);
        bits ^= uint32_t(sign) & 0x80000000u;  // the sign without a branch
        memcpy(&out[i], &bits, 4);
    }
}

}  // namespace

// Turns one channel's integers into floats, band by band. Each band has one factor, 2^(e/4), with
// e built from the global gain minus the band's scale factor. Both channels must be done before
// Mp3Stereo combines them.
void Mp3Requantize(Mp3State* s, uint32_t gr, uint32_t ch) {
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
    const Mp3ScaleFactors& sf = s->m_scale[gr][ch];
    const uint16_t* longBands = MP3_BANDS_LONG[s->m_bandTable];
    const uint16_t* shortBands = MP3_BANDS_SHORT[s->m_bandTable];
    float* out = s->m_spectrum[ch];
    const int16_t* in = s->m_values[ch];
    uint32_t nz = s->m_nonzero[ch];
    // A global gain of 210 is unity: gain 0 gives a factor of 1.
    int32_t gain = int32_t(gi.m_globalGain) - 210;
    // One scale factor step is worth 2 or 4 quarters, a factor of 2^-0.5 or 2^-1. With global gain
    // 214, scale factor 3, no preflag and m_scalefacScale 0, e = 4 - 2 * 3 = -2 and the factor is
    // about 0.707.
    int32_t shift = 2 * int32_t(gi.m_scalefacScale + 1);  // in quarter powers of two

    // The running line index is shared by both loops; in a mixed block the short bands continue
    // where the long ones stopped.
    uint32_t i = 0;
    uint32_t longBandsUsed = IsShort(gi) ? (gi.m_mixedBlock ? MixedLongBands(s) : 0) : 22;
    for (uint32_t band = 0; band < longBandsUsed && i < nz; ++band) {
        int32_t e = gain - shift * int32_t(sf.m_long[band] + (gi.m_preflag ? MP3_PRETAB[band] : 0));
        // The last band is cut at the nonzero count, so no work is spent on lines that are zero
        // anyway.
        uint32_t end = longBands[band + 1] < nz ? longBands[band + 1] : nz;
        ScaleRange(out, in, i, end, std::exp2(0.25f * float(e)));
        i = end;
    }
    if (IsShort(gi)) {
        for (uint32_t band = gi.m_mixedBlock ? 3 : 0; band < 13 && i < nz; ++band) {
            uint32_t width = shortBands[band + 1] - shortBands[band];
            // Within a short band the values lie window after window, width lines each, and each
            // window has its own factor.
            for (uint32_t w = 0; w < 3 && i < nz; ++w) {
                // One step of subblock gain is 8 quarters, so it divides that window by 4. The
                // preflag table is not applied to short bands.
                int32_t e = gain - 8 * int32_t(gi.m_subblockGain[w]) - shift * int32_t(sf.m_short[band][w]);
                uint32_t end = i + width < nz ? i + width : nz;
                ScaleRange(out, in, i, end, std::exp2(0.25f * float(e)));
                i = end;
            }
        }
    }
    if (i < nz) i = nz;  // cannot happen: the bands cover all 576 lines
    // The buffer still holds the previous granule. Mp3Stereo reads past this channel's count, so
    // stale lines there would be taken for signal.
    for (uint32_t k = nz; k < MP3_GRANULE_LINES; ++k) out[k] = 0;
}

// Works in place on both channels, and only in joint stereo mode. It must run before Mp3Reorder,
// because its short-band addressing expects each window's lines to be contiguous.
void Mp3Stereo(Mp3State* s, uint32_t gr) {
    if (s->m_channels != 2 || s->m_header.m_mode != 1) return;
    bool ms = s->m_header.m_modeExtension & 2, intensity = s->m_header.m_modeExtension & 1;
    float* left = s->m_spectrum[0];
    float* right = s->m_spectrum[1];
    // The channel with the smaller count is zero up to the larger one, so both can be combined
    // over the same range.
    uint32_t nz = s->m_nonzero[0] > s->m_nonzero[1] ? s->m_nonzero[0] : s->m_nonzero[1];
    const float MS_SCALE = 0.70710677f;

    if (!intensity) {
        if (ms)
            for (uint32_t i = 0; i < nz; ++i) {
                // Both inputs are saved first, since the left line is overwritten before the right
                // one is computed. Mid 1 and side 0 give about 0.707 in both channels.
                float m = left[i], d = right[i];
                left[i] = (m + d) * MS_SCALE;
                right[i] = (m - d) * MS_SCALE;
            }
        // Either output may now be nonzero up to the larger count.
        s->m_nonzero[0] = s->m_nonzero[1] = nz;
        return;
    }

    // Intensity stereo: each band of the right channel above its last nonzero value carries
    // a position; a legal one splits the left channel's values between both channels. Bands
    // without a scale factor of their own (MPEG-1 long band 21, short band 12) never do.
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][1];
    const Mp3ScaleFactors& sf = s->m_scale[gr][1];
    const uint16_t* longBands = MP3_BANDS_LONG[s->m_bandTable];
    const uint16_t* shortBands = MP3_BANDS_SHORT[s->m_bandTable];
    bool mpeg1 = s->m_header.m_id;
    // Only the MPEG-2 factors use this bit; ReadLsf shifts it out before it decodes the lengths.
    uint32_t scale = gi.m_scalefacCompress & 1;
    uint8_t useIntensity[MP3_GRANULE_LINES];  // per line: 0 plain / mid-side, 1 intensity
    // Left uninitialised: a factor is read only where useIntensity is 1, and setBand writes all
    // three together.
    float factorL[MP3_GRANULE_LINES], factorR[MP3_GRANULE_LINES];
    memset(useIntensity, 0, sizeof(useIntensity));

    // An illegal position leaves the band's flags at 0, so the final loop treats it as mid/side or
    // plain. The legality tests also keep pos below the 7 rows of the MPEG-1 table.
    auto setBand = [&](uint32_t from, uint32_t to, uint32_t pos, bool illegal) {
        if (illegal) return;
        float l, r;
        if (mpeg1) l = g_mp3Tables.m_isRatio[pos][0], r = g_mp3Tables.m_isRatio[pos][1];
        else Mp3IntensityLsf(pos, scale, &l, &r);
        for (uint32_t i = from; i < to; ++i) useIntensity[i] = 1, factorL[i] = l, factorR[i] = r;
    };

    if (IsShort(gi)) {
        uint32_t firstBand = gi.m_mixedBlock ? 3 : 0;
        bool anyShortNonzero = false;
        // Each window has its own limit, so intensity may start at a different band in each of the
        // three.
        for (uint32_t w = 0; w < 3; ++w) {
            // The last short band of window w holding a nonzero right value.
            int32_t last = -1;
            for (uint32_t band = firstBand; band < 13; ++band) {
                uint32_t width = shortBands[band + 1] - shortBands[band];
                uint32_t start = shortBands[band] * 3 + w * width;
                for (uint32_t i = start; i < start + width; ++i)
                    if (right[i] != 0) last = int32_t(band);
            }
            if (last >= 0) anyShortNonzero = true;
            // With no nonzero value last is -1 and the search starts at band 0, or at 3 in a mixed
            // block, whose lower lines belong to long bands.
            for (uint32_t band = uint32_t(last + 1) > firstBand ? uint32_t(last + 1) : firstBand; band < 13; ++band) {
                uint32_t width = shortBands[band + 1] - shortBands[band];
                uint32_t start = shortBands[band] * 3 + w * width;
                uint32_t pos = sf.m_short[band][w];
                // In MPEG-2, band 12 is not transmitted for this channel. ReadLsf leaves both its
                // position and its illegal value at 0, so they match and the band is rejected.
                bool legal = mpeg1 ? band < 12 && pos < 7 : pos != sf.m_illegalShort[band];
                setBand(start, start + width, legal ? pos : 0, !legal);
            }
        }
        // The long bands lie below the short ones, so they can be above the last nonzero value
        // only if all three windows are empty.
        if (gi.m_mixedBlock && !anyShortNonzero) {
            uint32_t longEnd = MixedLongBands(s);
            int32_t last = -1;
            for (uint32_t band = 0; band < longEnd; ++band)
                for (uint32_t i = longBands[band]; i < longBands[band + 1]; ++i)
                    if (right[i] != 0) last = int32_t(band);
            for (uint32_t band = uint32_t(last + 1); band < longEnd; ++band) {
                uint32_t pos = sf.m_long[band];
                bool legal = mpeg1 ? pos < 7 : pos != sf.m_illegalLong[band];
                setBand(longBands[band], longBands[band + 1], legal ? pos : 0, !legal);
            }
        }
    } else {
        int32_t last = -1;
        for (uint32_t band = 0; band < 22; ++band)
            for (uint32_t i = longBands[band]; i < longBands[band + 1] && i < s->m_nonzero[1]; ++i)
                if (right[i] != 0) last = int32_t(band);
        for (uint32_t band = uint32_t(last + 1); band < 22; ++band) {
            uint32_t pos = sf.m_long[band];
            bool legal = mpeg1 ? band < 21 && pos < 7 : pos != sf.m_illegalLong[band];
            setBand(longBands[band], longBands[band + 1], legal ? pos : 0, !legal);
        }
    }

    uint32_t end = s->m_nonzero[0] > nz ? s->m_nonzero[0] : nz;
    for (uint32_t i = 0; i < end; ++i) {
        if (useIntensity[i]) {
            // Intensity bands carry their signal in the left channel alone, so the original is
            // kept for both products.
            float v = left[i];
            left[i] = v * factorL[i];
            right[i] = v * factorR[i];
        } else if (ms) {
            float m = left[i], d = right[i];
            left[i] = (m + d) * MS_SCALE;
            right[i] = (m - d) * MS_SCALE;
        }
    }
    // The right channel's count must grow too, or later stages could ignore the lines just written
    // to it.
    s->m_nonzero[0] = s->m_nonzero[1] = end;
}

void Mp3Reorder(Mp3State* s, uint32_t gr, uint32_t ch) {
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
    if (!IsShort(gi)) return;
    const uint16_t* shortBands = MP3_BANDS_SHORT[s->m_bandTable];
    float* x = s->m_spectrum[ch];
    float tmp[MP3_GRANULE_LINES];
    uint32_t firstBand = gi.m_mixedBlock ? 3 : 0;
    uint32_t base = shortBands[firstBand] * 3;
    for (uint32_t band = firstBand; band < 13; ++band) {
        uint32_t width = shortBands[band + 1] - shortBands[band];
        uint32_t start = shortBands[band] * 3;
        for (uint32_t w = 0; w < 3; ++w)
            for (uint32_t j = 0; j < width; ++j) tmp[start + 3 * j + w] = x[start + w * width + j];
    }
    // Lines below base are the long part of a mixed block; they stay in place, and tmp was never
    // filled there.
    memcpy(x + base, tmp + base, (MP3_GRANULE_LINES - base) * sizeof(float));
    s->m_nonzero[ch] = MP3_GRANULE_LINES;
}

}  // namespace IMp3
