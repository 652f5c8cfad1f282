// The water disc: its mesh, and what changes on it each frame (colour, height, the texture
// matrices of the technique, the water programs' constants, the colour texture and the noise
// layer shown).
#include <cmath>
#include <numbers>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatrix.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/MapWater.h"
#include "Engine/Map/MapWaterTestHooks.h"

namespace {

// Factors that turn the parameters into texture units. At a pattern scale of 1, one texture unit
// spans 1 / 0.00025 = 4000 world units; at a bump scale of 1 it spans 2000 for the perturbation
// and 1000 for the noise layers.
constexpr float MAP_WATER_PATTERN_SCROLL = 0.01f;
constexpr float MAP_WATER_PATTERN_SCALE = 0.00025f;
constexpr float MAP_WATER_BUMP_SCROLL = 0.02f;
constexpr float MAP_WATER_BUMP_SCALE = 0.0005f;
constexpr float MAP_WATER_NOISE_SCALE = 0.001f;
constexpr float MAP_WATER_BUMP_STRENGTH = 0.04f;
// Layers per second: the 32 noise layers play through in three seconds.
constexpr float MAP_WATER_NOISE_RATE = 32.0f / 3.0f;

// Shared by every surface, like the wave phases.
MapWaterScroll s_scroll;

// Registers of the water programs' constants this file sets (their places in the name list).
enum : uint32_t {
    // Each name ending in T0 starts a pair: the register after it takes the second row of the
    // mapping, so 9, 14 and 26 are in use as well.
    REG_PATTERN_T0 = 8,
    REG_SPOT_T0 = 13,
    REG_FRESNEL = 19,
    REG_PATTERN = 20,
    REG_ABSORPTION = 21,
    REG_SPECULAR = 24,
    REG_BUMP_T0 = 25,
    REG_BUMP = 27,
};

// Registers the constant's name on first use and keeps the index for later calls. reg must be
// below MAP_WATER_PROGRAM_CONSTANTS, as it indexes the name list and both arrays.
void SetConstant(uint32_t reg, float x, float y, float z, float w) {
    static uint32_t s_index[MAP_WATER_PROGRAM_CONSTANTS];
    static bool s_registered[MAP_WATER_PROGRAM_CONSTANTS];
    if (!s_registered[reg]) {
        s_index[reg] = GrMatConstRegister(MAP_WATER_PROGRAM_CONSTANT_NAMES[reg]);
        s_registered[reg] = true;
    }
    const float value[4] = {x, y, z, w};
    GrDeviceSetShaderConstant(nullptr, s_index[reg], value);
}

// The scale applies to red, green and blue only; alpha is always brought to 0..1. With a scale of
// 1/255, 0x80FF0000 becomes (1, 0, 0, 0.502).
void SetColour(uint32_t reg, uint32_t argb, float scale) {
    SetConstant(reg, (float)(argb >> 16 & 0xFF) * scale, (float)(argb >> 8 & 0xFF) * scale, (float)(argb & 0xFF) * scale,
                (float)(argb >> 24) / 255.0f);
}

HGrModel CreateModel(MapWaterSurface* water) {
    MapWaterVertex* vertices = (MapWaterVertex*)MEM_ALLOC(MAP_WATER_DISC_VERTICES * sizeof(MapWaterVertex));
    uint16_t* indices = (uint16_t*)MEM_ALLOC(MAP_WATER_DISC_INDICES * sizeof(uint16_t));
    MapWaterBuildDisc(water->extent, vertices, indices);
    // The adopt flags hand both arrays to the geoset, so they are not freed here.
    HGrGeoset geoset =
        GrGeosetCreate(MAP_WATER_DISC_VERTICES, MAP_WATER_FVF_POSITION_NORMAL, vertices, MAP_WATER_DISC_INDICES,
                       indices, GR_GEOSET_ADOPT_INDICES | GR_GEOSET_ADOPT_VERTICES);
    ASSERT_TEXT(water->material[0], "m_material[0]");
    HGrModel model = GrModelCreate(1, &geoset, &water->material[0], nullptr, nullptr);
    GrModelSetLayer(model, MAP_WATER_DISC_LAYER);
    HandleClose(HandleOf(geoset));
    return model;
}

// The scroll offsets as a texture matrix of the current slot: moved, then scaled.
void SetScrolledMatrix(HGrModel model, uint32_t index, const float offset[2], float scale) {
    // The resulting coordinate is scale * (position + offset), so the offset counts in world
    // units: position 300, offset 100 and scale 0.00025 give 0.1.
    MathVec3 move = {offset[0], offset[1], 0.0f};
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformTranslate(GR_TRANSFORM_TEXTURE, &move);
    GrTransformScale(GR_TRANSFORM_TEXTURE, scale);
    GrModelSetMatrix(model, index);
}

// The view's rectangle at unit distance onto the unit square, scaled by k about the point
// (cx, cy) of the screen given as -1..1.
void SetScreenMatrix(HGrModel model, uint32_t index, float k, float cx, float cy) {
    float half[2];
    GrTransformGetHalfFovTangents(half);
    const MathRect view = {-half[0], -half[1], half[0], half[1]};
    const MathRect unit = {0.0f, 0.0f, 1.0f, 1.0f};
    // The offset brings the point (cx, cy) to the middle of the texture. With k = 2 and cx = 0.5
    // it is -0.5, and the screen position 0.5 lands on 0.5. With k = 1 and the centre at 0 the
    // whole screen covers the texture once.
    const MathVec2 scale = {k, k}, offset = {-0.5f * k * cx, -0.5f * k * cy};
    GrTransformIdentity(GR_TRANSFORM_TEXTURE);
    GrTransformRemapRect(GR_TRANSFORM_TEXTURE, &view, &unit, &offset, &scale, 0);
    GrModelSetMatrix(model, index);
}

void SetBumpMatrices(HGrModel model, uint32_t technique, float strength) {
    // Set outright: a strength of 0 (no ripples) is a scale the slot's own scaling refuses.
    float s = strength * MAP_WATER_BUMP_STRENGTH;
    GrMatrix bump = {{{s, 0, 0, 0}, {0, s, 0, 0}, {0, 0, s, 0}}, GR_MATRIX_SCALE};
    GrTransformSet(GR_TRANSFORM_BUMP, &bump);
    // The slots depend on the technique: 2 sets only slot 2, 3 sets slots 1 and 0, and 4 adds slot
    // 3.
    if (technique == 2) {
        GrModelSetBumpMatrix(model, 2);
        return;
    }
    GrModelSetBumpMatrix(model, 1);
    GrModelSetBumpMatrix(model, 0);
    if (technique == 4) GrModelSetBumpMatrix(model, 3);
}

// The sun's spot: where the point far along the sun's direction from the view point, mirrored
// at the surface, lands on the screen (-1..1).
void SpotOnScreen(const MapWaterSurface* water, const MathVec3& view, const MathVec3& sunDir, float* x, float* y) {
    // Steps against sunDir, so sunDir has to point from the sun towards the scene. The disc's
    // radius serves as the far distance.
    float p[4] = {view.x - water->extent * sunDir.x, view.y - water->extent * sunDir.y,
                  view.z - water->extent * sunDir.z, 1.0f};
    // Mirrors the height at the surface: with the level at -99, a point at z = -1099, 1000 above
    // the water, moves to 901, 1000 below it.
    p[2] = 2.0f * water->level - p[2];
    float v[16], proj[16], eye[4] = {}, clip[4] = {};
    GrTransformGetViewProj4x4(v, proj);
    // Row vector times matrix, first into eye space and then into clip space; swapping r and c
    // would transpose the matrices.
    for (uint32_t c = 0; c < 4; ++c)
        for (uint32_t r = 0; r < 4; ++r) eye[c] += p[r] * v[4 * r + c];
    for (uint32_t c = 0; c < 4; ++c)
        for (uint32_t r = 0; r < 4; ++r) clip[c] += eye[r] * proj[4 * r + c];
    float w = clip[3] != 0.0f ? clip[3] : 1.0f;
    *x = clip[0] / w;
    *y = clip[1] / w;
}

void UpdateColourTexture(MapWaterSurface* water, uint32_t colour0) {
    uint32_t alpha = colour0 >> 24;
    // Keeps alpha within 1 to 254: 0 becomes 1, 255 becomes 254, and 0xC0 stays as it is.
    alpha = alpha < 1 ? 1 : alpha > 254 ? 254 : alpha;
    uint32_t colour = (colour0 & 0x00FFFFFF) | alpha << 24;
    if (colour == water->colour) return;
    // Remembered even while there is no texture. The comparison above uses the clamped value, so
    // alphas 0 and 1 of the same colour count as equal.
    water->colour = colour;
    if (!water->colourTexture) return;
    HGrTexture source = GrTextureCreateColor(&colour);
    GrTextureBlt(water->colourTexture, {0, 0}, source, 0);
    HandleClose(HandleOf(source));
}

}  // namespace

