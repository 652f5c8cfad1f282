// The zone map: five square windows of cells, one per zone level, that follow the camera
// and wrap like ring buffers. Cells are populated on entering a window and cleared on
// leaving it; their props sit in per-size pools of slot blocks with free lists, so
// scrolling reuses storage. The whole map is populated only for the placement export.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "Engine/Model/Model.h"

namespace IZones {

namespace {

// Turns eye movement into cell work: ZnMapFollowEye finds the levels whose cell changed, and
// ZnMapScrollLevel clears the strips that left a window and fills those that entered. A cell is
// one packed word naming a block of props in a pool, and ZnMapCellAt finds the word through the
// grid's origin and offset. Those two move together, after the clears and before the fills. Levels
// are filled from coarsest to finest because the population reads coarser cells. Props with a
// level above 0 hold model handles that must be closed before their block is given back.
constexpr uint32_t s_a[ZONE_LEVEL_COUNT] = {1920, 4416, 7296, 12288, 15360};
constexpr uint32_t s_b[ZONE_LEVEL_COUNT] = {96, 192, 384, 768, 1536};
constexpr uint32_t s_c[ZONE_LEVEL_COUNT] = {4, 1, 1, 1, 1};
constexpr uint32_t ZN_POOL_CHUNK = 8192;

bool ZnRectEmpty(const IRect& r) { return r.x0 >= r.x1 || r.y0 >= r.y1; }

// Rectangles that do not meet come back with their edges crossed rather than as zeros, so callers
// test the result with ZnRectEmpty.
IRect ZnClip(IRect r, const IRect& bound) {
    if (r.x0 < bound.x0) r.x0 = bound.x0;
    if (r.y0 < bound.y0) r.y0 = bound.y0;
    if (r.x1 > bound.x1) r.x1 = bound.x1;
    if (r.y1 > bound.y1) r.y1 = bound.y1;
    return r;
}

void ZnMapInitLevel(LevelGrid* grid, const ZoneMap* map, uint32_t level, uint32_t detail) {
    const int32_t half = (int32_t)ZnMapHalf(level, detail);
    grid->width = grid->height = 2 * half;
    grid->words.SetCount((uint32_t)(grid->width * grid->height));
    // A zero word has a count of 0 in its top bits, which is how an empty cell reads.
    for (uint32_t i = 0; i < grid->words.Count(); ++i) grid->words[i] = 0;
    const float size = ZN_CELL * (float)(1u << level);
    grid->mapRect = {MathRoundToInt(map->mapRect.x0 / size), MathRoundToInt(map->mapRect.y0 / size),
                     MathRoundToInt(map->mapRect.x1 / size), MathRoundToInt(map->mapRect.y1 / size)};
    grid->active = {0, 0, 0, 0};
    grid->originX = grid->originY = grid->offsetX = grid->offsetY = 0;
}

HModel ZnPropModel(const Prop& prop) { return reinterpret_cast<HModel>(prop.model); }

// Loops instead of subtracting once, because a scroll may shift by a negative amount: with size
// 48, an offset of 0 moved by -4 becomes 44.
int32_t ZnWrap(int32_t v, int32_t size) {
    while (v >= size) v -= size;
    while (v < 0) v += size;
    return v;
}

}  // namespace

// Half the window's width in cells of that level. At detail 1, level 0 gives 1920 / 96 + 4 = 24
// and level 1 gives 4416 / 192 + 1 = 24. Level 0 needs the larger margin because ZnMapFollowEye
// centres it on a multiple of 4, which leaves the eye up to 3 cells past the centre.
uint32_t ZnMapHalf(uint32_t level, uint32_t detail) {
    const uint32_t n = level == 0 && detail > 1 ? detail * 3840 : detail * s_a[level];
    return n / s_b[level] + s_c[level];
}

// One cell short of the half width: at levels above 0 the eye lies somewhere inside the centre
// cell, so an edge not cut off by the map is at least this far away.
float ZnMapRadius(uint32_t level, uint32_t detail) {
    return (float)(ZnMapHalf(level, detail) - 1) * ZN_CELL * (float)(1u << level);
}

void ZnMapInit(ZoneMap* map, ZoneSet* set, const MathRect& mapRect, uint32_t mapValue, bool runtime) {
    map->mapRect = mapRect;
    map->mapValue = mapValue;
    map->set = set;
    map->runtime = runtime;
    for (int32_t& head : map->freeHeads) head = -1;
    map->m_propsInvalid = 0;
    map->seeThroughDisabled = 0;
    map->shaderState = ZN_SHADER_UNTRIED;
    map->afsIndex = -1;
    if (!map->detail) map->detail = 1;
    // Without runtime the map has no windows, pools or clusters, and ZnMapDestroy skips its walk
    // over the cells.
    if (!runtime) return;
    for (uint32_t level = 0; level < ZONE_LEVEL_COUNT; ++level)
        ZnMapInitLevel(&map->levels[level], map, level, map->detail);
    // A window of w level-0 cells touches at most w / 4 + 1 blocks across.
    map->clusterCols = (uint32_t)map->levels[0].width / 4 + 1;
    map->clusterRows = (uint32_t)map->levels[0].height / 4 + 1;
    map->clusters.SetCount(map->clusterCols * map->clusterRows);
    for (uint32_t i = 0; i < map->clusters.Count(); ++i) map->clusters[i] = ChunkRecord{};
    for (Array<Prop>& pool : map->pools) pool.SetChunk(ZN_POOL_CHUNK);
    // The eye starts one map width to the left and one map height above, so the first position
    // inside the map counts as a move. For a map from 0 to 1000 that is (-1000, 2000).
    map->eye = {mapRect.x0 - (mapRect.x1 - mapRect.x0), mapRect.y1 + (mapRect.y1 - mapRect.y0), 0};
    map->target = {0, 0, 0};
    MathVec3 d{map->target.x - map->eye.x, map->target.y - map->eye.y, map->target.z - map->eye.z};
    map->eyeDistance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    MathNormalize3(&d);
    map->viewDir = d;
    map->m_propsInvalid = 1;
}

void ZnMapDestroy(ZoneMap* map) {
    if (map->runtime) {
        // Starts at level 1 because level-0 props hold no handle to close. This has to run while
        // the words and pools still exist.
        for (uint32_t level = 1; level < ZONE_LEVEL_COUNT; ++level) {
            const IRect& a = map->levels[level].active;
            for (int32_t y = a.y0; y < a.y1; ++y) {
                for (int32_t x = a.x0; x < a.x1; ++x) {
                    uint32_t count = 0;
                    Prop* props = nullptr;
                    ZnMapGetCell(map, level, x, y, &count, &props, nullptr);
                    for (uint32_t i = 0; i < count; ++i)
                        if (props[i].model) HandleClose(HandleOf(ZnPropModel(props[i])));
                }
            }
        }
    }
    ZnClusterReleaseAll(map);
    map->clusters.Free();
    for (Array<Prop*>& list : map->visibleProps) list.Free();
    for (Array<ChunkRecord*>& list : map->visibleClusters) list.Free();
    for (LevelGrid& grid : map->levels) grid.words.Free();
    for (Array<Prop>& pool : map->pools) pool.Free();
}

// Pool count - 1 holds blocks of exactly count slots, so a freed block fits the next request of
// its size. It returns an index, which stays good as the pool grows, and leaves old contents in a
// reused block for the caller to overwrite.
uint32_t ZnMapAllocSlots(ZoneMap* map, uint32_t count) {
    ASSERT_TEXT(count, "propCount");
    Array<Prop>& pool = map->pools[count - 1];
    int32_t& head = map->freeHeads[count - 1];
    if (head >= 0) {
        const uint32_t index = (uint32_t)head;
        // A free block keeps the index of the next one in its first prop's model field. The casts
        // carry the end mark through: -1 is stored as 0xFFFFFFFF and reads back as -1.
        head = (int32_t)(uint32_t)pool[index].model;
        return index;
    }
    const uint32_t index = pool.Count();
    pool.AddRaw(count);
    return index;
}

// One subtraction is enough because the offset is below the width and x must lie within one width
// of the origin. With width 48, offset 4 and origin 100, x = 146 gives 50, which wraps to column
// 2.
uint32_t* ZnMapCellAt(LevelGrid* grid, int32_t x, int32_t y) {
    uint32_t rx = (uint32_t)(grid->offsetX + x - grid->originX);
    if (rx >= (uint32_t)grid->width) rx -= (uint32_t)grid->width;
    uint32_t ry = (uint32_t)(grid->offsetY + y - grid->originY);
    if (ry >= (uint32_t)grid->height) ry -= (uint32_t)grid->height;
    return &grid->words[rx + (uint32_t)grid->width * ry];
}

// The word holds the index in its low 24 bits, the five flags above it and the count in the top 3.
// Index 40 with flags 0 and 2 and 3 props gives 0x65000028. The old word is overwritten without
// freeing its block, so the cell must be empty beforehand.
void ZnMapSetCell(ZoneMap* map, uint32_t level, int32_t x, int32_t y, uint32_t count, const int32_t flags[5],
                  const Prop* props) {
    ASSERT_TEXT(count <= SLOTS_PER_CHUNK, "propCount <= SLOTS_PER_CHUNK");
    ASSERT_TEXT(count, "propCount");
    const uint32_t index = ZnMapAllocSlots(map, count);
    uint32_t mask = 0;
    for (uint32_t i = 0; i < 5; ++i)
        if (flags[i]) mask |= 1u << i;
    *ZnMapCellAt(&map->levels[level], x, y) = index | (mask | count << 5) << 24;
    Prop* block = map->pools[count - 1].At(index);
    for (uint32_t i = 0; i < count; ++i) block[i] = props[i];
}

// An empty cell yields a null pointer and a zero mask; mask itself may be null. The props returned
// still belong to the pool.
void ZnMapGetCell(ZoneMap* map, uint32_t level, int32_t x, int32_t y, uint32_t* count, Prop** first, uint32_t* mask) {
    const uint32_t word = *ZnMapCellAt(&map->levels[level], x, y);
    *count = word >> 29;
    ASSERT_TEXT(*count <= SLOTS_PER_CHUNK, "*propCount <= SLOTS_PER_CHUNK");
    if (*count) {
        *first = map->pools[*count - 1].At(word & 0xFFFFFF);
        if (mask) *mask = (word >> 24) & 31;
    } else {
        *first = nullptr;
        if (mask) *mask = 0;
    }
}

namespace {

// The level-0 blocks (4 x 4 cells from the map's left and top edges) that meet a rectangle,
// each clipped to it.
template <typename F>
void ZnForBlocks(const ZoneMap* map, const IRect& rect, F&& f) {
    const IRect& m = map->levels[0].mapRect;
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1) return;
    // Blocks are counted down from the map's top edge, so a partial row falls at the bottom. With
    // m.y1 = 100 and rect.y1 = 90 the first top is 92, and that block, 88 to 92, is clipped at 90.
    for (int32_t top = m.y1 - (((m.y1 - rect.y1) >> 2) << 2); top > rect.y0; top -= 4) {
        for (int32_t left = m.x0 + (((rect.x0 - m.x0) >> 2) << 2); left < rect.x1; left += 4)
            f(IRect{std::max(left, rect.x0), std::max(top - 4, rect.y0), std::min(left + 4, rect.x1),
                    std::min(top, rect.y1)});
    }
}

}  // namespace

