/*
 * Builds, binds and tears down a map's environment. EnvCreate starts from the built-in block and
 * EnvLoad from an imported chunk; both then go through EnvBind, which makes the lights, places the
 * zones in the partition and writes the first fog and haze. The bound flag tells EnvDestroy
 * whether there are lights to destroy. EnvDestroy also resets the device's fog and haze, while
 * EnvFreeImported drops the records alone.
 */
#include "Engine/Map/Environment/EnvApi.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Map/Environment/EnvFrame.h"
#include "Engine/Map/Environment/EnvInternal.h"
#include "Engine/Map/Environment/EnvPartition.h"
#include "Engine/Services/PostProc/PostProc.h"

namespace {

constexpr uint32_t ENV_ZONE_PARTITION_TILES = 16;
constexpr float ENV_PARTITION_TILE_UNITS = 96.0f;

// Colour triples run blue, green, red: the light's {0x80, 0xFF, 0xFF} has full red and green and
// half blue.
const EnvParams s_envDefault = {
    .centre = {0.0f, 0.0f},
    .innerRadiusSq = 0.0f,
    .outerRadiusSq = 0.0f,
    .overrideFlags = 0xFFFFFFFF,
    .cloud = {1.0f, 0.0f, 1600.0f, 4.0f, 0.5f, nullptr},
    .post = {0.0f, 1.0f, 0.0f, {255, 255, 255}},
    .fog = {{0x80, 0x80, 0x60}, 5000.0f, 15000.0f, -1000.0f, -1000.0f},
    .light = {{0xFF, 0xC8, 0xC8}, 0.7f, {0x80, 0xFF, 0xFF}, 0.8f, 0.7853982f},
    .auxTexture = nullptr,
    .sky = {1.0f, 0.0f, 0.0f, {nullptr, nullptr, nullptr}, 0.0f, 0.0f, 0.0f, nullptr},
    .water =
        {1, 7, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.0f, 0.5f}, 0xC080B0D0, 0x60808080, nullptr, nullptr},
    .wind = {0.0f, 0.0f, 0.0f, 0.0f},
};

// Frees what the records and tags hold; the device and the lights are not touched.
void FreeRecords(Environment* environment) {
    while (EnvTag* tag = environment->tags.Head()) {
        environment->tags.Remove(tag);
        delete tag;
    }
    // Cleared before the records are deleted, because the partition's links lie inside them. The
    // flag is false when EnvBind refused the rectangle or never ran.
    if (environment->partition.m_created) PartitionClear(&environment->partition);
    EnvRecordReleaseNames(&environment->global.params);
    for (uint32_t i = 0; i < environment->envArray.Count(); ++i) {
        EnvRecordReleaseNames(&environment->envArray[i]->params);
        delete environment->envArray[i];
    }
    environment->envArray.Free();
}

}  // namespace

const EnvParams& EnvDefaultParams() { return s_envDefault; }

bool EnvRectFitsPartition(const MathRect* rect, uint32_t tiles) {
    // With 16 tiles a cell is 1536 units wide, so each side must stay under 255 * 1536 = 391680
    // units. A reversed rectangle gives a negative size and is refused.
    float cell = (float)tiles * ENV_PARTITION_TILE_UNITS;
    float w = (rect->x1 - rect->x0) / cell, h = (rect->y1 - rect->y0) / cell;
    return w >= 0.0f && h >= 0.0f && w < 255.0f && h < 255.0f;  // false for NaN too
}

bool EnvDeviceReady() { return GrDeviceGetCurrentId() != DDI_INVALID_ID; }

Environment* EnvCreate(const MapParams* params) {
    Environment* environment = new Environment;
    // Every name in the default block is null, so this copy needs no name references.
    environment->global.params = s_envDefault;
    EnvBind(environment, &params->rect, nullptr, nullptr);
    return environment;
}

Environment* EnvLoad(const MapParams* params, uint32_t bytes, const void* data, const char16_t* deps,
                     TrnTerrain* terrain, MapWaterSurface* water) {
    Environment* environment = EnvImport(bytes, data, deps);
    if (environment) EnvBind(environment, &params->rect, terrain, water);
    return environment;
}

void EnvBind(Environment* environment, const MathRect* rect, TrnTerrain* terrain, MapWaterSurface* water) {
    environment->windDirection = {1.0f, 0.0f, 0.0f};
    environment->fogScaleInForce = EnvGetFogScale();
    environment->waterFeedback = 0;
    environment->water = water;
    // The blend starts from the global block. Its name pointers are plain copies with no reference
    // of their own; FreeRecords releases only those of the global and zone records.
    environment->current = environment->global.params;
    EnvLightCreate(&environment->lights, rect, environment->global.params.light);
    environment->bound = true;
    environment->rect = *rect;
    environment->sky.farDist = ENV_SKY_FAR_DIST;
    if (terrain) EnvCloudsInit(environment, terrain);
    // The zone partition; a map rectangle too large or broken for one leaves the zones out
    // of the blend rather than failing the map.
    environment->partition.m_itemOffset = LINK_OFFSET(EnvRecord, partitionItem);
    if (EnvRectFitsPartition(rect, ENV_ZONE_PARTITION_TILES)) {
        PartitionCreate(&environment->partition, rect, ENV_ZONE_PARTITION_TILES);
        for (uint32_t i = 0; i < environment->envArray.Count(); ++i) {
            EnvRecord* record = environment->envArray[i];
            record->index = (int32_t)i;
            // The block stores the radius squared, but the partition takes a length: 90000 becomes
            // 300.
            PartitionInsertPoint(&environment->partition, record, &record->params.centre,
                                 std::sqrt(record->params.outerRadiusSq));
        }
    }
    // No blend has run yet, so the global record's fog goes out first.
    EnvWriteFog(environment->global.params.fog, environment->fogScaleInForce);
    EnvWriteHaze(environment->global.params.fog);
}

void EnvDestroy(Environment* environment) {
    if (!environment) return;
    // Comes before the records are freed, since a running show keeps the global record's earlier
    // block aside.
    EnvFireworksStop(environment);
    FreeRecords(environment);
    if (environment->bound) EnvLightsDestroy(&environment->lights);
    EnvCloudsDestroy(&environment->clouds);
    EnvSkyDestroy(&environment->sky);
    delete environment;
    // The environment is already gone here; what follows touches only device and post-processing
    // state, and is skipped when no device is current.
    if (!EnvDeviceReady()) return;
    uint32_t black = 0;
    GrDeviceSetFog(nullptr, &black, 0.0f, 0.0f);
    GrDeviceSetHaze(nullptr, 0.0f, 0.0f);
    PostProcReset();
}

// Only for an environment EnvBind has not run on: lights, clouds and sky are not torn down here.
void EnvFreeImported(Environment* environment) {
    FreeRecords(environment);
    delete environment;
}

EnvTag* EnvTagFind(const Environment* environment, uint32_t tag) {
    return environment->tags.Find(THashKeyVal<uint32_t>(tag));
}
