// The stored terrain's height stream: per 32 x 32 chunk tile (chunks row-major), sixteen
// integer coefficients per 4 x 4 block of a two-level transform, the first (DC) as a
// fixed-width offset from a per-chunk base, the others in a per-chunk canonical Huffman code
// of code lengths 1 to 18 with an escape symbol for values beyond -512..510. Any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "CntBytes.h"

// Heights of dims.x x dims.y vertices, row-major from the north-west corner, as whole world
// units. Every 4 x 4 block must be one the transform reaches exactly: heights that are all
// multiples of 16 always are. Throws std::invalid_argument otherwise, or for dims that are
// not multiples of 32.
void CntHeightEncode(uint32_t dimsX, uint32_t dimsY, const std::vector<int32_t>& heights, CntBytes* out);

// The sixteen coefficients of one block (rows of 4 heights, top row first), and back: the
// transform the stream's reader undoes. CntHeightBlockForward throws for a block it cannot
// reach exactly.
void CntHeightBlockForward(const int32_t heights[16], int32_t coefficients[16]);
void CntHeightBlockInverse(const int32_t coefficients[16], int32_t heights[16]);
