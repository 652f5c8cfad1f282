// Internals shared by the two blits.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgBlt.h"

namespace IImgBlt {

// The converters of one blit with its buffer and the destination's inverse palette.
struct Route {
    const ImgBltConverter* passOne = nullptr;
    const ImgBltConverter* passTwo = nullptr;
    uint8_t* buffer = nullptr;  // ARGB 8888, for the two-pass route
    uint8_t* lookup = nullptr;  // inverse palette of a paletted destination

    // bufferDims: the largest rectangle one Run converts.
    void Open(uint32_t destFormat, const uint32_t* destPalette, uint32_t sourceFormat, const uint32_t* sourcePalette,
              uint32_t bltFlags, Coord2u bufferDims);
    void Run(uint8_t* dest, const uint32_t* destPalette, uint32_t destPitch, const uint8_t* source,
             const uint32_t* sourcePalette, uint32_t sourcePitch, Coord2u dims) const;
    // Frees what Open took and reports the pass count (may be null).
    void Close(uint32_t* passCount);
};

}  // namespace IImgBlt
