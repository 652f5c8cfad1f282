#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrMatImage.h"
#include "Engine/Services/PostProc/PostProcInternal.h"
#include "PostProcPrograms.h"

// The passes' built-in materials: material file images ("AMAT" version 4, GrMatImage.h)
// whose pixel program is the pass's and whose vertex program is the shared full-target one.
// Made once; the images live as long as the process, so their addresses can key the pass
// cache.

using namespace IPostProc;

namespace {

struct Constant {
    const char* name;
    uint32_t reg;  // the one register it takes
};

// Blending of the passes laid over their target: source alpha over inverse source alpha
// (render states 19, 20 and 27 of the first mask word, values lowest state first).
const std::vector<uint32_t> BLEND_OVER = {1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1};

struct MaterialRecipe {
    const uint32_t* tokens;
    uint32_t tokenCount;
    uint32_t textures;
    std::vector<Constant> constants;
    const uint32_t* vertexTokens = PostProcPrograms::VS_PASS;
    uint32_t vertexCount = (uint32_t)std::size(PostProcPrograms::VS_PASS);
    std::vector<Constant> vertexConstants = {};
    std::vector<uint32_t> renderStates = {};
    uint16_t version = 0x0200;
    uint32_t filter = GR_MAT_IMAGE_FILTER_LINEAR;
};

// The pass's image through the one material image writer: texture array range 1, sort code
// 1, no flags, cube textures or transforms; samplers clamp at the target's edges.
std::vector<uint8_t> Build(const MaterialRecipe& recipe) {
    std::vector<GrMatImageConst> pixel, vertex;
    for (const Constant& c : recipe.constants) pixel.push_back({c.name, c.reg});
    for (const Constant& c : recipe.vertexConstants) vertex.push_back({c.name, c.reg});
    GrMatImageRecipe image{};
    image.pixel = {recipe.tokens, recipe.tokenCount, pixel.data(), (uint32_t)pixel.size()};
    image.vertex = {recipe.vertexTokens, recipe.vertexCount, vertex.data(), (uint32_t)vertex.size()};
    image.textures = recipe.textures;
    image.renderStates = recipe.renderStates.data();
    image.renderStateCount = (uint32_t)recipe.renderStates.size();
    image.version = recipe.version;
    image.address = GR_MAT_IMAGE_ADDRESS_CLAMP;
    image.filter = recipe.filter;
    return GrMatImageBuild(image);
}

#define POST_PROGRAM(name) PostProcPrograms::name, (uint32_t)std::size(PostProcPrograms::name)
#define VS POST_PROGRAM(VS_PASS)
#define VS_REGION POST_PROGRAM(VS_REGION)
#define REGION {{"ScreenViewport", 0}, {"ScreenDimsInv", 1}}

const MaterialRecipe& RecipeOf(uint32_t material) {
    static const MaterialRecipe RECIPES[POST_MATS] = {
        {POST_PROGRAM(PS_COPY), 1, {{"ScreenDimsInv", 0}}},
        {POST_PROGRAM(PS_BLUR_H), 1, {{"BlurParams", 0}}},
        {POST_PROGRAM(PS_BLUR_V), 1, {{"BlurParams", 0}}},
        {POST_PROGRAM(PS_BLOOM_EXTRACT), 1, {{"ScreenDimsInv", 0}}},
        {POST_PROGRAM(PS_COMPOSITE_ADD), 2, {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}}},
        {POST_PROGRAM(PS_COMPOSITE_SCREEN), 2, {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}}},
        {POST_PROGRAM(PS_COMPOSITE_SATURATION), 2,
         {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}, {"PostProcSaturation", 3}}},
        {POST_PROGRAM(PS_COMPOSITE_TINT), 2,
         {{"ScreenDimsInv", 0}, {"BloomDimsInv", 1}, {"BloomAmount", 2}, {"PostProcSaturation", 3},
          {"PostProcTintColor", 4}, {"PostProcTintColorComp", 5}}},
        {POST_PROGRAM(PS_MOTION_BLUR), 1, {{"MotionBlur", 0}, {"ScreenDimsInv", 1}}, VS, {}, BLEND_OVER},
        {POST_PROGRAM(PS_TRANSFER), 1, {{"ScreenDimsInv", 0}, {"TransferAmount", 1}}, VS, {}, BLEND_OVER},
        {POST_PROGRAM(PS_DOWNSAMPLE), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_DOWNSAMPLE_FIRST), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_UPSAMPLE), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_UPSAMPLE_LUMA), 1, REGION, VS_REGION, {{"ScreenViewport", 0}}},
        {POST_PROGRAM(PS_ANTIALIAS), 1, {{"ScreenDimsInv", 0}}, POST_PROGRAM(VS_PASS_3), {}, {}, 0x0300},
        {POST_PROGRAM(PS_COMPOSITE_DISTORT), 2,
         {{"ScreenDimsInv", 0}, {"BloomAmount", 2}, {"PostProcSaturation", 3}, {"PostProcTintColor", 4},
          {"PostProcTintColorComp", 5}},
         POST_PROGRAM(VS_DISTORT), {{"DistortAFT", 0}}},
        // Depth is read texel by texel: the pass snaps its reads to texels itself.
        {POST_PROGRAM(PS_AMBIENT_OCCLUSION), 1,
         {{"ScreenDimsInv", 0}, {"ProjInv0", 1}, {"ProjInv1", 2}, {"ProjInv2", 3}, {"ProjInv3", 4}, {"ProjScale", 5},
          {"SsaoParams", 6}},
         POST_PROGRAM(VS_PASS_3), {}, {}, 0x0300, GR_MAT_IMAGE_FILTER_POINT},
    };
    return RECIPES[material];
}

}  // namespace

const uint8_t* IPostProc::MaterialData(uint32_t material, uint32_t* bytes) {
    ASSERT(material < POST_MATS);
    static std::vector<uint8_t> s_images[POST_MATS];
    std::vector<uint8_t>& image = s_images[material];
    if (image.empty()) image = Build(RecipeOf(material));
    *bytes = (uint32_t)image.size();
    return image.data();
}
