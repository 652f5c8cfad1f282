// The compass's terrain window. Blocks come from the region's 512 x 512 chunk images through
// a cache of four, stamped with the window change that loaded them; land off the map, or a
// chunk without a usable image, takes the fill pattern.
#include "Game/Ui/Game/Compass/CompassMap.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"

using ICompass::Vec2;

namespace {

constexpr float TEXEL = 96.0f;
constexpr uint32_t BLOCKS = COMPASS_MAP_SIZE / 4;
// Without fill art: one block whose two words are all ones.
constexpr uint8_t FILL_BLOCK[COMPASS_MAP_BLOCK_BYTES] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

int32_t FloorTo(int32_t v, int32_t step) { return (v >= 0 ? v : v - (step - 1)) / step * step; }
int32_t CeilTo(int32_t v, int32_t step) { return -FloorTo(-v, step); }
uint32_t Wrap(int32_t v, uint32_t n) { return (uint32_t)(((v % (int32_t)n) + (int32_t)n) % (int32_t)n); }

struct ChunkEntry {
    int32_t x = -1, y = -1;
    bool usable = false;  // a 512 x 512 image was loaded
    std::vector<uint8_t> blocks;
    uint32_t stamp = 0;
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

    const ChunkEntry& Chunk(int32_t cx, int32_t cy);
    const uint8_t* SourceBlock(int32_t x, int32_t y);
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void Refresh(Vec2 centre);
};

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
    if (x < 0 || y < 0 || x >= m_mapWidth || y >= m_mapHeight) return FILL_BLOCK;
    if (m_source.x0 == m_source.x1) return FILL_BLOCK;
    int32_t rx = m_source.x0 + x, ry = m_source.y0 + y;
    if (rx < 0 || ry < 0) return FILL_BLOCK;
    const ChunkEntry& chunk = Chunk(rx / (int32_t)COMPASS_MAP_CHUNK, ry / (int32_t)COMPASS_MAP_CHUNK);
    if (!chunk.usable) return FILL_BLOCK;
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
