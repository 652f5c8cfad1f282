/*
 * Turns the terrain's surface settings into what drawing needs: the order of each cell's corner
 * types, the light map's dark colour, the shine and light constants, and a material that suits the
 * device's abilities. Settings and results are kept in the terrain's CTrnTex, and constants go on
 * to the device from there. Setters whose values are built into chunks also invalidate the window;
 * a change of variant or display mode flushes updates both before and after, so that old and new
 * state do not mix.
 */
#include <cmath>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

namespace {

constexpr float TRN_DARK_LIMIT = 0.15f;  // brightest the light map's dark colour may be

// A tile id past the end of the type table counts as type 0.
uint8_t TileType(const CTrnMapMgr& mgr, uint32_t x, uint32_t y) {
    const uint8_t tile = const_cast<CTrnMapMgr&>(mgr).tiles.At(x, y);
    return tile < mgr.tileTypes.Count() ? mgr.tileTypes[tile] : 0;
}

void Fill4(float out[4], float a, float b, float c, float d) {
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
}

bool Has(uint32_t caps, uint32_t bits) { return (caps & bits) == bits; }

}  // namespace

// Sorts the four corners by rising type and packs their numbers two bits each, the lowest type in
// bits 0-1. Four equal types keep the order 0, 1, 2, 3 and give 228. Types {5, 2, 5, 1} give
// corners 3, 1, 2, 0, so 0 * 64 + 2 * 16 + 1 * 4 + 3 = 39; as corners 2 and 0 show, equal types
// need not stay in corner order.
uint8_t TrnTexCellOrder(const uint8_t t[4]) {
    struct Corner {
        uint8_t type, corner;
    };
    Corner a = {t[0], 0}, b = {t[1], 1};
    if (a.type > b.type) std::swap(a, b);
    Corner c = {t[2], 2};
    if (a.type > t[2]) {
        c = a;
        a = {t[2], 2};
    }
    Corner d = {t[3], 3};
    if (a.type > t[3]) {
        d = a;
        a = {t[3], 3};
    }
    // Here a already holds the lowest type; what follows puts b, c and d in order.
    if (b.type > c.type) std::swap(b, c);
    uint8_t second;
    if (b.type > d.type) {
        second = d.corner;
        d = b;
    } else {
        second = b.corner;
    }
    uint8_t third, fourth;
    if (c.type > d.type) {
        third = d.corner;
        fourth = c.corner;
    } else {
        third = c.corner;
        fourth = d.corner;
    }
    return (uint8_t)(fourth * 64 + third * 16 + second * 4 + a.corner);
}

void TrnTexPrepareCellOrder(TrnTerrain* terrain, const TrnChunk* chunk) {
    CTrnTex& tex = terrain->tex;
    const int32_t cx = (int32_t)chunk->coord[0], cy = (int32_t)chunk->coord[1];
    // The table holds one chunk and is keyed by its coordinates alone, so a change of tiles under
    // the same chunk is not noticed here.
    if (tex.cellOrderChunk[0] == cx && tex.cellOrderChunk[1] == cy) return;
    const CTrnMapMgr& mgr = terrain->mapMgr;
    ASSERT_TEXT(mgr.tileTypes.Count(), "tileTypes");
    for (uint32_t j = 0; j < TRN_CHUNK_CELLS; ++j)
        for (uint32_t i = 0; i < TRN_CHUNK_CELLS; ++i) {
            const uint32_t x = TRN_CHUNK_CELLS * chunk->coord[0] + i, y = TRN_CHUNK_CELLS * chunk->coord[1] + j;
            // In a corner's number bit 0 is a step in x and bit 1 a step in y. The last row and
            // column of cells read tiles beyond the chunk's own 32 x 32.
            const uint8_t types[4] = {TileType(mgr, x, y), TileType(mgr, x + 1, y), TileType(mgr, x, y + 1),
                                      TileType(mgr, x + 1, y + 1)};
            tex.cellOrder[j * TRN_CHUNK_CELLS + i] = TrnTexCellOrder(types);
        }
    tex.cellOrderChunk[0] = cx;
    tex.cellOrderChunk[1] = cy;
}

