// The Terrain chunk from outside: the bytes as a stored chunk, bloated and imported over a
// map rectangle that fits the dims its header names (so the run gets past that check), and
// the bytes as a bloated chunk imported directly. Codecs included.
#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Byte.h"
#include "Engine/Map/Services/MsProgress.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 22)) return 0;
    MapBloatState state{};
    uint32_t cellsX = 32, cellsY = 32;
    if (size >= 10) {
        uint32_t packed = ByteLoadLe32(data + 6);  // after the signature, version and tag
        cellsX = ((packed >> 24) + 1) * 32;
        cellsY = ((packed >> 16 & 0xFF) + 1) * 32;
    }
    state.params.rect = {0.0f, 0.0f, 96.0f * (float)cellsX, 96.0f * (float)cellsY};
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Array<uint8_t> bloated;
    if (TrnBloat(&state, (uint32_t)size, data, &progress, &bloated)) {
        if (TrnTerrain* t = TrnImport(&state.params, 0, bloated.Count(), bloated.Ptr(), u"a\0b\0", &progress)) {
            MathVec3 n;
            TrnQueryNormalInCircle(t, {1000.0f, 1000.0f, 300.0f}, &n);
            TrnDestroy(t);
        }
    }
    if (size) {
        MsProgressInit(&progress, nullptr, nullptr);
        if (TrnTerrain* t = TrnImport(&state.params, TRN_FLAG_SPECULAR_PATH, (uint32_t)size, data, u"a\0", &progress))
            TrnDestroy(t);
    }
    return 0;
}
