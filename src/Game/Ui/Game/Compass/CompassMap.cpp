// The compass's terrain window. Blocks come from the mission's own terrain image when its row
// names one, else from the region's 512 x 512 chunk images through a cache of four, stamped
// with the window change that loaded them; land off the map, or a missing image, takes the
// fill pattern.
#include "Game/Ui/Game/Compass/CompassMap.h"

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"

using ICompass::Vec2;

namespace {

constexpr float TEXEL = 96.0f;
constexpr uint32_t BLOCKS = COMPASS_MAP_SIZE / 4;
constexpr uint32_t FILL_ART = 9153;
// Without usable fill art: one block whose two words are all ones.
constexpr uint8_t FILL_BLOCK[COMPASS_MAP_BLOCK_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

int32_t FloorTo(int32_t v, int32_t step) { return (v >= 0 ? v : v - (step - 1)) / step * step; }
int32_t CeilTo(int32_t v, int32_t step) { return -FloorTo(-v, step); }
uint32_t Wrap(int32_t v, uint32_t n) { return (uint32_t)(((v % (int32_t)n) + (int32_t)n) % (int32_t)n); }
bool PowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

struct ChunkEntry {
    int32_t x = -1, y = -1;
    bool usable = false;  // a 512 x 512 image was loaded (or the terrain image, of any size)
    std::vector<uint8_t> blocks;
    uint32_t stamp = 0;
    uint32_t width = 0, height = 0;  // texels
};

}  // namespace

class CCompassMap {
public:
    ICompass::Rect m_rect{};
    std::vector<uint8_t> m_texels = std::vector<uint8_t>(BLOCKS * BLOCKS * COMPASS_MAP_BLOCK_BYTES, 0);
    ChunkEntry m_chunkCache[COMPASS_MAP_CACHE];
    bool m_started = false;
    ICompass::TerrainSource m_source{};
    int32_t m_mapWidth = 0, m_mapHeight = 0;  // in texels
    CompassMapWindow m_window{0, 0, 0, 0};
    uint32_t m_fillCount = 0;
    uint32_t m_filled = 0;
    // The fill pattern in DXT1 blocks, its size in blocks.
    std::vector<uint8_t> m_fill = std::vector<uint8_t>(FILL_BLOCK, FILL_BLOCK + COMPASS_MAP_BLOCK_BYTES);
    uint32_t m_fillBlocksX = 1, m_fillBlocksY = 1;
    bool m_terrainRead = false;

