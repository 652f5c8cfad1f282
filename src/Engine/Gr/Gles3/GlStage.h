// Stage fragment shaders: the texture-stage cascade of a stage shader's pass (texture-stage and
// sampler blocks in Direct3D 9 numbering) written as a GLSL ES 3.00 fragment shader, and the
// table that keeps one compiled shader per stage key. The shader cache owns the table; the
// stage shaders supply the keys. The back end's calling thread only, with its GL context
// current for the calls that compile or delete.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace IGles3 {

// The four key words of a stage fragment shader, in the order the stage shader hands them over.
struct GlStageKey {
    uint32_t flipMask;        // bit t: coordinate set t is read with v flipped
    uint32_t projectionMask;  // bit t: coordinate set t is divided by its w
    uint32_t vertexFlags;     // the pass's vertex-shader flags: GL_STAGE_VS_DIFFUSE
    uint32_t passFlags;       // the pass's flags: GL_STAGE_PASS_HALF_TEXEL
};

struct GlStageShaderTable;

// --- The generator ---------------------------------------------------------------------------

// Writes the fragment shader text of the pass into *text: `words` are every stage's
// texture-stage block followed by its sampler block (a mask of states 0-31 and one value per
// set bit, lowest bit first), from stage 0 to the pass's last definition. 1 on success; 0 when
// the words do not hold whole blocks (the caller then uses its default fragment shader).
uint32_t IGlGenTssFragmentText(const GlStageKey& key, uint32_t wordCount, const uint32_t* words, std::string* text);

// The compiled fragment shader of the pass, or 0 when the words are malformed or the compiler
// refuses the text. The caller owns the shader.
GLuint IGlGenTssFragmentShader(uint32_t flipMask, uint32_t projectionMask, uint32_t vertexFlags, uint32_t passFlags,
    uint32_t wordCount, const uint32_t* words);

// --- The stage-shader table ------------------------------------------------------------------

// The stage key hash: the program's byte hash over the state words' bytes, then each key
// word's four bytes, low byte first.
uint32_t IGlStageKeyHash(const GlStageKey& key, uint32_t count, const uint32_t* words);

using GlStageHashFn = uint32_t (*)(const GlStageKey& key, uint32_t count, const uint32_t* words);

// An empty table. `hash` replaces IGlStageKeyHash (tests force collisions with it).
GlStageShaderTable* IGlStageShaderTableCreate(GlStageHashFn hash = IGlStageKeyHash);
// Deletes every entry and its shader, except entries holding `defaultShader`, which the
// caller owns. Null accepted.
void IGlStageShaderTableDestroy(GlStageShaderTable* table, GLuint defaultShader);

// The shader kept for the key and state words (all four key words, the count and every word
// equal), or 0 when none is kept.
GLuint IGlStageShaderTableFind(const GlStageShaderTable* table, const GlStageKey& key, uint32_t count,
    const uint32_t* words);
// Keeps `shader` for the key and a private copy of the words.
void IGlStageShaderTableAdd(GlStageShaderTable* table, const GlStageKey& key, uint32_t count, const uint32_t* words,
    GLuint shader);
// The kept shader; on a miss, the generated one, or `makeDefault(arg)` when generation fails,
// kept from then on. Never 0 unless makeDefault answers 0.
GLuint IGlStageShaderTableGet(GlStageShaderTable* table, const GlStageKey& key, uint32_t count, const uint32_t* words,
    GLuint (*makeDefault)(void* arg), void* arg);
uint32_t IGlStageShaderTableCount(const GlStageShaderTable* table);

// --- Constants -------------------------------------------------------------------------------

constexpr uint32_t GL_STAGE_VS_DIFFUSE = 0x1;         // the vertex shader supplies v_output0
constexpr uint32_t GL_STAGE_PASS_HALF_TEXEL = 0x1000;  // sample half a texel off
constexpr uint32_t GL_STAGE_MAX_STAGES = 7;            // definitions of a pass, the closing one included
constexpr uint32_t GL_STAGE_STATES = 32;               // states a block can hold

}  // namespace IGles3
