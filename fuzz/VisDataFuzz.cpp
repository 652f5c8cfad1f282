// The map's VisData chunk from outside: the first byte chooses the map's size in chunks
// (1 to 4 each way), the rest is the chunk. What loads is decoded for every chunk of the
// map, and one chunk past it, into block ranges.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/MapVisData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size) return 0;
    const uint32_t columns = 1 + (data[0] & 3), rows = 1 + ((data[0] >> 2) & 3);
    MapParams params = {{0.0f, 0.0f, 3072.0f * (float)columns, 3072.0f * (float)rows}, 0, {}};
    MapVisData* vis = VisDataLoad(&params, (uint32_t)(size - 1), data + 1);
    if (!vis) return 0;
    MapVisBlock blocks[VISDATA_BLOCKS];
    for (uint32_t cy = 0; cy <= rows; ++cy) {
        for (uint32_t cx = 0; cx <= columns; ++cx) {
            for (MapVisBlock& b : blocks) b = {0.0f, 0.0f};
            VisDataGetHeights(vis, cx, cy, blocks);
        }
    }
    VisDataFree(vis);
    return 0;
}
