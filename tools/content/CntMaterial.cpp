#include <cstring>

#include "CntContent.h"
#include "Engine/Gr/GrMatImage.h"

// A material file from its source: the programs (assembled at build time, named as the
// assembler names them) and the registers of the constants they read, laid out by the
// graphics engine's one material image writer.

namespace {

const CntProgram& FindProgram(const CntNode& line, const std::vector<CntProgram>& programs) {
    for (const CntProgram& p : programs)
        if (line.Str(0) == p.name) return p;
    line.Fail("names no assembled program");
}

}  // namespace

std::vector<uint8_t> CntMaterialFromSource(const CntNode& node, const std::vector<CntProgram>& programs) {
    const CntProgram& pixel = FindProgram(node.Need("pixel"), programs);
    const CntProgram& vertex = FindProgram(node.Need("vertex"), programs);
    std::vector<GrMatImageConst> pixelConsts, vertexConsts;
    for (const CntNode* c : node.All("pixel_constant")) pixelConsts.push_back({c->Str(0).c_str(), c->U32(1)});
    for (const CntNode* c : node.All("vertex_constant")) vertexConsts.push_back({c->Str(0).c_str(), c->U32(1)});
    GrMatImageRecipe recipe{};
    recipe.pixel = {pixel.tokens, pixel.count, pixelConsts.data(), (uint32_t)pixelConsts.size()};
    recipe.vertex = {vertex.tokens, vertex.count, vertexConsts.data(), (uint32_t)vertexConsts.size()};
    recipe.textures = node.U32Or("textures", 1);
    recipe.address = GR_MAT_IMAGE_ADDRESS_WRAP;
    recipe.texArrayRange = (uint8_t)node.U32Or("tex_arrays", 1);
    recipe.texTransformRange = (uint8_t)node.U32Or("tex_transforms", 0);
    recipe.sortCode = (uint8_t)node.U32Or("sort_code", 1);
    recipe.flags = (uint16_t)node.U32Or("flags", 0);
    return GrMatImageBuild(recipe);
}
