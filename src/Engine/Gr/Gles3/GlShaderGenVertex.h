// The OpenGL ES 3 back end's fixed-function vertex shaders: the shared generator with the
// vertex-format word in the engine's own coding (GR_FVF flags). The tokens and bindings equal
// what the Direct3D 9 back end makes for the same vertex fields; the shader cache translates
// them to GLSL. The back end's calling thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGen.h"

namespace IGles3 {

// key.vertexFormat is a GR_FVF word. Clears *tokens, appends to *bindings; answers a
// DdiShaderGenResult (a refusal leaves *tokens empty and *bindings unchanged).
uint32_t IGlShaderGenVertex(const DdiShaderGenKey& key, std::vector<uint32_t>* tokens, std::vector<uint32_t>* bindings);

// The vertex fields of a GR_FVF word as the generator tests them.
DdiShaderGenFormat IGlShaderGenFormat(uint32_t grFvf);

}  // namespace IGles3
