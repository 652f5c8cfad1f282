// Test knob of the image library: puts a converter into the registry's slot for its key
// (null empties the slot) and returns what the slot held, so a test can observe or stand
// in for one conversion and put the original back. Tests only; not while blits run.
#pragma once

#include "Engine/Gr/Img/ImgBlt.h"

const ImgBltConverter* ImgBltTestSetConverter(uint32_t destFormat, uint32_t sourceFormat, uint32_t mode,
                                              const ImgBltConverter* converter);
