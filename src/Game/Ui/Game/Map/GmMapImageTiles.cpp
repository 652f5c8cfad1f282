/*
 * Accepts or refuses a map image by format and size, works out how many 256-texel tiles cover it,
 * and copies the compressed blocks of one tile at a time. The two functions share no state: the
 * caller takes the grid from the first and passes each column and row to the second, which copies
 * whole blocks without decoding them.
 */
#include "Game/Ui/Game/Map/GmMapImageTiles.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Gr/Img/ImgFormat.h"

namespace {

constexpr uint32_t BLOCK_TEXELS = 4, BLOCK_BYTES = 8;
constexpr uint32_t TILE_BLOCKS = GM_MAP_TILE_TEXELS / BLOCK_TEXELS;

}  // namespace

bool GmMapImageTileGrid(uint32_t format, uint32_t width, uint32_t height, uint32_t* columns, uint32_t* rows) {
    *columns = *rows = 0;
    if (format != GR_FORMAT_DXT1) {
        LogMsg(LOG_ERROR, u"GmMapLayerImage: the map image has format %u, not DXT1; no background", format);
        return false;
    }
    if (!width || !height || width > GM_MAP_IMAGE_MAX_TEXELS || height > GM_MAP_IMAGE_MAX_TEXELS) {
        LogMsg(LOG_ERROR, u"GmMapLayerImage: the map image of %u x %u texels is refused; no background", width, height);
        return false;
    }
    *columns = (width + GM_MAP_TILE_TEXELS - 1) / GM_MAP_TILE_TEXELS;
    *rows = (height + GM_MAP_TILE_TEXELS - 1) / GM_MAP_TILE_TEXELS;
    return true;
}

void GmMapImageCutTile(const uint8_t* source, uint32_t width, uint32_t height, uint32_t column, uint32_t row,
                       uint8_t* tile) {
    std::memset(tile, 0, GM_MAP_TILE_BYTES);
    // Sizes round up to whole blocks. A 300-texel width is 75 blocks, so column 1 starts at block
    // 64 and copies 11 blocks per row.
    const uint32_t sourceColumns = (width + BLOCK_TEXELS - 1) / BLOCK_TEXELS;
    const uint32_t sourceRows = (height + BLOCK_TEXELS - 1) / BLOCK_TEXELS;
    const uint32_t x0 = column * TILE_BLOCKS, y0 = row * TILE_BLOCKS;
    // Without this return the unsigned subtractions below would wrap.
    if (x0 >= sourceColumns || y0 >= sourceRows) return;
    const uint32_t n = std::min(TILE_BLOCKS, sourceColumns - x0), m = std::min(TILE_BLOCKS, sourceRows - y0);
    for (uint32_t y = 0; y < m; ++y)
        std::memcpy(tile + (size_t)y * TILE_BLOCKS * BLOCK_BYTES,
                    source + ((size_t)(y0 + y) * sourceColumns + x0) * BLOCK_BYTES, (size_t)n * BLOCK_BYTES);
}
