// Who still holds a texture object, for the caches of what textures look like (a model's
// material sets): an entry that names a texture nothing else can name again may go at once.
#pragma once

#include <cstdint>

class CIGrTexture;

// For each of `count` texture objects: whether the caller's `handles[i]` handles on it and
// the materials' texture sets are all that hold it, and no creation hands it out again (it
// is not a file's shared object). Interactive thread.
void IGrTextureFindOnlyHeldBy(CIGrTexture* const* textures, const uint32_t* handles, uint32_t count, bool* only);
// The references the materials' texture sets hold on each of `count` distinct texture
// objects (the materials' side of the above).
void IGrMaterialCountTextureRefs(CIGrTexture* const* textures, uint32_t count, uint32_t* refs);
