/*
 * Turns one channel of a unit's history ring into a row of magnitudes. SpectrumFromHistory checks
 * the request, finds where the newest frames begin and calls Compute under the workspace lock.
 * Compute windows the frames into the work area, runs Transform over it and picks the results out
 * through the bit-reversal table. The window, twiddle and reversal tables live on between queries,
 * so they depend on the same lock as the work area.
 */
#include "Mixer/MixSpectrum.h"

#include <cmath>
#include <cstdlib>

#include "Mixer/MixDsp.h"

namespace IMixer {

namespace {
uint32_t SpectrumBitReverse(uint32_t value, int32_t bits) {
    uint32_t r = 0;
    // Bit b moves to bits - 1 - b: in 4 bits, 3 (0011) becomes 12 (1100).
    for (int32_t b = 0; b < bits; ++b) r |= ((value >> b) & 1u) << (bits - 1 - b);
    return r;
}
}  // namespace

Spectrum& Spectrum::Get() {
    // Static storage: a query allocates nothing, and the table is filled once.
    static Spectrum s_spectrum;
    // Initialising a local static runs once even when several threads arrive together, so no
    // caller sees a half-filled table.
    static const bool s_ready = (s_spectrum.Init(), true);
    (void)s_ready;
    return s_spectrum;
}

void Spectrum::Init() {
    for (uint32_t i = 0; i < SPECTRUM_COS_ENTRIES; ++i) m_cos[i] = (float)std::cos(i * 2.0 * M_PI / 32768.0);
}

float Spectrum::Cos(float x) const {
    int32_t i = (int32_t)(x * 32768.0f);
    // Cosine is even, so the sign can go; the mask then drops whole turns of 32768 steps.
    int32_t m = std::abs(i) & 0x7FFF;
    // The top two of the 15 bits are the quarter, and the index is mirrored or shifted back into 0
    // to 8191. Half a turn is step 16384, quarter 2, which gives -m_cos[0] = -1.
    switch (m >> 13) {
        case 0: return m_cos[m];
        case 1: return -m_cos[16383 - m];
        case 2: return -m_cos[m - 16384];
        default: return m_cos[32767 - m];
    }
}

void Spectrum::PrepareSize(int32_t n) {
    if (n == m_tableBits) return;
    uint32_t points = 1u << n;
    // A group's twiddle depends only on its index: pass p uses groups 0 to 2^p - 1.
    for (uint32_t g = 0; g < points / 2; ++g) {
        // The reversed index is a fraction of a turn below one half: with 8 points, groups 0 to 3
        // get 0, 2/8, 1/8 and 3/8.
        float t = (float)SpectrumBitReverse(2 * g, n) / (float)points;
        // The cosine a quarter turn back is the sine, so one table serves both parts.
        m_twiddle[g] = {Cos(t), Cos(t - 0.25f)};
        m_reverse[g] = (uint16_t)SpectrumBitReverse(g, n);
    }
    m_tableBits = n;
}

void Spectrum::PrepareWindow(uint32_t points, int32_t window) {
    if (points == m_windowPoints && window == m_windowKind) return;
    for (uint32_t i = 0; i < points; ++i) {
        float w = (float)i / (float)points;
        float g;
        switch (window) {
            case MIX_SPECTRUM_WINDOW_TRIANGLE: g = 1.0f - std::fabs(2.0f * w - 1.0f); break;
            case MIX_SPECTRUM_WINDOW_HAMMING: g = 0.54f - 0.46f * Cos(w); break;
            case MIX_SPECTRUM_WINDOW_HANNING: g = 0.5f * (1.0f - Cos(w)); break;
            case MIX_SPECTRUM_WINDOW_BLACKMAN: g = 0.42f - 0.5f * Cos(w) + 0.08f * Cos(2 * w); break;
            case MIX_SPECTRUM_WINDOW_BLACKMANHARRIS:
                g = 0.35875f - 0.48829f * Cos(w) + 0.14128f * Cos(2 * w) - 0.01168f * Cos(3 * w);
                break;
            default: g = 1.0f; break;
        }
        m_window[i] = g;
    }
    m_windowPoints = points;
    m_windowKind = window;
}

void Spectrum::Transform(int32_t n) {
    PrepareSize(n);
    uint32_t points = 1u << n;
    uint32_t span = points / 2, groups = 1;
    for (int32_t pass = 0; pass < n; ++pass) {
        for (uint32_t g = 0; g < groups; ++g) {
            // A group covers two spans, so group g starts at 2 * g * span; the span halves and the
            // groups double after each pass.
            Complex* lo = m_work + 2 * g * span;
            Complex* hi = lo + span;
            float wr = m_twiddle[g].m_re, wi = m_twiddle[g].m_im;
            for (uint32_t k = 0; k < span; ++k) {
                Complex p = lo[k], q = hi[k];
                // Multiplies q by the conjugate of the twiddle, cos - i sin, which makes this the
                // forward transform.
                Complex u = {wr * q.m_re + wi * q.m_im, wr * q.m_im - wi * q.m_re};
                lo[k] = {p.m_re + u.m_re, p.m_im + u.m_im};
                hi[k] = {p.m_re - u.m_re, p.m_im - u.m_im};
            }
        }
        span /= 2;
        groups *= 2;
    }
}

MIX_RESULT Spectrum::Compute(const float* ring, uint32_t start, uint32_t ringLength, float* out, uint32_t points,
                             int32_t channel, int32_t channels, int32_t window) {
    int32_t n = 0;
    while ((1u << n) < points) ++n;
    PrepareWindow(points, window);
    uint32_t p = start;
    for (uint32_t i = 0; i < points; ++i) {
        float x = ring[channel + (size_t)channels * p];
        if (++p >= ringLength) p = 0;
        // Dividing by the number of points here keeps the magnitudes independent of the
        // transform's size.
        m_work[i] = {x * m_window[i] / (float)points, 1e-8f};
    }
    Transform(n);
    // Stops one short of points / 2: 128 points write out[0] to out[62].
    for (uint32_t i = 0; i + 2 <= points / 2; ++i) {
        const Complex& c = m_work[m_reverse[i]];
        float v = 2.5f * std::sqrt(c.m_re * c.m_re + c.m_im * c.m_im);
        out[i] = v < 1.0f ? v : 1.0f;
    }
    return MIX_OK;
}

MIX_RESULT SpectrumFromHistory(DSPFilter* unit, float* values, int32_t count, int32_t channel, int32_t channels,
                               int32_t window) {
    if (!unit || !values || count <= 0 || channel < 0 || channel >= channels) return MIX_ERR_BAD_PARAM;
    uint32_t points = 2u * (uint32_t)count;
    // A power of two has a single bit set, so `points & (points - 1)` is zero for it alone.
    if (points < 128 || points > SPECTRUM_MAX_POINTS || (points & (points - 1))) return MIX_ERR_BAD_PARAM;
    float* ring = nullptr;
    uint32_t position = 0, length = 0;
    unit->GetHistory(&ring, &position, &length);
    if (!ring || length < points) return MIX_ERR_BAD_PARAM;
    // The newest frames end just before `position`: at 100 in a ring of 4096, 1024 points start at
    // 100 - 1024 + 4096 = 3172.
    int64_t start = (int64_t)position - points;
    if (start < 0) start += length;
    Spectrum& s = Spectrum::Get();
    std::lock_guard<std::mutex> guard(s.m_lock);
    return s.Compute(ring, (uint32_t)start, length, values, points, channel, channels, window);
}

}  // namespace IMixer
