// The terrain's texturing state: lighting parameters, the display mode, the terrain texture
// files and the shiny (specular) settings. What is kept so far is the parameters; the
// textures made from them come with the texturing code. Owned by the terrain; game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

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
};

constexpr float TRN_TEX_AMBIENT_DEFAULT = 0.55f;
constexpr float TRN_TEX_DIFFUSE_DEFAULT = 0.7f;
constexpr float TRN_TEX_ELEVATION_DEFAULT = 0.6981317f;  // 40 degrees

void TrnTexInit(CTrnTex* tex);
void TrnTexDestroy(CTrnTex* tex);
void TrnTexSetAmbient(CTrnTex* tex, float ambient);
void TrnTexSetDiffuse(CTrnTex* tex, float diffuse);
void TrnTexSetElevation(CTrnTex* tex, float radians);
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
// The texture task's last phase: the chunk's pending material.
void TrnTexCompose(TrnTerrain* terrain, TrnChunk* chunk);
// Frees the images of a texture task interrupted by an unload.
void TrnTexCancelChunk(CTrnTex* tex);
