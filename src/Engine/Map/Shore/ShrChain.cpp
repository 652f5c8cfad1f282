/*
 * Holds the chains that the strip builder reads: their points, bounds and texture size. A chain is
 * created, given a texture and then added to a shore, which frees it from then on.
 * ShrCollectChains later picks chains for a cell by their bounds.
 */
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Map/Shore/Shr.h"

// Copies the points, so the caller keeps its array. The bounds grow from the first point, which is
// why count may not be 0.
ShrChain* ShrChainCreate(uint32_t count, const MathVec2* points, float altitude, uint32_t loop, float opacity,
                         float waveRate) {
    ASSERT_TEXT(count, "count");
    ASSERT_TEXT(points, "points");
    ShrChain* chain = new ShrChain{};
    chain->waveRate = waveRate;
    chain->altitude = altitude;
    chain->loop = loop;
    chain->opacity = opacity;
    chain->textureDims = {0, 0};
    chain->points.assign(points, points + count);
    chain->bounds = {points[0].x, points[0].y, points[0].x, points[0].y};
    for (uint32_t i = 1; i < count; ++i) {
        chain->bounds.x0 = std::min(chain->bounds.x0, points[i].x);
        chain->bounds.y0 = std::min(chain->bounds.y0, points[i].y);
        chain->bounds.x1 = std::max(chain->bounds.x1, points[i].x);
        chain->bounds.y1 = std::max(chain->bounds.y1, points[i].y);
    }
    return chain;
}

void ShrChainFree(ShrChain* chain) { delete chain; }

void ShrChainSetTexture(ShrChain* chain, const char16_t* name) {
    chain->texture = name ? name : u"";
    // Drops the cached size, so the next request reads the new file.
    chain->textureDims = {0, 0};
}

Coord2u ShrChainGetTextureDims(ShrChain* chain) {
    ASSERT_TEXT(!chain->texture.empty(), "m_texture");
    // A width of 0 means not asked yet. The fallback is cached too, so an unreadable file is
    // logged once, not at each rebuild.
    if (chain->textureDims.x) return chain->textureDims;
    Coord2u dims{0, 0};
    // The probe alone: only the size is wanted, not the pixels.
    if (!GrImageReadFile(chain->texture.c_str(), nullptr, nullptr, nullptr, &dims, nullptr) || !dims.x) {
        LogMsgA(LOG_ERROR, "Could not get texture dimensions for shore texture.\n");
        dims = {SHR_FALLBACK_TEXTURE_SIZE, SHR_FALLBACK_TEXTURE_SIZE};
    }
    chain->textureDims = dims;
    return dims;
}

// Cells already built do not change; the chain appears when a cell is next filled. Adding a chain
// twice would make ShrFree delete it twice.
void ShrAddChain(ShrShore* shore, ShrChain* chain) {
    ASSERT_TEXT(chain, "chain");
    ASSERT_TEXT(!chain->points.empty(), "chain->GetPointCount()");
    shore->chains.push_back(chain);
}

void ShrCollectChains(const ShrShore* shore, const MathRect& rect, std::vector<ShrChain*>* out) {
    for (ShrChain* chain : shore->chains) {
        const MathRect& b = chain->bounds;
        // Bounds without area never pass, which keeps a one-point chain from the strip builder,
        // where two are required.
        if (std::max(b.x0, rect.x0) < std::min(b.x1, rect.x1) && std::max(b.y0, rect.y0) < std::min(b.y1, rect.y1))
            out->push_back(chain);
    }
}