    void MakeFill();
    const uint8_t* FillAt(int32_t x, int32_t y) const;
    const ChunkEntry& Terrain();
    const ChunkEntry& Chunk(int32_t cx, int32_t cy);
    const uint8_t* SourceBlock(int32_t x, int32_t y);
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void Refresh(Vec2 centre);
};

// Fill art whose sides are not powers of two cannot tile the window: the plain block serves.
void CCompassMap::MakeFill() {
    std::vector<uint8_t> blocks;
    uint32_t width = 0, height = 0;
    if (!ICompass::ReadImageBlocks(FILL_ART, &blocks, &width, &height)) return;
    if (!PowerOfTwo(width) || !PowerOfTwo(height)) {
        LogMsgA(2, "Compass: fill art %u is %u x %u, not a power of two a side; plain fill", FILL_ART, width, height);
        return;
    }
    const uint32_t bx = (width + 3) / 4, by = (height + 3) / 4;
    if (blocks.size() < (size_t)bx * by * COMPASS_MAP_BLOCK_BYTES) return;
    blocks.resize((size_t)bx * by * COMPASS_MAP_BLOCK_BYTES);
    m_fill = std::move(blocks);
    m_fillBlocksX = bx;
    m_fillBlocksY = by;
}

// The pattern repeats from the map's texel origin, a block at a time.
const uint8_t* CCompassMap::FillAt(int32_t x, int32_t y) const {
    return &m_fill[((size_t)Wrap(y / 4, m_fillBlocksY) * m_fillBlocksX + Wrap(x / 4, m_fillBlocksX)) *
                   COMPASS_MAP_BLOCK_BYTES];
}

// The mission's own terrain image, read once into the first cache entry (the chunks are then
// never asked for). A missing or empty image leaves the fill pattern.
const ChunkEntry& CCompassMap::Terrain() {
    ChunkEntry& entry = m_chunkCache[0];
    if (m_terrainRead) return entry;
    m_terrainRead = true;
    entry = ChunkEntry{};
    uint32_t width = 0, height = 0;
    if (!ICompass::ReadImageBlocks(m_source.file, &entry.blocks, &width, &height)) {
        LogMsgA(2, "Compass: terrain image %u of the mission is missing; filled", m_source.file);
        return entry;
    }
    if (width && height && entry.blocks.size() >= (size_t)((width + 3) / 4) * ((height + 3) / 4) * COMPASS_MAP_BLOCK_BYTES) {
        entry.usable = true;
        entry.width = width;
        entry.height = height;
    } else {
        entry.blocks.clear();
    }
    return entry;
}

const ChunkEntry& CCompassMap::Chunk(int32_t cx, int32_t cy) {
    for (const ChunkEntry& entry : m_chunkCache)
        if (entry.x == cx && entry.y == cy) return entry;  // a hit keeps its stamp
    ChunkEntry* oldest = &m_chunkCache[0];
    for (ChunkEntry& entry : m_chunkCache)
        if (entry.stamp < oldest->stamp) oldest = &entry;
    *oldest = ChunkEntry{};
    oldest->x = cx;
    oldest->y = cy;
    oldest->stamp = m_fillCount;
    uint32_t width = 0, height = 0;
    if (ICompass::ReadChunkImage(m_source.region, cx, cy, &oldest->blocks, &width, &height)) {
        size_t want = (size_t)(COMPASS_MAP_CHUNK / 4) * (COMPASS_MAP_CHUNK / 4) * COMPASS_MAP_BLOCK_BYTES;
        // A chunk file of another size is damaged data, not a broken program: its part of the
        // window keeps the fill pattern.
        if (width == COMPASS_MAP_CHUNK && height == COMPASS_MAP_CHUNK && oldest->blocks.size() >= want) {
            oldest->usable = true;
        } else {
            LogMsgA(2, "Compass: world map chunk (%d, %d) of region %u is %u x %u, not 512 x 512; filled", cx, cy,
                    m_source.region, width, height);
            oldest->blocks.clear();
        }
    }
    return *oldest;
}

// The block of map texel (x, y), a multiple of 4.
const uint8_t* CCompassMap::SourceBlock(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= m_mapWidth || y >= m_mapHeight) return FillAt(x, y);
    if (m_source.file) {
        const ChunkEntry& image = Terrain();
        if (!image.usable) return FillAt(x, y);
        // The image repeats over a map larger than itself.
        const uint32_t sx = (uint32_t)x % image.width, sy = (uint32_t)y % image.height;
        return &image.blocks[((size_t)(sy / 4) * ((image.width + 3) / 4) + sx / 4) * COMPASS_MAP_BLOCK_BYTES];
    }
    if (m_source.x0 == m_source.x1) return FillAt(x, y);
    int32_t rx = m_source.x0 + x, ry = m_source.y0 + y;
    if (rx < 0 || ry < 0) return FillAt(x, y);
    const ChunkEntry& chunk = Chunk(rx / (int32_t)COMPASS_MAP_CHUNK, ry / (int32_t)COMPASS_MAP_CHUNK);
    if (!chunk.usable) return FillAt(x, y);
    uint32_t row = (uint32_t)(ry % (int32_t)COMPASS_MAP_CHUNK) / 4, column = (uint32_t)(rx % (int32_t)COMPASS_MAP_CHUNK) / 4;
    return &chunk.blocks[((size_t)row * (COMPASS_MAP_CHUNK / 4) + column) * COMPASS_MAP_BLOCK_BYTES];
}