void MapWaterBuildDisc(float extent, MapWaterVertex* vertices, uint16_t* indices) {
    constexpr uint32_t RING = MAP_WATER_DISC_RING_VERTICES;
    vertices[0] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};
    for (uint32_t r = 0; r < MAP_WATER_DISC_RINGS; ++r) {
        // Dividing by the last ring's number makes that ring reach the extent exactly. For 28072,
        // ring 0 lies on the centre, ring 1 at about 125 and ring 15 at 28072.
        float share = (float)r / (float)(MAP_WATER_DISC_RINGS - 1);
        float radius = share * share * extent;
        for (uint32_t s = 0; s < RING; ++s) {
            // Dividing by 23 puts vertex 23 at a full turn, on the same spot as vertex 0, which
            // closes the ring without wrapping the indices.
            float angle = 2.0f * std::numbers::pi_v<float> * (float)s / (float)(RING - 1);
            vertices[1 + r * RING + s] = {radius * std::cos(angle), radius * std::sin(angle), 0.0f, 0.0f, 0.0f, -1.0f};
        }
    }
    uint32_t n = 0;
    // A fan of 23 triangles from the centre to ring 0. The winding matches that of the quads
    // below.
    for (uint32_t s = 0; s + 1 < RING; ++s) {
        indices[n++] = 0;
        indices[n++] = (uint16_t)(2 + s);
        indices[n++] = (uint16_t)(1 + s);
    }
    for (uint32_t r = 0; r + 1 < MAP_WATER_DISC_RINGS; ++r) {
        for (uint32_t s = 0; s + 1 < RING; ++s) {
            // a lies on the inner ring and b at the same angle on the next one. The first quad has
            // a = 1 and b = 25 and gives the triangles 1, 26, 25 and 1, 2, 26. Fan and quads
            // together write 69 + 2070 = 2139 indices, exactly MAP_WATER_DISC_INDICES.
            uint16_t a = (uint16_t)(1 + r * RING + s), b = (uint16_t)(a + RING);
            const uint16_t quad[6] = {a, (uint16_t)(b + 1), b, a, (uint16_t)(a + 1), (uint16_t)(b + 1)};
            for (uint16_t index : quad) indices[n++] = index;
        }
    }
}

