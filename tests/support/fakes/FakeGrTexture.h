// A link-time fake of the engine's textures for tests of their users (materials): texture
// objects with a type, an id, flags and a readiness the test controls. The test binary
// compiles the engine's sources without its texture files and links FakeGrTexture.cpp.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexture.h"

// A texture handle on a new fake texture object; the test closes it (HandleClose).
HGrTexture FakeGrTextureCreate(uint32_t type = DDI_TEXTURE_2D, uint32_t id = 1, uint32_t flags = 0, bool ready = true);
void FakeGrTextureSetReady(HGrTexture texture, bool ready);
uint32_t FakeGrTextureReadyAsks(HGrTexture texture);  // IGrTextureIsReady calls so far
void FakeGrTextureSetId(HGrTexture texture, uint32_t id);
void FakeGrTextureBumpCopyCount();  // as a copy on write would
uint32_t FakeGrTextureLiveCount();  // fake texture objects not yet destroyed
// What the last GrTextureCreateColorEx was asked.
uint32_t FakeGrTextureLastColor();
uint32_t FakeGrTextureLastColorFlags();
