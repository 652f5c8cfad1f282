// Population: the props of one cell of one level, from the zones that cover it. Every
// random choice is seeded from the cell, the level and the zone, so a cell gives the same
// props each time it is populated: the windows drop cells and rebuild them at will, and the
// path and sight builds ask for the same props as placements.

#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnInternal.h"
#include "Engine/Model/Model.h"

namespace IZones {

namespace {

// Fills one cell with props. ZnPopulate gathers the zones near the cell, keeps those whose
// coverage reaches it, and lists their layers of that level; ZnPopulateCell then offers five slots
// to each layer in turn, and the survivors go to the map. A candidate must pass the zone's
// clearance, the coarser levels' props and the terrain test before its model is resolved. Zones
// and layers travel through two scratch arrays of the set, which must be empty on entry. The order
// of the random draws decides the result, so adding or moving one changes what later slots
// receive.
constexpr float s_slotOrigin[SLOTS_PER_CHUNK][2] = {
    {0.6f, 0.8f}, {0.8f, 0.2f}, {0.4f, 0.4f}, {0.0f, 0.6f}, {0.2f, 0.0f}};
constexpr float ZN_TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr uint32_t ZN_PROP_LAYER = 8;
constexpr uint32_t ZN_MODEL_CREATE_DARK = 0x40;

// The vector must not be zero. Both callers see to that: one checks x and y first, the other has
// blended in a straight-up part.
void ZnNormalizeFast(MathVec3* v) {
    float k = v->x * v->x + v->y * v->y + v->z * v->z;
    MathFastRecipSqrt(&k);
    v->x *= k;
    v->y *= k;
    v->z *= k;
}

MathVec3 ZnCross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The level takes the top byte, x starts at bit 28 and y at bit 0, so coordinates from 0 up to
// 2^28 give distinct keys. Level 2, x = 3, y = 5 becomes 2 << 56 ^ 3 << 28 ^ 5.
uint64_t ZnExportKey(uint32_t level, int32_t x, int32_t y) {
    return (uint64_t)level << 56 ^ (uint64_t)(uint32_t)x << 28 ^ (uint64_t)(uint32_t)y;
}

// The ground's height (z) at a point, between the four vertices of its cell; points off the
// terrain read its nearest edge.
float ZnTerrainAltitude(const TrnTerrain* terrain, float px, float py) {
    // Height rows count downward from the rectangle's y1, so a point 96 units below that edge has
    // fy = 1.
    const float fx = (px - terrain->rect.x0) / ZN_CELL, fy = (terrain->rect.y1 - py) / ZN_CELL;
    const float cx = std::fmin(std::fmax(fx, 0.0f), (float)terrain->dims[0]);
    const float cy = std::fmin(std::fmax(fy, 0.0f), (float)terrain->dims[1]);
    uint32_t i = (uint32_t)cx, j = (uint32_t)cy;
    // On the far edge the clamped value equals the cell count. Stepping back to the last cell
    // makes the fraction 1, which reads the last vertex and keeps i + 1 within the vertices.
    if (i >= terrain->dims[0]) i = terrain->dims[0] - 1;
    if (j >= terrain->dims[1]) j = terrain->dims[1] - 1;
    const float tu = cx - (float)i, tv = cy - (float)j;
    auto& h = const_cast<TrnTerrain*>(terrain)->mapMgr.heights;
    const float top = h.At(i, j) + (h.At(i + 1, j) - h.At(i, j)) * tu;
    const float bottom = h.At(i, j + 1) + (h.At(i + 1, j + 1) - h.At(i, j + 1)) * tu;
    return top + (bottom - top) * tv;
}

bool ZnCellActive(const LevelGrid& g, int32_t x, int32_t y) {
    return x >= g.active.x0 && x < g.active.x1 && y >= g.active.y0 && y < g.active.y1;
}

// Compares squares and so needs no root. The distance kept is the coarser prop's keepOut plus the
// new prop's own radius.
bool ZnTooClose(const Prop& q, const MathVec2& p, float r) {
    const float dx = p.x - q.position[0], dy = p.y - q.position[1];
    const float reach = q.layer->keepOut + r;
    return dx * dx + dy * dy < reach * reach;
}

// Walks up through the coarser levels and returns 1 at the first prop that stands too close. Cells
// outside a level's active window are not asked, so they cause no conflict.
uint32_t ZnCoarserConflict(ZoneSet* set, const MathVec2& p, float r, uint32_t level, int32_t x, int32_t y) {
    ZoneMap* map = set->map;
    for (uint32_t i = level + 1; i < ZONE_LEVEL_COUNT; ++i) {
        // The quadrant within the parent cell has to be read before the coordinates are halved: 0
        // is low x and low y, 1 is high x and low y.
        const int32_t g = (x & 1) + 2 * (y & 1);
        x /= 2;
        y /= 2;
        const LevelGrid& grid = map->levels[i];
        uint32_t count = 0, mask = 0;
        Prop* props = nullptr;
        if (ZnCellActive(grid, x, y)) {
            ZnMapGetCell(map, i, x, y, &count, &props, &mask);
            for (uint32_t k = 0; k < count; ++k)
                if (ZnTooClose(props[k], p, r)) return 1;
        }
        // Slot 0 starts at 0.8 of the cell's height and is 0.4 tall, so it reaches 0.2 into the
        // next cell in y, at x from 0.6 to 1. That strip lies in quadrant 1, so the slot 0 prop of
        // the cell below is tested too.
        if (g == 1 && y > grid.mapRect.y0 && ZnCellActive(grid, x, y - 1)) {
            ZnMapGetCell(map, i, x, y - 1, &count, &props, &mask);
            if ((mask & 1) && ZnTooClose(props[0], p, r)) return 1;
        }
        // In the same way slot 1 reaches 0.2 into the next cell in x, touching quadrant 0. The
        // props are read as packed in slot order: slot 1 is at index 1 when slot 0 is filled and
        // at index 0 otherwise.
        if (g == 0 && x > grid.mapRect.x0 && ZnCellActive(grid, x - 1, y)) {
            ZnMapGetCell(map, i, x - 1, y, &count, &props, &mask);
            if ((mask & 2) && ZnTooClose(props[(mask & 1) ? 1 : 0], p, r)) return 1;
        }
    }
    return 0;
}

// Makes the same random draws whether it creates models or only exports placements, so both give
// the same orientation and scale. ZnResolveModel must have filled the layer's record and view
// distance for this index.
void ZnPropPlace(ZoneSet* set, Prop* prop, bool alreadyExported, const MathVec2& p, const MathVec3& normal,
                 const Layer* layer, float altitude, uint32_t modelIndex, bool dark, CRandom* random) {
    ASSERT_TEXT(modelIndex < 256, "modelIndex < 256");
    const uint32_t flags = layer->flags[modelIndex];
    const bool exporting = set->placements != nullptr;
    // BELOW_ZONE contains the AT_ZONE_ALTITUDE bit, so models with that flag also stand at the
    // zone's altitude instead of on the ground.
    const float z =
        (flags & ZN_MODEL_AT_ZONE_ALTITUDE) || !set->terrain ? altitude : ZnTerrainAltitude(set->terrain, p.x, p.y);
    *prop = Prop{};
    prop->position[0] = p.x;
    prop->position[1] = p.y;
    prop->position[2] = z;
    prop->fade = 1.5f;
    prop->opacity = 1.0f;
    prop->mipLevel = (uint8_t)layer->mipLevel;
    prop->modelIndex = (uint8_t)modelIndex;
    prop->layer = layer;
    prop->frameStamp = 0xFFFFFFFFu;
    float scale = 1.0f;
    float radius = 0.0f;
    if (layer->mipLevel) {
        HModel model = nullptr;
        if (!exporting) {
            model =
                ModelCreateFromFile(layer->names[modelIndex], prop->position, dark ? ZN_MODEL_CREATE_DARK : 0, nullptr);
            ModelSetLayer(model, ZN_PROP_LAYER);
        }
        ZnPropOrient(set->terrain, p, normal, flags, random->NextFloat() * ZN_TWO_PI, prop);
        if (layer->scale != 0) {
            // r runs from 0 to 2, or from 0 to 1 for models that may only shrink, so the scale
            // stays within 1 plus or minus layer->scale. It is rounded to steps of 0.004: with
            // layer->scale = 0.1 and r = 1.25, 1.025 * 250 = 256.25 becomes 256, a scale of 1.024.
            const float r = (flags & ZN_MODEL_SCALE_DOWN) ? random->NextFloat() : 2 * random->NextFloat();
            scale = std::round(((r - 1) * layer->scale + 1) * 250) * 0.004f;
        }
        prop->opacity = ZnPropInitOpacity(set->map, *prop);
        if (!exporting) {
            ModelSetPosition(model, prop->position, prop->forward, prop->up);
            ModelSetScale(model, scale);
            ModelSetImpostorDistance(model, layer->viewDistances[modelIndex]);
            ModelSetOpacity(model, MathRoundToUnsigned(prop->opacity * 255));
            prop->model = reinterpret_cast<uintptr_t>(model);
        }
        radius = scale * static_cast<const ModelInfo*>(layer->records[modelIndex])->radius;
    } else {
        ZnPropOrient(set->terrain, p, normal, flags, random->NextFloat() * ZN_TWO_PI, prop);
        prop->model = static_cast<const CoverTexture*>(layer->records[modelIndex])->id;
    }
    // The radius stays 0 at level 0, so skipZeroRadius leaves out all ground cover as well as
    // models whose own radius is 0.
    if (exporting && !alreadyExported && !(flags & ZN_MODEL_NO_EXPORT) && !(set->skipZeroRadius && radius == 0)) {
        ZnPlacement* e = set->placements->AddRaw(1);
        e->modelName = layer->names[modelIndex];
        for (int k = 0; k < 3; ++k) {
            e->position[k] = prop->position[k];
            e->forward[k] = prop->forward[k];
            e->up[k] = prop->up[k];
        }
        e->radius = radius;
        e->scale = scale;
    }
}

// Resolves the model record on first use; false when there is none to place (a level-0
// name that is not a registered ground-cover texture).
bool ZnResolveModel(ZoneSet* set, const Layer* layer, uint32_t index) {
    if (layer->records[index]) return true;
    // A failed lookup leaves the record null, so the name is looked up again at the next
    // candidate.
    if (!layer->mipLevel) {
        layer->records[index] = ZnModelStoreFind(set->models, layer->names[index]);
        return layer->records[index] != nullptr;
    }
    const ModelInfo* info = ZnModelInfoGetOrCreate(set->models, layer->names[index]);
    layer->records[index] = info;
    // A model is shown no farther than its layer allows, even if its own view distance is greater.
    layer->viewDistances[index] = std::fmin(info->viewDistance, layer->distance);
    return true;
}

// The factor thins out a layer from place to place, and a result above 1 leaves the slot empty.
// Only pattern 0 takes a random draw; the noise patterns depend on the coordinates alone and so
// form patches across cells.
float ZnPatternFactor(const Layer* layer, int32_t nx, int32_t ny, CRandom* random) {
    switch (layer->pattern) {
        case 0: return random->NextFloat();
        case 1: return ZnNoise(nx, ny, 0.5f) + ZnNoise(nx, ny, 0.125f);
        case 2: return 2 * ZnNoise(nx, ny, 0.5f);
        case 3: return 2.5f * ZnNoise(nx, ny, 0.5f);
        case 4: return 1.0f;
        default: FATAL_SWITCH(pattern); return 2.0f;
    }
}

// Layers are served in list order and a filled slot is closed to later ones, so earlier zones and
// layers win. A slot whose candidate fails stays open for the next layer.
void ZnPopulateCell(ZoneSet* set, uint32_t level, int32_t x, int32_t y, const MathRect& cell) {
    int32_t slotUsed[SLOTS_PER_CHUNK] = {0, 0, 0, 0, 0};
    Prop props[SLOTS_PER_CHUNK];
    uint32_t placed = 0;
    const uint64_t key = ZnExportKey(level, x, y);
    // A cell populated again during an export still gets its props, but its placements are not
    // written twice.
    const bool alreadyExported = set->placements && set->exported->count(key);
    const float size = cell.x1 - cell.x0;
    for (uint32_t e = 0; e < set->m_reusableLayerArray.Count(); ++e) {
        const LayerRef ref = set->m_reusableLayerArray[e];
        const Layer* layer = ref.layer;
        if (!layer->modelCount) continue;
        CRandom random;
        // For x = 1, y = 2, level 3 and a zone value of 0 the seed is ((1 << 4 ^ 2) << 8 ^ 3) <<
        // 12 = 4611 << 12.
        random.Seed(((((uint32_t)x << 4 ^ (uint32_t)y) << 8 ^ level) << 12) ^ ref.zone->value);
        // A slot is a square of 0.4 of the cell, and the radius is kept off both sides. At level 1
        // the slot is 76.8 units wide, so a radius of 10 leaves a range of 56.8 and offsets from
        // 10 to 66.8.
        const float range = 0.4f * size - 2 * layer->radius;
        // Mixing in the zone's value moves the noise, so zones with different values don't share
        // one pattern of patches.
        const int32_t nx = x ^ (int32_t)ref.zone->value, ny = y ^ (int32_t)ref.zone->value;
        for (uint32_t s = 0; s < SLOTS_PER_CHUNK; ++s) {
            if (slotUsed[s]) continue;
            const float f = ZnPatternFactor(layer, nx, ny, &random);
            if (f > 1) continue;
            // The chance of going on is density * f: a density of 0.5 with f = 0.6 keeps about 30
            // percent of the candidates.
            if (layer->density * f < random.NextFloat()) continue;
            float ox, oy;
            if (layer->pattern == 4) {
                // Pattern 4 uses one fixed spot in each slot and draws nothing for it, which gives
                // regular rows.
                ox = oy = range + layer->radius;
            } else {
                ox = random.NextFloat() * range + layer->radius;
                oy = random.NextFloat() * range + layer->radius;
            }
            // The five squares are set so that they don't overlap one another, nor those of
            // neighbouring cells, although slots 0 and 1 reach past the cell's edge. This is why
            // props of the same level are not tested against each other.
            const MathVec2 p{cell.x0 + s_slotOrigin[s][0] * size + ox, cell.y0 + s_slotOrigin[s][1] * size + oy};
            // A cell wholly inside the zone spares the walk through the edge tree.
            if (ref.code != 3 && !ZnZoneClearance(set, ref.zone, p, layer->radius)) continue;
            if (level < ZONE_LEVEL_COUNT - 1 && ZnCoarserConflict(set, p, layer->radius, level, x, y)) continue;
            const float u = random.NextFloat();
            // The weights are running totals, and the first one not below u wins: with 0.2, 0.5
            // and 1, u = 0.4 picks index 1. The last model is the fallback when rounding leaves
            // the final total just under u.
            uint32_t index = layer->modelCount - 1;
            for (uint32_t i = 0; i < layer->modelCount; ++i) {
                if (u <= layer->weights[i]) {
                    index = i;
                    break;
                }
            }
            MathVec3 normal{0, 0, 0};
            const uint32_t result =
                ZnPlacementTest(set, p, layer->radius, ref.zone->altitude, layer->flags[index], &normal);
            // The record is resolved only after the terrain has accepted the spot, so models that
            // are never placed are not looked up.
            if (result == 2 || !ZnResolveModel(set, layer, index)) continue;
            ZnPropPlace(set, &props[placed], alreadyExported, p, normal, layer, ref.zone->altitude, index, result == 1,
                        &random);
            ++placed;
            slotUsed[s] = 1;
        }
    }
    // The cell is marked even if nothing was placed in it, because its outcome would be the same
    // next time.
    if (set->placements && !alreadyExported) set->exported->insert(key);
    if (placed) ZnMapSetCell(set->map, level, x, y, placed, slotUsed, props);
}

}  // namespace

float ZnNoise(int32_t i, int32_t j, float f) {
    const float u = f * (float)i, v = f * (float)j;
    const int32_t i0 = MathFloorToInt(u), j0 = MathFloorToInt(v);
    const float a = ZN_NOISE_TABLE[j0 & 15][i0 & 15], b = ZN_NOISE_TABLE[j0 & 15][(i0 + 1) & 15];
    const float c = ZN_NOISE_TABLE[(j0 + 1) & 15][i0 & 15], d = ZN_NOISE_TABLE[(j0 + 1) & 15][(i0 + 1) & 15];
    const float tu = u - (float)i0, tv = v - (float)j0;
    const float top = a + (b - a) * tu, bottom = c + (d - c) * tu;
    return top + (bottom - top) * tv;
}

// Passing an array starts or continues an export, and switching to another array keeps the record
// of cells already written. Passing null ends the export and forgets them. The caller keeps
// ownership of the array.
void ZnZoneSetSetPlacementExport(ZoneSet* set, Array<ZnPlacement>* out, uint32_t skipZeroRadius) {
    set->placements = out;
    set->skipZeroRadius = skipZeroRadius;
    if (out && !set->exported) set->exported = new std::unordered_set<uint64_t>();
    if (!out) {
        delete set->exported;
        set->exported = nullptr;
    }
}

void ZnPartitionCollectZones(ZoneSet* set, int32_t column, int32_t row) {
    // A fresh stamp marks the zones of this query, so one that turns up more than once is added
    // once and no marks need clearing.
    --set->queryStamp;
    auto gather = [set](Zone* zone) {
        if (zone->stamp == set->queryStamp) return;
        zone->stamp = set->queryStamp;
        set->m_reusableZoneArray.Add(zone);
    };
    Partition* partition = &set->partition;
    if (partition->m_created) {
        if (column < 0 || row < 0 || column >= (int32_t)partition->m_dims.x || row >= (int32_t)partition->m_dims.y)
            return;
        // The range check above and the size limit in ZnZoneSetInit keep column + 1 and row + 1
        // within 8 bits.
        const PartitionRange range = {(uint8_t)column, (uint8_t)row, (uint8_t)(column + 1), (uint8_t)(row + 1)};
        PartitionQueryRect(partition, &range);
        for (uint32_t c = 0; c < partition->m_query.Count(); ++c) {
            const List<IPartition::Tag>& tags = partition->m_query[c]->m_tags;
            for (IPartition::Tag* tag = tags.Head(); tag; tag = tags.Next(tag)) gather((Zone*)tag->m_item);
        }
        return;
    }
    // No partition: every zone whose bounds meet the partition cell's rectangle.
    const float part = ZN_PARTITION_CELL;
    // Rows count downward from the map's y1, so row 0 covers the top 1536 units.
    const MathRect pc{set->mapRect.x0 + part * (float)column, set->mapRect.y1 - part * (float)(row + 1),
                      set->mapRect.x0 + part * (float)(column + 1), set->mapRect.y1 - part * (float)row};
    for (uint32_t k = 0; k < set->zones.Count(); ++k) {
        Zone* zone = set->zones[k];
        const MathRect& b = zone->bounds;
        if (b.x1 < pc.x0 || b.x0 > pc.x1 || b.y1 < pc.y0 || b.y0 > pc.y1) continue;
        gather(zone);
    }
}

void ZnPopulate(ZoneSet* set, uint32_t level, int32_t x, int32_t y) {
    // Both arrays stay filled while ZnPopulateCell runs, so nothing it calls may populate another
    // cell of the same set.
    ASSERT_TEXT(!set->m_reusableZoneArray.Count(), "!m_reusableZoneArray.Count()");
    ASSERT_TEXT(!set->m_reusableLayerArray.Count(), "!m_reusableLayerArray.Count()");
    const LevelGrid& grid = set->map->levels[level];
    // A partition cell holds 16 level-0 cells a side but only one level-4 cell, so the shift falls
    // from 4 to 0. At level 1, a cell 37 columns from the left edge lies in partition column 37 >>
    // 3 = 4.
    const uint32_t shift = ZONE_LEVEL_COUNT - 1 - level;
    const int32_t column = (int32_t)((uint32_t)(x - grid.mapRect.x0) >> shift);
    const int32_t row = (int32_t)((uint32_t)(grid.mapRect.y1 - y - 1) >> shift);
    ZnPartitionCollectZones(set, column, row);
    for (uint32_t k = 0; k < set->m_reusableZoneArray.Count(); ++k) {
        Zone* zone = set->m_reusableZoneArray[k];
        if (!zone->def) continue;
        const uint32_t code = ZnZoneCellCoverage(set, zone, level, x, y);
        if (!code) continue;
        for (uint32_t l = 0; l < zone->def->layerCount; ++l)
            if (zone->def->layers[l].mipLevel == level)
                set->m_reusableLayerArray.Add(LayerRef{zone, &zone->def->layers[l], code});
    }
    if (set->m_reusableLayerArray.Count()) {
        const float s = ZN_CELL * (float)(1u << level);
        ZnPopulateCell(set, level, x, y, MathRect{s * (float)x, s * (float)y, s * (float)x + s, s * (float)y + s});
    }
    // Sets only the counts to zero, which keeps the storage for the next cell and meets the
    // asserts above.
    set->m_reusableZoneArray.SetCount(0);
    set->m_reusableLayerArray.SetCount(0);
}

void ZnPropOrient(const TrnTerrain* terrain, const MathVec2& p, const MathVec3& normal, uint32_t flags, float angle,
                  Prop* prop) {
    auto groundNormal = [&]() {
        MathVec3 n = normal;
        // A z of 0 means that no normal has been fetched yet. ZnPlacementTest fills it in for
        // GENTLE and DOWNHILL models, which saves a second query here.
        if (n.z == 0) {
            if (terrain) TrnQueryNormalAtPoint(terrain, p, &n);
            else n = {0, 0, -1};
        }
        return n;
    };
    auto set3 = [](float* dst, float x, float y, float z) { dst[0] = x, dst[1] = y, dst[2] = z; };
    if (flags & ZN_MODEL_DOWNHILL) {
        MathVec3 n = groundNormal();
        // Up is negative z, so the level part of the ground's normal points downhill. On flat
        // ground it vanishes and the model falls through to the upright case with its random
        // angle.
        if (n.x != 0 || n.y != 0) {
            n.z = 0;
            ZnNormalizeFast(&n);
            set3(prop->forward, n.x, n.y, 0);
            set3(prop->up, 0, 0, -1);
            return;
        }
    } else if (flags & (ZN_MODEL_TILT | ZN_MODEL_TILT_SOME)) {
        MathVec3 n = groundNormal();
        if (!(flags & ZN_MODEL_TILT)) {
            // Leans the model only part of the way, mixing 35 percent of the ground's normal with
            // 65 percent of straight up.
            n = {0.35f * n.x, 0.35f * n.y, 0.35f * n.z - 0.65f};
            ZnNormalizeFast(&n);
        }
        const MathVec3 d{std::sin(angle), std::cos(angle), 0};
        MathVec3 s = ZnCross(n, d);
        MathNormalize3(&s);
        // The cross product is zero when the normal runs along the chosen direction; no frame can
        // be built then, and the model stands upright.
        if (s.x != 0 || s.y != 0 || s.z != 0) {
            MathVec3 f = ZnCross(s, n);
            MathNormalize3(&f);
            set3(prop->forward, f.y, s.y, n.y);
            set3(prop->up, f.z, s.z, n.z);
            return;
        }
    }
    set3(prop->up, 0, 0, -1);
    if (angle == 0) set3(prop->forward, 0, 1, 0);
    else set3(prop->forward, std::sin(angle), std::cos(angle), 0);
}

// Returns 2 to refuse the spot, 1 to accept it as dark and 0 to accept it otherwise. Without
// terrain only the map rectangle is tested.
uint32_t ZnPlacementTest(ZoneSet* set, const MathVec2& p, float r, float altitude, uint32_t flags, MathVec3* normal) {
    const MathRect& m = set->mapRect;
    if (!(p.x >= m.x0 && p.x < m.x1 && p.y >= m.y0 && p.y < m.y1)) return 2;
    TrnTerrain* terrain = set->terrain;
    if (!terrain) return 0;
    const MathRect& t = terrain->rect;
    // The window takes one cell more to the right and below, so that the vertices there are tested
    // too. With the terrain starting at 0, p.x = 100 and r = 10, the columns run from 0 to 2, and
    // vertices 0, 96 and 192 enclose 90 to 110.
    const float left = std::fmax(t.x0, p.x - r), right = std::fmin(t.x1, p.x + r + ZN_CELL);
    const float top = std::fmin(t.y1, p.y + r), bottom = std::fmax(t.y0, p.y - r - ZN_CELL);
    const int32_t c0 = MathFloorToInt((left - t.x0) / ZN_CELL), c1 = MathCeilToInt((right - t.x0) / ZN_CELL);
    const int32_t r0 = MathFloorToInt((t.y1 - top) / ZN_CELL), r1 = MathCeilToInt((t.y1 - bottom) / ZN_CELL);
    // No terrain lies under the circle, so there is nothing to object to and the spot is accepted.
    if (c0 >= c1 || r0 >= r1 || c0 < 0 || r0 < 0) return 0;
    const uint32_t cx1 = std::min((uint32_t)c1, terrain->dims[0]), cy1 = std::min((uint32_t)r1, terrain->dims[1]);
    // The flag word of each tile type; the table's own count bounds it.
    CTrnMapMgr& mgr = terrain->mapMgr;
    const uint32_t flagCount = mgr.tileSurfaces.Count();
    const uint32_t* typeFlags = mgr.tileSurfaces.Ptr();
    for (uint32_t y = (uint32_t)r0; y < cy1; ++y) {
        for (uint32_t x = (uint32_t)c0; x < cx1; ++x) {
            const uint32_t type = mgr.tiles.At(x, y);
            // A tile type past the table is bad map data: that candidate is skipped.
            if (type >= flagCount) return 2;
            const uint32_t tf = typeFlags[type];
            if ((tf & ZN_TILE_BLOCKS) && !(flags & ZN_MODEL_ANY_TILE)) return 2;
            // One tile without the flag is enough to refuse, so the whole window has to carry it.
            if ((flags & ZN_MODEL_NEED_TILE_FLAG) && !(tf & ZN_TILE_FLAG)) return 2;
        }
    }
    if (!(flags & ZN_MODEL_NO_ALTITUDE)) {
        // There is one more vertex than there are tiles along each axis, hence the wider limit.
        const uint32_t vx1 = std::min((uint32_t)c1, terrain->dims[0] + 1),
                       vy1 = std::min((uint32_t)r1, terrain->dims[1] + 1);
        for (uint32_t y = (uint32_t)r0; y < vy1; ++y) {
            for (uint32_t x = (uint32_t)c0; x < vx1; ++x) {
                const float h = mgr.heights.At(x, y);
                // Height grows downward. With an altitude of 0, DEEP_BELOW_ZONE needs ground at
                // 120 or more, BELOW_ZONE at 0 or more, and other models at -16 or less.
                // AT_ZONE_ALTITUDE shares a bit with BELOW_ZONE and so takes the same test.
                if (flags & ZN_MODEL_DEEP_BELOW_ZONE) {
                    if (h < altitude + 120) return 2;
                } else if (flags & ZN_MODEL_BELOW_ZONE) {
                    if (h < altitude) return 2;
                } else if (h > altitude - 16) {
                    return 2;
                }
            }
        }
    }
    if (flags & ZN_MODEL_GENTLE) {
        TrnQueryNormalAtPoint(terrain, p, normal);
        // 2.9929 is 1.73 squared, so the vertical part must be at least 1.73 times the level part,
        // which allows slopes up to about 30 degrees.
        if (normal->z * normal->z < (normal->x * normal->x + normal->y * normal->y) * 2.9929001331329346f) return 2;
    } else if (flags & ZN_MODEL_DOWNHILL) {
        TrnQueryNormalAtPoint(terrain, p, normal);
        // 0.332929 is 0.577 squared, so this accepts only slopes of about 60 degrees or steeper.
        if ((normal->x * normal->x + normal->y * normal->y) * 0.332929f < normal->z * normal->z) return 2;
    }
    // Only candidates with a radius up to 76.8 are asked about darkness; larger ones count as lit.
    return r <= 76.8f && TrnQueryPointIsDark(terrain, p) ? 1 : 0;
}

}  // namespace IZones
