// Alias reduction and the hybrid filter bank: per subband a long (36-point) or three short
// (12-point) inverse MDCTs, windowed and overlapped with the previous granule, then
// frequency inversion of the odd subbands. Output is laid out by time slot for synthesis.
#include "Engine/Sound/Mp3/Mp3Internal.h"

namespace IMp3 {
namespace {

// Long IMDCT of 18 lines: the 36 outputs have two symmetries, so 18 sums give them all.
void ImdctLong(const float* in, const float* window, float* overlap, float* out) {
    const Mp3Tables& t = g_mp3Tables;
    alignas(16) float u[20] = {};  // u[n] is output n + 9
    for (uint32_t k = 0; k < 18; ++k) {
        const float* c = t.m_imdctLong[k];
        float x = in[k];
        for (uint32_t n = 0; n < 20; ++n) u[n] += x * c[n];
    }
    // y[n] = -y[17 - n] for n < 9, y[n] for 9..26 from u, y[n] = y[53 - n] for n > 26.
    for (uint32_t n = 0; n < 9; ++n) out[n] = overlap[n] - u[8 - n] * window[n];
    for (uint32_t n = 9; n < 18; ++n) out[n] = overlap[n] + u[n - 9] * window[n];
    for (uint32_t n = 18; n < 27; ++n) overlap[n - 18] = u[n - 9] * window[n];
    for (uint32_t n = 27; n < 36; ++n) overlap[n - 18] = u[44 - n] * window[n];
}

// Three overlapped 12-point IMDCTs of window-interleaved lines.
void ImdctShort(const float* in, float* overlap, float* out) {
    const Mp3Tables& t = g_mp3Tables;
    float z[36] = {};
    for (uint32_t w = 0; w < 3; ++w) {
        for (uint32_t i = 0; i < 12; ++i) {
            const float* c = t.m_imdctShort[i];
            float acc = 0;
            for (uint32_t k = 0; k < 6; ++k) acc += in[3 * k + w] * c[k];
            z[6 + 6 * w + i] += acc;
        }
    }
    for (uint32_t n = 0; n < 18; ++n) out[n] = overlap[n] + z[n];
    for (uint32_t n = 0; n < 18; ++n) overlap[n] = z[n + 18];
}

}  // namespace

void Mp3Hybrid(Mp3State* s, uint32_t gr, uint32_t ch, uint32_t subbands) {
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
    const Mp3Tables& t = g_mp3Tables;
    float* x = s->m_spectrum[ch];
    bool shortBlocks = gi.m_windowSwitching && gi.m_blockType == 2;
    uint32_t blockType = gi.m_windowSwitching ? gi.m_blockType : 0;

    for (uint32_t sb = 0; sb < 32; ++sb) {
        float* overlap = s->m_overlap[ch][sb];
        float out[18];
        if (sb >= subbands) {
            for (uint32_t i = 0; i < 18; ++i) out[i] = overlap[i], overlap[i] = 0;
        } else if (shortBlocks && !(gi.m_mixedBlock && sb < 2)) {
            ImdctShort(x + sb * 18, overlap, out);
        } else {
            ImdctLong(x + sb * 18, t.m_winLong[shortBlocks ? 0 : blockType], overlap, out);
        }
        if (sb & 1)
            for (uint32_t i = 1; i < 18; i += 2) out[i] = -out[i];
        for (uint32_t i = 0; i < 18; ++i) s->m_hybrid[ch][i][sb] = out[i];
    }
}

// Alias reduction between neighbouring subbands, as far as the nonzero lines reach. Short
// blocks have none; mixed blocks only between their two long subbands. Returns the lines
// that may now be nonzero.
uint32_t Mp3AliasReduce(Mp3State* s, uint32_t gr, uint32_t ch) {
    const Mp3GranuleInfo& gi = s->m_side.m_granule[gr][ch];
    const Mp3Tables& t = g_mp3Tables;
    float* x = s->m_spectrum[ch];
    uint32_t nz = s->m_nonzero[ch];
    uint32_t lastBoundary = 31;
    if (gi.m_windowSwitching && gi.m_blockType == 2) {
        if (!gi.m_mixedBlock) return nz;
        lastBoundary = 1;
    }
    uint32_t reach = nz;
    for (uint32_t sb = 1; sb <= lastBoundary && sb * 18 < nz + 8; ++sb) {
        float* lo = x + sb * 18 - 1;
        float* hi = x + sb * 18;
        for (uint32_t i = 0; i < 8; ++i) {
            float a = lo[-int32_t(i)], b = hi[i];
            lo[-int32_t(i)] = a * t.m_aliasCs[i] - b * t.m_aliasCa[i];
            hi[i] = b * t.m_aliasCs[i] + a * t.m_aliasCa[i];
        }
        if (sb * 18 + 8 > reach) reach = sb * 18 + 8;
    }
    return reach > MP3_GRANULE_LINES ? MP3_GRANULE_LINES : reach;
}

}  // namespace IMp3
