// The shore of a map: the surf chains its authors laid along the waterline, loaded from
// the map's Shore chunk, and the renderer that keeps their strips for the cells near the
// camera (ShrMap.h). Game thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Map/Services/MsMap.h"
#include "Engine/Map/Shore/ShrMap.h"

constexpr uint32_t SHR_SIGNATURE = 0x53484F52;
constexpr uint32_t SHR_VERSION = 3;
constexpr uint32_t SHR_FLAG_LOOP = 1;
// Taken when a chain's texture cannot be read or reports no width.
constexpr uint32_t SHR_FALLBACK_TEXTURE_SIZE = 128;

// One chain of surf: a polyline (closed when loop) with its band's look.
struct ShrChain {
    float waveRate;  // waves per second; 0 holds the phase
    MathRect bounds;
    float altitude;
    uint32_t loop;
    float opacity;          // alpha of the waterline edge, 0..1
    Coord2u textureDims;    // {0, 0} until first asked for
    std::u16string texture;
    std::vector<MathVec2> points;  // at least one
};

struct ShrShore {
    std::vector<ShrChain*> chains;  // owned
    ShrRenderer renderer;
};

// An empty shore with its renderer (maps without Shore data). Never null.
ShrShore* ShrCreate(const MapParams* params);
// The chunk's chains; null (logged where the map could not tell why) when the bytes are
// refused ("!bloatDataLength || bloatData"). deps: the map's dependency names.
ShrShore* ShrLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps);
void ShrFree(ShrShore* shore);

// "count", "points": at least one point.
ShrChain* ShrChainCreate(uint32_t count, const MathVec2* points, float altitude, uint32_t loop, float opacity,
                         float waveRate);
void ShrChainFree(ShrChain* chain);
void ShrChainSetTexture(ShrChain* chain, const char16_t* name);
// Read from the image file on first use ("m_texture"); 128 x 128 (logged) when it cannot be.
Coord2u ShrChainGetTextureDims(ShrChain* chain);
void ShrAddChain(ShrShore* shore, ShrChain* chain);
// Appends, in chain order, the chains whose bounds overlap the rectangle (touching an edge
// is not overlapping).
void ShrCollectChains(const ShrShore* shore, const MathRect& rect, std::vector<ShrChain*>* out);