void ZnMapFillRect(ZoneMap* map, uint32_t level, const IRect& rect) {
    for (int32_t y = rect.y0; y < rect.y1; ++y)
        for (int32_t x = rect.x0; x < rect.x1; ++x) ZnPopulate(map->set, level, x, y);
}

void ZnMapBuildClusters(ZoneMap* map, const IRect* rects, uint32_t count) {
    if (!map->atlas) return;
    const IRect& a = map->levels[0].active;
    const IRect& m = map->levels[0].mapRect;
    for (uint32_t i = 0; i < count; ++i)
        ZnForBlocks(map, rects[i], [&](const IRect& part) {
            // The whole block as far as the window holds it.
            const int32_t left = m.x0 + (((part.x0 - m.x0) >> 2) << 2), top = m.y1 - (((m.y1 - part.y1) >> 2) << 2);
            // A changed strip may cover just part of a block, so the whole block is worked out
            // again and cut to the active window. If nothing is left the cluster is released,
            // otherwise it is rebuilt from the cells that remain.
            const IRect block = ZnClip({left, top - 4, left + 4, top}, a);
            ChunkRecord* cluster = ZnMapClusterAt(map, part.x0, part.y0);
            if (!cluster) return;
            if (ZnRectEmpty(block)) ZnClusterRelease(cluster);
            else ZnClusterBuild(map, block, cluster);
        });
}

