#include "Engine/Gr/Gles3/GlShaderGenVertex.h"

namespace IGles3 {

namespace {
// GR_FVF bits (the engine's vertex format; the back end sees only the word).
constexpr uint32_t GR_POSITION_GROUP = 0x3, GR_NORMAL = 0x4, GR_DIFFUSE = 0x8, GR_TANGENT = 0x10,
                   GR_BITANGENT = 0x20, GR_TANGENT_FRAME = 0x40, GR_TEXCOORDS = 0xFF00;
}  // namespace

DdiShaderGenFormat IGlShaderGenFormat(uint32_t grFvf) {
    DdiShaderGenFormat format{};
    format.skinned = (grFvf & GR_POSITION_GROUP) == GR_POSITION_GROUP;
    format.normal = (grFvf & (GR_NORMAL | GR_TANGENT_FRAME)) != 0;
    format.tangent = (grFvf & (GR_TANGENT | GR_TANGENT_FRAME)) != 0;
    format.binormal = (grFvf & (GR_BITANGENT | GR_TANGENT_FRAME)) != 0;
    format.packedFrame = (grFvf & GR_TANGENT_FRAME) != 0;
    format.color = (grFvf & GR_DIFFUSE) != 0;
    // Sets are counted up to the highest one present: a gap still occupies its slot.
    uint32_t sets = grFvf & GR_TEXCOORDS;
    uint32_t highest = 0;
    for (uint32_t bit = 8; bit < 16; ++bit)
        if (sets & (1u << bit)) highest = bit;
    format.texSetCount = sets ? highest - 7 : 0;
    return format;
}

uint32_t IGlShaderGenVertex(const DdiShaderGenKey& key, std::vector<uint32_t>* tokens, std::vector<uint32_t>* bindings) {
    return DdiShaderGenVertex(key, IGlShaderGenFormat(key.vertexFormat), tokens, bindings);
}

}  // namespace IGles3
