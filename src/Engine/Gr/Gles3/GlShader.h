// Shader objects of the OpenGL ES 3 back end: one per shader id, made the first time the id
// is drawn or validated (a binary shader when the material carries programs that the device
// takes, else a stage shader), each with its table of linked programs, one per pair of
// vertex and fragment shader. A draw selects a pass (its states and fragment shader), then
// binds its vertex shader and program and learns where each constant kind lives in it.
// The back end's calling thread only, with the GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGenConst.h"

namespace IGles3 {

struct GlContext;
struct GlShaderPassInfo;
struct GlShaderObject;

constexpr uint32_t GL_UNIFORM_CACHE = 256;  // uniform locations whose values are cached

// A linked program of one shader object. Its two caches hold the last values sent to each
// location below GL_UNIFORM_CACHE: `uniforms` compared bit for bit (vertex kinds),
// `constants` compared as floats (pixel constants). Both start zeroed, as GL's uniforms do.
struct GlProgramRecord {
    GLuint vertexShader;
    GLuint fragmentShader;
    GLuint program;
    float constants[GL_UNIFORM_CACHE][4];
    float uniforms[GL_UNIFORM_CACHE][4];
    // The constant map of the binding list last bound with this program, kept so a run of
    // draws looks its uniforms up once.
    const uint32_t* mapBindings;
    uint32_t mapCount;
    uint32_t constantMap[DDI_CONST_KIND_COUNT];
    std::vector<std::pair<GLint, uint32_t>> materialUniforms;  // location, material-constant index
    std::unordered_map<uint32_t, GLint> pixelLocations;         // by constant kind
};

// --- Objects ---------------------------------------------------------------------------------

// The object of a shader id, made when missing. Never null.
GlShaderObject* IGlShaderGet(GlContext* context, uint32_t shaderId);
// Applies pass `pass` of the id's shader and fills *info: 1, or 0 when the shader has no
// such pass (the draw skips it). *last tells whether it is the shader's last pass.
uint32_t IGlShaderSelectPass(GlContext* context, uint32_t shaderId, uint32_t pass, GlShaderPassInfo* info, bool* last);
// DDI_CMD_VALIDATE_MATERIAL: 0 when the shader can draw, DDI_RESULT_UNSUPPORTED when not.
uint32_t IGlShaderValidate(GlContext* context, uint32_t shaderId);
// DDI_CMD_RELEASE of a shader id: its object and programs go; the next use makes them again.
void IGlShaderRelease(GlContext* context, uint32_t shaderId);
// Every object, then the shader cache, then the samplers and uniform buffer. At device
// destruction.
void IGlShaderDestroyAll(GlContext* context);
// Every object (their programs with them); the cache and states stay. When settings that
// shape shaders change.
void IGlShaderDestroyObjects(GlContext* context);

// --- Draws -----------------------------------------------------------------------------------

// Binds a draw's vertex shader (from the shader cache by the pass's key, the draw flags, fog,
// and the light counts) and the program of it with the pass's fragment shader; fills
// `constantMap` (per kind below DDI_CONST_KIND_COUNT: count << 16 | uniform location, or -1)
// and sends the program's material constants from the draw's records or the device's values.
// The shader object must exist and a pass must have been selected.
void IGlShaderBindVertexShader(GlContext* context, uint32_t shaderId, uint32_t drawFlags, uint32_t pass,
    uint32_t vertexFormat, uint32_t dirCount, uint32_t omniCount, const void* constants, uint32_t constantCount,
    uint32_t* constantMap);
// The program record for the context's current vertex and fragment shaders, linked on first
// use (the shader cache's default program when they do not link) and made current.
GlProgramRecord* IGlShaderGetProgram(GlShaderObject* shader);
// The location of a pixel constant of `kind` in the current program: by the kind's name below
// DDI_CONST_KIND_COUNT, by the material constant's name above; -1 when the program lacks it.
GLint IGlShaderPixelLocation(GlContext* context, uint32_t kind);

// --- Constant names --------------------------------------------------------------------------

// The uniform name of kinds 0-53, null for any other.
const char* IGlShaderConstName(uint32_t kind);
// The kind of a constant name; DDI_CONST_KIND_COUNT for a material constant.
uint32_t IGlShaderConstKind(const char* name);

}  // namespace IGles3
