// The scalar family: loops unrolled by four frames with a remainder loop.
#include "Mixer/MixKernels.h"
#include "Mixer/MixResample.h"

namespace IMixer {

// Adds gained input to the output or converts floats to 16 bits in plain C++, and gathers these
// loops with the scalar resamplers in one table. The mixing kernels accumulate, so the output must
// hold valid samples beforehand; the conversion overwrites. FromMono kernels advance the input by
// one sample a frame, Diagonal ones by a whole frame.
static void ScalarStereoFromMono(const float* in, float* out, uint32_t frames, float g0, float g1) {
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, in += 4, out += 8) {
        out[0] += g0 * in[0]; out[1] += g1 * in[0];
        out[2] += g0 * in[1]; out[3] += g1 * in[1];
        out[4] += g0 * in[2]; out[5] += g1 * in[2];
        out[6] += g0 * in[3]; out[7] += g1 * in[3];
    }
    // Takes the last zero to three frames: of 10, the loop above mixes 8 and this one 2.
    for (; i < frames; ++i, ++in, out += 2) {
        out[0] += g0 * in[0];
        out[1] += g1 * in[0];
    }
}

static void ScalarStereoDiagonal(const float* in, float* out, uint32_t frames, float g0, float g1) {
    uint32_t i = 0;
    for (; i + 4 <= frames; i += 4, in += 8, out += 8) {
        out[0] += g0 * in[0]; out[1] += g1 * in[1];
        out[2] += g0 * in[2]; out[3] += g1 * in[3];
        out[4] += g0 * in[4]; out[5] += g1 * in[5];
        out[6] += g0 * in[6]; out[7] += g1 * in[7];
    }
    for (; i < frames; ++i, in += 2, out += 2) {
        out[0] += g0 * in[0];
        out[1] += g1 * in[1];
    }
}

template <int N>
static void ScalarFromMono(const float* in, float* out, uint32_t frames, const float* g) {
    for (uint32_t i = 0; i < frames; ++i, ++in, out += N)
        for (int o = 0; o < N; ++o) out[o] += g[o] * in[0];
}

template <int N>
static void ScalarDiagonal(const float* in, float* out, uint32_t frames, const float* g) {
    for (uint32_t i = 0; i < frames; ++i, in += N, out += N)
        for (int o = 0; o < N; ++o) out[o] += g[o] * in[o];
}

// NaN compares false both ways and lands on the low bound, as the four-wide form does.
static inline int16_t ScalarToPcm16(float v) {
    // Both bounds come before the cast because converting a float beyond the integer's range is
    // undefined. In between, the cast drops the fraction: -1.9 gives -1 and 32766.9 gives 32766.
    if (!(v > -32768.0f)) return -32768;
    if (v >= 32767.0f) return 32767;
    return (int16_t)(int32_t)v;
}

static void ScalarFloatToPcm16(int16_t* out, const float* in, uint32_t count, uint32_t outStride, uint32_t inStride,
                               float scale) {
    // With inStride 2 and outStride 1, this reads samples 0, 2, 4 and packs them side by side.
    for (uint32_t i = 0; i < count; ++i, out += outStride, in += inStride) *out = ScalarToPcm16(*in * scale);
}

// Filled by position, so the order must follow MixKernelTable; several entries share a signature,
// and swapping them would still compile.
const MixKernelTable MIX_KERNELS_SCALAR = {
    "scalar",
    ScalarStereoFromMono,
    ScalarStereoDiagonal,
    ScalarFromMono<6>,
    ScalarDiagonal<6>,
    ScalarFromMono<8>,
    ScalarDiagonal<8>,
    ScalarFloatToPcm16,
    ResampleLinearMono16Scalar,
    ResampleLinearStereo16Scalar,
    false,
};

}  // namespace IMixer