void MapWaterBuildModel(MapWaterSurface* water) {
    if (!water->model) water->model = CreateModel(water);
}

void MapWaterReleaseModel(MapWaterSurface* water) {
    if (water->model) HandleClose(HandleOf(water->model));
    // The null makes the next Validate go past its early return. The technique is left alone, so
    // callers that want a new choice reset it themselves.
    water->model = nullptr;
    MapWaterReleaseTechnique(water);
}

void MapWaterSetupModel(MapWaterSurface* water, float dt, const MathVec3& view, const MathVec3& sunDir,
                        const uint8_t* sunColour, const MapWaterParams& params) {
    ASSERT_TEXT(water->model, "m_model");
    GrModelSetColor(water->model, &params.colour1);
    // With both alphas at 0 the disc is left out of the frame, and the scroll offsets and
    // constants below stand still until it shows again.
    water->visible = (params.colour0 >> 24) || (params.colour1 >> 24);
    if (!water->visible) return;
    const uint32_t technique = water->technique;
    const MapWaterTechniqueUse& use = MAP_WATER_TECHNIQUE_USE[technique];
    MathVec3 height = {0.0f, 0.0f, water->level};
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &height);
    GrModelSetTransform(water->model, 0);

    float step = dt * MAP_WATER_PATTERN_SCROLL * params.value[5];
    // The offset is summed up rather than computed from the time, so a change of wind or speed
    // alters the motion from here on without a jump in the pattern.
    s_scroll.pattern[0] += params.windX * step;
    s_scroll.pattern[1] += params.windY * step;
    float patternScale = params.value[4] * MAP_WATER_PATTERN_SCALE;
    SetScrolledMatrix(water->model, 0, s_scroll.pattern, patternScale);
    // The plain technique needs matrix slot 0 only.
    if (technique == 0) return;

    SetScreenMatrix(water->model, 1, 1.0f, 0.0f, 0.0f);
    float bumpScale = params.value[1] * MAP_WATER_BUMP_SCALE;
    if (technique == 1) {
        // The noise does not scroll: technique 1 gets its motion from switching layers at the end
        // of this function.
        const float still[2] = {0.0f, 0.0f};
        SetScrolledMatrix(water->model, 2, still, params.value[1] * MAP_WATER_NOISE_SCALE);
    } else {
        float bumpStep = dt * MAP_WATER_BUMP_SCROLL * params.value[3];
        // Subtracted, so the ripples drift against the wind while the pattern's offset grows along
        // it.
        s_scroll.bump[0] -= params.windX * bumpStep;
        s_scroll.bump[1] -= params.windY * bumpStep;
        SetScrolledMatrix(water->model, 2, s_scroll.bump, bumpScale);
        SetBumpMatrices(water->model, technique, params.value[2]);
    }
    float spotX = 0.0f, spotY = 0.0f;
    // A spot size of 0 would make the spot's scale endless: it is left out instead.
    float k = params.value[8] > 0.0f ? 1.0f / (2.0f * params.value[8]) : 0.0f;
    // Must come before the constants below, which use the same spot position; for techniques
    // without this matrix it stays at the screen's centre.
    if (use.matrix[3]) {
        SpotOnScreen(water, view, sunDir, &spotX, &spotY);
        SetScreenMatrix(water->model, 3, k, spotX, spotY);
    }
    if (use.colour) UpdateColourTexture(water, params.colour0);

    // The constants live on the device (the pre-game scenes may run without one).
    if (use.constants && GrDeviceIsCreated()) {
        SetColour(REG_ABSORPTION, params.colour0, 1.0f / 255.0f);
        SetColour(REG_PATTERN, params.colour1, 1.0f / 255.0f);
        float f = params.value[6];
        SetConstant(REG_FRESNEL, f, f, f, f);
        float sun = params.value[7] / 255.0f;
        // The bytes come as blue, green, red and are read backwards. For bytes 0, 128, 255 and an
        // intensity of 1 the constant is (1, 0.502, 0, 1).
        SetConstant(REG_SPECULAR, sunColour[2] * sun, sunColour[1] * sun, sunColour[0] * sun, 1.0f);
        float b = params.value[2] * MAP_WATER_BUMP_STRENGTH;
        SetConstant(REG_BUMP, b, b, b, b);
        // The programs map the disc's own position: the pattern and the perturbation scroll
        // on it, the spot's square follows the clip position (y down the screen).
        SetConstant(REG_PATTERN_T0, patternScale, 0.0f, 0.0f, patternScale * s_scroll.pattern[0]);
        SetConstant(REG_PATTERN_T0 + 1, 0.0f, patternScale, 0.0f, patternScale * s_scroll.pattern[1]);
        SetConstant(REG_BUMP_T0, bumpScale, 0.0f, 0.0f, bumpScale * s_scroll.bump[0]);
        SetConstant(REG_BUMP_T0 + 1, 0.0f, bumpScale, 0.0f, bumpScale * s_scroll.bump[1]);
        // With k = 1 and the spot at 0 this takes -1..1 to 0..1. The spot's own position always
        // gives 0.5, the middle of its texture.
        SetConstant(REG_SPOT_T0, 0.5f * k, 0.0f, 0.0f, 0.5f - 0.5f * k * spotX);
        SetConstant(REG_SPOT_T0 + 1, 0.0f, -0.5f * k, 0.0f, 0.5f + 0.5f * k * spotY);
    }

    if (technique == 1 && params.value[1] != 0.0f) {
        s_scroll.noisePhase = std::fmod(s_scroll.noisePhase + dt * MAP_WATER_NOISE_RATE, 32.0f);
        // Rounding can reach 32, which the remainder takes back to layer 0: a phase of 31.6 shows
        // layer 0.
        uint32_t layer = (uint32_t)std::lround(s_scroll.noisePhase) % MAP_WATER_NOISE_LAYERS;
        if (layer != water->noiseLayerShown) {
            ASSERT_TEXT(water->material[layer], "m_material[layer]");
            GrModelSetMaterial(water->model, 0, water->material[layer]);
            water->noiseLayerShown = layer;
        }
    }
}

void MapWaterAddModel(MapWaterSurface* water, Array<HGrModel>* models) {
    // The flag dates from the last update. Releasing the disc does not clear it, so after a setter
    // has dropped the disc an update must run before this call.
    if (!water->visible) return;
    ASSERT_TEXT(water->model, "m_model");
    models->Add(water->model);
}

MapWaterScroll& MapWaterTestScroll() { return s_scroll; }
