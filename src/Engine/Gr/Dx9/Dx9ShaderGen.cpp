/*
 * Decodes a Direct3D FVF word into the vertex fields the shared generator tests, then runs that
 * generator with the caller's key and output vectors.
 */
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"

namespace IDx9 {

DdiShaderGenFormat IDxShaderGenFormat(uint32_t d3dFvf) {
    DdiShaderGenFormat format{};
    // Position codes share bits (0x2 lies within 0x6), so the whole masked field is compared.
    format.skinned = (d3dFvf & DX_FVF_POSITION_MASK) == DX_FVF_XYZB1;
    // The frame bit 0x40000 alone sets normal, tangent and binormal too.
    format.normal = (d3dFvf & (DX_FVF_NORMAL | DX_FVF_TANGENT_FRAME)) != 0;
    format.tangent = (d3dFvf & (DX_FVF_TANGENT | DX_FVF_TANGENT_FRAME)) != 0;
    format.binormal = (d3dFvf & (DX_FVF_BITANGENT | DX_FVF_TANGENT_FRAME)) != 0;
    format.packedFrame = (d3dFvf & DX_FVF_TANGENT_FRAME) != 0;
    format.color = (d3dFvf & DX_FVF_DIFFUSE) != 0;
    // Bits 8 to 11 hold the count: 0x212 gives 2.
    format.texSetCount = (d3dFvf >> DX_FVF_TEXCOUNT_SHIFT) & 0xF;
    return format;
}

uint32_t IDxShaderGenVertex(const DdiShaderGenKey& key, std::vector<uint32_t>* tokens, std::vector<uint32_t>* bindings) {
    return DdiShaderGenVertex(key, IDxShaderGenFormat(key.vertexFormat), tokens, bindings);
}

}  // namespace IDx9