void ZnMapClearRect(ZoneMap* map, uint32_t level, const IRect& rect) {
    LevelGrid* grid = &map->levels[level];
    for (int32_t y = rect.y0; y < rect.y1; ++y) {
        for (int32_t x = rect.x0; x < rect.x1; ++x) {
            uint32_t* word = ZnMapCellAt(grid, x, y);
            const uint32_t count = *word >> 29;
            if (count) {
                const uint32_t index = *word & 0xFFFFFF;
                Prop* block = map->pools[count - 1].At(index);
                // The handles are closed before the next step, which overwrites the first prop's
                // model with the free-list link.
                for (uint32_t i = 0; i < count; ++i)
                    if (block[i].mipLevel && block[i].model) HandleClose(HandleOf(ZnPropModel(block[i])));
                // Pushes the block on the list for its size. With head 40, freeing index 12 stores
                // 40 in block 12 and makes 12 the head, so the next request gets 12 and then 40.
                block[0].model = (uintptr_t)(uint32_t)map->freeHeads[count - 1];
                map->freeHeads[count - 1] = (int32_t)index;
            }
            *word = 0;
        }
    }
    // A cluster goes even if the rectangle only touches its block, so callers that keep part of
    // the block must rebuild it.
    if (level == 0)
        ZnForBlocks(map, rect, [map](const IRect& part) {
            if (ChunkRecord* cluster = ZnMapClusterAt(map, part.x0, part.y0)) ZnClusterRelease(cluster);
        });
}

