// The spectrum workspace: windows the newest frames of one channel of a unit's history ring,
// transforms them with a radix-2 FFT over a quarter-turn cosine table and gives normalised
// magnitudes. One workspace serves the whole process; queries take its lock, so two
// systems' threads never share the work area at once. The history ring itself is read
// without the mix lock, so a query may mix frames of two mixed blocks.
#pragma once

#include <cstdint>
#include <mutex>

#include "Mixer/MixerTypes.h"

namespace IMixer {

class DSPFilter;

// Window kinds; any other value is the rectangle.
enum MIX_SPECTRUM_WINDOW : int32_t {
    MIX_SPECTRUM_WINDOW_RECT = 0,
    MIX_SPECTRUM_WINDOW_TRIANGLE = 1,
    MIX_SPECTRUM_WINDOW_HAMMING = 2,
    MIX_SPECTRUM_WINDOW_HANNING = 3,
    MIX_SPECTRUM_WINDOW_BLACKMAN = 4,
    MIX_SPECTRUM_WINDOW_BLACKMANHARRIS = 5,
    MIX_SPECTRUM_WINDOW_COUNT = 6,
};

constexpr uint32_t SPECTRUM_MAX_POINTS = 16384;
constexpr uint32_t SPECTRUM_COS_ENTRIES = 8192;  // a quarter turn at 32768 steps a turn

class Spectrum {
public:
    struct Complex {
        float m_re, m_im;
    };

    // The process's workspace, its table filled on first use.
    static Spectrum& Get();

    void Init();
    // The cosine of x turns from the table (x in any range; truncated to 1/32768 turn).
    float Cos(float x) const;
    // In place over the first 2^n work values: natural order in, bit-reversed order out.
    void Transform(int32_t n);
    // Windows `points` frames of `channel` from the interleaved ring (starting at frame
    // `start`, wrapping at `ringLength`), transforms them and writes points / 2 - 1
    // magnitudes, each at most 1. `points` is a power of two of 128..16384 (the caller
    // checks it). Always MIX_OK.
    MIX_RESULT Compute(const float* ring, uint32_t start, uint32_t ringLength, float* out, uint32_t points,
                       int32_t channel, int32_t channels, int32_t window);

    std::mutex m_lock;  // held by the callers of Compute around the work area
    Complex m_work[SPECTRUM_MAX_POINTS];
    float m_cos[SPECTRUM_COS_ENTRIES];

private:
    // Tables that depend only on the size (and the window kind), made again only when a
    // query asks for another: a display asks for the same size every frame.
    void PrepareSize(int32_t n);
    void PrepareWindow(uint32_t points, int32_t window);

    int32_t m_tableBits = -1;
    int32_t m_windowKind = -1;
    uint32_t m_windowPoints = 0;
    Complex m_twiddle[SPECTRUM_MAX_POINTS / 2];       // group g of every pass: {cos, sin}
    uint16_t m_reverse[SPECTRUM_MAX_POINTS / 2];      // bit-reversed index of magnitude i
    float m_window[SPECTRUM_MAX_POINTS];
};

// The channel-side query over a unit's history: `count` values (2 x count one of 128 ..
// 16384, else MIX_ERR_BAD_PARAM), a channel below `channels` (else MIX_ERR_BAD_PARAM), and
// a history of at least 2 x count frames (else MIX_ERR_BAD_PARAM). Reads the newest frames.
MIX_RESULT SpectrumFromHistory(DSPFilter* unit, float* values, int32_t count, int32_t channel, int32_t channels,
                               int32_t window);

}  // namespace IMixer
