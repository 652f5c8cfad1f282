#include "Engine/Map/CubeMap/CubeMap.h"

#include "Base/Rtl/Err.h"

CubeMapSet* CubeMapCreate() { return new CubeMapSet{}; }

CubeMapSet* CubeMapImport(uint32_t bytes, const void* data, const char16_t*) {
    ASSERT(!bytes || data);
    return new CubeMapSet{};
}

void CubeMapDestroy(CubeMapSet* cubeMaps) { delete cubeMaps; }

HHandle CubeMapGetTexture(const CubeMapSet*, uint32_t) { return nullptr; }
HHandle CubeMapFindNearest(const CubeMapSet*, const float*) { return nullptr; }
