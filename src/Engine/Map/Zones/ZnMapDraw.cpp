// The drawing half of the zone map: the visible props and ground-cover clusters gathered
// from the map's visibility bitmaps when the camera moves, their models queued each frame
// with slightly varied animation rates, and every prop's opacity: a fade with distance and
// a see-through fade for big props standing between the camera and what it looks at.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Services/MapVis.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "Engine/Model/Model.h"

namespace IZones {

namespace {

// Decides what the zone map draws and how opaque it is. ZnMapUpdate stores the camera's bitmaps
// and, when m_propsInvalid is set, rebuilds the two pairs of visible lists, one for the normal
// view and one for the reflection. ZnMapGetModels then walks the chosen pair, advancing
// animations, updating opacity and appending models for drawing. The lists hold plain pointers
// into the map's cells and cluster records, so whatever moves or frees those must set
// m_propsInvalid, and ZnMapUpdate must run before the next gathering.
constexpr uint32_t ZN_VIS_SPAN = 12;  // blocks of the bitmaps on each side of the eye's
constexpr float ZN_BLOCK_CELLS = 32.0f;
constexpr float ZN_SEE_THROUGH_HEIGHT = 36.0f;
constexpr float ZN_SEE_THROUGH_OPACITY = 0.2f;
constexpr float ZN_FADE_OUT_RATE = 2.0f, ZN_FADE_IN_RATE = 4.0f;
constexpr float ZN_BLOCK_DELAY = 1.5f, ZN_CLEAR_DELAY = 0.5f;
constexpr float ZN_RATE_FACTORS[4] = {1.0f, 1.01f, 0.99f, 1.005f};

// Bit (column, row) of one visibility bitmap, 0 outside it.
uint32_t ZnVisBit(const VisMaps& vis, uint32_t kind, uint32_t level, int32_t column, int32_t row) {
    const uint32_t* begin = vis.begin[kind][level];
    // The bitmaps are square and each row is padded to whole 32-bit words. At level 1 the side is
    // 200, so a row takes 7 words; column 37 of row 2 is bit 5 of word 15.
    const int32_t side = (int32_t)(400u >> level);
    if (!begin || column < 0 || row < 0 || column >= side || row >= side) return 0;
    const uint32_t* word = begin + (uint32_t)row * ((uint32_t)(side + 31) >> 5) + ((uint32_t)column >> 5);
    ASSERT_TEXT(word < vis.end[kind][level], "visNrmPtr >= visMapNormal && visNrmPtr < visMapNormalTerm");
    return (*word >> (column & 31)) & 1;
}

// Bitmap level v has one bit per cell of grid level v + 1. Its corner lies 12 blocks left of and
// above the eye's block, so cell coordinates are shifted by that. At level 1 a block is 16 cells,
// and 12 + 1 + 12 blocks make the 400 bits of a side; with bx = 20, cell column 300 becomes bit
// 300 - 8 * 16 = 172.
void ZnCollectProps(ZoneMap* map, uint32_t level, uint32_t bx, uint32_t by) {
    const uint32_t v = level - 1;
    ASSERT_TEXT(v < MAP_VIS_MIP_LEVELS, "visLevel < MAP_VIS_MIP_LEVELS");
    const LevelGrid& g = map->levels[level];
    const int32_t span = 1 << (5 - level);
    for (int32_t y = g.active.y1 - 1; y >= g.active.y0; --y) {
        const int32_t row = (g.mapRect.y1 - 1 - y) - ((int32_t)by - (int32_t)ZN_VIS_SPAN) * span;
        for (int32_t x = g.active.x0; x < g.active.x1; ++x) {
            const int32_t column = (x - g.mapRect.x0) - ((int32_t)bx - (int32_t)ZN_VIS_SPAN) * span;
            const uint32_t normal = ZnVisBit(map->vis, 0, v, column, row);
            const uint32_t reflect = ZnVisBit(map->vis, 1, v, column, row);
            if (!normal && !reflect) continue;
            uint32_t count = 0;
            Prop* props = nullptr;
            ZnMapGetCell(map, level, x, y, &count, &props, nullptr);
            for (uint32_t i = 0; i < count; ++i) {
                // A prop seen both directly and in the reflection goes into both lists; its frame
                // stamp later stops it being animated twice.
                if (normal) map->visibleProps[0].Add(&props[i]);
                if (reflect) map->visibleProps[1].Add(&props[i]);
            }
        }
    }
}

// Uses bitmap level 1, where one bit covers a 4 x 4 block of level-0 cells. That makes 8 clusters
// per 32-cell block, and the 12-block margin becomes 96.
void ZnCollectClusters(ZoneMap* map, uint32_t bx, uint32_t by) {
    const LevelGrid& g = map->levels[0];
    const IRect& a = g.active;
    if (a.x0 >= a.x1 || a.y0 >= a.y1) return;
    // The end is rounded up so that partly covered blocks count: 10 cells down from the top give
    // (10 + 3) >> 2 = 3 rows.
    const int32_t firstRow = (g.mapRect.y1 - a.y1) >> 2, lastRow = (g.mapRect.y1 - a.y0 + 3) >> 2;
    const int32_t firstCol = (a.x0 - g.mapRect.x0) >> 2, lastCol = (a.x1 - g.mapRect.x0 + 3) >> 2;
    for (int32_t r = firstRow; r < lastRow; ++r) {
        const int32_t row = r - 8 * (int32_t)by + 96;
        for (int32_t c = firstCol; c < lastCol; ++c) {
            const int32_t column = c - 8 * (int32_t)bx + 96;
            const uint32_t normal = ZnVisBit(map->vis, 0, 1, column, row);
            const uint32_t reflect = ZnVisBit(map->vis, 1, 1, column, row);
            if (!normal && !reflect) continue;
            ChunkRecord* cluster = ZnMapClusterAt(map, g.mapRect.x0 + 4 * c, g.mapRect.y1 - 4 - 4 * r);
            if (!cluster || !cluster->model) continue;
            if (normal) map->visibleClusters[0].Add(cluster);
            if (reflect) map->visibleClusters[1].Add(cluster);
        }
    }
}

// Also refreshes eyeDistance and viewDir, which ZnPropBlocksView uses for its ray.
void ZnMapRebuildVisible(ZoneMap* map) {
    const MathVec3 d{map->target.x - map->eye.x, map->target.y - map->eye.y, map->target.z - map->eye.z};
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    map->eyeDistance = length;
    // When eye and target coincide, viewDir keeps its previous value instead of dividing by zero.
    if (length > 0) {
        MathFastRecip(&length);
        map->viewDir = {d.x * length, d.y * length, d.z * length};
    }
    const MathRect& r = map->mapRect;
    // Clamping keeps the differences below from going negative before they are converted to
    // unsigned.
    const float ex = std::fmin(std::fmax(map->eye.x, r.x0), r.x1), ey = std::fmin(std::fmax(map->eye.y, r.y0), r.y1);
    const uint32_t bx = (uint32_t)(MathFloorToUnsigned((ex - r.x0) / ZN_CELL) / (uint32_t)ZN_BLOCK_CELLS);
    const uint32_t by = (uint32_t)(MathFloorToUnsigned((r.y1 - ey) / ZN_CELL) / (uint32_t)ZN_BLOCK_CELLS);
    for (Array<Prop*>& list : map->visibleProps) list.SetCount(0);
    // Level 0 is left out because its props are drawn as clusters.
    for (uint32_t level = 1; level < ZONE_LEVEL_COUNT; ++level) ZnCollectProps(map, level, bx, by);
    for (Array<ChunkRecord*>& list : map->visibleClusters) list.SetCount(0);
    ZnCollectClusters(map, bx, by);
}

// Runs the cheap tests first: model height, then a flat circle around the prop against the line
// from eye to target, and only then a ray against the actual models.
bool ZnPropBlocksView(const ZoneMap* map, const Prop& prop, uint32_t count, const HGrModel* models) {
    if (!count || map->seeThroughDisabled) return false;
    const ModelInfo* info = static_cast<const ModelInfo*>(prop.layer->records[prop.modelIndex]);
    if (!info || info->flag != 0 || !(info->height > ZN_SEE_THROUGH_HEIGHT)) return false;
    const MathCircle circle{prop.position[0], prop.position[1], info->height};
    const MathVec2 start{map->eye.x, map->eye.y};
    const MathVec2 delta{map->target.x - map->eye.x, map->target.y - map->eye.y};
    float t0 = 0, t1 = 0;
    if (!MathIntersectRayCircle(&circle, &start, &delta, &t0, &t1)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        // Set afresh for each model because the call gets a pointer to it.
        float distance = map->eyeDistance;
        if (GrModelIntersectRay(models[i], &map->eye, &map->viewDir, 0, &distance, 0)) return true;
    }
    return false;
}

}  // namespace

void ZnMapUpdate(ZoneMap* map, const MathVec3& eye, const MathVec3& target, const VisMaps* vis) {
    ZnMapFollowEye(map, eye, target);
    // Copied before the rebuild, which reads map->vis. Null keeps the earlier bitmaps.
    if (vis) map->vis = *vis;
    if (map->m_propsInvalid) ZnMapRebuildVisible(map);
    map->m_propsInvalid = 0;
}

// Distance fading takes priority, then level 1 props are simply opaque; the rest follow a timer in
// prop->fade. From 1.5 it runs down while the prop blocks the view, and at 0 opacity falls from 1
// to 0.2 in 0.4 seconds. Once the view is clear the timer climbs to 0.5, then opacity returns to 1
// in 0.2 seconds and the timer is set back to 1.5. Short changes of view therefore cause no
// flicker.
void ZnPropUpdateOpacity(const ZoneMap* map, Prop* prop, float dt, uint32_t count, const HGrModel* models) {
    ASSERT_TEXT(prop->mipLevel > 0, "level > 0");
    const float before = prop->opacity;
    const float fade = ZnPropFadeStart(*prop);
    const float r = ZnMapRadius(prop->mipLevel, map->detail);
    const float dx = map->eye.x - prop->position[0], dy = map->eye.y - prop->position[1];
    const float d2 = dx * dx + dy * dy;
    if (d2 > fade * fade) {
        prop->opacity = ZnPropFadeOut(r, fade, d2);
    } else if (prop->mipLevel == 1) {
        prop->opacity = 1;
    } else if (ZnPropBlocksView(map, *prop, count, models)) {
        if (prop->fade == 0) {
            if (prop->opacity > ZN_SEE_THROUGH_OPACITY) {
                prop->opacity -= ZN_FADE_OUT_RATE * dt;
                if (prop->opacity <= ZN_SEE_THROUGH_OPACITY) prop->opacity = ZN_SEE_THROUGH_OPACITY;
            }
        } else {
            prop->fade = std::fmax(0.0f, prop->fade - dt);
        }
    } else if (prop->fade >= ZN_CLEAR_DELAY) {
        // A prop that is already opaque keeps its timer as it is.
        if (prop->opacity < 1) {
            prop->opacity += ZN_FADE_IN_RATE * dt;
            if (prop->opacity >= 1) {
                prop->opacity = 1;
                prop->fade = ZN_BLOCK_DELAY;
            }
        }
    } else {
        prop->fade = std::fmin(ZN_CLEAR_DELAY, prop->fade + dt);
    }
    ASSERT_TEXT(prop->opacity <= 1.0f, "prop->opacity <= 1.0f");
    ASSERT_TEXT(prop->opacity >= 0.0f, "prop->opacity >= 0.0f");
    if (prop->opacity != before)
        ModelSetOpacity(reinterpret_cast<HModel>(prop->model), MathRoundToUnsigned(prop->opacity * 255.0f));
}

void ZnMapGetModels(ZoneMap* map, uint32_t list, float dt, float second, uint32_t frameStamp,
                    Array<HGrModel>* models) {
    ASSERT_TEXT(!map->m_propsInvalid, "!m_propsInvalid");
    uint32_t counter = frameStamp;
    for (uint32_t i = 0; i < map->visibleProps[list].Count(); ++i) {
        Prop* prop = map->visibleProps[list][i];
        ASSERT_TEXT(prop->mipLevel > 0, "prop->mipLevel > 0");
        if (list == 0) {
            const float r = ZnMapRadius(prop->mipLevel, map->detail);
            const float dx = map->eye.x - prop->position[0], dy = map->eye.y - prop->position[1];
            // A prop skipped here keeps its old stamp, so the reflection list can still animate it
            // in the same frame.
            if (!(dx * dx + dy * dy < r * r)) continue;
        }
        const uint32_t first = models->Count();
        float t = 0;
        // Neighbouring props get different speeds so that equal models drift out of step. With
        // frameStamp 8 the first updated prop uses factor 1.01, the next 0.99. A prop already
        // stamped this frame advances by 0.
        if (prop->frameStamp != frameStamp) t = dt * ZN_RATE_FACTORS[++counter & 3];
        ModelUpdate(reinterpret_cast<HModel>(prop->model), t, models, list == 0 ? 0 : 2);
        // Passes just the models this prop has appended. The pointer is taken after ModelUpdate,
        // since growing the array may move it.
        if (list == 0) ZnPropUpdateOpacity(map, prop, dt, models->Count() - first, models->Ptr() + first);
        prop->frameStamp = frameStamp;
    }
    for (uint32_t i = 0; i < map->visibleClusters[list].Count(); ++i) {
        ChunkRecord* cluster = map->visibleClusters[list][i];
        ZnClusterFade(map, cluster);
        if (cluster->flags & CLUSTER_FLAG_MULTITEXTURED) ZnClusterSetTexMatrix(cluster);
        // Fully faded clusters are not queued.
        if (cluster->alpha) models->Add(cluster->model);
    }
    ZnClusterSetWind(map, dt, second);
}

}  // namespace IZones
