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
