// The water surface of a map: a disc at the water level, animated by waves, drawn with one of
// five techniques from a plain pattern up to fresnel and a specular spot, the one the water
// parameters ask for and the device allows. It owns the size of its reflection target and
// says each frame whether the reflected scene must be drawn. The pre-game scenes use the same
// object without a map. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"

constexpr uint32_t MAP_WATER_NOISE_LAYERS = 32;
constexpr uint32_t MAP_WATER_TECHNIQUES = 5;
constexpr uint32_t MAP_WATER_TECHNIQUE_NONE = 5;
constexpr float MAP_WATER_DEFAULT_EXTENT = 28072.0f;
// Capability bits of the device metric they come from.
constexpr uint32_t MAP_WATER_CAP_LAYERS = 0x100000;    // techniques 1-4
constexpr uint32_t MAP_WATER_CAP_SHADERS = 0x2000000;  // with MAP_WATER_CAP_PIXEL: techniques 3 and 4
constexpr uint32_t MAP_WATER_CAP_PIXEL = 0x8000;
constexpr uint32_t MAP_WATER_MIN_VIDEO_MEMORY = 0x4000000;  // for the sharper reflection

// The parameters the environment hands over each frame (in this order in its block).
struct MapWaterParams {
    float level;                // waterLevel
    float extent;               // disc radius
    float value[9];             // amplitude, bump scale, bump strength, bump scroll, pattern scale, pattern scroll,
                                // fresnel, specular intensity, specular spot size
    float windX, windY;         // unit scroll direction
    uint32_t colour0, colour1;  // ARGB: absorption, pattern
};

struct MapWaterSurface {
    float level;              // the current height (world z)
    uint32_t reflectQuality;  // 0 or 1
    uint32_t technique;       // 0-4, MAP_WATER_TECHNIQUE_NONE before the first choice
    bool enabled[MAP_WATER_TECHNIQUES];
    float extent;
    uint32_t colour;                          // of the colour texture
    char16_t* noise[MAP_WATER_NOISE_LAYERS];  // owned (MemAlloc) names; null: a grey layer
    uint32_t reflectWidth, reflectHeight;
    bool visible;
    HGrModel model;              // the disc, built on the first update; null after a rebuild is asked
    HGrTexture patternTexture;   // of patternName, or black without one
    char16_t* patternName;       // owned (MemAlloc); null: none
    char16_t* perturbationName;  // owned; null: generated
    // The technique's resources, built with the disc and released with it; null when the
    // technique does not use them.
    HGrMaterial material[MAP_WATER_NOISE_LAYERS];  // technique 1 uses all, the others entry 0
    HGrTexture colourTexture;                      // 4x4 of `colour`, modifiable
    HGrTexture fresnelTexture, perturbationTexture, specularTexture;
    HGrTexture noiseTexture[MAP_WATER_NOISE_LAYERS];
    HGrTexture reflectTarget;  // reflectWidth x reflectHeight, kept until that changes
    uint32_t noiseLayerShown;  // technique 1: the material entry the disc draws with
};

// The technique textures the water generates (MapWaterTex.cpp).
enum EMapWaterTexture : uint32_t {
    MAP_WATER_TEX_FRESNEL,       // 256 x 4, A 8: the reflected share by the view's cosine
    MAP_WATER_TEX_PERTURBATION,  // 256 x 256, VU 88: ripple offsets
    MAP_WATER_TEX_SPECULAR,      // 256 x 256, L 8: the sun's spot
    MAP_WATER_TEXTURES
};
// The whole mip chain (an ImgMemAlloc block) of a generated texture, its format and size.
uint8_t** MapWaterBuildTextureBits(uint32_t which, uint32_t* format, Coord2u* dims);
HGrTexture MapWaterCreateTexture(uint32_t which);

// Device capability: programs given as programs; without it techniques 3 and 4 draw with a
// built-in material image (and technique 4 without its sun spot).
constexpr uint32_t MAP_WATER_CAP_PROGRAMS = 0x200;
constexpr uint32_t MAP_WATER_SORT_ORDER = 5;
// The names of the water programs' constants; each takes the register of its place.
constexpr uint32_t MAP_WATER_PROGRAM_CONSTANTS = 28;
extern const char* const MAP_WATER_PROGRAM_CONSTANT_NAMES[MAP_WATER_PROGRAM_CONSTANTS];
// What each technique uses.
struct MapWaterTechniqueUse {
    bool reflection, colour, noise, perturbation, fresnel, specular;
    bool matrix[4];
    bool constants;
};
extern const MapWaterTechniqueUse MAP_WATER_TECHNIQUE_USE[MAP_WATER_TECHNIQUES];
// Builds the technique's textures and material (layer 0; technique 1's layer `layer` of the
// 32 noise layers) for a device with the capability bits; null when a texture it needs is
// missing (no reflection target yet).
HGrMaterial MapWaterBuildMaterial(MapWaterSurface* water, uint32_t technique, uint32_t layer, uint32_t caps);
// Makes the technique's textures (and keeps the pattern), releasing those it does not use.
void MapWaterPrepareTextures(MapWaterSurface* water, uint32_t technique);
// Releases the materials and the textures of the techniques (the pattern and the
// reflection target stay).
void MapWaterReleaseTechnique(MapWaterSurface* water);
// Replaces the reflection target with one of reflectWidth x reflectHeight (none at 0 x 0).
void MapWaterMakeReflectTarget(MapWaterSurface* water);

