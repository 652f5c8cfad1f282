// The sky's shader path: the dome's and the high cloud dome's materials drawn with the sky
// programs (given as programs, or as built-in material images where the device takes
// programs only that way), and the sky's named constants.
#include <iterator>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Gr/GrMatImage.h"
#include "Engine/Map/Environment/EnvSky.h"
#include "EnvPrograms.h"

namespace {

#define ENV_SKY_PROGRAM(name) EnvPrograms::name, (uint32_t)std::size(EnvPrograms::name)

constexpr uint32_t PROGRAM_PIXEL = 0, PROGRAM_VERTEX = 1;
// The programs' constants, each at the register of its place.
const char* const PROGRAM_CONSTANTS[] = {
    "grWorldViewProjT0", "grWorldViewProjT1", "grWorldViewProjT2", "grWorldViewProjT3", "skyCloudScroll1",
    "skyHazeScale",      "skyCloudScroll2",   "grFogColor",        "skyBlendWeights0",
};
const char* const SKY_CONSTANT_NAMES[ENV_SKY_CONSTANTS] = {"skyHazeScale", "skyBlendWeights0", "skyBlendWeights1",
                                                           "skyCloudScroll1", "skyCloudScroll2"};

struct Recipe {
    const uint32_t* pixel;
    uint32_t pixelCount;
    const uint32_t* vertex;
    uint32_t vertexCount;
};
// Sky of one and two sets, high clouds of one and two sets.
const Recipe RECIPES[4] = {
    {ENV_SKY_PROGRAM(PS_SKY_ONE), ENV_SKY_PROGRAM(VS_SKY)},
    {ENV_SKY_PROGRAM(PS_SKY_TWO), ENV_SKY_PROGRAM(VS_SKY)},
    {ENV_SKY_PROGRAM(PS_CLOUDS_ONE), ENV_SKY_PROGRAM(VS_SKY_CLOUDS)},
    {ENV_SKY_PROGRAM(PS_CLOUDS_TWO), ENV_SKY_PROGRAM(VS_SKY_CLOUDS)},
};

uint32_t RecipeOf(bool clouds, uint32_t pairs) { return (clouds ? 2 : 0) + (pairs == 2 ? 1 : 0); }

// The device fills the transform and the haze colour under its own names.
const std::vector<uint8_t>& ImageData(uint32_t which) {
    static std::vector<uint8_t> s_images[4];
    std::vector<uint8_t>& image = s_images[which];
    if (!image.empty()) return image;
    const GrMatImageConst vertex[] = {
        {"grWorldViewProj", 0, 4}, {"skyCloudScroll1", 4}, {"skyHazeScale", 5}, {"skyCloudScroll2", 6}, {"grHazeColor", 7}};
    const GrMatImageConst pixel[] = {{"skyBlendWeights0", 8}};
    // High clouds are premultiplied: one plus inverse source alpha (render states 19, 20 and
    // 27 of the first mask word, values lowest state first).
    static const uint32_t BLEND_PREMULTIPLIED[] = {1u << 19 | 1u << 20 | 1u << 27, 0, 2, 6, 1};
    const Recipe& r = RECIPES[which];
    bool clouds = which >= 2, two = which & 1;
    GrMatImageRecipe recipe{};
    recipe.pixel = {r.pixel, r.pixelCount, pixel, two ? 1u : 0u};
    recipe.vertex = {r.vertex, r.vertexCount, vertex, (uint32_t)std::size(vertex)};
    recipe.textures = clouds ? (two ? 2 : 1) : (two ? 4 : 2);
    if (clouds) {
        recipe.renderStates = BLEND_PREMULTIPLIED;
        recipe.renderStateCount = (uint32_t)std::size(BLEND_PREMULTIPLIED);
    }
    recipe.address = GR_MAT_IMAGE_ADDRESS_WRAP;
    recipe.texArrayRange = (uint8_t)recipe.textures;
    recipe.sortCode = clouds ? 4 : 2;  // sort orders 7 and 3
    image = GrMatImageBuild(recipe);
    return image;
}

HGrMaterialProgram s_programs[4][2];

}  // namespace

bool EnvSkyUsesShaders(uint32_t caps) {
    return (caps & ENV_SKY_CAP_SHADERS) == ENV_SKY_CAP_SHADERS;
}

HGrMaterial EnvSkyShaderMaterial(bool clouds, uint32_t pairs, const HGrTexture* textures, uint32_t caps) {
    ASSERT(pairs == 1 || pairs == 2);
    const uint32_t which = RecipeOf(clouds, pairs);
    const uint32_t count = clouds ? pairs : 2 * pairs;
    const uint32_t flags = clouds ? 0x1C1 : 0xC0;
    if (!(caps & ENV_SKY_CAP_PROGRAMS)) {
        const std::vector<uint8_t>& data = ImageData(which);
        return GrMaterialCreateFromData((uint32_t)data.size(), data.data(), count, textures, 0, nullptr, flags);
    }
    const Recipe& r = RECIPES[which];
    if (!s_programs[which][0]) {
        s_programs[which][0] = GrMaterialProgramCreate(PROGRAM_PIXEL, 4 * r.pixelCount, r.pixel,
                                                       (uint32_t)std::size(PROGRAM_CONSTANTS), PROGRAM_CONSTANTS);
        s_programs[which][1] = GrMaterialProgramCreate(PROGRAM_VERTEX, 4 * r.vertexCount, r.vertex,
                                                       (uint32_t)std::size(PROGRAM_CONSTANTS), PROGRAM_CONSTANTS);
    }
    uint32_t texFlags[4] = {0x300, 0x300, 0x300, 0x300};
    const int32_t array[4] = {-1, -1, -1, -1}, transform[4] = {-1, -1, -1, -1};
    const uint32_t frameBlend = clouds ? 11 : 0;
    HGrMaterial material =
        GrMaterialCreateWithProgram(1, &s_programs[which][0], &s_programs[which][1], &count, textures, texFlags, array,
                                    transform, &frameBlend, flags, clouds ? 7 : 3);
    if (!clouds && !GrDeviceValidateMaterial(nullptr, material)) {
        HandleClose(HandleOf(material));
        return nullptr;  // the fixed-function layers instead
    }
    return material;
}

void EnvSkySetConstant(uint32_t which, float x, float y, float z, float w) {
    ASSERT(which < ENV_SKY_CONSTANTS);
    static uint32_t s_index[ENV_SKY_CONSTANTS];
    static bool s_registered;
    if (!s_registered) {
        for (uint32_t i = 0; i < ENV_SKY_CONSTANTS; ++i) s_index[i] = GrMatConstRegister(SKY_CONSTANT_NAMES[i]);
        s_registered = true;
    }
    const float value[4] = {x, y, z, w};
    GrDeviceSetShaderConstant(nullptr, s_index[which], value);
}
