// Binary shaders of the OpenGL ES 3 back end: a material's own programs (the "DX9S" chunk of
// its material file), read and checked by the shared chunk steps (DdiShaderChunk.h), their
// technique chosen by the device's shader quality, and each pass applied through GLSL programs
// the shader cache translates. A technique whose program the device refuses is marked unusable
// and the next one is chosen; with none left the object is invalid and the material draws
// with its stage shader. The back end's calling thread only, with the GL context current.
#pragma once

#include <cstdint>

namespace IGles3 {

struct GlContext;
class CGlShaderBinary;

// What applying a pass tells the draw.
struct GlShaderPassInfo {
    uint32_t bindingCount;       // pairs of (constant kind, register word) of the pixel program
    const uint32_t* bindings;
    uint32_t stageCount;         // t
    const uint32_t* layers;      // t material layers, one per stage
    uint32_t texcoordCount;      // c
    const uint32_t* texcoordWords;   // c words: -1, or a source with 0x100 for projective ones
    const uint32_t* transformWords;  // c words: -1, or a material transform with 0x100
    uint32_t passFlags;
};

// Makes the object for a shader id from the front end's chunk (query slot 26) and stores it
// in the context's shader array. Never fails: an object without a usable technique reports
// IsValid 0 and the caller destroys it and makes a stage shader instead.
CGlShaderBinary* IGlShaderBinaryCreate(GlContext* context, uint32_t shaderId);
// Releases the programs with the shader cache and empties the shader-array slot.
void IGlShaderBinaryDestroy(CGlShaderBinary* shader);

// Applies pass `pass` (its render and sampler states, its fragment shader, the pass's fog
// colour) and fills *info: 1, or 0 when the index is not below the pass count.
uint32_t IGlShaderBinaryApplyPass(CGlShaderBinary* shader, uint32_t pass, GlShaderPassInfo* info);
uint32_t IGlShaderBinaryGetPassCount(const CGlShaderBinary* shader);
// The pass's pixel program id (registered with the shader cache) and stage count.
void IGlShaderBinaryGetProgramInfo(const CGlShaderBinary* shader, uint32_t pass, uint32_t* pixelProgram,
    uint32_t* stageCount);
// The pass's vertex program id (-1: generated), vertex-shader flags and texture-coordinate words.
void IGlShaderBinaryGetVertexShaderKey(const CGlShaderBinary* shader, uint32_t pass, uint32_t* vertexProgram,
    uint32_t* vertexFlags, uint32_t* texcoordCount, const uint32_t** texcoordWords);
// 1 while the object has a usable technique.
uint32_t IGlShaderBinaryIsValid(const CGlShaderBinary* shader);
// The technique in use, or DDI_SHADER_NO_TECHNIQUE.
uint32_t IGlShaderBinaryGetTechnique(const CGlShaderBinary* shader);

}  // namespace IGles3
