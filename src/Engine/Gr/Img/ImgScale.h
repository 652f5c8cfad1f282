// Resampling an ARGB 8888 image to other dims with a cubic filter of chosen sharpness s
// (the Keys cubic with parameter -s; 0 is a box-like blur, 1 is sharp). Sampling wraps
// around the edges, so tiling textures stay seamless; colour is weighted by alpha except
// where the result is fully opaque or fully transparent, so transparent texels do not
// bleed their colour. Rows are packed (pitch 4 x width), top row first. Allocates a few
// rows of scratch per call; any thread.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgFormat.h"

// The halving filter when both destination sides are powers of two and the source is
// exactly twice as wide and high, else the general resampler. A destination with a zero
// side is left untouched.
void ImgScaleResample(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, float sharpness);
// Each destination texel from the 4 x 4 source texels around its centre with the fixed
// weights {-s/8, (4+s)/8, (4+s)/8, -s/8} per axis. Source sides are powers of two, twice
// the destination's.
void ImgScaleHalve(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, float sharpness);
// Any dims: each destination texel from the 4 x 4 source texels around its position.
void ImgScaleCubic(uint32_t* dest, Coord2u destDims, const uint32_t* source, Coord2u sourceDims, float sharpness);
