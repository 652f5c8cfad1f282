// The texture slots (30 to 37) of the device query table: a back end reads textures by id.
// Each resolves its id fatally (a missing object is logged first) except slots 32, which
// does nothing for an id without an object, and 37, which only answers whether there is one.
#pragma once

#include <cstdint>

#include "Engine/Gr/Img/ImgBlt.h"
#include "Engine/Gr/Img/ImgFormat.h"

// 30: after uploading every level of a device-transfer texture, the CPU copy may go.
void DdiTextureDiscardBits(uint32_t textureId);
// 31: one level of a 2-D texture into destBits; a texture without pixels gives the
// transparent placeholder (DXT1, at most 4x4). Always 1.
uint32_t DdiTextureBlt(uint32_t textureId, void* destBits, uint32_t destFormat, uint32_t destPitch, uint32_t level);
// 32: a rectangle of a 2-D texture's levels into a locked image (ImgBltRect).
void DdiTexture2dBltRect(uint32_t textureId, uint8_t* const* destBits, uint32_t destFormat, Coord2u destPos,
                         Coord2u destDims, const uint32_t* destPitches, ImgRect sourceRect, uint32_t levels);
// 33: one level of one face (0 to 5) of a cube texture.
void DdiTextureCubeBlt(uint32_t textureId, uint32_t face, void* destBits, uint32_t destFormat, uint32_t destPitch,
                       uint32_t level);
// 34: dims, levels and flags to upload (4x4, one level while there are no pixels); finishes
// a pending file read first, which may wait.
void DdiTextureGetInfo(uint32_t textureId, Coord2u* dims, uint32_t* levels, uint32_t* flags);
// 35: candidate `index` of the formats the texture may be stored in (0: its own) and its
// bits per pixel; 0 with GR_FORMATS and 0 bits past the last.
uint32_t DdiTextureGetFormat(uint32_t textureId, uint32_t index, uint32_t* format, uint32_t* bitsPerPixel);
uint32_t DdiTextureGetType(uint32_t textureId);  // 36: DDI_TEXTURE_2D or DDI_TEXTURE_CUBE
uint32_t DdiTextureExists(uint32_t textureId);   // 37: never fatal
