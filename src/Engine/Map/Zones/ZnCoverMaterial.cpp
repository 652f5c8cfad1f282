// The ground-cover materials that sample the terrain's light map: the sway and light-map
// programs, given to the device either as programs or inside stored material data (four
// variants: blended or alpha-tested sprites, by the sprites' cluster flag, each with wrapped
// or clamped atlas sampling, by bit 5 of the map's value).

#include <cmath>
#include <iterator>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrMatImage.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Zones/ZnCluster.h"
#include "ZonesPrograms.h"

namespace IZones {

namespace {

constexpr uint32_t ZN_PROGRAM_CONSTANTS = 17;
const char* const s_names[ZN_PROGRAM_CONSTANTS] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "znConst1", "znConst2",
    "znConst3",          "znAfs",             "grTexTrans0T0",     "grTexTrans0T1",     "grConstColor",
    "grOne",             "grZhot",            "grCamera",          "grWorldT0",         "grWorldT1",
    "grWorldT2",
};
constexpr uint32_t ZN_PROGRAM_PIXEL = 0, ZN_PROGRAM_VERTEX = 1;
constexpr uint32_t ZN_COVER_SORT_ORDER = 10;
// Stored material data names its sort order by code: code 7 is order 10 (code 10 would be
// order 16, the separate pass, which the zone's queue never draws).
constexpr uint32_t ZN_COVER_SORT_CODE = 7;

#define ZN_PROGRAM(name) ZonesPrograms::name, (uint32_t)std::size(ZonesPrograms::name)

HGrMaterialProgram ZnProgram(uint32_t kind, const uint32_t* tokens, uint32_t count) {
    return GrMaterialProgramCreate(kind, 4 * count, tokens, ZN_PROGRAM_CONSTANTS, s_names);
}

std::vector<uint8_t> ZnBuildData(uint32_t blended, uint32_t clamped) {
    // The engine's own kinds where the device has one (the matrix, the light map's texture
    // transform rows, the model's colour, which fades the cluster); the cover's constants by
    // name.
    std::vector<GrMatImageConst> vertex = {{"grWorldViewProj", 0, 4}, {"grTexTrans0", 8, 2}, {"grModelColor", 10}};
    for (uint32_t reg = 4; reg <= 7; ++reg) vertex.push_back({s_names[reg], reg});
    // Source alpha over inverse source alpha (states 19, 20, 27), or drawn where the alpha
    // is at least 128 (states 15, 24, 25); values lowest state first.
    static const uint32_t BLEND_OVER[] = {1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1};
    static const uint32_t ALPHA_TEST[] = {1u << 15 | 1u << 24 | 1u << 25, 0, 1, 128, 7};
    GrMatImageRecipe image{};
    image.pixel = {ZN_PROGRAM(PS_ZN_COVER), nullptr, 0};
    image.vertex = {ZN_PROGRAM(VS_ZN_COVER), vertex.data(), (uint32_t)vertex.size()};
    image.textures = 2;
    image.renderStates = blended ? BLEND_OVER : ALPHA_TEST;
    image.renderStateCount = 5;
    image.address = clamped ? GR_MAT_IMAGE_ADDRESS_CLAMP : GR_MAT_IMAGE_ADDRESS_WRAP;
    image.texArrayRange = 1;
    image.texTransformRange = 1;
    // The light map's matrix (the material's transform 0) goes to the program as set 0's
    // texture transform, grTexTrans0.
    static const uint32_t TEXCOORD_WORDS[1] = {0}, TRANSFORM_WORDS[1] = {0};
    constexpr uint32_t PASS_TEXTURE_TRANSFORMS = 0x800;
    image.passFlags = PASS_TEXTURE_TRANSFORMS;
    image.texcoordCount = 1;
    image.texcoordWords = TEXCOORD_WORDS;
    image.transformWords = TRANSFORM_WORDS;
    image.sortCode = ZN_COVER_SORT_CODE;
    return GrMatImageBuild(image);
}

}  // namespace

const std::vector<uint8_t>& ZnCoverMaterialData(uint32_t variantFlag, uint32_t programVariant) {
    static std::vector<uint8_t> s_data[2][2];
    std::vector<uint8_t>& data = s_data[variantFlag ? 1 : 0][programVariant ? 1 : 0];
    if (data.empty()) data = ZnBuildData(variantFlag, programVariant);
    return data;
}

HGrMaterial ZnCoverProgramMaterial(const HGrTexture textures[2]) {
    HGrMaterialProgram vertex = ZnProgram(ZN_PROGRAM_VERTEX, ZN_PROGRAM(VS_ZN_COVER));
    HGrMaterialProgram pixel = ZnProgram(ZN_PROGRAM_PIXEL, ZN_PROGRAM(PS_ZN_COVER));
    const uint32_t textureCount = 2, frameBlend = 7;
    const uint32_t texFlags[2] = {0, 0};
    const int32_t none[2] = {-1, -1};
    const int32_t transform[2] = {-1, 0};
    HGrMaterial m = GrMaterialCreateWithProgram(1, &pixel, &vertex, &textureCount, textures, texFlags, none,
                                                transform, &frameBlend, 0x810080, ZN_COVER_SORT_ORDER);
    HandleClose(HandleOf(vertex));
    HandleClose(HandleOf(pixel));
    return m;
}

// Zone cells and terrain cells are both TRN_XY_DIST wide but each grid counts from its own
// map rectangle, so the tile goes through world units: its centre lands in the terrain cell
// whose light map the cover borrows. Off the terrain, or without a client terrain, the cover
// stays unlit.
HGrTexture ZnMapLightMap(ZoneMap* map, int32_t column, int32_t row) {
    TrnTerrain* terrain = map->set ? map->set->terrain : nullptr;
    if (!terrain || terrain->type != TERRAIN_TYPE_CLIENT) return nullptr;
    const IRect& r = map->levels[0].mapRect;
    const float x = ZN_CELL * ((float)(r.x0 + column) + 0.5f), y = ZN_CELL * ((float)(r.y1 - row) - 0.5f);
    const float fx = std::floor((x - terrain->rect.x0) / TRN_XY_DIST);
    const float fy = std::floor((terrain->rect.y1 - y) / TRN_XY_DIST);
    if (!(fx >= 0 && fy >= 0 && fx < (float)terrain->dims[0] && fy < (float)terrain->dims[1])) return nullptr;
    const uint32_t cell[2] = {(uint32_t)fx, (uint32_t)fy};
    return TrnLightMapGet(terrain, cell, nullptr);
}

}  // namespace IZones