void CCompassMap::Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x1 <= x0 || y1 <= y0) return;
    ASSERT_TEXT((x0 & 3) == 0 && (y0 & 3) == 0 && (x1 & 3) == 0 && (y1 & 3) == 0, "(rect.x0 & 3) == 0");
    for (int32_t y = y0; y < y1; y += 4) {
        for (int32_t x = x0; x < x1; x += 4) {
            uint8_t* dest = &m_texels[((size_t)Wrap(y, COMPASS_MAP_SIZE) / 4 * BLOCKS + Wrap(x, COMPASS_MAP_SIZE) / 4) *
                                      COMPASS_MAP_BLOCK_BYTES];
            std::memcpy(dest, SourceBlock(x, y), COMPASS_MAP_BLOCK_BYTES);
            ++m_filled;
        }
    }
}

void CCompassMap::Refresh(Vec2 centre) {
    if (!m_started) {
        m_started = true;
        m_source = ICompass::ReadTerrainSource();
        m_mapWidth = (int32_t)std::lround((m_source.mapX1 - m_source.mapX0) / TEXEL);
        m_mapHeight = (int32_t)std::lround((m_source.mapY1 - m_source.mapY0) / TEXEL);
    }
    float tx = (centre.x - m_source.mapX0) / TEXEL, ty = (m_source.mapY1 - centre.y) / TEXEL;
    float reach = ICompass::RANGE / TEXEL;
    // Far outside any map the window would never fit the texture: such a centre is no place.
    if (!(std::fabs(tx) < 1e6f && std::fabs(ty) < 1e6f)) return;
    const int32_t step = (int32_t)COMPASS_MAP_STRIP;
    CompassMapWindow need{FloorTo((int32_t)std::floor(tx - reach), step), FloorTo((int32_t)std::floor(ty - reach), step),
                          CeilTo((int32_t)std::ceil(tx + reach), step), CeilTo((int32_t)std::ceil(ty + reach), step)};
    const CompassMapWindow& old = m_window;
    if (need.x0 >= old.x0 && need.y0 >= old.y0 && need.x1 <= old.x1 && need.y1 <= old.y1) return;
    ++m_fillCount;
    m_filled = 0;
    int32_t midY0 = need.y0 > old.y0 ? need.y0 : old.y0, midY1 = need.y1 < old.y1 ? need.y1 : old.y1;
    Fill(need.x0, need.y0, need.x1, need.y1 < old.y0 ? need.y1 : old.y0);  // rows before the old window
    Fill(need.x0, need.y0 > old.y1 ? need.y0 : old.y1, need.x1, need.y1);  // rows after it
    Fill(need.x0, midY0, need.x1 < old.x0 ? need.x1 : old.x0, midY1);       // columns before, in its rows
    Fill(need.x0 > old.x1 ? need.x0 : old.x1, midY0, need.x1, midY1);       // columns after
    m_window = need;
}

CCompassMap* CompassMapCreate(const ICompass::Rect& rect) {
    CCompassMap* map = new CCompassMap;
    map->m_rect = rect;
    map->MakeFill();
    return map;
}

void CompassMapSetRect(CCompassMap* map, const ICompass::Rect& rect) { map->m_rect = rect; }
void CompassMapFree(CCompassMap* map) { delete map; }

bool CompassMapUpdate(CCompassMap* map, Vec2 centre, Vec2) {
    uint32_t before = map->m_fillCount;
    map->Refresh(centre);
    return map->m_fillCount != before;
}

CompassMapWindow CompassMapGetWindow(const CCompassMap* map) { return map->m_window; }

const uint8_t* CompassMapBlockAt(const CCompassMap* map, int32_t x, int32_t y) {
    return &map->m_texels[((size_t)Wrap(y, COMPASS_MAP_SIZE) / 4 * BLOCKS + Wrap(x, COMPASS_MAP_SIZE) / 4) *
                          COMPASS_MAP_BLOCK_BYTES];
}

uint32_t CompassMapFilledBlocks(const CCompassMap* map) { return map->m_filled; }

const uint8_t* CompassMapTexels(const CCompassMap* map) { return map->m_texels.data(); }
uint32_t CompassMapWindowMoves(const CCompassMap* map) { return map->m_fillCount; }

Vec2 CompassMapTexelOf(const CCompassMap* map, Vec2 world) {
    return Vec2{(world.x - map->m_source.mapX0) / TEXEL, (map->m_source.mapY1 - world.y) / TEXEL};
}
