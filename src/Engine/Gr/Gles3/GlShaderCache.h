// The OpenGL ES 3 shader cache, one per device context: material programs registered by
// content (equal programs share one id, reference counted), vertex shaders handed out by key
// (generated fixed-function shaders, or a registered program's), the stage fragment shaders,
// and the default shaders (magenta fragments, position-only vertices) that stand in for
// whatever does not translate. Every GL shader it hands out belongs to the cache. The back
// end's calling thread only, with the device's GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

#include "Engine/Gr/Ddi/DdiShaderRegistry.h"

namespace IGles3 {

struct GlContext;
struct IGlShaderCache;

// A binding list: `count` pairs {constant kind, register word}, owned by the cache.
using GlShaderBindings = DdiShaderBindings;

// --- Life ------------------------------------------------------------------------------------

IGlShaderCache* IGlShaderCacheCreate(GlContext* context);
// Deletes every shader, entry and program, then the defaults. Null accepted.
void IGlShaderCacheDestroy(IGlShaderCache* cache);

// --- Material programs -----------------------------------------------------------------------

// Registers a program of a validated chunk (DdiShaderChunkProgram): the cache keeps its own
// copy of the blob. An equal program (tokens, register words and constant names) already
// registered gains a reference and keeps its id; otherwise the id given back last is reused,
// or the next new one.
uint32_t IGlShaderCacheRegister(IGlShaderCache* cache, const DdiShaderProgram& program);
// Drops one registration. The id is free for reuse once its last registration goes; a vertex
// program's key entries go with it. A wrong id is fatal.
void IGlShaderCacheRelease(IGlShaderCache* cache, uint32_t shaderId);

// The fragment shader of registered pixel program `shaderId`, translated and compiled on
// first use with the masks of that first use; the default fragment shader when it does not
// translate. Never 0. A wrong id or a vertex program's id is fatal.
GLuint IGlShaderCacheGetPixelShader(IGlShaderCache* cache, GlShaderBindings* bindings, uint32_t shaderId,
    uint32_t flipMask, uint32_t projectiveMask);

// --- Vertex shaders --------------------------------------------------------------------------

constexpr uint32_t GL_SHADER_GENERATED = DDI_SHADER_GENERATED;  // vertexShaderId of a generated shader

// The vertex shader for a key. With vertexShaderId GL_SHADER_GENERATED the fixed-function
// generator writes it for (lighting key, GR_FVF vertex format, texGen entries, bone count);
// when that is refused or does not compile the lighting key is reduced (omni lights, then
// directional lights, then fog) and tried again, and after the last reduction the answer is
// 0. Otherwise the registered vertex program's translation (the key words do not count), or
// the default vertex shader when it does not translate. texGenCount above 7 is fatal.
GLuint IGlShaderCacheGetVertexShader(IGlShaderCache* cache, GlShaderBindings* bindings, uint32_t vertexShaderId,
    uint32_t lightingKey, uint32_t vertexFormat, uint32_t texGenCount, const uint32_t* texGen, uint32_t boneCount);

// --- Stage fragment shaders ------------------------------------------------------------------

// The fragment shader of a stage shader's pass: generated on first use of the four key words
// and state words, the default fragment shader when that fails. Never 0.
GLuint IGlShaderCacheGetStageShader(IGlShaderCache* cache, uint32_t flipMask, uint32_t projectionMask,
    uint32_t vertexFlags, uint32_t passFlags, uint32_t count, const uint32_t* words);

// --- Defaults --------------------------------------------------------------------------------

// Made on first request and kept until the cache goes; failing to compile or link them is
// fatal.
GLuint IGlShaderCacheGetDefaultFragment(IGlShaderCache* cache);
GLuint IGlShaderCacheGetDefaultVertex(IGlShaderCache* cache);
GLuint IGlShaderCacheGetDefaultProgram(IGlShaderCache* cache);

}  // namespace IGles3
