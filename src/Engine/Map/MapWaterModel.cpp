// The water disc: its mesh, the plain pattern material, and what changes on it each frame
// (colour, height, pattern scroll).
#include <cmath>
#include <numbers>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/MapWater.h"

namespace {

constexpr uint32_t MAP_WATER_SORT_ORDER = 5;
// The pattern, modulated by the disc's colour, covers what lies below by one minus the
// colour's alpha; an opaque colour is dropped by the op's alpha test, leaving the view to
// the reflection.
constexpr uint32_t MAP_WATER_PATTERN_OP = 8;
// The colour's alpha as the argument; coordinates generated from the position and moved
// by matrix 0.
constexpr uint32_t MAP_WATER_PATTERN_FLAGS = 0xE12;
constexpr uint32_t MAP_WATER_BLACK = 0xFF000000;
constexpr float MAP_WATER_PATTERN_SCROLL = 0.01f;
constexpr float MAP_WATER_PATTERN_SCALE = 0.00025f;

// Shared by every surface, like the wave phases.
float s_patternOffset[2];

template <typename H>
void Release(H& handle) {
    if (handle) HandleClose(HandleOf(handle));
    handle = nullptr;
}

HGrModel CreateModel(MapWaterSurface* water) {
    MapWaterVertex* vertices = (MapWaterVertex*)MEM_ALLOC(MAP_WATER_DISC_VERTICES * sizeof(MapWaterVertex));
    uint16_t* indices = (uint16_t*)MEM_ALLOC(MAP_WATER_DISC_INDICES * sizeof(uint16_t));
    MapWaterBuildDisc(water->extent, vertices, indices);
    HGrGeoset geoset =
        GrGeosetCreate(MAP_WATER_DISC_VERTICES, MAP_WATER_FVF_POSITION_NORMAL, vertices, MAP_WATER_DISC_INDICES,
                       indices, GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
    if (!water->patternTexture)
        water->patternTexture = water->patternName ? GrTextureCreateFromFile(water->patternName, 0)
                                                   : GrTextureCreateColor(&MAP_WATER_BLACK);
    const uint32_t op = MAP_WATER_PATTERN_OP, flags = MAP_WATER_PATTERN_FLAGS;
    const int32_t array = -1, matrix = 0;
    HGrMaterial material =
        GrMaterialCreate(1, &water->patternTexture, &op, &flags, &array, &matrix, 0, MAP_WATER_SORT_ORDER);
    HGrModel model = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrModelSetLayer(model, MAP_WATER_DISC_LAYER);
    Release(material);
    Release(geoset);
    return model;
}

}  // namespace

void MapWaterBuildDisc(float extent, MapWaterVertex* vertices, uint16_t* indices) {
    constexpr uint32_t RING = MAP_WATER_DISC_RING_VERTICES;
    vertices[0] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};
    for (uint32_t r = 0; r < MAP_WATER_DISC_RINGS; ++r) {
        float share = (float)r / (float)(MAP_WATER_DISC_RINGS - 1);
        float radius = share * share * extent;
        for (uint32_t s = 0; s < RING; ++s) {
            float angle = 2.0f * std::numbers::pi_v<float> * (float)s / (float)(RING - 1);
            vertices[1 + r * RING + s] = {radius * std::cos(angle), radius * std::sin(angle), 0.0f, 0.0f, 0.0f, -1.0f};
        }
    }
    uint32_t n = 0;
    for (uint32_t s = 0; s + 1 < RING; ++s) {
        indices[n++] = 0;
        indices[n++] = (uint16_t)(2 + s);
        indices[n++] = (uint16_t)(1 + s);
    }
    for (uint32_t r = 0; r + 1 < MAP_WATER_DISC_RINGS; ++r) {
        for (uint32_t s = 0; s + 1 < RING; ++s) {
            uint16_t a = (uint16_t)(1 + r * RING + s), b = (uint16_t)(a + RING);
            const uint16_t quad[6] = {a, (uint16_t)(b + 1), b, a, (uint16_t)(a + 1), (uint16_t)(b + 1)};
            for (uint16_t index : quad) indices[n++] = index;
        }
    }
}

void MapWaterReleaseModel(MapWaterSurface* water) { Release(water->model); }

void MapWaterSetupModel(MapWaterSurface* water, float dt, const MapWaterParams& params) {
    if (!water->model) water->model = CreateModel(water);
    GrModelSetColor(water->model, &params.colour1);
    if (!water->visible) return;
    MathVec3 height = {0.0f, 0.0f, water->level};
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &height);
    GrModelSetTransform(water->model, 0);

    float step = dt * MAP_WATER_PATTERN_SCROLL * params.value[5];
    s_patternOffset[0] += params.windX * step;
    s_patternOffset[1] += params.windY * step;
    MathVec3 offset = {s_patternOffset[0], s_patternOffset[1], 0.0f};
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
    GrTransformScale(GR_TRANSFORM_TEXTURE, params.value[4] * MAP_WATER_PATTERN_SCALE);
    GrModelSetMatrix(water->model, 0);
}

void MapWaterAddModel(MapWaterSurface* water, Array<HGrModel>* models) {
    if (!water->visible || !water->model) return;
    models->Add(water->model);
}
