// The terrain's shadow stream and 2-bit cell map from outside, read into a terrain of two by
// two chunks; what was read is decoded chunk by chunk and written out again.
#include <cstddef>
#include <cstdint>

#include "Engine/Map/Terrain/TrnTerrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TrnTerrain* s_terrain = [] {
        MathRect rect = {0.0f, 0.0f, 6144.0f, 6144.0f};
        return TrnCreate(&rect, 0);
    }();
    CTrnMapMgr& mgr = s_terrain->mapMgr;
    const uint8_t* pos = data;
    const uint8_t* end = data + size;
    if (TrnShadowRead(&mgr, pos, end)) {
        uint8_t image[TRN_SHADOW_IMAGE_BYTES];
        for (uint32_t cy = 0; cy < mgr.chunkDims[1]; ++cy)
            for (uint32_t cx = 0; cx < mgr.chunkDims[0]; ++cx) TrnShadowDecode(&mgr, cx, cy, image);
        Array<uint8_t> out;
        TrnShadowWrite(&mgr, &out);
    }
    TrnCellMapRead(&mgr, pos, end);
    return 0;
}
