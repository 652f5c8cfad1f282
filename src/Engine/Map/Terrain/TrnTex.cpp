/*
 * Holds the terrain's texturing parameters: gives them their defaults, releases what they own, and
 * changes them on request. The setters on the texturing state store a value and, where it affects
 * light, count a lighting change. The setters on the terrain go through those first and then
 * invalidate the window, so the refresh finds the new values. Initialisation has to come before
 * any setter, because replacing the specular path frees the pointer already stored.
 */
#include "Engine/Map/Terrain/TrnTex.h"

#include <cmath>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

namespace {

// Every lighting change makes the update state relight its chunks; until that state lights
// anything, the count is what is left of the request.
void TrnTexLightingChanged(CTrnTex* tex) { ++tex->lightingChanges; }

void TrnTexFreeFiles(CTrnTex* tex) {
    for (uint32_t i = 0; i < tex->files.Count(); ++i) MemFree(tex->files[i]);
    tex->files.Free();
}

}  // namespace

// Overwrites pointers without freeing them, so it belongs on a state that owns nothing yet.
void TrnTexInit(CTrnTex* tex) {
    tex->ambient = TRN_TEX_AMBIENT_DEFAULT;
    tex->diffuse = TRN_TEX_DIFFUSE_DEFAULT;
    tex->elevation = TRN_TEX_ELEVATION_DEFAULT;
    // Cosine and sine are stored beside the angle; whoever changes the elevation must update all
    // three.
    tex->elevationCos = std::cos(tex->elevation);
    tex->elevationSin = std::sin(tex->elevation);
    tex->darkWord = 0;
    tex->mode = 0;
    tex->specular = TrnSpecular{1.0f, 0.0f, 0.0f, 0.0f};
    tex->specularPath = nullptr;
    tex->lightingChanges = 0;
    tex->displayMode = 0;
    tex->quality = 0;
    for (uint8_t& f : tex->programFlags) f = 1;
    tex->cellOrderChunk[0] = tex->cellOrderChunk[1] = -1;
    for (float& v : tex->lightAmbient) v = 0.0f;
    for (float& v : tex->lightDiffusePlusAmbient) v = 0.0f;
    TrnTexShinyConstantsFor(0.0f, 0.0f, 0.0f, 0.0f, &tex->shiny);
    // Has to null the atlas texture here, since TrnTexAtlasInit closes whatever non-null handle it
    // finds.
    TrnTexFileTableClear(&tex->atlas);
    tex->cells = TrnTexCells{};
    tex->cells.random.Seed(0);
    tex->shinyTexture = nullptr;
    tex->lightBuffer = (uint8_t*)MEM_ALLOC(TRN_LIGHT_MAP_SIDE * TRN_LIGHT_MAP_SIDE);
    tex->lightMapImage = nullptr;
    tex->lightMapSide = tex->lightMapLevels = 0;
    tex->loResImage = nullptr;
    tex->loResSide = tex->loResLevels = 0;
}

void TrnTexDestroy(CTrnTex* tex) {
    MemFree(tex->specularPath);
    tex->specularPath = nullptr;
    TrnTexFreeFiles(tex);
    TrnTexTilesFree(tex);
    if (tex->shinyTexture) HandleClose(HandleOf(tex->shinyTexture));
    tex->shinyTexture = nullptr;
    TrnTexCancelChunk(tex);
    MemFree(tex->lightBuffer);
    tex->lightBuffer = nullptr;
}

void TrnTexSetAmbient(CTrnTex* tex, float ambient) {
    tex->ambient = ambient;
    TrnTexLightingChanged(tex);
}

void TrnTexSetDiffuse(CTrnTex* tex, float diffuse) {
    tex->diffuse = diffuse;
    TrnTexLightingChanged(tex);
}

void TrnTexSetElevation(CTrnTex* tex, float radians) {
    tex->elevation = radians;
    tex->elevationCos = std::cos(radians);
    tex->elevationSin = std::sin(radians);
    TrnTexLightingChanged(tex);
}

// The pointer type selects the CTrnTex overload inside, so this does not call itself.
void TrnTexSetAmbient(TrnTerrain* terrain, float ambient) {
    TrnTexSetAmbient(&terrain->tex, ambient);
    TrnUpdateInvalidateWindow(terrain, TRN_REFRESH_LIGHT);
}

void TrnTexSetDiffuse(TrnTerrain* terrain, float diffuse) {
    TrnTexSetDiffuse(&terrain->tex, diffuse);
    TrnUpdateInvalidateWindow(terrain, TRN_REFRESH_LIGHT);
}

void TrnTexSetSunElevation(TrnTerrain* terrain, float radians) {
    TrnTexSetElevation(&terrain->tex, radians);
    TrnUpdateInvalidateWindow(terrain, TRN_REFRESH_LIGHT);
}

// Repeats the word in both halves: 0x1234 is stored as 0x12341234.
void TrnTexSetWord(CTrnTex* tex, uint16_t word) {
    tex->darkWord = (uint32_t)word << 16 | word;
    TrnTexLightingChanged(tex);
}

void TrnTexSetMode(CTrnTex* tex, uint32_t mode) { tex->mode = mode; }

// The old path is freed before the new one is copied, so path must not point at the stored string.
void TrnTexSetSpecular(CTrnTex* tex, const char16_t* path, const TrnSpecular& specular) {
    MemFree(tex->specularPath);
    tex->specularPath = path ? StrDup(path) : nullptr;
    tex->specular = specular;
    TrnTexLightingChanged(tex);
}

// Frees the old names first, so paths must not refer to them; a count of 0 just empties the list.
void TrnTexSetFiles(CTrnTex* tex, uint32_t count, const char16_t* const* paths) {
    TrnTexFreeFiles(tex);
    for (uint32_t i = 0; i < count; ++i) tex->files.Add(StrDup(paths[i]));
}
