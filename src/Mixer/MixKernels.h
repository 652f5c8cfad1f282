// The mixing, conversion and 16-bit linear resampling kernels, in a scalar and a four-wide (SSE) family with the same
// results, chosen once: the four-wide family when the processor has SSE, unless the
// scalar switch is on. Kernels keep no state; any thread.
#pragma once

#include <cstdint>

namespace IMixer {

// out[o] += g[o] x in (FromMono) or g[o] x in[o] (Diagonal), frame by frame over
// interleaved blocks. The four-wide kernels want `out` 16-byte aligned; `in` need not be.
struct MixKernelTable {
    const char* m_name;
    void (*m_stereoFromMono)(const float* in, float* out, uint32_t frames, float g0, float g1);
    void (*m_stereoDiagonal)(const float* in, float* out, uint32_t frames, float g0, float g1);
    void (*m_sixFromMono)(const float* in, float* out, uint32_t frames, const float* gains);
    void (*m_sixDiagonal)(const float* in, float* out, uint32_t frames, const float* gains);
    void (*m_eightFromMono)(const float* in, float* out, uint32_t frames, const float* gains);
    void (*m_eightDiagonal)(const float* in, float* out, uint32_t frames, const float* gains);
    // in x scale truncated towards zero and saturated to 16 bits; strides in samples.
    void (*m_floatToPcm16)(int16_t* out, const float* in, uint32_t count, uint32_t outStride, uint32_t inStride,
                           float scale);
    // Linear resampling of whole blocks of 16-bit mono and stereo data (MixResample.h).
    void (*m_resampleLinearMono16)(float* out, uint32_t frames, const int16_t* source, uint64_t* position,
                                   uint64_t speed);
    void (*m_resampleLinearStereo16)(float* out, uint32_t frames, const int16_t* source, uint64_t* position,
                                     uint64_t speed);
    bool m_wide;  // the four-wide family: callers align `out` first
};

extern const MixKernelTable MIX_KERNELS_SCALAR;
extern const MixKernelTable MIX_KERNELS_SSE;

// The processor reports SSE (CPUID leaf 1, bit 25 of EDX).
bool CpuHasSse();
// The table in use: chosen at the first call and again after every switch change.
const MixKernelTable& MixKernels();
// Forces the scalar family (true) or returns to the processor's choice (false). Call it
// while no mix runs: kernels are chosen per block.
void MixKernelsForceScalar(bool force);

// The 16-bit conversion of the sound-card unit and the outputs.
void ConvertFloatToPcm16Simd(int16_t* out, const float* in, uint32_t count, uint32_t outStride, uint32_t inStride,
                             float scale);

}  // namespace IMixer
