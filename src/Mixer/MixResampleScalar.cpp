// The scalar resampling kernels. Each kernel is one loop per source format and channel
// layout (mono, stereo, any count) so the conversion, the interpolation and the position
// step happen in one pass with no intermediate buffer; 16-bit mono and stereo linear
// resampling goes to the kernel family chosen at start-up (MixKernels.h).
#include <cstring>

#include "Mixer/MixKernels.h"
#include "Mixer/MixResample.h"
#include "Mixer/MixerTypes.h"

namespace IMixer {

namespace {

// Sample k of the source as a float: the integer times its scale, as a float product.
template <uint32_t F>
struct ResampleSource;
template <>
struct ResampleSource<MIX_FORMAT_PCM8> {
    // Samples are signed: -128 becomes -1.0 and 127 becomes 0.9921875. The scale is a power of
    // two, so the product adds no rounding.
    static float At(const void* d, int64_t i) { return (float)((const int8_t*)d)[i] * (1.0f / 128.0f); }
};
template <>
struct ResampleSource<MIX_FORMAT_PCM16> {
    // The SSE kernels repeat this conversion with the same scale; a change here without one there
    // ends the equality of the two kernel families.
    static float At(const void* d, int64_t i) { return (float)((const int16_t*)d)[i] * (1.0f / 32768.0f); }
};
template <>
struct ResampleSource<MIX_FORMAT_PCM24> {
    static float At(const void* d, int64_t i) {
        // Read byte by byte, so a sample may start at any address. The bytes go to the top of the
        // word and the arithmetic shift by 8 then carries the sign down: 00 00 80 makes
        // 0x80000000, then -8388608, then -1.0.
        const uint8_t* b = (const uint8_t*)d + i * 3;
        // Packed little-endian; bit 23 is the sign.
        int32_t v = (int32_t)((uint32_t)b[0] << 8 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 24) >> 8;
        return (float)v * (1.0f / 8388608.0f);
    }
};
template <>
struct ResampleSource<MIX_FORMAT_PCM32> {
    static float At(const void* d, int64_t i) {
        int32_t v;
        // Copying the bytes works at any address, where a direct int32_t load would need an
        // aligned source.
        memcpy(&v, (const uint8_t*)d + i * 4, 4);
        // A float keeps 24 significant bits, so large samples round: 2147483647 becomes exactly
        // 1.0.
        return (float)v * (1.0f / 2147483648.0f);
    }
};
template <>
struct ResampleSource<MIX_FORMAT_PCMFLOAT> {
    static float At(const void* d, int64_t i) { return ((const float*)d)[i]; }
};

// Widened to signed 64 bits so that x - 2 at frame 0 is -2, a guard frame, and x * c does not
// overflow. A position stepped backwards below 0 wraps to a frame near 4294967295, so the caller
// must turn it round before that.
inline int64_t ResampleFrame(uint64_t p) { return (int64_t)(uint32_t)(p >> 32); }
// The low word over 2^32: 0x40000000 gives 0.25. The conversion to float rounds, so a fraction a
// hair below one frame gives exactly 1.0, and the shapes have to hold at both ends of 0 to 1.
inline float ResampleT(uint64_t p) { return (float)(uint32_t)p * (1.0f / 4294967296.0f); }

// One loop per kernel shape. C is the channel count when fixed at compile time, 0 for any.
struct ShapeNone {
    // Takes frame x without rounding to the nearest: position 7.9 still gives frame 7. The unused
    // fraction keeps the signature the same for all shapes, as ResampleLoop needs.
    template <uint32_t F>
    static float At(const void* d, int64_t x, int32_t c, int32_t k, float) {
        return ResampleSource<F>::At(d, x * c + k);
    }
};
struct ShapeLinear {
    template <uint32_t F>
    static float At(const void* d, int64_t x, int32_t c, int32_t k, float t) {
        float a = ResampleSource<F>::At(d, x * c + k), b = ResampleSource<F>::At(d, (x + 1) * c + k);
        // Gives a at t = 0 and b at t = 1. Rewriting it as a + (b - a) * t would round differently
        // and part it from the SSE kernels. Frame x+1 is read even when t is 0, so it must be
        // readable for the last frame too.
        return a * (1.0f - t) + b * t;
    }
};
struct ShapeCubic {
    template <uint32_t F>
    static float At(const void* d, int64_t x, int32_t c, int32_t k, float t) {
        float a = ResampleSource<F>::At(d, (x - 1) * c + k), b = ResampleSource<F>::At(d, x * c + k);
        float cc = ResampleSource<F>::At(d, (x + 1) * c + k), dd = ResampleSource<F>::At(d, (x + 2) * c + k);
        // Passes through b at t = 0 and cc at t = 1, so neighbouring segments join. Between them
        // it can overshoot: samples 0, 1, 1, 0 give 1.125 at t = 0.5, so callers must not expect
        // the output to stay within the input's range.
        return b + t * (t * (a + 2.0f * cc - (5.0f * b + dd) * 0.5f + t * (dd + 3.0f * (b - cc) - a) * 0.5f) +
                        (cc - a) * 0.5f);
    }
};
struct ShapeSpline {
    template <uint32_t F>
    static float At(const void* d, int64_t x, int32_t c, int32_t k, float t) {
        float m2 = ResampleSource<F>::At(d, (x - 2) * c + k), m1 = ResampleSource<F>::At(d, (x - 1) * c + k);
        float p0 = ResampleSource<F>::At(d, x * c + k), p1 = ResampleSource<F>::At(d, (x + 1) * c + k);
        float p2 = ResampleSource<F>::At(d, (x + 2) * c + k), p3 = ResampleSource<F>::At(d, (x + 3) * c + k);
        // Coefficients of t to t^5, all scaled by 24 so that they stay whole numbers until the one
        // division at the end.
        float a1 = 16.0f * (p1 - m1) + 2.0f * (m2 - p2);
        float a2 = 16.0f * (m1 + p1) - m2 - 30.0f * p0 - p2;
        float a3 = 66.0f * p1 - 70.0f * p0 - 33.0f * p2 + 7.0f * p3 + 39.0f * m1 - 9.0f * m2;
        float a4 = 126.0f * p0 - 124.0f * p1 + 61.0f * p2 - 64.0f * m1 - 12.0f * p3 + 13.0f * m2;
        float a5 = 25.0f * (m1 - p2) + 50.0f * (p1 - p0) + 5.0f * (p3 - m2);
        // At t = 1 the five coefficients sum to 24 * (p1 - p0) and the other four samples cancel,
        // so the curve lands on p1, where the next segment starts. Changing a single coefficient
        // breaks that join.
        return p0 + t * (a1 + t * (a2 + t * (a3 + t * (a4 + t * a5)))) / 24.0f;
    }
};

template <class S, uint32_t F, int32_t C>
void ResampleLoop(float* out, uint32_t frames, const void* src, uint64_t* position, uint64_t speed, int32_t channels) {
    // With C fixed, c is a compile-time constant and the inner loop can unroll completely; C = 0
    // takes the count at run time.
    const int32_t c = C ? C : channels;
    uint64_t p = *position;
#pragma GCC unroll 4
    for (uint32_t i = 0; i < frames; ++i) {
        // From position 0 at speed 1.5 the frames are 0, 1, 3, 4 with t 0, 0.5, 0, 0.5. Going
        // backwards, 5.25 plus a negated 1.0 wraps to 4.25, and the blend is still between x and
        // x+1.
        int64_t x = ResampleFrame(p);
        float t = ResampleT(p);
        for (int32_t k = 0; k < c; ++k) out[k] = S::template At<F>(src, x, c, k, t);
        out += c;
        p += speed;
    }
    *position = p;
}

template <class S, uint32_t F>
void ResampleChannels(float* out, uint32_t frames, const void* src, uint64_t* position, uint64_t speed,
                      int32_t channels) {
    // The three branches give the same samples for the same data; the fixed counts exist only for
    // speed.
    if (channels == 1) ResampleLoop<S, F, 1>(out, frames, src, position, speed, 1);
    else if (channels == 2) ResampleLoop<S, F, 2>(out, frames, src, position, speed, 2);
    else ResampleLoop<S, F, 0>(out, frames, src, position, speed, channels);
}

template <class S>
void ResampleFormat(float* out, uint32_t frames, const void* src, uint32_t format, uint64_t* position,
                    uint64_t speed, int32_t channels) {
    // No channels: output and position are left as they were, as for an unknown format.
    if (channels <= 0) return;
    switch (format) {
    case MIX_FORMAT_PCM8: ResampleChannels<S, MIX_FORMAT_PCM8>(out, frames, src, position, speed, channels); break;
    case MIX_FORMAT_PCM16: ResampleChannels<S, MIX_FORMAT_PCM16>(out, frames, src, position, speed, channels); break;
    case MIX_FORMAT_PCM24: ResampleChannels<S, MIX_FORMAT_PCM24>(out, frames, src, position, speed, channels); break;
    case MIX_FORMAT_PCM32: ResampleChannels<S, MIX_FORMAT_PCM32>(out, frames, src, position, speed, channels); break;
    case MIX_FORMAT_PCMFLOAT:
        ResampleChannels<S, MIX_FORMAT_PCMFLOAT>(out, frames, src, position, speed, channels);
        break;
    default: break;
    }
}

}  // namespace

void ResampleNone(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                  uint64_t speed, int32_t channels) {
    ResampleFormat<ShapeNone>(out, frames, source, format, position, speed, channels);
}

void ResampleLinear(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                    uint64_t speed, int32_t channels) {
    // The table's kernels take no channel count, since each is built for one layout. The other
    // formats and wider 16-bit data use the template loop, with the same arithmetic.
    if (format == MIX_FORMAT_PCM16 && (channels == 1 || channels == 2)) {
        const MixKernelTable& k = MixKernels();
        if (channels == 1) k.m_resampleLinearMono16(out, frames, (const int16_t*)source, position, speed);
        else k.m_resampleLinearStereo16(out, frames, (const int16_t*)source, position, speed);
        return;
    }
    ResampleFormat<ShapeLinear>(out, frames, source, format, position, speed, channels);
}

void ResampleCubic(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                   uint64_t speed, int32_t channels) {
    ResampleFormat<ShapeCubic>(out, frames, source, format, position, speed, channels);
}

void ResampleSpline(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                    uint64_t speed, int32_t channels) {
    ResampleFormat<ShapeSpline>(out, frames, source, format, position, speed, channels);
}

// The same loop ResampleFormat would pick for this layout, in the signature of the kernel table.
// It is also the reference the SSE kernel has to equal.
void ResampleLinearMono16Scalar(float* out, uint32_t frames, const int16_t* source, uint64_t* position,
                                uint64_t speed) {
    ResampleLoop<ShapeLinear, MIX_FORMAT_PCM16, 1>(out, frames, source, position, speed, 1);
}

void ResampleLinearStereo16Scalar(float* out, uint32_t frames, const int16_t* source, uint64_t* position,
                                  uint64_t speed) {
    ResampleLoop<ShapeLinear, MIX_FORMAT_PCM16, 2>(out, frames, source, position, speed, 2);
}

ResampleKernel ResampleChoose(int32_t setting, uint64_t speed) {
    // At this speed the fraction never changes, so a position with a leftover fraction plays frame
    // x unblended. A negated 1.0 is a different value and goes by the setting.
    if (speed == RESAMPLE_ONE) return ResampleNone;
    switch (setting) {
    case 0: return ResampleNone;
    case 2: return ResampleCubic;
    case 3: return ResampleSpline;
    default: return ResampleLinear;
    }
}

uint64_t ResampleSpeed(double hz, int32_t rate) {
    // Only NaN differs from itself; it is turned away here because converting it to an integer is
    // undefined.
    if (rate <= 0 || !(hz == hz)) return 0;
    // 44100 Hz at a rate of 48000 is 0.91875 frames per output frame, stored as 3946001203. The
    // limit below rounds to 2^64 as a double, so what passes it fits the 64-bit result.
    double speed = (hz < 0 ? -hz : hz) / (double)rate * 4294967296.0;
    // The frame index has 32 bits: faster than that is no speed any caller can ask for.
    if (speed >= 18446744073709551615.0) return ~0ull;
    return (uint64_t)speed;
}

}  // namespace IMixer
