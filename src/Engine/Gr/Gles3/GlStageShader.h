// Stage shaders of the OpenGL ES 3 back end: a material without programs of its own, drawn by
// passes the front end's texture-stage planner (query slot 23) splits its layers into. Each
// pass is built once into words: blend op, pass flags, vertex-shader flags, texture-coordinate
// words, layer map, transform words, every stage's texture-stage and sampler blocks, and the
// pass's render-state block (the same records the Direct3D 9 back end builds). Applying a pass
// sends the sampler and render-state blocks through the state mapping and takes the stage
// cascade's fragment shader from the shader cache, keyed by the texture-stage blocks. The back
// end's calling thread only, with the GL context current.
#pragma once

#include <cstdint>

namespace IGles3 {

struct GlContext;
struct GlShaderPassInfo;
class CGlShaderStage;

// Plans and builds every pass. Never fails: a shader whose planning ends without a last pass
// has no passes and reports IsValid 0 (draws skip it).
CGlShaderStage* IGlShaderStageCreate(GlContext* context, uint32_t shaderId);
void IGlShaderStageDestroy(CGlShaderStage* shader);

// Applies pass `pass` (its sampler and render states, the fog colour of its blend op, its
// fragment shader as the context's current one) and fills *info (no bindings): 1, or 0 when
// the index is not below the pass count.
uint32_t IGlShaderStageApplyPass(CGlShaderStage* shader, uint32_t pass, GlShaderPassInfo* info);
uint32_t IGlShaderStageGetPassCount(const CGlShaderStage* shader);
// No pixel program (-1); the pass's definition count as its sampler count.
void IGlShaderStageGetProgramInfo(const CGlShaderStage* shader, uint32_t pass, uint32_t* pixelProgram,
    uint32_t* samplerCount);
// A generated vertex shader (-1), the pass's vertex-shader flags and texture-coordinate words.
void IGlShaderStageGetVertexShaderKey(const CGlShaderStage* shader, uint32_t pass, uint32_t* vertexProgram,
    uint32_t* vertexFlags, uint32_t* texcoordCount, const uint32_t** texcoordWords);
uint32_t IGlShaderStageIsValid(const CGlShaderStage* shader);

// The words of pass `pass` (from its blend op to the end of its render-state block).
const uint32_t* IGlShaderStagePassWords(const CGlShaderStage* shader, uint32_t pass, uint32_t* count);

constexpr uint32_t GL_SHADER_MAX_PASSES = 8;
constexpr uint32_t GL_STAGE_PASS_BUMP_MATRIX = 0x400, GL_STAGE_PASS_TRANSFORM = 0x800;

}  // namespace IGles3
