#include "Engine/Map/Terrain/TrnPrefs.h"

#include <algorithm>

float TrnTexCoordTable[TRN_GRID_SIDE];
uint32_t TrnGridVertexIndex[TRN_GRID_SIDE * TRN_GRID_SIDE];
uint32_t TrnRecip7Table[256];
uint64_t TrnPackedRecipTables[3][TRN_PACKED_ENTRIES];

namespace {

constexpr uint64_t TRN_LANES = 0x0001000100010001ull;  // one 16-bit value into four lanes
constexpr uint32_t TRN_LAST = TRN_GRID_SIDE - 1;

// Built before any map exists: the chunk builders and codecs read them from the first map.
struct TrnTablesInit {
    TrnTablesInit() {
        // Half a texel inside a 1024-texel texture at both ends: 1/2048 and 2047/2048.
        const long double t0 = 1.0L / 2048.0L, t32 = 2047.0L / 2048.0L;
        TrnTexCoordTable[0] = (float)t0;
        TrnTexCoordTable[TRN_LAST] = (float)t32;
        for (uint32_t i = 1; i < TRN_LAST; ++i) TrnTexCoordTable[i] = (float)(t0 + (i / 32.0L) * (t32 - t0));

        uint32_t order[TRN_GRID_SIDE * TRN_GRID_SIDE];
        uint32_t count = TrnTableBuildVertexOrder(order);
        for (uint32_t k = 0; k < count; ++k) TrnGridVertexIndex[order[k]] = k;

        TrnRecip7Table[0] = 0;
        for (uint32_t i = 1; i < 256; ++i) TrnRecip7Table[i] = 0x70000 / i;

        for (uint32_t i = 0; i < TRN_PACKED_ENTRIES; ++i) {
            uint32_t a = i ? std::min<uint32_t>(0x30000 / i, 0xFFFF) : 1;
            uint32_t b = i ? 0x8000 / a : 0x8000;
            TrnPackedRecipTables[0][i] = a * TRN_LANES;
            TrnPackedRecipTables[1][i] = b * TRN_LANES;
            TrnPackedRecipTables[2][i] = i * TRN_LANES;
        }
    }
};
TrnTablesInit s_tablesInit;

}  // namespace

// Until the chunk triangle tree is built, its order is the five points it starts with
// (south-west, north-west, north-east and south-east corners, then the centre) followed by
// the others row by row: every grid point once.
uint32_t TrnTableBuildVertexOrder(uint32_t out[TRN_GRID_SIDE * TRN_GRID_SIDE]) {
    const uint32_t first[] = {TRN_LAST * TRN_GRID_SIDE, 0, TRN_LAST, TRN_LAST * TRN_GRID_SIDE + TRN_LAST,
                              16 * TRN_GRID_SIDE + 16};
    uint32_t n = 0;
    for (uint32_t p : first) out[n++] = p;
    for (uint32_t p = 0; p < TRN_GRID_SIDE * TRN_GRID_SIDE; ++p)
        if (std::find(first, first + 5, p) == first + 5) out[n++] = p;
    return n;
}
