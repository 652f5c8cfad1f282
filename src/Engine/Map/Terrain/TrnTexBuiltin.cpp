#include "Engine/Map/Terrain/TrnTexBuiltin.h"

#include <iterator>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrMatImage.h"
#include "TerrainPrograms.h"

namespace {

#define TRN_PROGRAM(name) TerrainPrograms::name, (uint32_t)std::size(TerrainPrograms::name)

struct Recipe {
    const uint32_t* pixel;
    uint32_t pixelCount;
    const uint32_t* vertex;
    uint32_t vertexCount;
    uint32_t textures;
};

const Recipe RECIPES[TRN_BUILTIN_MATERIALS] = {
    {TRN_PROGRAM(PS_TRN_DETAILED_V0), TRN_PROGRAM(VS_TRN_DETAILED), 4},
    {TRN_PROGRAM(PS_TRN_DETAILED_V1), TRN_PROGRAM(VS_TRN_DETAILED), 4},
    {TRN_PROGRAM(PS_TRN_SIMPLE_V0), TRN_PROGRAM(VS_TRN_SIMPLE), 2},
    {TRN_PROGRAM(PS_TRN_SIMPLE_V1), TRN_PROGRAM(VS_TRN_SIMPLE), 2},
};

std::vector<uint8_t> Build(const Recipe& r) {
    // The chunk's vertices are in world units: the back end's own transform of each draw.
    static const GrMatImageConst s_vertexConsts[] = {{"grWorldViewProj", 0, 4}};
    GrMatImageRecipe image{};
    image.pixel = {r.pixel, r.pixelCount, nullptr, 0};
    image.vertex = {r.vertex, r.vertexCount, s_vertexConsts, (uint32_t)std::size(s_vertexConsts)};
    image.textures = r.textures;
    // The atlas layers repeat within their tiles; the chunk textures end at the chunk.
    image.address = r.textures == 4 ? GR_MAT_IMAGE_ADDRESS_WRAP : GR_MAT_IMAGE_ADDRESS_CLAMP;
    image.texArrayRange = (uint8_t)r.textures;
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
    if (image.empty()) image = Build(RECIPES[material]);
    *bytes = (uint32_t)image.size();
    return image.data();
}
