// Interface pictures of characters and items (portraits, previews): an image stored in the
// archive next to a model file, or the image chunk embedded in a model file.
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexture.h"

// Both outs are optional and cleared first. For an archive file id path: stream 1 of the id
// (unpacked from the model's image when missing) into *texture with flags, stream 12 into
// *second with secondFlags; a stream that is missing leaves its out null. For any other path,
// only when texture is given: the image chunk (4003) of a model chunk file (types 2 and 5);
// an image that does not read gives the placeholder texture, a file or chunk that is not
// what it should be gives null; *second stays null.
void UiTextureLoad(const char16_t* path, HGrTexture* texture, uint32_t flags, HGrTexture* second,
                   uint32_t secondFlags);

// The embedded image chunk: {u32 marker 1, u32, u32 count 1, u32 offset of the image from
// the chunk's start}, then the image file.
constexpr uint32_t UI_TEXTURE_CHUNK_ID = 4003;
constexpr uint32_t UI_TEXTURE_CHUNK_HEADER_BYTES = 16;
