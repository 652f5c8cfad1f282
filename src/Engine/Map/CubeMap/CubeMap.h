// The environment cube maps of a map: cube textures sampled at points of the world, read
// from the map's CubeMap chunk. Props and the terrain's shiny material reflect the sample
// nearest to them; the composite models take the first sample's. The set owns every
// texture it holds; callers that keep one take their own handle. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrTexture.h"

struct CubeMapSet;

// --- Lifetime ----------------------------------------------------------------------------
CubeMapSet* CubeMapCreate();  // an empty set; never null
// The chunk's bytes (the Stripped layout, which the map's Bloated stage copies): null when
// a signature, a tag or a length does not fit. A sample whose texture does not decode is
// kept with a white cube and logged. The dependency names are not used.
CubeMapSet* CubeMapImport(uint32_t bytes, const void* data, const char16_t* deps);
// Releases every sample's texture and the grey fallback, then the set. Null does nothing.
void CubeMapDestroy(CubeMapSet* cubeMaps);

// --- Queries -----------------------------------------------------------------------------
// The texture of the sample nearest the point (squared 3-D distance; the first stored wins
// a tie), or with no samples a grey cube (0xFF808080) made on first use and kept, so every
// call gives the same one. The set keeps the handle: callers that hold on to it duplicate it.
HHandle CubeMapFindNearest(CubeMapSet* cubeMaps, const float point[3]);
// Selector 1 with a first sample whose flags have bit 0: a new handle to that sample's
// texture (the caller closes it). Any other selector, no sample, the bit clear or no set:
// null.
HHandle CubeMapGetTexture(const CubeMapSet* cubeMaps, uint32_t selector);

// --- Layout ------------------------------------------------------------------------------

constexpr uint32_t CUBE_MAP_SIGNATURE = 0x45425543;  // "CUBE"
constexpr uint32_t CUBE_MAP_VERSION = 2;
constexpr uint32_t CUBE_MAP_SAMPLE_HEADER = 20;      // byte count, x, y, z, flags
constexpr uint32_t CUBE_MAP_FLAG_ENVIRONMENT = 0x1;  // the first sample serves selector 1
constexpr uint32_t CUBE_MAP_FALLBACK_COLOUR = 0xFF808080;
constexpr uint32_t CUBE_MAP_UNREADABLE_COLOUR = 0xFFFFFFFF;

struct CubeMapSample {
    float x, y, z;
    HGrTextureCube texture;  // owned by the set
    uint32_t flags;
};

struct CubeMapSet {
    Array<CubeMapSample> samples;
    HGrTextureCube fallback = nullptr;  // made on first need
};
