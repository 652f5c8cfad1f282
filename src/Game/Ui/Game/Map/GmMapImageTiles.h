// A map's own image (DXT1) cut into the 256-texel tiles the map window draws it with: the part
// of a tile beyond the image's right or bottom edge is zero-filled. The image is outside
// data: anything but a DXT1 image of a sensible size is refused. Pure: any thread.
#pragma once

#include <cstdint>

constexpr uint32_t GM_MAP_TILE_TEXELS = 256;
constexpr uint32_t GM_MAP_TILE_BYTES = GM_MAP_TILE_TEXELS * GM_MAP_TILE_TEXELS / 2;  // DXT1: 8 bytes / 16 texels
constexpr uint32_t GM_MAP_IMAGE_MAX_TEXELS = 8192;  // a side; larger images are refused

// The tile grid of an image, false (logged) when the image is not usable.
bool GmMapImageTileGrid(uint32_t format, uint32_t width, uint32_t height, uint32_t* columns, uint32_t* rows);
// Tile (column, row) of the image's DXT1 blocks into tile (GM_MAP_TILE_BYTES).
void GmMapImageCutTile(const uint8_t* source, uint32_t width, uint32_t height, uint32_t column, uint32_t row,
                       uint8_t* tile);