void ZnMapScrollLevel(ZoneMap* map, uint32_t level, int32_t cx, int32_t cy) {
    LevelGrid* g = &map->levels[level];
    const int32_t h = (int32_t)ZnMapHalf(level, map->detail);
    const IRect fresh = ZnClip(IRect{cx - h, cy - h, cx + h, cy + h}, g->mapRect);
    const IRect old = g->active;
    if (fresh.x0 == old.x0 && fresh.y0 == old.y0 && fresh.x1 == old.x1 && fresh.y1 == old.y1) return;
    // The cells both windows share. They keep their words and props, and only the strips around
    // them are touched.
    const IRect o{std::max(old.x0, fresh.x0), std::max(old.y0, fresh.y0), std::min(old.x1, fresh.x1),
                  std::min(old.y1, fresh.y1)};
    // The strips cleared and filled: the level-0 blocks they meet are made again.
    IRect changed[4];
    // Four entries suffice: at most one clear and one fill on each axis, or a single fill when the
    // windows do not overlap.
    uint32_t changes = 0;
    auto clear = [&](const IRect& r) {
        ZnMapClearRect(map, level, r);
        changed[changes++] = r;
    };
    auto fill = [&](const IRect& r) {
        ZnMapFillRect(map, level, r);
        changed[changes++] = r;
    };
    if (!ZnRectEmpty(o) && !ZnRectEmpty(old)) {
        // Both windows have the same size before clipping, so a move loses cells on one side of
        // each axis, which is why else-if is enough. From 0..48 to 4..52 on both axes, this clears
        // x 0..4 at full height, then y 0..4 for x 4..48 only, so the corner is not cleared twice.
        if (old.x0 != o.x0) clear({old.x0, old.y0, o.x0, old.y1});
        else if (old.x1 != o.x1) clear({o.x1, old.y0, old.x1, old.y1});
        if (old.y0 != o.y0) clear({o.x0, old.y0, o.x1, o.y0});
        else if (old.y1 != o.y1) clear({o.x0, o.y1, o.x1, old.y1});
        const int32_t dx = fresh.x0 - old.x0, dy = fresh.y0 - old.y0;
        // Origin and offset shift by the same amount, so a kept cell still maps to the same word.
        // The clears above need the old origin and the fills below need the new one.
        g->originX += dx;
        g->originY += dy;
        g->offsetX = ZnWrap(g->offsetX + dx, g->width);
        g->offsetY = ZnWrap(g->offsetY + dy, g->height);
        if (fresh.x0 != o.x0) fill({fresh.x0, fresh.y0, o.x0, fresh.y1});
        else if (fresh.x1 != o.x1) fill({o.x1, fresh.y0, fresh.x1, fresh.y1});
        if (fresh.y0 != o.y0) fill({o.x0, fresh.y0, o.x1, o.y0});
        else if (fresh.y1 != o.y1) fill({o.x0, o.y1, o.x1, fresh.y1});
    } else {
        // With no overlap nothing is worth keeping, so the window is emptied and starts again
        // unscrolled. An empty new window is stored as all zeros.
        if (!ZnRectEmpty(old)) ZnMapClearRect(map, level, old);
        g->originX = fresh.x0;
        g->originY = fresh.y0;
        g->offsetX = g->offsetY = 0;
        if (!ZnRectEmpty(fresh)) fill(fresh);
    }
    g->active = ZnRectEmpty(fresh) ? IRect{0, 0, 0, 0} : fresh;
    // Runs after active is set, because blocks are cut to the active window.
    if (level == 0) ZnMapBuildClusters(map, changed, changes);
}

