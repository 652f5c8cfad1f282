/*
 * Turns the blend's cloud selection into textured disc models and hands them to the renderer.
 * EnvCloudsInit prepares alpha textures from the terrain heights; each frame EnvCloudsUpdate trims
 * the selection, rebuilds the models if its keys changed and advances the drift; EnvCloudsRender
 * then sets matrices and opacity and lists the models to draw. All of them share the EnvClouds
 * state in the environment, where model slot i belongs to entry i of cloudSelect. Rendering must
 * therefore follow an update made with the same selection.
 */
#include "Engine/Map/Environment/EnvClouds.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/Img/ImgFormat.h"
#include "Engine/Map/Environment/EnvApi.h"
#include "Engine/Map/Environment/EnvInternal.h"
#include "Engine/Map/Terrain/TrnMap.h"

namespace {

constexpr uint32_t ENV_CLOUD_RINGS = 7;
// The last vertex of a ring repeats the position of the first, so 24 vertices make 23 segments.
// The innermost ring has radius 0 and puts all its vertices at the centre.
constexpr uint32_t ENV_CLOUD_RING_VERTICES = 24;
constexpr uint32_t ENV_CLOUD_LAYER = 4;
constexpr float ENV_CLOUD_FADE_DISTANCE = 500.0f;

const EnvCloudGroup& CloudOf(const Environment* environment, int32_t key) {
    return EnvParamsOf(environment, key).cloud;
}

// The geoset adopts both blocks.
HGrGeoset CreateDisc() {
    // 7 * 24 = 168 vertices and 6 * 23 * 6 = 828 indices; the highest index, 167, fits easily in
    // 16 bits.
    constexpr uint32_t VERTICES = ENV_CLOUD_RINGS * ENV_CLOUD_RING_VERTICES;
    constexpr uint32_t INDICES = (ENV_CLOUD_RINGS - 1) * (ENV_CLOUD_RING_VERTICES - 1) * 6;
    EnvVertex* vertices = (EnvVertex*)MEM_ALLOC(VERTICES * sizeof(EnvVertex));
    for (uint32_t k = 0; k < ENV_CLOUD_RINGS; ++k) {
        // Runs from 0 at the centre to 1 at the rim. The alpha falls with its square, from 255
        // through 191 at ring 3 to 0, so the disc has no visible edge. The texture coordinates
        // reach 0.5 at the rim, which makes the whole diameter exactly one ENV_CLOUD_TEXTURE_SPAN;
        // EnvCloudsRender relies on that ratio.
        float share = (float)k / 6.0f;
        uint32_t alpha = (uint32_t)((1.0f - share * share) * 255.0f);
        for (uint32_t i = 0; i < ENV_CLOUD_RING_VERTICES; ++i) {
            float angle = (float)i / 23.0f * 2.0f * std::numbers::pi_v<float>;
            float c = std::cos(angle), s = std::sin(angle);
            vertices[k * ENV_CLOUD_RING_VERTICES + i] = {c * share * ENV_CLOUD_DISC_RADIUS,
                                                         s * share * ENV_CLOUD_DISC_RADIUS,
                                                         0.0f,
                                                         alpha << 24 | 0xFFFFFF,
                                                         c * (float)k / 12.0f,
                                                         s * (float)k / 12.0f};
        }
    }
    uint16_t* indices = (uint16_t*)MEM_ALLOC(INDICES * sizeof(uint16_t));
    uint32_t n = 0;
    for (uint32_t k = 0; k + 1 < ENV_CLOUD_RINGS; ++k) {
        for (uint32_t i = 0; i + 1 < ENV_CLOUD_RING_VERTICES; ++i) {
            uint16_t a = (uint16_t)(k * ENV_CLOUD_RING_VERTICES + i), b = (uint16_t)(a + ENV_CLOUD_RING_VERTICES);
            // Two triangles between neighbouring rings. In the innermost band the second one has
            // two corners at the centre and covers no area.
            uint16_t quad[6] = {a, b, (uint16_t)(b + 1), a, (uint16_t)(b + 1), (uint16_t)(a + 1)};
            for (uint16_t index : quad) indices[n++] = index;
        }
    }
    return GrGeosetCreate(VERTICES, ENV_FVF_POSITION_COLOUR_UV, vertices, n, indices,
                          GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
}

// The cloud texture modulated by the alpha texture, or alone.
HGrMaterial CreateMaterial(HGrTexture cloud, HGrTexture alpha) {
    const uint32_t bufferOp = 7;
    if (alpha) {
        // The tables run in parallel, one entry per stage. Transforms 0 and 1 correspond to the
        // matrices EnvCloudsRender sets under those numbers: the drifting cloud pattern and the
        // map-wide alpha image.
        const uint32_t stages = 3, arg[] = {0x23, 3, 8}, colourOp[] = {0xD, 0xD, 0x10}, alphaOp[] = {0xD, 0xD, 0xD},
                       flags[] = {0xE00, 0x980, 0};
        const HGrTexture textures[] = {cloud, alpha, nullptr};
        const int32_t array[] = {0, 0, 0}, transform[] = {0, 1, -1};
        return GrMaterialCreateMultipass(1, &bufferOp, &stages, stages, arg, textures, colourOp, alphaOp, flags, array,
                                         transform, 0xC0, 8);
    }
    const uint32_t stages = 2, arg[] = {0x23, 8}, colourOp[] = {0xD, 0x10}, alphaOp[] = {0xD, 0xD},
                   flags[] = {0xE00, 0};
    const HGrTexture textures[] = {cloud, nullptr};
    const int32_t array[] = {0, 0}, transform[] = {0, -1};
    return GrMaterialCreateMultipass(1, &bufferOp, &stages, stages, arg, textures, colourOp, alphaOp, flags, array,
                                     transform, 0xC0, 8);
}

// With no device created there is nothing to validate against, and the material counts as
// accepted.
bool Accepted(HGrMaterial material) { return !GrDeviceIsCreated() || GrDeviceValidateMaterial(nullptr, material); }

// Makes one model per selected layer and leaves a slot null where there is no layer, no texture or
// no accepted material. Rendering skips such slots.
void Rebuild(Environment* environment) {
    EnvClouds* clouds = &environment->clouds;
    if (!clouds->disc) clouds->disc = CreateDisc();
    // The old models are closed only after the new ones are built, so whatever they hold stays
    // alive until then.
    HGrModel aside[ENV_MAX_LAYERS] = {clouds->model[0], clouds->model[1]};
    for (uint32_t i = 0; i < ENV_MAX_LAYERS; ++i) {
        clouds->model[i] = nullptr;
        clouds->alphaFlag[i] = false;
        if (i >= environment->cloudSelect.Count()) continue;
        const EnvCloudGroup& cloud = CloudOf(environment, environment->cloudSelect[i].key);
        if (!cloud.cloudTexture) continue;
        HGrTexture texture = GrTextureCreateFromFile(cloud.cloudTexture, 0);
        HGrMaterial material = nullptr;
        for (uint32_t a = 0; a < ENV_MAX_CLOUD_ALPHA && !material; ++a) {
            // Exact comparison works because the stored altitude was copied from a record's own
            // value by AlphaAdd. Layers at the same altitude share one alpha texture.
            if (!clouds->alpha[a] || clouds->alphaAltitude[a] != cloud.cloudAltitude) continue;
            material = CreateMaterial(texture, clouds->alpha[a]);
            if (Accepted(material)) {
                // Tells EnvCloudsRender that this model has a second texture stage and needs its
                // matrix.
                clouds->alphaFlag[i] = true;
            } else {
                EnvClose(material);
            }
            // Altitudes are unique among the slots, so the search ends at the first match even if
            // its material was refused. The plain material below is then tried instead, which
            // relies on EnvClose leaving the handle null.
            break;
        }
        if (!material) {
            material = CreateMaterial(texture, nullptr);
            if (!Accepted(material)) EnvClose(material);
        }
        if (material) {
            clouds->model[i] = GrModelCreate(1, &clouds->disc, &material, nullptr, nullptr);
            GrModelSetLayer(clouds->model[i], ENV_CLOUD_LAYER);
            EnvClose(material);
        }
        EnvClose(texture);
    }
    for (HGrModel& model : aside) EnvClose(model);
}

// Gives a record's altitude an alpha texture unless it already has one. Slots fill from the front
// without gaps, so the first empty slot proves the altitude is new. Records at altitudes 1000,
// 1000 and 2000 use two slots, and the fade of the first record at 1000 serves both.
void AlphaAdd(EnvClouds* clouds, const EnvParams& record, const float* heights, uint32_t w, uint32_t h) {
    const EnvCloudGroup& cloud = record.cloud;
    // A terrain fade of 0 means no fading, and would also make the band width that
    // EnvCloudAlphaImage divides by zero.
    if (!(record.overrideFlags & ENV_OVERRIDE_CLOUDS) || !cloud.cloudTexture || cloud.cloudTerrainFade == 0.0f) return;
    for (uint32_t slot = 0; slot < ENV_MAX_CLOUD_ALPHA; ++slot) {
        if (clouds->alpha[slot]) {
            if (clouds->alphaAltitude[slot] == cloud.cloudAltitude) return;
            continue;
        }
        clouds->alpha[slot] = EnvCloudAlphaTexture(heights, w, h, cloud.cloudAltitude, cloud.cloudTerrainFade);
        // If no texture could be made the slot stays empty, and the next record may take it.
        if (clouds->alpha[slot]) clouds->alphaAltitude[slot] = cloud.cloudAltitude;
        return;
    }
    LogMsgA(LOG_PERF, "Maps can have a maximum of %d cloud alpha textures.", (int)ENV_MAX_CLOUD_ALPHA);
}

}  // namespace

void EnvCloudAlphaImage(const float* heights, uint32_t w, uint32_t h, float altitude, float terrainFade,
                        uint32_t* pixels) {
    uint32_t iw = w / 2, ih = h / 2;
    // The fade band has width t and ends at the layer itself. Altitude 1000 with a fade of 0.1
    // gives t = 200 and b = 800: ground at 800 or lower stays opaque, ground at 900 gives 0.5 and
    // a stored alpha of 127, and ground from 1000 upwards is fully transparent.
    float t = 2.0f * terrainFade * altitude, b = altitude - t;
    for (uint32_t y = 0; y < ih; ++y) {
        // Takes the nearest sample at or before the scaled position, without averaging. For odd
        // sizes the scaling still stays in range: with h = 65 and ih = 32, row 31 reads sample row
        // 62.
        const float* row = heights + (size_t)(y * h / ih) * w;
        for (uint32_t x = 0; x < iw; ++x) {
            float height = -row[x * w / iw];
            float alpha = 1.0f;
            if (height > b) {
                float o = (height - b) / t;
                alpha = o > 1.0f ? 0.0f : 1.0f - o;
            }
            pixels[(size_t)y * iw + x] = (uint32_t)(alpha * 255.0f) << 24 | 0xFFFFFF;
        }
    }
}

uint8_t** EnvCloudAlphaBuild(const float* heights, uint32_t w, uint32_t h, float altitude, float terrainFade,
                             Coord2u* dims) {
    *dims = {w / 2, h / 2};
    // Textures have power-of-two sides of at least 4; a terrain of other dims has no alpha
    // texture, and its layers are drawn without one.
    auto fits = [](uint32_t side) { return side >= 4 && !(side & (side - 1)); };
    if (!fits(dims->x) || !fits(dims->y)) {
        LogMsgA(LOG_PERF, "No cloud alpha texture for a terrain of %u x %u samples.", w, h);
        return nullptr;
    }
    // The mip chain is built on the uncompressed pixels and then converted as a whole. The working
    // image is freed here, while the packed one passes to the caller.
    uint8_t** image = GrImageAlloc(GR_FORMAT_ARGB8888, *dims, 0, nullptr);
    EnvCloudAlphaImage(heights, w, h, altitude, terrainFade, (uint32_t*)image[0]);
    GrImageBuildMips(image, nullptr, GR_FORMAT_ARGB8888, *dims, 1, 0, 0.0f);
    uint8_t** packed = GrImageAlloc(GR_FORMAT_DXT5, *dims, 0, nullptr);
    GrImageBlt(packed, nullptr, GR_FORMAT_DXT5, image, nullptr, GR_FORMAT_ARGB8888, *dims, 0, 0);
    GrImageFree(image);
    return packed;
}

HGrTexture EnvCloudAlphaTexture(const float* heights, uint32_t w, uint32_t h, float altitude, float terrainFade) {
    Coord2u dims;
    uint8_t** packed = EnvCloudAlphaBuild(heights, w, h, altitude, terrainFade, &dims);
    if (!packed) return nullptr;
    // The texture takes over the packed image, so it must not be freed here.
    return GrTextureCreate(packed, GR_FORMAT_DXT5, dims, GrImageCalcLevels(dims),
                           GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

// The distance is taken between the camera's height, -cameraZ, and the layer. At 250 units away f
// is 0.5, so with full opacity and weight the result is 0.25 * 255 = 63 after truncation.
uint8_t EnvCloudLayerAlpha(float cameraZ, const EnvCloudGroup& cloud, float weight) {
    float f = std::fmin(1.0f, std::fabs(-cameraZ - cloud.cloudAltitude) / ENV_CLOUD_FADE_DISTANCE);
    return (uint8_t)(f * f * cloud.cloudOpacity * weight * 255.0f);
}

void EnvCloudsInit(Environment* environment, TrnTerrain* terrain) {
    EnvClouds* clouds = &environment->clouds;
    // Textures of an earlier map go first, because AlphaAdd takes any filled slot as belonging to
    // the present terrain.
    for (uint32_t slot = 0; slot < ENV_MAX_CLOUD_ALPHA; ++slot) {
        EnvClose(clouds->alpha[slot]);
        clouds->alphaAltitude[slot] = 0.0f;
    }
    uint32_t dims[2];
    Array<float> heights;
    TrnMapExportHeights(terrain, dims, &heights);
    // The global record comes before the zones, so its altitude gets a slot even when the zones
    // use up the rest.
    AlphaAdd(clouds, environment->global.params, heights.Ptr(), dims[0], dims[1]);
    for (uint32_t i = 0; i < environment->envArray.Count(); ++i)
        AlphaAdd(clouds, environment->envArray[i]->params, heights.Ptr(), dims[0], dims[1]);
    // Forces the next update to rebuild, since existing models may still use the alpha textures
    // closed above.
    clouds->selectionKey = {};
}

// Expects cloudSelect to hold this frame's normalised weights and wind to be a direction; the
// strength of the drift comes from the records' cloudSpeed.
void EnvCloudsUpdate(Environment* environment, float dt, const MathVec3& wind) {
    EnvClouds* clouds = &environment->clouds;
    EnvSelectionTrim(&environment->cloudSelect);
    // Only the keys are compared. Weights change almost every frame as the camera moves, but they
    // affect just the opacity and the drift, which need no new models.
    EnvSelectionKeys signature = EnvSelectionKeysOf(environment->cloudSelect);
    if (signature != clouds->selectionKey) {
        clouds->selectionKey = signature;
        Rebuild(environment);
    }
    // All layers share one scroll, driven by the weighted sum of their speeds. It carries on
    // through rebuilds, so the pattern does not jump when the pair of layers changes.
    float speed = 0.0f;
    for (uint32_t i = 0; i < environment->cloudSelect.Count(); ++i)
        speed += environment->cloudSelect[i].weight * CloudOf(environment, environment->cloudSelect[i].key).cloudSpeed;
    // Measured in texture repeats: speed 10 over 0.1 seconds along x adds 0.01 of a repeat.
    clouds->scrollU += speed * dt * wind.x * 0.01f;
    clouds->scrollV += speed * dt * wind.y * 0.01f;
}

// Makes the next update rebuild the models although the same records are selected, as EnvFade
// needs after replacing a record's contents.
void EnvCloudsReset(Environment* environment) { environment->clouds.selectionKey = {}; }

void EnvCloudsRender(Environment* environment, const MathVec3& camera, const MathRect& mapRect,
                     Array<HGrModel>* models) {
    EnvClouds* clouds = &environment->clouds;
    for (uint32_t i = 0; i < environment->cloudSelect.Count() && i < ENV_MAX_LAYERS; ++i) {
        const EnvSelection& entry = environment->cloudSelect[i];
        const EnvCloudGroup& cloud = CloudOf(environment, entry.key);
        HGrModel model = clouds->model[i];
        if (!cloud.cloudTexture || !model) continue;
        uint8_t alpha = EnvCloudLayerAlpha(camera.z, cloud, entry.weight);
        if (!alpha) return;  // neither this layer nor a later one this frame
        float s = cloud.cloudScale;
        MathVec3 scale = {s, s, 0.0f};
        // The formula takes the disc's centre to be at the camera. Adding the camera position in
        // texture spans then holds the pattern still over the map while the camera moves, and the
        // drift comes on top. The sum is multiplied by s because the coordinates are scaled by s
        // too.
        MathVec3 shift = {(clouds->scrollU + camera.x / ENV_CLOUD_TEXTURE_SPAN) * s,
                          (clouds->scrollV + camera.y / ENV_CLOUD_TEXTURE_SPAN) * s, 0.0f};
        GrTransformIdentity(GR_TRANSFORM_TEXTURE);
        GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &scale, &shift);
        GrModelSetMatrix(model, 0);
        if (clouds->alphaFlag[i]) {
            float w = mapRect.x1 - mapRect.x0, h = mapRect.y1 - mapRect.y0;
            // Maps the disc's coordinates to 0 to 1 across the map rectangle, with v running
            // against y. A camera at the middle of the map gets a shift of 0.5, 0.5, so the disc's
            // centre reads the middle of the alpha image.
            MathVec3 mapScale = {ENV_CLOUD_TEXTURE_SPAN / w, -ENV_CLOUD_TEXTURE_SPAN / h, 0.0f};
            MathVec3 mapShift = {(camera.x - mapRect.x0) / w, 1.0f - (camera.y - mapRect.y0) / h, 0.0f};
            GrTransformIdentity(GR_TRANSFORM_TEXTURE);
            GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &mapScale, &mapShift);
            GrModelSetMatrix(model, 1);
        }
        // White leaves the cloud texture's colours unchanged; only the alpha byte varies from
        // frame to frame.
        uint32_t colour = (uint32_t)alpha << 24 | 0xFFFFFF;
        GrModelSetSubmodelColor(model, 0, &colour);
        MathVec3 at = {0.0f, 0.0f, -cloud.cloudAltitude};
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
        GrModelSetTransform(model, 0);
        // The list only borrows the model, which stays owned by its slot until Rebuild or
        // EnvCloudsDestroy closes it.
        models->Add(model);
    }
}

void EnvCloudsDestroy(EnvClouds* clouds) {
    EnvClose(clouds->disc);
    for (HGrTexture& texture : clouds->alpha) EnvClose(texture);
    for (HGrModel& model : clouds->model) EnvClose(model);
    *clouds = {};
}
