/*
 * Lays out the built-in material images in memory on first request and keeps them for later calls.
 * A material number picks a row of RECIPES; Build turns that row into a GrMatImageRecipe and hands
 * it to GrMatImageBuild, and the bytes stay in a static table. The pointer given out stays valid
 * because a filled entry is not touched again. There is no lock around the table, so callers must
 * stay on one thread.
 */
#include "Engine/Map/Terrain/TrnTexBuiltin.h"

#include <iterator>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrMatImage.h"
#include "TerrainPrograms.h"

namespace {

// Gives two initialisers, the program's address and its element count, so one use fills a pointer
// field and the count after it. The name must be a real array: std::size does not take a pointer.
#define TRN_PROGRAM(name) TerrainPrograms::name, (uint32_t)std::size(TerrainPrograms::name)

struct Recipe {
    const uint32_t* pixel;
    uint32_t pixelCount;
    const uint32_t* vertex;
    uint32_t vertexCount;
    // Counts the light map and the cube map too: a detailed high-quality form has 4 + 1 + 1 = 6.
    uint32_t textures;
    bool detailed;
    bool shiny;
    bool highQuality;
};

// Indexed by the TrnBuiltinMaterial value, so the rows must keep the order of that enum.
const Recipe RECIPES[TRN_BUILTIN_MATERIALS] = {
    {TRN_PROGRAM(PS_TRN_DETAILED_V0), TRN_PROGRAM(VS_TRN_DETAILED), 4, true, false, false},
    {TRN_PROGRAM(PS_TRN_DETAILED_V1), TRN_PROGRAM(VS_TRN_DETAILED), 4, true, false, false},
    {TRN_PROGRAM(PS_TRN_SIMPLE_V0), TRN_PROGRAM(VS_TRN_SIMPLE), 2, false, false, false},
    {TRN_PROGRAM(PS_TRN_SIMPLE_V1), TRN_PROGRAM(VS_TRN_SIMPLE), 2, false, false, false},
    {TRN_PROGRAM(PS_TRN_DETAILED_SHINY), TRN_PROGRAM(VS_TRN_DETAILED_SHINY), 5, true, true, false},
    {TRN_PROGRAM(PS_TRN_DETAILED_SHINY_HQ), TRN_PROGRAM(VS_TRN_DETAILED_SHINY), 6, true, true, true},
    {TRN_PROGRAM(PS_TRN_SIMPLE_SHINY), TRN_PROGRAM(VS_TRN_SIMPLE_SHINY), 3, false, true, false},
    {TRN_PROGRAM(PS_TRN_SIMPLE_SHINY_HQ), TRN_PROGRAM(VS_TRN_SIMPLE_SHINY), 4, false, true, true},
};

// Registers as the programs' comments give them.
const GrMatImageConst PLAIN_VERTEX_CONSTS[] = {{"grWorldViewProj", 0, 4}, {"grView", 4, 3}, {"grHazeParams", 7}};
const GrMatImageConst SHINY_VERTEX_CONSTS[] = {{"grWorldViewProj", 0, 4}, {"grCameraPosition", 4},
                                               {"trnShinyHeight", 5},        {"trnShinyStrength", 6},
                                               {"grView", 7, 3},             {"grHazeParams", 11}};
const GrMatImageConst SHINY_HQ_PIXEL_CONSTS[] = {{"trnNScale", 0}, {"trnShinyScale", 1}};

std::vector<uint8_t> Build(const Recipe& r) {
    // The chunk's vertices are in world units: the back end's own transform of each draw.
    GrMatImageRecipe image{};
    if (r.highQuality)
        image.pixel = {r.pixel, r.pixelCount, SHINY_HQ_PIXEL_CONSTS, (uint32_t)std::size(SHINY_HQ_PIXEL_CONSTS)};
    else
        image.pixel = {r.pixel, r.pixelCount, nullptr, 0};
    if (r.shiny)
        image.vertex = {r.vertex, r.vertexCount, SHINY_VERTEX_CONSTS, (uint32_t)std::size(SHINY_VERTEX_CONSTS)};
    else
        image.vertex = {r.vertex, r.vertexCount, PLAIN_VERTEX_CONSTS, (uint32_t)std::size(PLAIN_VERTEX_CONSTS)};
    image.textures = r.textures;
    // The plain forms run on any device with programs; the shiny ones want the better shaders.
    image.technique = r.shiny ? "high" : "medium";
    // The atlas layers and the shiny texture repeat; a simple chunk's own textures end at
    // its edge.
    image.address = r.detailed || r.highQuality ? GR_MAT_IMAGE_ADDRESS_WRAP : GR_MAT_IMAGE_ADDRESS_CLAMP;
    image.texArrayRange = (uint8_t)r.textures;
    // One bit per texture slot: with 5 textures the cube map is slot 4, giving 0x10.
    if (r.shiny) image.textureTypes = (uint16_t)(1u << (r.textures - 1));  // the cube map comes last
    return GrMatImageBuild(image);
}

}  // namespace

uint32_t TrnBuiltinTextureCount(uint32_t material) {
    ASSERT(material < TRN_BUILTIN_MATERIALS);
    return RECIPES[material].textures;
}

const uint8_t* TrnBuiltinMaterialData(uint32_t material, uint32_t* bytes) {
    ASSERT(material < TRN_BUILTIN_MATERIALS);
    static std::vector<uint8_t> s_images[TRN_BUILTIN_MATERIALS];
    std::vector<uint8_t>& image = s_images[material];
    // An empty vector marks an image not yet built.
    if (image.empty()) image = Build(RECIPES[material]);
    *bytes = (uint32_t)image.size();
    return image.data();
}
