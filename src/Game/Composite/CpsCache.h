// The composite textures shared by every composite: one decoded texture per file id and
// resolution. Composite textures come in pairs, file N at full resolution and N + 1 at half:
// a full-resolution texture whose file has not arrived yet is shown as its half-resolution
// copy scaled up (a temporary texture), replaced once the full file is there. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexture.h"

// Request flags.
constexpr uint32_t CPS_CACHE_HALF = 0x1;     // alone: the half-resolution file N + 1
constexpr uint32_t CPS_CACHE_UPSCALE = 0x2;  // alone: stand in with N + 1 scaled up while N is missing;
                                             // with CPS_CACHE_HALF: file N less its top level
constexpr uint32_t CPS_CACHE_KEY_HALF = 0x80000000;

// A new handle to the texture of `fileId` (non-zero, bit 31 clear). *temporary (may be null)
// says whether it is a stand-in to be asked for again. Missing art gives a white 4x4
// texture, logged, and is not kept.
HGrTexture CpsCacheGetTexture(uint32_t fileId, uint32_t flags, bool* temporary);
// The skin of a creature class, hue-shifted once for the class and shared by all its
// monsters: a new handle, or null when the class has none yet.
HGrTexture CpsCacheFindSkin(uint32_t classId);
// Keeps the skin (a handle of its own) for the class's later monsters.
void CpsCacheStoreSkin(uint32_t classId, HGrTexture skin);
// Closes every cached texture and skin; composites keep their own handles.
void CpsCacheDestroy();
