// The Direct3D 9 back end's fixed-function vertex shaders: the shared generator with the
// vertex-format word in Direct3D FVF coding (with the back end's tangent bits). The back
// end's calling thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGen.h"

namespace IDx9 {

// key.vertexFormat is a Direct3D FVF word. Clears *tokens, appends to *bindings; answers a
// DdiShaderGenResult (a refusal leaves *tokens empty and *bindings unchanged).
uint32_t IDxShaderGenVertex(const DdiShaderGenKey& key, std::vector<uint32_t>* tokens, std::vector<uint32_t>* bindings);

// The vertex fields of a Direct3D FVF word as the generator tests them.
DdiShaderGenFormat IDxShaderGenFormat(uint32_t d3dFvf);

// Direct3D FVF bits the generator reads; the tangent bits are the back end's own extension.
constexpr uint32_t DX_FVF_XYZ = 0x2;
constexpr uint32_t DX_FVF_XYZB1 = 0x6;
constexpr uint32_t DX_FVF_POSITION_MASK = 0x400E;
constexpr uint32_t DX_FVF_NORMAL = 0x10;
constexpr uint32_t DX_FVF_DIFFUSE = 0x40;
constexpr uint32_t DX_FVF_TANGENT = 0x10000;
constexpr uint32_t DX_FVF_BITANGENT = 0x20000;
constexpr uint32_t DX_FVF_TANGENT_FRAME = 0x40000;
constexpr uint32_t DX_FVF_TEXCOUNT_SHIFT = 8;

}  // namespace IDx9
