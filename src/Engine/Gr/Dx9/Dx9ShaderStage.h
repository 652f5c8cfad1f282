// Stage shaders of the Direct3D 9 back end: a material without programs of its own, drawn by
// the passes the front end's texture-stage planner (query slot 23) splits its layers into.
// Each pass is built once, at creation, into words: blend op, pass flags, vertex-shader
// flags, texture-coordinate words, layer map, transform words, every stage's texture-stage
// and sampler blocks, and the pass's render-state block. A stage the device cannot express
// makes the planner try again with one stage less. Applying a pass applies its blocks through
// the state cache (Dx9Shader.h). The back end's calling thread only.
#pragma once

#include <cstdint>

#include "Engine/Gr/Dx9/Dx9Shader.h"

namespace IDx9 {

// Plans and builds every pass and stores the object at its id. Never fails: a shader whose
// planning ends without a last pass has no passes and IsValid 0 (draws skip it).
DxShader* IDxShaderStageCreate(DxContext* context, uint32_t shaderId);

// The words of pass `pass` of a stage shader (from its blend op to the end of its render-state
// block) and their count; null for a pass it does not have.
const uint32_t* IDxShaderStagePassWords(const DxShader* shader, uint32_t pass, uint32_t* count);

}  // namespace IDx9
