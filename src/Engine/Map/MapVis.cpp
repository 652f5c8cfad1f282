/*
 * Finds which blocks of a 400 x 400 window round the camera are in sight and packs the answer into
 * bit levels. MapVisUpdate drives the work: BuildGrid lays cached chunk heights into the window
 * when it moves, CastRays walks horizon lines over that grid when the eye or the water changes,
 * and every update clips the ray bits to the frustum and halves them level by level. The steps
 * share one VisState, where INFINITY in highest or eyeZ orders a rebuild or a recast. MapVisReset
 * must run before the first update. Smaller z is higher ground throughout.
 */
#include "Engine/Map/MapVis.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapGround.h"
#include "Engine/Map/MapVisData.h"
#include "Engine/Map/MapVisInternal.h"
#include "Engine/Map/MapVisTestHooks.h"
#include "Engine/Map/Terrain/TrnTerrain.h"

namespace {

constexpr uint32_t MAP_CHUNK_SIZE = 32;  // terrain cells per chunk side
constexpr float MAP_CELL_WORLD = 96.0f;
constexpr uint32_t GRID_STRIDE = MAP_VIS_GRID_STRIDE;
// One more than the 25 chunks of a window side, so two chunks of the same window never want the
// same slot. Chunks 5 and 31 share column 5, but no window spans both.
constexpr uint32_t CACHE_SIDE = 26;
constexpr float EYE_LIFT = 50.0f;
constexpr uint32_t NEAR_OCCLUDER_STEPS = 10;
constexpr float WALL = -FLT_MAX;  // window blocks outside the map: above everything
// Rows times words per row: 400 x 13, 200 x 7, 100 x 4, 50 x 2 and 25 x 1. The arrays in VisState
// must keep the same sizes.
constexpr uint32_t LEVEL_WORDS[MAP_VIS_LEVELS] = {5200, 1400, 400, 100, 25};

// The key is the chunk's position alone, with nothing about the map it came from, so slots must be
// invalidated when the map changes.
struct ChunkSlot {
    MapVisBlock blocks[VISDATA_BLOCKS];
    float top;
    bool valid;
    uint32_t cx, cy;
};

// Half-open: x1 and y1 are one past the last cell, and equal ends mean an empty rectangle.
struct Cells {
    int32_t x0, y0, x1, y1;
};

struct VisState {
    bool started = false;
    int32_t originC = INT_MIN, originD = INT_MIN;
    float west = 0, north = 0;
    Cells intersection = {};
    int32_t cameraX = -1, cameraY = -1;
    // Eye height of the last cast, with EYE_LIFT already applied. INFINITY makes the next finite
    // camera z count as higher, which forces a cast.
    float eyeZ = INFINITY;
    float highest = INFINITY;
    float cutoff = 0;
    // NAN compares equal to nothing, so the first update sees a changed water height.
    float waterZ = NAN;
    float heightOffset = MAP_VIS_DEFAULT_HEIGHT_OFFSET;
    bool visDataOn = true;
    MapVisBlock grid[MAP_CY * GRID_STRIDE];
    ChunkSlot cache[CACHE_SIDE * CACHE_SIDE];
    // Result of the last cast before the frustum clip, kept apart from the levels so that a
    // turning camera needs a new clip but no new rays.
    uint32_t ray[MAP_VIS_TYPES][MAP_CY * MAP_CX_DWORDS];
    uint32_t level0[MAP_VIS_TYPES][5200];
    uint32_t level1[MAP_VIS_TYPES][1400];
    uint32_t level2[MAP_VIS_TYPES][400];
    uint32_t level3[MAP_VIS_TYPES][100];
    uint32_t level4[MAP_VIS_TYPES][25];
    GrGridSpan spans[MAP_CY];
    bool fixedSpans = false;
    GrGridSpan testSpans[MAP_CY];
    // Halves 16 bits to 8: bit k is set when bit 2k or 2k + 1 of the index is. 0x0009 gives 0x03.
    uint8_t pairOr[65536];
    uint32_t casts = 0, builds = 0;
};

VisState& Vis() {
    static VisState* s_state = new VisState;  // 3 MB, kept for the program's life
    VisState& s = *s_state;
    if (!s.started) {
        s.started = true;
        for (uint32_t v = 0; v < 65536; ++v) {
            uint8_t out = 0;
            for (uint32_t k = 0; k < 8; ++k)
                if (v & (3u << (2 * k))) out |= (uint8_t)(1u << k);
            s.pairOr[v] = out;
        }
    }
    return s;
}

uint32_t* Level(VisState& s, uint32_t type, uint32_t level) {
    switch (level) {
        case 0: return s.level0[type];
        case 1: return s.level1[type];
        case 2: return s.level2[type];
        case 3: return s.level3[type];
        case 4: return s.level4[type];
        default: FATAL_SWITCH(level);
    }
    return nullptr;
}

// Columns run east and rows run south. Nothing is checked here, so x and y must already lie inside
// the window.
MapVisBlock& GridAt(VisState& s, int32_t x, int32_t y) { return s.grid[y * GRID_STRIDE + x]; }

// --- Height grid ------------------------------------------------------------------------

void BuildChunk(VisState& s, MapData* map, ChunkSlot* slot, uint32_t cx, uint32_t cy) {
    slot->valid = true;
    slot->cx = cx;
    slot->cy = cy;
    slot->top = INFINITY;
    // 32 cells have 33 sample points along a side. A block of 2 x 2 cells takes 3 x 3 of them, so
    // the last block reads samples 30 to 32.
    float samples[33][33];
    TrnSampleIter<float> iter;
    MapGetTerrainHeightIter(
        &iter, {MAP_CHUNK_SIZE * cx, MAP_CHUNK_SIZE * cy, MAP_CHUNK_SIZE * cx + 33, MAP_CHUNK_SIZE * cy + 33});
    // The iterator is read row by row. Ground with z above 0 is taken as lying at 0.
    for (uint32_t y = 0; y < 33; ++y)
        for (uint32_t x = 0; x < 33; ++x, iter.Next()) samples[y][x] = std::min(iter.Get(), 0.0f);
    for (uint32_t j = 0; j < BLOCKS_PER_CHUNK_Y; ++j) {
        for (uint32_t i = 0; i < BLOCKS_PER_CHUNK_X; ++i) {
            float lo = INFINITY, hi = -INFINITY;
            for (uint32_t y = 2 * j; y <= 2 * j + 2; ++y) {
                for (uint32_t x = 2 * i; x <= 2 * i + 2; ++x) {
                    lo = std::min(lo, samples[y][x]);
                    hi = std::max(hi, samples[y][x]);
                }
            }
            // The top is the highest sample raised by the offset, the bottom the lowest sample.
            // Samples from -300 to -100 with an offset of 240 give top -540 and bottom -100.
            // CastRay tests sight against the top but lets a block hide others only up to its
            // bottom, which leans towards calling blocks visible.
            MapVisBlock& block = slot->blocks[j * BLOCKS_PER_CHUNK_X + i];
            block = {lo - s.heightOffset, hi};
            slot->top = std::min(slot->top, block.top);
        }
    }
    // Runs last because it only raises tops that the loop above has already written.
    if (map->visData && s.visDataOn) VisDataGetHeights(map->visData, cx, cy, slot->blocks);
}

// Copies whole chunks into the window and samples terrain only for those whose slot holds
// something else, so a window that moves by one chunk can reuse most of its neighbours' work.
void BuildGrid(VisState& s, MapData* map) {
    const Cells& in = s.intersection;
    ASSERT_TEXT(!(in.x0 % MAP_CHUNK_SIZE), "!(s_intersection.x0 % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!(in.y0 % MAP_CHUNK_SIZE), "!(s_intersection.y0 % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!(in.x1 % MAP_CHUNK_SIZE), "!(s_intersection.x1 % MAP_CHUNK_SIZE)");
    ASSERT_TEXT(!(in.y1 % MAP_CHUNK_SIZE), "!(s_intersection.y1 % MAP_CHUNK_SIZE)");
    ++s.builds;
    s.highest = INFINITY;
    for (int32_t y = in.y0; y < in.y1; y += MAP_CHUNK_SIZE) {
        for (int32_t x = in.x0; x < in.x1; x += MAP_CHUNK_SIZE) {
            uint32_t cx = (uint32_t)x / MAP_CHUNK_SIZE, cy = (uint32_t)y / MAP_CHUNK_SIZE;
            ChunkSlot* slot = &s.cache[(cy % CACHE_SIDE) * CACHE_SIDE + cx % CACHE_SIDE];
            if (!slot->valid || slot->cx != cx || slot->cy != cy) BuildChunk(s, map, slot, cx, cy);
            // Two cells make a block: with originC 608, the chunk at cell 640 starts at column 16.
            int32_t row = (y - s.originD) / 2, col = (x - s.originC) / 2;
            for (uint32_t j = 0; j < BLOCKS_PER_CHUNK_Y; ++j)
                std::memcpy(&GridAt(s, col, row + (int32_t)j), &slot->blocks[j * BLOCKS_PER_CHUNK_X],
                            BLOCKS_PER_CHUNK_X * sizeof(MapVisBlock));
            s.highest = std::min(s.highest, slot->top);
        }
    }
    // The window's blocks that lie off the map are walls; the outer ring ends every ray.
    int32_t bx0 = std::max(0, (in.x0 - s.originC) / 2), bx1 = std::max(0, (in.x1 - s.originC) / 2);
    int32_t by0 = std::max(0, (in.y0 - s.originD) / 2), by1 = std::max(0, (in.y1 - s.originD) / 2);
    for (int32_t y = 0; y < (int32_t)MAP_CY; ++y) {
        for (int32_t x = 0; x < (int32_t)MAP_CX; ++x) {
            bool ring = x == 0 || y == 0 || x == (int32_t)MAP_CX - 1 || y == (int32_t)MAP_CY - 1;
            // -INFINITY lies above even WALL, so a ray ends on the ring without its horizon being
            // equal to WALL, and CastRay marks no water bit there.
            if (ring) GridAt(s, x, y) = {-INFINITY, -INFINITY};
            else if (x < bx0 || x >= bx1 || y < by0 || y >= by1) GridAt(s, x, y) = {WALL, WALL};
        }
    }
}

// --- Rays ---------------------------------------------------------------------------------

void SetBit(uint32_t* bits, int32_t x, int32_t y) { bits[y * MAP_CX_DWORDS + x / 32] |= 1u << (x % 32); }

// One horizon ray from corner s to corner e and on until its horizon ends it; returns the
// smallest step count at which it found a hidden block (+infinity when none).
float CastRay(VisState& s, int32_t sx, int32_t sy, int32_t ex, int32_t ey) {
    // The end points are corners between blocks, not blocks, and must differ: with equal corners
    // no direction matches and the assert below fires. The end corner gives only the direction.
    int32_t dx = ex - sx, dy = ey - sy;
    int32_t signX = (dx > 0) - (dx < 0), signY = (dy > 0) - (dy < 0);
    int32_t magX = std::abs(dx), magY = std::abs(dy);
    bool xMajor = magX >= magY;
    int32_t g, h, l, m;
    // The walk moves along corners, so these offsets turn the corner just reached into a block: g
    // and h after a major step, l and m after a minor one. Going mostly east and a little south, a
    // step to corner px has crossed column px - 1, hence g = -1 and h = 0.
    if (dx > 0 && dy >= 0) {
        if (xMajor) g = -1, h = 0, l = -1, m = 0;
        else g = 0, h = -1, l = -1, m = 0;
    } else if (dy > 0 && dx <= 0) {
        if (xMajor) g = 0, h = 0, l = -1, m = -1;
        else g = -1, h = -1, l = -1, m = -1;
    } else if (dx < 0 && dy <= 0) {
        if (xMajor) g = 0, h = -1, l = 0, m = -1;
        else g = -1, h = 0, l = 0, m = -1;
    } else {
        ASSERT_TEXT(signY < 0, "dirSign.y < 0");
        ASSERT_TEXT(signX >= 0, "dirSign.x >= 0");
        if (xMajor) g = -1, h = -1, l = 0, m = 0;
        else g = 0, h = 0, l = 0, m = 0;
    }
    int32_t majorMag = xMajor ? magX : magY, minorMag = xMajor ? magY : magX;
    int32_t px = sx, py = sy;
    // v is the z of the horizon line at the current step and k its change per major step. Starting
    // at infinity makes the first block count as seen, and its bottom then sets the line.
    float v = s.eyeZ, k = INFINITY;
    uint32_t n = 0;
    int32_t sum = 0;
    bool water = false;
    float hidden = INFINITY;
    // A visit answers false when the ray ends there.
    auto visit = [&](int32_t x, int32_t y, bool major) {
        // Coordinates past the window fall on the outer ring, which ends the ray, so the endless
        // loop below terminates.
        x = std::clamp(x, 0, (int32_t)MAP_CX - 1);
        y = std::clamp(y, 0, (int32_t)MAP_CY - 1);
        if (major) {
            // Only major steps add distance. A minor step looks at another block at the same
            // distance, so v and n stay.
            v = v + k;
            if (v <= s.cutoff) return false;
            ++n;
        }
        const MapVisBlock& block = GridAt(s, x, y);
        // A block is seen when its top is above the line, and lifts the line if its bottom is
        // above it too. With the eye at -500, a first bottom of -450 gives v = -450 and k = 50. At
        // step 2 the line is at -400, so a block with top -240 is hidden.
        if (v > block.top) {
            if (v > block.bottom) v = block.bottom;
            if (v <= s.cutoff) {
                // A wall off the map met while the horizon still went down: the water
                // pass sees it.
                if (v == WALL && k > 0) SetBit(s.ray[1], x, y);
                return false;
            }
            // Slope from the eye to the new horizon. n is at least 1 here because the first visit
            // of a ray is a major one.
            k = (v - s.eyeZ) / (float)n;
            SetBit(s.ray[0], x, y);
            // Once the line has come down to the water, the flag holds for the rest of the ray,
            // even if the horizon rises again.
            if (v >= s.waterZ) water = true;
            if (water) SetBit(s.ray[1], x, y);
        } else {
            hidden = std::min(hidden, (float)n);
        }
        return true;
    };
    for (;;) {
        if (xMajor) px += signX;
        else py += signY;
        if (!visit(px + g, py + h, true)) break;
        sum += minorMag;
        // Integer line stepping: for 5 major and 2 minor units the sum goes 2, 4, 6, 3, 5, giving
        // minor steps after major steps 3 and 5.
        if (sum >= majorMag && majorMag) {
            sum -= majorMag;
            if (xMajor) py += signY;
            else px += signX;
            if (!visit(px + l, py + m, false)) break;
        }
    }
    return hidden;
}

void CastRays(VisState& s) {
    ++s.casts;
    std::memset(s.ray, 0, sizeof(s.ray));
    // At or above the eye the line no longer slopes down, so it cannot descend again. The second
    // term also keeps it going until it is 1 above highest.
    s.cutoff = std::min(s.eyeZ, s.highest - 1.0f);
    const int32_t a = s.cameraX, b = s.cameraY, last = (int32_t)MAP_CX - 1;
    float previousHidden = INFINITY;
    auto border = [&](int32_t j, int32_t i) {
        // Picks opposite corners of the camera's block and the border block according to
        // direction. From camera (196, 200) to border (399, 200), fA is 1 and fB is 0: the first
        // ray runs from (197, 200) to (399, 201), the second from (196, 201) to (400, 200).
        int32_t fA = a < j || (j == a && i < b);
        int32_t fB = i < b || (i == b && j < a);
        float hidden = CastRay(s, a + 1 - fB, b + 1 - fA, j + fB, i + fA);
        // Something close by can block one corner of the camera's block and not the other, so a
        // hidden block within 10 steps, on this ray or the previous border block's, earns a second
        // ray from the opposite corner.
        if (hidden < NEAR_OCCLUDER_STEPS || previousHidden < NEAR_OCCLUDER_STEPS)
            CastRay(s, a + fB, b + fA, j + 1 - fB, i + 1 - fA);
        previousHidden = hidden;
    };
    // The five loops make one unbroken circuit, starting and ending at the camera's row on the
    // east side and taking each corner once. previousHidden depends on that order to refer to a
    // neighbour.
    for (int32_t y = b; y <= last; ++y) border(last, y);
    for (int32_t x = last - 1; x >= 0; --x) border(x, last);
    for (int32_t y = last - 1; y >= 0; --y) border(0, y);
    for (int32_t x = 1; x <= last; ++x) border(x, 0);
    for (int32_t y = 1; y < b; ++y) border(last, y);
}

// --- Levels -------------------------------------------------------------------------------

void ClipLevel0(VisState& s, uint32_t type, int64_t q) {
    uint32_t* dest = Level(s, type, 0);
    for (int32_t r = 0; r < (int32_t)MAP_CY; ++r) {
        ASSERT_TEXT((uint32_t)(dest - Level(s, type, 0)) == (uint32_t)r * MAP_CX_DWORDS,
                    "(unsigned)(dest - s_level[visType][0].Ptr()) == y * MAP_CX_DWORDS");
        // Spans are ordered from south to north and window rows from north to south, so row 0
        // takes span 399.
        const GrGridSpan& span = s.spans[MAP_CY - 1 - r];
        // q is the window's west edge in world block columns. With q = 100, a span from 120 to 150
        // keeps columns 20 to 49: bits 20 to 31 of word 0 and bits 0 to 17 of word 1.
        int64_t from = span.start < q ? 0 : span.start - q;
        int64_t to = span.end > q + (int64_t)MAP_CX ? MAP_CX_DWORDS * 32 : span.end - q;
        const uint32_t* source = &s.ray[type][r * MAP_CX_DWORDS];
        for (uint32_t w = 0; w < MAP_CX_DWORDS; ++w, ++dest) {
            int64_t lo = std::clamp<int64_t>(from - 32 * (int64_t)w, 0, 32);
            int64_t hi = std::clamp<int64_t>(to - 32 * (int64_t)w, 0, 32);
            // The shifts are 64 bits wide because hi can be 32. An empty span keeps nothing.
            uint64_t keep = hi > lo ? ((1ull << hi) - 1) & ~((1ull << lo) - 1) : 0;
            *dest = source[w] & (uint32_t)keep;
        }
    }
    ASSERT_TEXT(dest == Level(s, type, 0) + LEVEL_WORDS[0], "dest == s_level[visType][0].Term()");
}

// Makes each target bit the OR of 2 x 2 source bits, so a coarse bit is clear only when everything
// under it is hidden. The level below must be finished first.
void ReduceLevel(VisState& s, uint32_t type, uint32_t level) {
    const uint32_t* source = Level(s, type, level - 1);
    uint32_t* target = Level(s, type, level);
    uint32_t* const start = target;
    uint32_t w = ((MAP_CX >> (level - 1)) + 31) / 32;
    uint32_t rows = MAP_CY >> level;
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t* rowA = source + (2 * r) * w;
        const uint32_t* rowB = source + (2 * r + 1) * w;
        uint32_t pending = 0;
        bool low = true;
        auto put = [&](uint32_t value16) {
            if (low) {
                pending = value16;
                low = false;
            } else {
                *target++ = pending | value16 << 16;
                low = true;
            }
        };
        for (uint32_t j = 0; j < w; ++j) {
            uint32_t a = rowA[j], b = rowB[j];
            put((uint32_t)(s.pairOr[a >> 16] | s.pairOr[b >> 16]) << 8 | s.pairOr[a & 0xFFFF] | s.pairOr[b & 0xFFFF]);
        }
        // Each source word yields half a target word, so an odd row width leaves a half waiting.
        // At level 1, 13 source words plus this zero half make 7 words, and the next row starts on
        // a fresh word.
        if (w & 1) put(0);
    }
    ASSERT_TEXT(target == start + LEVEL_WORDS[level], "target == (word *)s_level[visType][level].Term()");
}

}  // namespace