void ZnMapRefresh(ZoneMap* map) {
    // Coarsest first, so each finer level is populated from coarser cells that are already
    // renewed.
    for (uint32_t level = ZONE_LEVEL_COUNT; level-- > 0;) {
        const IRect active = map->levels[level].active;
        ZnMapClearRect(map, level, active);
        ZnMapFillRect(map, level, active);
    }
    ZnMapBuildClusters(map, &map->levels[0].active, 1);
    map->m_propsInvalid = 1;
}

void ZnMapFollowEye(ZoneMap* map, const MathVec3& eye, const MathVec3& target) {
    if (eye.x == map->eye.x && eye.y == map->eye.y) {
        if (target.x != map->target.x || target.y != map->target.y || target.z != map->target.z) {
            map->target = target;
            map->m_propsInvalid = 1;
        }
        return;
    }
    const MathVec3 before = map->eye;
    map->eye = eye;
    map->m_propsInvalid = 1;
    const int32_t ox = MathFloorToInt(before.x / ZN_CELL), oy = MathFloorToInt(before.y / ZN_CELL);
    const int32_t nx = MathFloorToInt(eye.x / ZN_CELL), ny = MathFloorToInt(eye.y / ZN_CELL);
    // Coarser cells and 4-cell blocks can change only when the level-0 cell does, so nothing
    // scrolls here.
    if (ox == nx && oy == ny) return;
    const bool jump = std::abs(nx - ox) > 32 || std::abs(ny - oy) > 32;
    // Shifting by the level turns a level-0 cell into that level's cell, rounding down for
    // negatives too. A step from 35 to 36 scrolls level 1 (17 to 18) and level 2 (8 to 9) but not
    // level 3, which stays at 4.
    for (uint32_t level = ZONE_LEVEL_COUNT - 1; level >= 1; --level)
        if (jump || (ox >> level) != (nx >> level) || (oy >> level) != (ny >> level))
            ZnMapScrollLevel(map, level, nx >> level, ny >> level);
    if (jump || (ox >> 2) != (nx >> 2) || (oy >> 2) != (ny >> 2))
        ZnMapScrollLevel(map, 0, (nx >> 2) * 4, (ny >> 2) * 4);
}

namespace {

// The level's window becomes the rectangle, unscrolled, and is filled.
void ZnMapFillWindow(ZoneMap* map, uint32_t level, const IRect& window) {
    // Resetting the origin changes which word a cell uses, so the level must have been cleared
    // first.
    LevelGrid& g = map->levels[level];
    g.originX = window.x0;
    g.originY = window.y0;
    g.offsetX = g.offsetY = 0;
    // The population reads coarser cells only within a level's active window.
    g.active = window;
    ZnMapFillRect(map, level, window);
}

}  // namespace

