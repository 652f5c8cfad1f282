#include "Engine/Map/Terrain/TrnPrefs.h"

#include <algorithm>

#include "Engine/Map/Terrain/TrnBox.h"

float TrnTexCoordTable[TRN_GRID_SIDE];
uint32_t TrnGridVertexIndex[TRN_GRID_SIDE * TRN_GRID_SIDE];
uint32_t TrnRecip7Table[256];
uint32_t TrnRecip256Table[256];
uint32_t TrnRecip65536Table[256];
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

        TrnTableBuild();
        TrnBoxTablesBuild();

        TrnRecip7Table[0] = 0;
        for (uint32_t i = 1; i < 256; ++i) {
            TrnRecip7Table[i] = 0x70000 / i;
            TrnRecip256Table[i] = 256 / i;
            TrnRecip65536Table[i] = 65536 / i;
        }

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
