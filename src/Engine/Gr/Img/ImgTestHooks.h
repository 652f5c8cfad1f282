// Test knob of the image library: puts a converter into the registry's slot for its key
// (null empties the slot) and returns what the slot held, so a test can observe or stand
// in for one conversion and put the original back. Tests only; not while blits run.
#pragma once

#include "Engine/Gr/Img/ImgBlt.h"

const ImgBltConverter* ImgBltTestSetConverter(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode,
                                              const ImgBltConverter* converter);

// Makes the JPEG writer behave as on a system without a JPEG encoder (every write fails)
// or puts it back.
void ImgJpegTestSetUnavailable(bool unavailable);

// Lets the converters that have AVX2 forms use them (the default where the processor has
// AVX2) or keeps them on their SSE2 forms, so tests can check both on one machine.
void ImgConvTestUseAvx2(bool use);