// Walks the map in tiles the size of the minLevel window, borrowing the live grids, then fills the
// remembered windows again. Levels below minLevel are left alone.
void ZnMapGetPlacements(ZoneMap* map, uint32_t minLevel, uint32_t flag, Array<ZnPlacement>* out) {
    ZnZoneSetSetPlacementExport(map->set, out, flag);
    IRect remembered[ZONE_LEVEL_COUNT];
    for (uint32_t level = ZONE_LEVEL_COUNT; level-- > minLevel;) {
        remembered[level] = map->levels[level].active;
        ZnMapClearRect(map, level, remembered[level]);
    }
    const LevelGrid& base = map->levels[minLevel];
    for (int32_t y = base.mapRect.y0; y < base.mapRect.y1; y += base.height) {
        for (int32_t x = base.mapRect.x0; x < base.mapRect.x1; x += base.width) {
            IRect window[ZONE_LEVEL_COUNT];
            window[minLevel] = ZnClip({x, y, x + base.width, y + base.height}, base.mapRect);
            for (uint32_t i = minLevel + 1; i < ZONE_LEVEL_COUNT; ++i) {
                const IRect& w = window[i - 1];
                // Halves the finer window, rounded outwards, with one more cell on the low side:
                // 48..96 becomes 23..48. The coarser cells are then in place when the finer level
                // is populated.
                window[i] = ZnClip({(w.x0 >> 1) - 1, (w.y0 >> 1) - 1, (w.x1 + 1) >> 1, (w.y1 + 1) >> 1},
                                   map->levels[i].mapRect);
            }
            for (uint32_t level = ZONE_LEVEL_COUNT; level-- > minLevel;) ZnMapFillWindow(map, level, window[level]);
            for (uint32_t level = ZONE_LEVEL_COUNT; level-- > minLevel;) ZnMapClearRect(map, level, window[level]);
        }
    }
    // Export ends before the windows are restored, so that this refill does not go to out as well.
    ZnZoneSetSetPlacementExport(map->set, nullptr, 0);
    for (uint32_t level = ZONE_LEVEL_COUNT; level-- > minLevel;) ZnMapFillWindow(map, level, remembered[level]);
    if (minLevel == 0) ZnMapBuildClusters(map, &map->levels[0].active, 1);
    map->m_propsInvalid = 1;
}

// modelIndex counts from the layer's first model, matching the slice ZnDefCreate gave the layer.
// View distances start at zero there, so the layer's distance holds until a larger one is stored.
float ZnPropFadeStart(const Prop& prop) {
    float fade = prop.layer->distance;
    const float view = prop.layer->viewDistances[prop.modelIndex];
    if (view != INFINITY && view > fade) fade = view;
    return fade;
}

// Linear in distance and clamped to 0..1: radius 2000, start 1000 and d2 = 2250000 give a distance
// of 1500 and an opacity of 0.5. The radius must differ from the fade start.
float ZnPropFadeOut(float radius, float fadeStart, float d2) {
    float d = d2;
    MathSqrt(&d);
    const float o = (radius - d) / (radius - fadeStart);
    return o < 0 ? 0 : o > 1 ? 1 : o;
}

float ZnPropInitOpacity(const ZoneMap* map, const Prop& prop) {
    ASSERT_TEXT(prop.mipLevel > 0, "level > 0");
    const float fade = ZnPropFadeStart(prop);
    const float r = ZnMapRadius(prop.mipLevel, map->detail);
    const float dx = map->eye.x - prop.position[0], dy = map->eye.y - prop.position[1];
    const float d2 = dx * dx + dy * dy;
    // Testing the radius first means the fade below runs only when the fade start is under the
    // radius, which keeps its divisor positive. Height is ignored, as only x and y enter d2.
    if (d2 >= r * r) return 0;
    if (d2 > fade * fade) return ZnPropFadeOut(r, fade, d2);
    return 1;
}

}  // namespace IZones
