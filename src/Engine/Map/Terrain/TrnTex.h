// The terrain's texturing state: lighting parameters, the display mode, the terrain texture
// files with their tile atlas, the shiny (specular) settings, and what the texture task
// makes of them: each chunk's textures and material. Owned by the terrain; game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Map/Terrain/TrnMap.h"
#include "Engine/Map/Terrain/TrnTexAtlas.h"

constexpr uint32_t TRN_LIGHT_MAP_SIDE = 256;  // texels a side at texture level 0

struct TrnSpecular {
    float normalScale;
    float height;
    float scale;
    float strength;
};

// The shader constants of the shiny (reflective) terrain.
struct TrnShinyConstants {
    float scale[4];     // trnShinyScale: 1 / scale, 0 for a scale of 0
    float strength[4];  // trnShinyStrength
    float height[4];    // trnShinyHeight: -1 / (2 height)
    float nScale[4];    // trnNScale
    float const0[4];    // trnConst0
    float step[4];      // trnShinyStep
};

struct CTrnTex {
    float ambient;
    float diffuse;
    float elevation;  // radians
    float elevationCos, elevationSin;
    uint32_t darkWord;  // the stored 16-bit word in both halves
    uint32_t mode;
    TrnSpecular specular;
    char16_t* specularPath;     // owned; null: none
    Array<char16_t*> files;     // owned terrain texture file names
    uint32_t lightingChanges;   // times the lighting asked the update state for a refresh
    uint32_t displayMode;       // 0 normal, 1 the overlay texture over everything
    uint32_t quality;           // texture quality, 0 to 4
    uint8_t programFlags[3];    // per program material: bit 0 untried, bit 1 validated; 0 never again
    int32_t cellOrderChunk[2];  // the chunk whose cell order is current, or -1
    uint8_t cellOrder[1024];    // per cell: its corners sorted by tile type, 2 bits each
    float lightAmbient[4];
    float lightDiffusePlusAmbient[4];
    TrnShinyConstants shiny;
    // The tile texture set: the atlas owns the files; cells chooses a detailed chunk's layers.
    TrnTexAtlas atlas;
    TrnTexCells cells;
    Array<uint16_t> tileSlots;  // atlas slot per tile texture type
    Array<TrnTexFile*> byType;  // the file of each tile texture type (the atlas owns them)
    HGrTexture shinyTexture;    // loaded from specularPath, or one colour made on first need
    // The chunk being textured: its decoded shadow bits, the light of every texel of its
    // light map's first level (65536 bytes), and the encoded light map until it is composed.
    uint8_t shadow[TRN_SHADOW_IMAGE_BYTES];
    uint8_t* lightBuffer;
    uint8_t** lightMapImage;
    uint32_t lightMapSide, lightMapLevels;
    uint8_t** loResImage;  // a simple chunk's blended colour texture until it is composed
    uint32_t loResSide, loResLevels;
};

constexpr float TRN_TEX_AMBIENT_DEFAULT = 0.55f;
constexpr float TRN_TEX_DIFFUSE_DEFAULT = 0.7f;
constexpr float TRN_TEX_ELEVATION_DEFAULT = 0.6981317f;  // 40 degrees

void TrnTexInit(CTrnTex* tex);
void TrnTexDestroy(CTrnTex* tex);
void TrnTexSetAmbient(CTrnTex* tex, float ambient);
void TrnTexSetDiffuse(CTrnTex* tex, float diffuse);
void TrnTexSetElevation(CTrnTex* tex, float radians);
struct TrnTerrain;
// The same on a terrain: the window's chunks are lit again.
void TrnTexSetAmbient(TrnTerrain* terrain, float ambient);
void TrnTexSetDiffuse(TrnTerrain* terrain, float diffuse);
void TrnTexSetSunElevation(TrnTerrain* terrain, float radians);
void TrnTexSetWord(CTrnTex* tex, uint16_t word);
void TrnTexSetMode(CTrnTex* tex, uint32_t mode);
// path null: the parameters without a texture.
void TrnTexSetSpecular(CTrnTex* tex, const char16_t* path, const TrnSpecular& specular);
// Replaces the file list with copies of the names.
void TrnTexSetFiles(CTrnTex* tex, uint32_t count, const char16_t* const* paths);

// --- Texturing of the chunks ---------------------------------------------------------------

struct TrnTerrain;
struct TrnChunk;

// The corners of a cell (0 north-west, 1 north-east, 2 south-west, 3 south-east) sorted by
// tile type, equal types keeping their order: lowest in bits 0-1, highest in bits 6-7.
uint8_t TrnTexCellOrder(const uint8_t types[4]);
// The chunk's 1024 cell-order bytes, row by row (kept while the chunk stays the same).
void TrnTexPrepareCellOrder(TrnTerrain* terrain, const TrnChunk* chunk);
// The dark colour's 16-bit value from bytes: dimmed to 0.15 of full brightness at most,
// rounded, then packed 5-6-5. Scaled: the bytes after dimming.
uint16_t TrnTexDarkColour565(const uint8_t rgb[3], uint8_t scaled[3]);
void TrnTexSetDarkColour(TrnTerrain* terrain, uint8_t r, uint8_t g, uint8_t b);
// Shiny settings and their shader constants.
void TrnTexShinyConstantsFor(float strength, float scale, float normalScale, float height, TrnShinyConstants* out);
void TrnTexSetShinyValues(TrnTerrain* terrain, float strength, float scale, float normalScale, float height);
// Flush, store, refresh the window's textures and flush again; nothing when unchanged.
void TrnTexSetVariant(TrnTerrain* terrain, uint32_t variant);
void TrnTexSetQuality(CTrnTex* tex, uint32_t quality);
// 384 below quality 3, 8576 from 3 up.
uint32_t TrnTexLayerFlags(const CTrnTex* tex);