// The two INFINITY values make the next update rebuild the grid and cast again even if the camera
// has not moved.
void MapVisReset() {
    VisState& s = Vis();
    for (ChunkSlot& slot : s.cache) slot.valid = false;
    s.eyeZ = INFINITY;
    s.highest = INFINITY;
    s.heightOffset = MAP_VIS_DEFAULT_HEIGHT_OFFSET;
}

void MapVisToggleVisData() {
    VisState& s = Vis();
    s.visDataOn = !s.visDataOn;
    MapVisReset();
}

// Reaches only chunks built afterwards, as cached ones keep the offset they were built with. Call
// it after MapVisReset, which puts the default back, and before the next update.
void MapVisSetHeightOffset(float offset) { Vis().heightOffset = offset; }

void MapVisUpdate(float x, float y, float z, float waterZ, uint32_t* changed, uint32_t* waterVisible) {
    VisState& s = Vis();
    MapData* map = MapRequireCurrent();
    const MathRect& rect = map->params.rect;
    x = MapClampCoord(x, rect.x0, rect.x1);
    y = MapClampCoord(y, rect.y0, rect.y1);
    int32_t bx = (int32_t)std::floor((x - rect.x0) / MAP_CELL_WORLD);
    int32_t by = (int32_t)std::floor((rect.y1 - y) / MAP_CELL_WORLD);
    // The window moves in whole chunks. Cell 1000 is in chunk 31, so the window starts at chunk
    // 19, cell 608, and the camera's block is (1000 - 608) / 2 = 196. Near the map's west edge c
    // is negative.
    int32_t c = (int32_t)MAP_CHUNK_SIZE * (bx / (int32_t)MAP_CHUNK_SIZE - (int32_t)CAMERA_CHUNK_X);
    int32_t d = (int32_t)MAP_CHUNK_SIZE * (by / (int32_t)MAP_CHUNK_SIZE - (int32_t)CAMERA_CHUNK_Y);
    s.west = rect.x0 + MAP_CELL_WORLD * (float)c;
    s.north = rect.y1 - MAP_CELL_WORLD * (float)d;
    // The terrain's cell counts (multiples of a chunk) bound the samples there are; a map
    // rectangle that is no whole number of chunks must not reach past them.
    int32_t cellsX = map->terrain ? (int32_t)map->terrain->dims[0] : 0;
    int32_t cellsY = map->terrain ? (int32_t)map->terrain->dims[1] : 0;
    s.intersection = {std::max(c, 0), std::max(d, 0), std::min(cellsX, c + 800), std::min(cellsY, d + 800)};
    // A window wholly past the terrain becomes empty instead of inverted. highest then stays
    // INFINITY and every update builds again.
    s.intersection.x1 = std::max(s.intersection.x1, s.intersection.x0);
    s.intersection.y1 = std::max(s.intersection.y1, s.intersection.y0);
    *changed = 0;
    if (c != s.originC || d != s.originD || s.highest == INFINITY) {
        s.originC = c;
        s.originD = d;
        *changed = 1;
        BuildGrid(s, map);
        s.eyeZ = INFINITY;
    }
    int32_t camX = (bx - c) / 2, camY = (by - d) / 2;
    ASSERT_TEXT(camX >= (int32_t)(CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X),
                "cameraBlock.x >= CAMERA_CHUNK_X * BLOCKS_PER_CHUNK_X");
    ASSERT_TEXT(camX < (int32_t)((CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X),
                "cameraBlock.x < (CAMERA_CHUNK_X + 1) * BLOCKS_PER_CHUNK_X");
    ASSERT_TEXT(camY >= (int32_t)(CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y),
                "cameraBlock.y >= CAMERA_CHUNK_Y * BLOCKS_PER_CHUNK_Y");
    ASSERT_TEXT(camY < (int32_t)((CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y),
                "cameraBlock.y < (CAMERA_CHUNK_Y + 1) * BLOCKS_PER_CHUNK_Y");
    // Within one block, only a rise past the lifted eye forces a cast: after one at z = -1000 the
    // eye is -1050, and the next comes when z is below that. A sinking camera keeps the earlier
    // rays.
    if (camX != s.cameraX || camY != s.cameraY || z < s.eyeZ || !(waterZ == s.waterZ)) {
        s.cameraX = camX;
        s.cameraY = camY;
        s.waterZ = waterZ;
        s.eyeZ = z - EYE_LIFT;
        *changed = 1;
        CastRays(s);
    }
    int64_t q = (int64_t)MathRoundToInt(s.west / MAP_VIS_BLOCK_WORLD);
    int32_t u = MathRoundToInt(s.north / MAP_VIS_BLOCK_WORLD);
    if (s.fixedSpans) std::memcpy(s.spans, s.testSpans, sizeof(s.spans));
    else GrCullGridFootprint({MAP_VIS_BLOCK_WORLD, MAP_VIS_BLOCK_WORLD}, u - (int32_t)MAP_CY, u, s.spans, nullptr);
    // Done on every update, even without a cast, since the frustum can turn while the camera stays
    // in its block.
    for (uint32_t type = 0; type < MAP_VIS_TYPES; ++type) {
        ClipLevel0(s, type, q);
        for (uint32_t level = 1; level < MAP_VIS_LEVELS; ++level) ReduceLevel(s, type, level);
    }
    *waterVisible = 0;
    for (uint32_t w = 0; w < LEVEL_WORDS[4]; ++w)
        if (s.level4[1][w]) *waterVisible = 1;
}

// Lasts until the next MapVisUpdate, which writes the levels again from the ray bits.
void MapVisSetAll() {
    VisState& s = Vis();
    for (uint32_t type = 0; type < MAP_VIS_TYPES; ++type)
        for (uint32_t level = 0; level < MAP_VIS_LEVELS; ++level)
            std::memset(Level(s, type, level), 0xFF, LEVEL_WORDS[level] * sizeof(uint32_t));
}

// The pointer leads into the shared state, so the next update changes the words under it.
const uint32_t* MapVisGetLevel(uint32_t visType, uint32_t level, const uint32_t** end) {
    ASSERT(visType < MAP_VIS_TYPES);
    ASSERT(level < MAP_VIS_LEVELS);
    const uint32_t* first = Level(Vis(), visType, level);
    if (end) *end = first + LEVEL_WORDS[level];
    return first;
}

// Hands out pointers to the live grid and the unclipped type 0 bits, not copies. cameraX is -1
// until the first update has run.
void IMapVisGetDebugSource(MapVisDebugSource* out) {
    VisState& s = Vis();
    *out = {s.originC,        s.originD,        s.west,    s.north,   s.intersection.x0, s.intersection.y0,
            s.intersection.x1, s.intersection.y1, s.cameraX, s.cameraY, s.waterZ,          s.grid,
            s.ray[0]};
}

// Takes MAP_CY spans, ordered from south to north as in ClipLevel0, and copies them. Null goes
// back to the frustum's own spans.
void MapVisTestSetSpans(const GrGridSpan* spans) {
    VisState& s = Vis();
    s.fixedSpans = spans != nullptr;
    if (spans) std::memcpy(s.testSpans, spans, sizeof(s.testSpans));
}
const uint32_t* MapVisTestRayBits(uint32_t visType) { return Vis().ray[visType]; }
const MapVisBlock* MapVisTestGrid() { return Vis().grid; }
void MapVisTestCamera(int32_t cameraBlock[2], int32_t origin[2]) {
    VisState& s = Vis();
    cameraBlock[0] = s.cameraX;
    cameraBlock[1] = s.cameraY;
    origin[0] = s.originC;
    origin[1] = s.originD;
}
// Counts over the program's life: MapVisReset does not clear it, so compare two readings.
uint32_t MapVisTestCasts() { return Vis().casts; }
uint32_t MapVisTestBuilds() { return Vis().builds; }