// The disc: the centre, then rings of vertices whose radius grows with the square of the
// ring number, so the triangles near the viewer's usual spot stay small.
constexpr uint32_t MAP_WATER_DISC_RINGS = 16;
constexpr uint32_t MAP_WATER_DISC_RING_VERTICES = 24;  // the last one closes the ring
constexpr uint32_t MAP_WATER_DISC_VERTICES = 1 + MAP_WATER_DISC_RINGS * MAP_WATER_DISC_RING_VERTICES;
constexpr uint32_t MAP_WATER_DISC_INDICES =
    3 * (MAP_WATER_DISC_RING_VERTICES - 1) * (1 + 2 * (MAP_WATER_DISC_RINGS - 1));
constexpr uint32_t MAP_WATER_DISC_LAYER = 7;
constexpr uint32_t MAP_WATER_FVF_POSITION_NORMAL = 0x5;
struct MapWaterVertex {
    float x, y, z;
    float nx, ny, nz;
};
// Fills MAP_WATER_DISC_VERTICES vertices and MAP_WATER_DISC_INDICES indices for that radius.
void MapWaterBuildDisc(float extent, MapWaterVertex* vertices, uint16_t* indices);

MapWaterSurface* MapWaterCreate();  // never null
// The chunk is a u32 version (1) and a reflection byte; the names are its dependencies, the
// 32 noise layers in order. Never null: data it cannot read keeps quality 0, and missing
// names give grey layers.
MapWaterSurface* MapWaterLoad(uint32_t bytes, const void* data, const char16_t* deps);
void MapWaterDestroy(MapWaterSurface* water);
const MapWaterParams& MapWaterGetDefaultParams();
void MapWaterSetReflectQuality(MapWaterSurface* water, uint32_t quality);
// The pattern and perturbation texture files (null or empty: none). A different name drops
// the disc, its material and the technique, rebuilt on the next update; the same one does nothing.
void MapWaterSetPatternTexture(MapWaterSurface* water, const char16_t* name);
void MapWaterSetPerturbationTexture(MapWaterSurface* water, const char16_t* name);

// Once a frame: waves, the technique, visibility; *feedback 1 when the reflection must be
// drawn. sunColour is three bytes (blue, green, red).
void MapWaterUpdate(MapWaterSurface* water, float dt, const MathVec3& view, const MathVec3& sunDir,
                    const uint8_t* sunColour, const MapWaterParams& params, uint32_t* feedback);

// The technique the parameters ask for (1-4).
uint32_t MapWaterDesiredTechnique(const MapWaterParams& params);
// Disables for good what the capability bits rule out, then takes the first technique
// from the desired one down that is enabled and accepted; a refused one is disabled.
// Nothing accepted: technique 0.
uint32_t MapWaterChooseTechnique(MapWaterSurface* water, uint32_t desired, uint32_t caps,
                                 bool (*accept)(uint32_t technique, void* context), void* context);
// The reflection target's size for a back buffer of width x height (quality 1 falls back to
// 0 for good below MAP_WATER_MIN_VIDEO_MEMORY of video memory); true when it changed.
bool MapWaterUpdateReflectTarget(MapWaterSurface* water, uint32_t width, uint32_t height, uint32_t videoMemory);
// Whether the technique draws the reflection target.
bool MapWaterUsesReflection(uint32_t technique);

// The level as an altitude; 0 until the chunk is read.
float MapWaterGetLevel(const MapWaterSurface* water);
// Draws the reflection target from the gathered models.
void MapWaterRenderReflection(MapWaterSurface* water, uint32_t count, const HGrModel* models);
// Appends the disc when the surface is visible this frame.
void MapWaterAddModel(MapWaterSurface* water, Array<HGrModel>* models);
// Per frame after the technique is settled: the disc's colour, height, texture matrices, the
// programs' constants, the colour texture and the noise layer (called by MapWaterUpdate).
void MapWaterSetupModel(MapWaterSurface* water, float dt, const MathVec3& view, const MathVec3& sunDir,
                        const uint8_t* sunColour, const MapWaterParams& params);
// Builds the disc with material entry 0 when it is missing.
void MapWaterBuildModel(MapWaterSurface* water);
// Releases the disc and the technique's resources so the next update builds them anew.
void MapWaterReleaseModel(MapWaterSurface* water);
