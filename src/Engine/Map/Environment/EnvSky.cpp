/*
 * Builds the sky models on the first update and from then on changes only what the blend requires.
 * EnvSkyUpdate trims the sky selection, swaps layer materials when the selected keys change,
 * passes on the blend weights and advances the scroll; EnvSkyRender turns that stored state into
 * shader constants or a texture matrix and appends the models to the caller's list. The sky's
 * farDist and the lights' direction must be set before the first update, since both are built into
 * the geometry.
 */
#include "Engine/Map/Environment/EnvSky.h"

#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvInternal.h"

namespace {

// The last vertex of a ring lies on the first but carries u = 0 instead of 1, so the texture
// closes without a seam. A ring therefore has 23 segments, not 24.
constexpr uint32_t SKY_RINGS = 11, SKY_RING_VERTICES = 24;
constexpr uint32_t SKY_LAYER = 4;
constexpr float SKY_SCROLL_RATE = 0.03125f;
constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
// Height factor, radius factor and v of each ring.
constexpr float RING[SKY_RINGS][3] = {
    {0.0f, 1.0f, 1.0f},       {0.03125f, 1.0f, 0.96875f}, {0.0625f, 1.0f, 0.9375f}, {0.125f, 1.0f, 0.875f},
    {0.25f, 1.0f, 0.75f},     {1.0f, 1.0f, 0.25f},        {1.0f, 0.5f, 0.125f},     {1.0f, 0.25f, 0.0625f},
    {1.0f, 0.125f, 0.03125f}, {1.0f, 0.0625f, 0.015625f}, {1.0f, 0.0f, 0.001953f},
};

const EnvSkyGroup& SkyOf(const Environment* environment, int32_t key) { return EnvParamsOf(environment, key).sky; }

// The geoset adopts both blocks.
HGrGeoset CreateDome(float r) {
    constexpr uint32_t VERTICES = SKY_RINGS * SKY_RING_VERTICES;
    // 10 bands x 23 segments x 6 = 1380 indices into 264 vertices, well within 16 bits.
    constexpr uint32_t INDICES = (SKY_RINGS - 1) * (SKY_RING_VERTICES - 1) * 6;
    EnvVertex* vertices = (EnvVertex*)MEM_ALLOC(VERTICES * sizeof(EnvVertex));
    for (uint32_t k = 0; k < SKY_RINGS; ++k) {
        float h = RING[k][0], q = RING[k][1], v = RING[k][2];
        // Vertices brighten as v falls towards the top: v = 1 gives 0, which is raised to 1, v =
        // 0.25 gives 143 and the topmost ring 254.
        float g = (1.0f - v) * (1.0f - v) * 255.0f;
        uint32_t grey = g < 1.0f ? 1 : (uint32_t)g;
        for (uint32_t i = 0; i < SKY_RING_VERTICES; ++i) {
            float a = (float)i / 23.0f * TWO_PI;
            vertices[k * SKY_RING_VERTICES + i] = {std::cos(a) * q * r,
                                                   std::sin(a) * q * r,
                                                   -h * r,
                                                   0xFF000000u | grey << 16 | grey << 8 | grey,
                                                   1.0f - (float)i / 23.0f,
                                                   v};
        }
    }
    uint16_t* indices = (uint16_t*)MEM_ALLOC(INDICES * sizeof(uint16_t));
    uint32_t n = 0;
    for (uint32_t k = 0; k + 1 < SKY_RINGS; ++k)
        for (uint32_t m = 0; m + 1 < SKY_RING_VERTICES; ++m) {
            // a lies on ring k and b right beside it on ring k + 1. For k = 0 and m = 0 the
            // triangles are (0, 25, 1) and (0, 24, 25). The last ring has radius 0, so there the
            // second triangle of each segment collapses.
            uint16_t a = (uint16_t)(k * SKY_RING_VERTICES + m), b = (uint16_t)(a + SKY_RING_VERTICES);
            const uint16_t tri[6] = {a, (uint16_t)(b + 1), (uint16_t)(a + 1), a, b, (uint16_t)(b + 1)};
            for (uint16_t index : tri) indices[n++] = index;
        }
    return GrGeosetCreate(VERTICES, ENV_FVF_POSITION_COLOUR_UV, vertices, n, indices,
                          GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
}

HGrModel CreateDomeModel(float farDist) {
    const uint32_t clear = 0;
    HGrGeoset dome = CreateDome(farDist);
    HGrMaterial material = GrMaterialCreateColorSimple(&clear);
    HGrModel model = GrModelCreate(1, &dome, &material, nullptr, nullptr);
    GrModelSetLayer(model, SKY_LAYER);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(model, 0);
    EnvClose(material);
    EnvClose(dome);
    return model;
}

// Names are compared as pointers, which works because records and cache both hold the shared
// copies. The caller gets a handle of its own to close, whether it is an alias or a newly loaded
// texture.
HGrTexture CachedOrLoaded(EnvSky* sky, const char16_t* name, bool cacheFirst) {
    if (cacheFirst)
        for (uint32_t i = 0; i < sky->cache.Count(); ++i)
            if (sky->cache[i].name == name) return GrTextureCreateAlias(sky->cache[i].texture);
    return GrTextureCreateFromFile(name, 0);
}

// Fixed-function layers: one set drops to a single stage when its second layer is missing.
HGrMaterial LayerMaterial(EnvSky* sky, uint32_t pairs, HGrTexture layer0[2], HGrTexture layer1[2], bool secondLayer) {
    HGrTexture textures[4];
    uint32_t flags[4], ops[4] = {0, 7, 7, 7}, count = 0;
    if (pairs == 1) {
        textures[count] = layer0[0], flags[count++] = 0x300;
        if (layer1[0] != sky->placeholder && secondLayer) textures[count] = layer1[0], flags[count++] = 0xB00;
    } else if (secondLayer) {
        // The sets follow each other, each with its first layer and then its second. secondLayer
        // is true when either record has one; the other record then brings the placeholder.
        textures[0] = layer0[0], textures[1] = layer1[0], textures[2] = layer0[1], textures[3] = layer1[1];
        flags[0] = 0x300, flags[1] = 0xB00, flags[2] = 0x312, flags[3] = 0xB12;
        count = 4;
    } else {
        textures[0] = layer0[0], textures[1] = layer0[1];
        flags[0] = 0x300, flags[1] = 0x312;
        count = 2;
    }
    return GrMaterialCreate(count, textures, ops, flags, nullptr, nullptr, 0x1C0, 3);
}

void SelectLayers(Environment* environment) {
    EnvSky* sky = &environment->sky;
    const Array<EnvSelection>& selection = environment->skySelect;
    uint32_t pairs = selection.Count() < ENV_MAX_LAYERS ? selection.Count() : ENV_MAX_LAYERS;
    // Starts out null so that the closing loop at the end can run over every slot, including those
    // of a missing second pair.
    HGrTexture layers[3][ENV_MAX_LAYERS] = {};
    bool present[3] = {};
    for (uint32_t i = 0; i < pairs; ++i) {
        const EnvSkyGroup& group = SkyOf(environment, selection[i].key);
        for (uint32_t j = 0; j < 3; ++j) {
            const char16_t* name = group.skyTexture[j];
            if (name) {
                // Only layer 0 is looked up in the cache, as Create stores no other layer there.
                layers[j][i] = CachedOrLoaded(sky, name, j == 0);
                present[j] = true;
            } else {
                // An alias of the placeholder keeps the slot filled, and it can be closed like a
                // loaded texture.
                layers[j][i] = GrTextureCreateAlias(sky->placeholder);
            }
        }
    }
    // True when at least one of the shown records has a third layer; EnvSkyRender leaves the cloud
    // dome out otherwise.
    sky->thirdLayer = present[2];
    if (pairs) {
        HGrMaterial material = nullptr;
        if (sky->useShaders) {
            HGrTexture textures[2 * ENV_MAX_LAYERS];
            // Two pairs A and B are laid out as A0, A1, B0, B1, the order EnvSkyShaderMaterial
            // expects.
            for (uint32_t i = 0; i < pairs; ++i) textures[2 * i] = layers[0][i], textures[2 * i + 1] = layers[1][i];
            material = EnvSkyShaderMaterial(false, pairs, textures, sky->caps);
        }
        // Reached without shaders and also when the shader material was refused, so the dome gets
        // a material either way.
        if (!material) material = LayerMaterial(sky, pairs, layers[0], layers[1], present[1]);
        GrModelSetMaterial(sky->dome, 0, material);
        EnvClose(material);
        if (sky->cloudDome) {
            HGrMaterial clouds = EnvSkyShaderMaterial(true, pairs, layers[2], sky->caps);
            GrModelSetMaterial(sky->cloudDome, 0, clouds);
            EnvClose(clouds);
        }
    }
    for (auto& layer : layers)
        for (HGrTexture& texture : layer) EnvClose(texture);
}

void CreateSun(EnvSky* sky, const EnvSkyGroup& group, const MathVec3& d) {
    // The old sun goes first, so a record without a sun texture or with size 0 leaves the handle
    // null and EnvSkyRender adds no sun.
    EnvClose(sky->sun);
    if (!group.sunTexture || group.sunSize == 0.0f) return;
    float half = group.sunSize * ENV_SKY_SUN_SIZE / 2.0f;
    // The sun stands against the light's direction, at the dome's radius. A direction of (0, 0, 1)
    // puts it at z = -farDist, the side on which the dome's top lies.
    MathVec3 centre = {-d.x * sky->farDist, -d.y * sky->farDist, -d.z * sky->farDist};
    // Two axes across the direction; a sun straight above or below takes x as its first.
    MathVec3 u = {d.y, -d.x, 0.0f};
    float length = std::sqrt(u.x * u.x + u.y * u.y);
    u = length > 1e-6f ? MathVec3{u.x / length, u.y / length, 0.0f} : MathVec3{1.0f, 0.0f, 0.0f};
    // The cross product of d and u has unit length because both do and they are perpendicular. For
    // d = (0.6, 0, 0.8), u is (0, -1, 0) and w is (0.8, 0, -0.6).
    MathVec3 w = {d.y * u.z - d.z * u.y, d.z * u.x - d.x * u.z, d.x * u.y - d.y * u.x};
    EnvVertex* vertices = (EnvVertex*)MEM_ALLOC(4 * sizeof(EnvVertex));
    const float corner[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (uint32_t i = 0; i < 4; ++i) {
        float a = corner[i][0] * half, b = corner[i][1] * half;
        vertices[i] = {centre.x + u.x * a + w.x * b, centre.y + u.y * a + w.y * b,
                       centre.z + u.z * a + w.z * b, 0xFFFFFFFF,
                       (corner[i][0] + 1) / 2,       (corner[i][1] + 1) / 2};
    }
    uint16_t* indices = (uint16_t*)MEM_ALLOC(6 * sizeof(uint16_t));
    // Both triangles share the diagonal from corner 1 to corner 2.
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    for (uint32_t i = 0; i < 6; ++i) indices[i] = quad[i];
    HGrGeoset geoset = GrGeosetCreate(4, ENV_FVF_POSITION_COLOUR_UV, vertices, 6, indices,
                                      GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
    HGrTexture texture = GrTextureCreateFromFile(group.sunTexture, 0);
    uint32_t op = 7, flags = 0x180;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, &flags, nullptr, nullptr, 0x1C0, 4);
    sky->sun = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
    GrModelSetLayer(sky->sun, SKY_LAYER);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrModelSetTransform(sky->sun, 0);
    EnvClose(material);
    EnvClose(texture);
    EnvClose(geoset);
}

void Create(Environment* environment, const EnvParams& blended) {
    EnvSky* sky = &environment->sky;
    ASSERT_TEXT(sky->farDist != 0.0f, "m_farDist != 0");
    // Marks the sky as built so that later updates skip this function; EnvSkyDestroy clears the
    // mark.
    sky->built = true;
    uint32_t clear = 0;
    sky->placeholder = GrTextureCreateColor(&clear);
    // Without a device the capabilities count as 0, which selects the fixed-function path. They
    // are read once and hold until the sky is built again.
    sky->caps = EnvDeviceReady() ? GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) : 0;
    sky->useShaders = EnvSkyUsesShaders(sky->caps);
    sky->dome = CreateDomeModel(sky->farDist);
    if (sky->useShaders) sky->cloudDome = CreateDomeModel(sky->farDist);
    CreateSun(sky, blended.sky, environment->lights.direction);
    // First layers are loaded ahead for the global record and for zones that override the sky, so
    // that SelectLayers can take an alias instead of reading a file when such a zone comes into
    // view.
    EnvSkyCacheTexture(sky, environment->global.params.sky.skyTexture[0]);
    for (uint32_t i = 0; i < environment->envArray.Count(); ++i) {
        const EnvParams& zone = environment->envArray[i]->params;
        if (zone.overrideFlags & ENV_OVERRIDE_SKY) EnvSkyCacheTexture(sky, zone.sky.skyTexture[0]);
    }
}

}  // namespace

float EnvSkyHazeScale(float hazeRange) { return hazeRange == 0.0f ? 100000000.0f : 1.0f / (hazeRange * hazeRange); }
// A scale of 0.5 gives 0.75 and a scale of 2 gives 0.975. Staying below 1 keeps the cloud dome
// inside the sky dome, which has the same radius.
float EnvSkyCloudDomeScale(float domeScale) { return std::fmin(domeScale, 0.95f) * 0.5f + 0.5f; }

void EnvSkyCacheTexture(EnvSky* sky, const char16_t* name) {
    if (!name) return;
    // The cache holds a reference on the shared copy: a caller's name may not outlive it.
    const char16_t* shared = EnvNameAcquire(name);
    for (uint32_t i = 0; i < sky->cache.Count(); ++i) {
        if (sky->cache[i].name == shared) {
            // The name is cached already, so the reference just taken is given back; each entry
            // holds exactly one, which EnvSkyDestroy releases.
            EnvNameRelease(shared);
            return;
        }
    }
    sky->cache.Add({shared, GrTextureCreateFromFile(shared, 0)});
}

void EnvSkyUpdate(Environment* environment, float dt, const EnvParams& blended) {
    EnvSky* sky = &environment->sky;
    const EnvParams& current = environment->current;
    if (!sky->built) {
        // The sun's size, place and texture are fixed when its model is made, so a change in any
        // of them means making it anew. The test needs environment->current to hold the earlier
        // values still: were blended copied there first, no change would show.
        Create(environment, blended);
    } else if (blended.sky.sunSize != current.sky.sunSize || blended.sky.sunTexture != current.sky.sunTexture ||
               blended.light.lightAngle != current.light.lightAngle) {
        CreateSun(sky, blended.sky, environment->lights.direction);
    }
    Array<EnvSelection>* selection = &environment->skySelect;
    // The blend has to leave at least one pair in the selection before this runs.
    ASSERT_TEXT(selection->Count(), "m_selectArray.Count()");
    EnvSelectionTrim(selection);
    EnvSelectionKeys signature = EnvSelectionKeysOf(*selection);
    // The keys are compared in order, so the layers are chosen again when the heavier record
    // changes places with the lighter one, but not when only the weights move.
    if (signature != sky->selectionKey) {
        SelectLayers(environment);
        sky->selectionKey = signature;
    }
    if (selection->Count() == 2 && sky->useShaders) {
        EnvSkySetConstant(ENV_SKY_BLEND_WEIGHTS0, 0.0f, 0.0f, 0.0f, (*selection)[0].weight);
        EnvSkySetConstant(ENV_SKY_BLEND_WEIGHTS1, 0.0f, 0.0f, 0.0f, (*selection)[1].weight);
    } else if (selection->Count() == 2) {
        // The colour carries the second set's share: a first weight of 0.75 gives 255 - 191 = 64,
        // or 0x40404040. The weight must not exceed 1, or the unsigned subtraction wraps.
        uint32_t c = 255 - (uint32_t)std::floor((*selection)[0].weight * 255.0f);
        sky->domeColour = c << 24 | c << 16 | c << 8 | c;
        GrModelSetColor(sky->dome, &sky->domeColour);
    }
    // The sums are left to grow, and EnvSkyRender folds them into one texture width. At a scroll
    // of 1 a full turn takes 2 pi / 0.03125, about 201 seconds.
    sky->scrollU += current.sky.skyScrollU * dt * SKY_SCROLL_RATE;
    sky->scrollV += current.sky.skyScrollV * dt * SKY_SCROLL_RATE;
}

void EnvSkyRender(Environment* environment, Array<HGrModel>* models) {
    EnvSky* sky = &environment->sky;
    if (!sky->built) return;
    const EnvSkyGroup& group = environment->current.sky;
    // A scroll of 2 pi is one whole texture width, so only the fraction is kept. fmod keeps the
    // sign, so a scroll that runs backwards gives a drift between -1 and 0.
    float drift = std::fmod(sky->scrollU / TWO_PI, 1.0f);
    if (sky->useShaders) {
        EnvSkySetConstant(ENV_SKY_HAZE_SCALE, EnvSkyHazeScale(group.skyHazeRange), -group.skyHazeBias, 0.0f, 0.0f);
        EnvSkySetConstant(ENV_SKY_CLOUD_SCROLL1, drift, 0.0f, 0.0f, 0.0f);
        if (sky->cloudDome)
            EnvSkySetConstant(ENV_SKY_CLOUD_SCROLL2, std::fmod(sky->scrollV / TWO_PI, 1.0f), 0.0f, 0.0f, 0.0f);
    } else {
        MathVec3 shift = {drift, 0.0f, 0.0f};
        // The fixed-function path has no scroll constant, so the drift goes into the texture
        // matrix, reset first so that no earlier translation adds to it.
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
        GrModelSetMatrix(sky->dome, 0);
    }
    models->Add(sky->dome);
    if (sky->cloudDome && sky->thirdLayer) {
        // The world transform is reset before scaling so that the dome's scale does not build up
        // from frame to frame.
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformScale(GR_TRANSFORM_WORLD, EnvSkyCloudDomeScale(group.skyCloudDomeScale));
        GrModelSetTransform(sky->cloudDome, 0);
        models->Add(sky->cloudDome);
    }
    if (sky->sun) models->Add(sky->sun);
}

// Default keys match no selection, so the next EnvSkyUpdate chooses the layers again; the models
// and the texture cache stay.
void EnvSkyReset(Environment* environment) { environment->sky.selectionKey = {}; }

void EnvSkyDestroy(EnvSky* sky) {
    EnvClose(sky->dome);
    EnvClose(sky->cloudDome);
    EnvClose(sky->sun);
    EnvClose(sky->placeholder);
    for (uint32_t i = 0; i < sky->cache.Count(); ++i) {
        EnvClose(sky->cache[i].texture);
        // Gives back the reference EnvSkyCacheTexture took, which has to happen before the array
        // that holds the name is freed.
        EnvNameRelease(sky->cache[i].name);
    }
    sky->cache.Free();
    sky->built = false;
}
