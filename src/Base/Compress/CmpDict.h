// The two coders behind the compression API: method 0, a dictionary coder over a 32 KiB
// window with Huffman-coded blocks, and method 1, the same coder extended with copies from
// an old version of the data at positions relative to a cursor that follows the output
// through the old copy. The bit streams are positioned just after the 4-bit method. Each
// call keeps all of its state on its own stack or in allocations of its own.
#pragma once

#include <cstdint>

#include "Base/Compress/CmpBits.h"

// Codes the whole source; the writer's byte count tells whether it fit.
void CmpDictCompress(ICmp::CBitWriter* bitStream, const uint8_t* source, uint32_t sourceBytes);
// REQUIRES: oldSourceBytes > 0.
void CmpDeltaCompress(ICmp::CBitWriter* bitStream, const uint8_t* source, uint32_t sourceBytes,
                      const uint8_t* oldSource, uint32_t oldSourceBytes);

// Fill exactly `outputBytes` bytes. False when the stream is corrupt: a bad table, a symbol
// no table holds, a distance code of 30 or 31, a length past the output's end, a distance
// before its start, or a delta copy outside the old copy. The output is then undefined.
bool CmpDictDecompress(uint8_t* output, uint32_t outputBytes, ICmp::CBitReader* bitReader);
bool CmpDeltaDecompress(uint8_t* output, uint32_t outputBytes, ICmp::CBitReader* bitReader, const uint8_t* oldSource,
                        uint32_t oldSourceBytes);
