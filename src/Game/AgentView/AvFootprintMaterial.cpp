// The normal-mapped footprints' material, made once as a material file image over the
// footprint programs; the one texture is the module's.
#include <vector>

#include "AvFootprintPrograms.h"
#include "Engine/Gr/GrMatImage.h"
#include "Game/AgentView/AvFootprintMaterial.h"

namespace {

// Registers as the vertex program's comment gives them.
const GrMatImageConst VERTEX_CONSTS[] = {{"grWorldViewProj", 0, 4}, {"grView", 4, 3},        {"grWorld", 7, 3},
                                         {"grLightDirDir0", 10},     {"grHazeHeight", 11},     {"grHazeParams", 12}};

// Blended over the ground by the texture's alpha: render states 19, 20 and 27 (source
// alpha over inverse source alpha), as the other decal-like passes.
const uint32_t BLEND_OVER[] = {1u << 19 | 1u << 20 | 1u << 27, 0, 5, 6, 1};

std::vector<uint8_t> Build() {
    GrMatImageRecipe image{};
    image.pixel = {AvFootprintPrograms::PS_FOOTPRINT, (uint32_t)std::size(AvFootprintPrograms::PS_FOOTPRINT), nullptr,
                   0};
    image.vertex = {AvFootprintPrograms::VS_FOOTPRINT, (uint32_t)std::size(AvFootprintPrograms::VS_FOOTPRINT),
                    VERTEX_CONSTS, (uint32_t)std::size(VERTEX_CONSTS)};
    image.textures = 1;
    image.renderStates = BLEND_OVER;
    image.renderStateCount = (uint32_t)std::size(BLEND_OVER);
    image.address = GR_MAT_IMAGE_ADDRESS_WRAP;
    return GrMatImageBuild(image);
}

}  // namespace

const void* AvFootprintMaterialData(uint32_t* bytes) {
    static const std::vector<uint8_t> s_image = Build();
    *bytes = (uint32_t)s_image.size();
    return s_image.data();
}
