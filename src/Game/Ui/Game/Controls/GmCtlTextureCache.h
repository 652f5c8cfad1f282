// The icon texture cache: skill icon textures by archive file id, shared by every skill image.
// A texture is loaded once, counted by reference while images show it, kept after its last
// reference in least-recently-used order and freed only by a trim or the cache's end.
// Interactive thread only; no lock. Misuse (releasing or reading an id that holds no reference,
// destroying with references left) is a fatal assertion: only the program's own images call it.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexture.h"

struct GmCtlTextureCache;

// An empty cache without conversion; the destroy frees every record, each of which must hold
// no reference any more.
GmCtlTextureCache* GmCtlTextureCacheCreate();
void GmCtlTextureCacheDestroy(GmCtlTextureCache* cache);

// Every icon loaded after this is copied into a new texture of this format and size (null: kept
// as loaded). Icons already loaded stay as they are.
struct GmCtlTextureCacheConversion {
    uint32_t format;  // GR_FORMAT_*
    uint32_t width;
    uint32_t height;
};
void GmCtlTextureCacheSetConversion(GmCtlTextureCache* cache, const GmCtlTextureCacheConversion* conversion);

// Finds or loads the icon and takes a reference. With `texture` it also hands back a new handle
// (the caller closes it) and makes the icon the most recently used; without, the icon keeps its
// place, so a prefetch-like add-ref does not reorder the list.
void GmCtlTextureCacheAddRef(GmCtlTextureCache* cache, uint32_t fileId, HGrTexture* texture);
// A new handle on a referenced icon (the caller closes it); makes it the most recently used.
void GmCtlTextureCacheGetTexture(GmCtlTextureCache* cache, uint32_t fileId, HGrTexture* texture);
// Drops one reference; the texture stays cached until a trim.
void GmCtlTextureCacheRelease(GmCtlTextureCache* cache, uint32_t fileId);
// Loads the icon when missing, without touching its count or its place.
void GmCtlTextureCacheFind(GmCtlTextureCache* cache, uint32_t fileId);
// Frees unreferenced icons, least recently used first, until at most `keep` remain or only
// referenced ones are left; referenced icons keep their place.
void GmCtlTextureCacheTrim(GmCtlTextureCache* cache, uint32_t keep);

// What the cache holds, least recently used first (for the trim's callers and the tests): the
// number of records, with up to `max` file ids and reference counts written out.
uint32_t GmCtlTextureCacheGetOrder(const GmCtlTextureCache* cache, uint32_t* fileIds, uint32_t* references,
                                   uint32_t max);

// The skill icons' conversion: 64 x 64 DXT1 on devices whose capability word (metric 19)
// masked with GM_CTL_TEXTURE_CACHE_CAPS_MASK is not exactly GM_CTL_TEXTURE_CACHE_CAPS_KEEP.
constexpr uint32_t GM_CTL_TEXTURE_CACHE_CAPS_MASK = 0x8200;
constexpr uint32_t GM_CTL_TEXTURE_CACHE_CAPS_KEEP = 0x8000;
constexpr uint32_t GM_CTL_TEXTURE_CACHE_ICON_SIDE = 64;
bool GmCtlTextureCacheWantsConversion(uint32_t deviceCaps);
// The texture flags icons are loaded with (single level, no detail reduction).
constexpr uint32_t GM_CTL_TEXTURE_CACHE_FLAGS = 0x30;
