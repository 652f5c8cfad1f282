// The visibility heights a map may carry (its VisData chunk): per map chunk, run-length
// coded heights of the 16 x 16 visibility blocks that raise the block tops the terrain
// gives, so that what stands on the ground (walls, cliffs of props) hides what is behind
// it. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Map/Services/MsMap.h"

constexpr uint32_t VISDATA_SIGNATURE = 0x44534956;  // "VISD"
constexpr uint32_t VISDATA_HEADER_BYTES = 16;
constexpr uint32_t VISDATA_NO_CHUNK = 0xFFFFFFFF;
constexpr uint32_t VISDATA_BLOCKS = 256;  // 16 x 16 blocks of a map chunk, row-major

// A block's height range; z grows downward, so top <= bottom.
struct MapVisBlock {
    float top;
    float bottom;
};

struct MapVisData {
    Array<uint8_t> heights;  // the blob: the offset table, then the chunk records
    uint32_t columns;        // map chunks across: ceil((x1 - x0) / 3072)
    uint32_t rows;
};

// Null when the chunk is shorter than its header, its signature or version is wrong, its
// blob passes its end, or the blob does not hold what it claims (the offset table, or a
// chunk record whose runs leave the blob or do not cover exactly 256 blocks): the map then
// loads without VisData. Otherwise sets the visibility height offset from the chunk.
MapVisData* VisDataLoad(const MapParams* params, uint32_t bytes, const void* data);
// Raises the tops of the chunk's 256 blocks to the coded heights; bottoms stay. Nothing for
// a chunk outside the table or without a record.
void VisDataGetHeights(const MapVisData* visData, uint32_t cx, uint32_t cy, MapVisBlock blocks[VISDATA_BLOCKS]);
void VisDataFree(MapVisData* visData);
