// Resampling kernels: every sound the software mixer plays is read through one of them. A
// kernel reads interleaved frames of integer or float sample data at a 32.32 fixed-point
// position, converts each sample to float, interpolates between neighbouring frames, writes
// interleaved floats and steps the position by a fixed-point speed after every output frame.
// Kernels keep no state and never check bounds: the calling unit keeps frames x-2 .. x+3 of
// every position it reaches readable (guard frames, ring margins). Any thread.
#pragma once

#include <cstdint>

namespace IMixer {

// Positions and speeds: unsigned 64-bit 32.32, the frame index in the high word and the
// fraction (units of 2^-32 frame) in the low word. Integer positions keep long sounds on
// exact frames. A unit that plays backwards hands the kernel the negated speed; the sum
// wraps modulo 2^64, which is the subtraction.
constexpr uint64_t RESAMPLE_ONE = 1ull << 32;

// (out, frames, source data, source format, position in/out, speed, channels): writes
// frames x channels floats and leaves the position advanced by frames x speed. Formats are
// MIX_FORMAT_PCM8 .. MIX_FORMAT_PCMFLOAT; any other writes nothing and keeps the position.
typedef void (*ResampleKernel)(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                               uint64_t speed, int32_t channels);

void ResampleNone(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                  uint64_t speed, int32_t channels);    // s(x)
void ResampleLinear(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                    uint64_t speed, int32_t channels);  // s(x), s(x+1)
void ResampleCubic(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                   uint64_t speed, int32_t channels);   // four-point Catmull-Rom, s(x-1) .. s(x+2)
void ResampleSpline(float* out, uint32_t frames, const void* source, uint32_t format, uint64_t* position,
                    uint64_t speed, int32_t channels);  // six-point fifth order, s(x-2) .. s(x+3)

// The kernel of a resampler setting (0 none, 1 linear, 2 cubic, 3 spline, any other
// linear); a speed of exactly 1.0 copies frames one for one whatever the setting.
ResampleKernel ResampleChoose(int32_t setting, uint64_t speed);

// Frames of source per output frame for a frequency in Hz at an output rate: Hz / rate x
// 2^32, truncated. Takes the magnitude of a negative frequency; 0 for a rate of 0.
uint64_t ResampleSpeed(double hz, int32_t rate);

// The linear kernels of 16-bit mono and stereo data in each kernel family (MixKernels.h),
// with the same results.
void ResampleLinearMono16Scalar(float* out, uint32_t frames, const int16_t* source, uint64_t* position,
                                uint64_t speed);
void ResampleLinearStereo16Scalar(float* out, uint32_t frames, const int16_t* source, uint64_t* position,
                                  uint64_t speed);
void ResampleLinearMono16Sse(float* out, uint32_t frames, const int16_t* source, uint64_t* position, uint64_t speed);
void ResampleLinearStereo16Sse(float* out, uint32_t frames, const int16_t* source, uint64_t* position,
                               uint64_t speed);

}  // namespace IMixer
