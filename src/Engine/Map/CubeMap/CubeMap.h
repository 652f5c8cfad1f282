// The environment cube-map samples of a map. Only what the map record needs exists so
// far: a set is made empty or from its chunk (which bloating copies). Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

struct CubeMapSet;

CubeMapSet* CubeMapCreate();  // never null
// Null for a chunk it cannot use.
CubeMapSet* CubeMapImport(uint32_t bytes, const void* data, const char16_t* deps);
void CubeMapDestroy(CubeMapSet* cubeMaps);

struct CubeMapSet {
    uint32_t samples;  // none so far
};

// Kind 1: a new handle to the first cube map's texture when its flag bit 0 is set; else,
// or with no set, null. Nearest: the texture of the cube map nearest the point, or the
// set's default. The set holds no cube maps and no textures yet: both give null.
HHandle CubeMapGetTexture(const CubeMapSet* cubeMaps, uint32_t kind);
HHandle CubeMapFindNearest(const CubeMapSet* cubeMaps, const float point[3]);
