// The environment cube-map samples of a map. Only what the map record needs exists so
// far: a set is made empty or from its chunk (which bloating copies). Game thread.
#pragma once

#include <cstdint>

struct CubeMapSet;

CubeMapSet* CubeMapCreate();  // never null
// Null for a chunk it cannot use.
CubeMapSet* CubeMapImport(uint32_t bytes, const void* data, const char16_t* deps);
void CubeMapDestroy(CubeMapSet* cubeMaps);

struct CubeMapSet {
    uint32_t samples;  // none so far
};