// Scales the colour down in proportion until its brightest channel is at TRN_DARK_LIMIT. Darker
// colours pass unchanged, which also keeps black from dividing by zero. (255, 128, 0) becomes (38,
// 19, 0), then 5, 5, 0 in 5:6:5, which is 10400.
uint16_t TrnTexDarkColour565(const uint8_t rgb[3], uint8_t scaled[3]) {
    uint8_t brightest = rgb[0] > rgb[1] ? rgb[0] : rgb[1];
    if (rgb[2] > brightest) brightest = rgb[2];
    const float m = brightest / 255.0f;
    for (uint32_t i = 0; i < 3; ++i)
        scaled[i] = m > TRN_DARK_LIMIT ? (uint8_t)MathRoundToUnsigned(rgb[i] * (TRN_DARK_LIMIT / m)) : rgb[i];
    // Adding 128, about half of 255, rounds to the nearest step instead of down.
    const uint32_t r = (scaled[0] * 31u + 128) / 255, g = (scaled[1] * 63u + 128) / 255, b = (scaled[2] * 31u + 128) / 255;
    return (uint16_t)(r << 11 | g << 5 | b);
}

void TrnTexSetDarkColour(TrnTerrain* terrain, uint8_t r, uint8_t g, uint8_t b) {
    const uint8_t rgb[3] = {r, g, b};
    uint8_t scaled[3];
    TrnTexSetWord(&terrain->tex, TrnTexDarkColour565(rgb, scaled));
    // The dark colour is encoded into the light map's blocks, so light maps already made hold the
    // old one until they are rebuilt.
    TrnUpdateInvalidateWindow(terrain, TRN_REFRESH_LIGHT);
}

void TrnTexShinyConstantsFor(float strength, float scale, float normalScale, float height, TrnShinyConstants* out) {
    // A scale of 0 gives an inverse of 0 instead of a division by zero.
    const float inverse = scale != 0.0f ? 1.0f / scale : 0.0f;
    Fill4(out->scale, inverse, inverse, inverse, inverse);
    Fill4(out->strength, strength, strength, strength, strength);
    // A height of 0 gives minus infinity, which the programs take as "no shine above".
    const float h = height != 0.0f ? -1.0f / (2.0f * height) : -std::numeric_limits<float>::infinity();
    Fill4(out->height, h, 0.0f, 0.0f, 0.0f);
    Fill4(out->nScale, normalScale, 0.0f, 0.0f, 0.0f);
    Fill4(out->const0, 1.0f, 0.0f, 0.0f, 0.0f);
    Fill4(out->step, -0.472f, 17.857141f, -2.0f, 3.0f);
}

// The plain values are kept beside the constants because TrnTexStart derives the constants from
// them again; without a device the upload does nothing.
void TrnTexSetShinyValues(TrnTerrain* terrain, float strength, float scale, float normalScale, float height) {
    CTrnTex& tex = terrain->tex;
    tex.specular.strength = strength;
    tex.specular.scale = scale;
    tex.specular.normalScale = normalScale;
    tex.specular.height = height;
    TrnTexShinyConstantsFor(strength, scale, normalScale, height, &tex.shiny);
    TrnTexSetShinyConstants(&tex);
}

void TrnTexSetVariant(TrnTerrain* terrain, uint32_t variant) {
    if (terrain->tex.mode == variant) return;
    // Comes before the mode changes, so updates still pending are not carried out under the new
    // one; the second flush takes up the invalidated window.
    TrnUpdateFlush(terrain);
    TrnTexSetMode(&terrain->tex, variant);
    TrnUpdateInvalidateWindow(terrain, TRN_REFRESH_GEOMETRY);
    TrnUpdateFlush(terrain);
}

void TrnSetDisplayMode(TrnTerrain* terrainPtr, uint32_t mode) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    if (terrainPtr->tex.displayMode == mode) return;
    TrnUpdateFlush(terrainPtr);
    terrainPtr->tex.displayMode = mode;
    // The front keeps its own copy, which has to change together with the texture side's, since
    // the early return above compares only the latter.
    terrainPtr->front.displayMode = mode;
    TrnUpdateInvalidateWindow(terrainPtr, TRN_REFRESH_GEOMETRY);
    TrnUpdateFlush(terrainPtr);
}