// Capability bits of the device that pick the terrain materials.
constexpr uint32_t GR_CAPS_PROGRAM_MATERIALS = 0x200;
constexpr uint32_t GR_CAPS_PIXEL_PROGRAMS = 0x8000;
constexpr uint32_t GR_CAPS_VERTEX_PROGRAMS = 0x1000000;
constexpr uint32_t GR_CAPS_HIGH_PROGRAMS = 0x2000000;

enum TrnMaterialKind : uint32_t {
    TRN_MATERIAL_PROGRAM = 0,   // built-in programs
    TRN_MATERIAL_MULTIPASS,     // detailed only
    TRN_MATERIAL_LAYERED,       // fixed-function layers
    TRN_MATERIAL_FILE,          // the embedded material file of the variant
    TRN_MATERIAL_SHINY_HIGH,    // shiny, texture quality above 2
    TRN_MATERIAL_SHINY,         // shiny, texture quality up to 2
    TRN_MATERIAL_OVERLAY,       // display mode 1
    TRN_MATERIAL_KINDS,
};
enum TrnProgramSlot : uint32_t { TRN_PROGRAM_DETAILED = 0, TRN_PROGRAM_MULTIPASS = 1, TRN_PROGRAM_SIMPLE = 2 };
struct TrnMaterialChoice {
    uint32_t kind;
    uint32_t program;  // the shiny forms: 1 as program material, 0 as embedded file
};
// Which material a chunk gets from the device's capabilities, the display mode, the texture
// quality, whether shiny water lies under it and which program materials are still allowed.
TrnMaterialChoice TrnTexChooseMaterial(const CTrnTex* tex, uint32_t caps, bool detailed, bool shiny);
// A program material the device rejected is not tried again.
void TrnTexRejectProgram(CTrnTex* tex, uint32_t slot);
// The texture task's last phase: the chunk's pending textures and material, made for the
// current device's capabilities (none without a device).
void TrnTexCompose(TrnTerrain* terrain, TrnChunk* chunk);
// Frees the images of a texture task interrupted by an unload.
void TrnTexCancelChunk(CTrnTex* tex);
// Texture phase 1: 300 units; the chunk's shadow bits decoded (cleared and logged when its
// record does not decode). False, untouched, when the work does not cover it.
bool TrnTexShadowPhase(TrnTerrain* terrain, const TrnChunk* chunk, int64_t* work);
// Texture phase 2, one step: the light of a band of cell rows, or (step 0x10000) the DXT5
// encoding of the light map; the step word advances, and is 0 once encoded. False when the
// work does not cover the step.
bool TrnLightMapPhase(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t* step, int64_t* work);
// Texture phase 3, one step: a band of cell rows of one level of a simple chunk's colour
// texture blended from the tiles' low-resolution sub-tiles (step word: row, level offset in
// the high half); after level 3 the phase becomes 4. Phase 4: the smaller mips (265 units),
// then phase 5. False, untouched, when the work does not cover the step. Fatal: no tile set.
bool TrnTexLoResStep(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t* step, uint32_t* phase, int64_t* work);
bool TrnTexLoResMips(TrnTerrain* terrain, const TrnChunk* chunk, uint32_t* phase, int64_t* work);
// Makes the material of a choice from the chunk's textures (detailed: the light map;
// simple: the colour texture and the light map); null when the device rejects a program
// or multipass material, which is then not tried again.
HGrMaterial TrnTexMakeMaterial(TrnTerrain* terrain, const TrnMaterialChoice& choice, bool detailed,
                               HGrTexture colour, HGrTexture lightMap, HHandle cubeMap);
// The install: a pending material and its textures become the chunk's drawn ones.
void TrnTexInstallChunk(TrnChunk* chunk);

// --- The tile texture set ---------------------------------------------------------------------

// The atlas made again from the map's texture files, one per tile texture type: a name
// already in the set keeps its record, any other is opened once; an empty list makes the
// one default record ("SolidWhite") for type 0.
void TrnTexSetTileTextures(TrnTerrain* terrain, uint32_t count, const char16_t* const* names);
void TrnTexTilesFree(CTrnTex* tex);
// Points the atlas's tile table and the cell-layer state at the map's tile ids. Fatal: no
// tile set.
void TrnTexPrepareCells(TrnTerrain* terrain);
// Once the terrain's texture files and shiny settings are known, with a device: the tile
// set, the shiny texture and the shiny shader constants. Without a device nothing.
void TrnTexStart(TrnTerrain* terrain);
// A material constant by name on the current device; nothing without one.
void TrnTexSetDeviceConstant(const char* name, const float value[4]);
void TrnTexSetShinyConstants(const CTrnTex* tex);
// The atlas slot of each tile texture type.
const uint16_t* TrnGetTileSlots(TrnTerrain* terrainPtr, uint32_t* count);