void TrnTexSetQuality(CTrnTex* tex, uint32_t quality) { tex->quality = quality; }
// 8576 is 384 with the bit 8192 added, from the same quality (3 and up) that selects the high
// shiny material.
uint32_t TrnTexLayerFlags(const CTrnTex* tex) { return tex->quality < 3 ? 384 : 8576; }

// Overlay comes first, then shiny, then the choice by detail. A shiny request the device cannot
// meet falls through to the ordinary materials. Shiny at quality 3 with both program caps but
// without GR_CAPS_PROGRAM_MATERIALS gives {TRN_MATERIAL_SHINY_HIGH, 0}.
TrnMaterialChoice TrnTexChooseMaterial(const CTrnTex* tex, uint32_t caps, bool detailed, bool shiny) {
    if (tex->displayMode == 1) return {TRN_MATERIAL_OVERLAY, 0};
    ASSERT_TEXT(tex->displayMode == 0, "No valid case for switch variable 'm_displayMode'");
    const bool programs = caps & GR_CAPS_PROGRAM_MATERIALS;
    if (shiny && Has(caps, GR_CAPS_HIGH_PROGRAMS | GR_CAPS_PIXEL_PROGRAMS)) {
        if (tex->quality > 2) return {TRN_MATERIAL_SHINY_HIGH, programs ? 1u : 0u};
        return {TRN_MATERIAL_SHINY, programs ? 1u : 0u};
    }
    if (!programs) return {TRN_MATERIAL_FILE, 0};
    const bool shaders = Has(caps, GR_CAPS_PIXEL_PROGRAMS | GR_CAPS_VERTEX_PROGRAMS);
    // programFlags narrows the choice further: detailed falls from program to multipass to
    // layered, simple from program straight to layered.
    if (detailed) {
        if (shaders && tex->programFlags[TRN_PROGRAM_DETAILED]) return {TRN_MATERIAL_PROGRAM, 1};
        if (tex->programFlags[TRN_PROGRAM_MULTIPASS]) return {TRN_MATERIAL_MULTIPASS, 0};
        return {TRN_MATERIAL_LAYERED, 0};
    }
    if (shaders && tex->programFlags[TRN_PROGRAM_SIMPLE]) return {TRN_MATERIAL_PROGRAM, 1};
    return {TRN_MATERIAL_LAYERED, 0};
}

// Clears a flag that TrnTexChooseMaterial tests, so its later calls take the next fallback.
void TrnTexRejectProgram(CTrnTex* tex, uint32_t slot) {
    ASSERT(slot < 3);
    tex->programFlags[slot] = 0;
}

void TrnSetLightColours(TrnTerrain* terrainPtr, uint32_t diffuseColour, float diffuseLevel, uint32_t ambientColour,
                        float ambientLevel, const MathVec3& sunDirection) {
    ASSERT_TEXT(terrainPtr, "terrainPtr");
    ASSERT_TEXT(terrainPtr->type == TERRAIN_TYPE_CLIENT, "terrainPtr->type == TERRAIN_TYPE_CLIENT");
    CTrnTex& tex = terrainPtr->tex;
    // Colours are bytes in blue, green, red order: red in bits 16-23.
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t shift = 16 - 8 * i;
        const float ambient = (float)((ambientColour >> shift) & 0xFF) / 255.0f * ambientLevel;
        const float diffuse = (float)((diffuseColour >> shift) & 0xFF) / 255.0f;
        // Only the sun's z counts, which is the light on level ground. Ambient 51 and diffuse 255,
        // both at level 1, with z = 0.5 give 0.2 + 0.5 = 0.7; sums above 1 are held to 1.
        const float sum = ambient + diffuseLevel * sunDirection.z * diffuse;
        tex.lightAmbient[i] = ambient;
        tex.lightDiffusePlusAmbient[i] = sum < 1.0f ? sum : 1.0f;
    }
    tex.lightAmbient[3] = tex.lightDiffusePlusAmbient[3] = 1.0f;
    TrnTexSetDeviceConstant("lightAmbient", tex.lightAmbient);
    TrnTexSetDeviceConstant("lightDiffusePlusAmbient", tex.lightDiffusePlusAmbient);
}
