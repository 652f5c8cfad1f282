// The shader token translator: a vertex or pixel token stream (shader models 1.1 to 3.0) and
// its named constants become GLSL ES 3.00 source, one statement per instruction, and then a
// GL shader object. The back end's calling thread only.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>
#include <string>

namespace IGles3 {

struct GlContext;

// What the caller knows about the stream beyond its tokens.
struct GlTranslateParams {
    uint32_t bindingCount = 0;
    const char* const* bindingNames = nullptr;    // constant-kind or material constant names
    const uint32_t* bindingRegisters = nullptr;   // first register low 16 bits, count high 16
    // GR_FVF word of the vertex (vertex shaders): attribute slots. With DDI_FVF_INSTANCED
    // (DdiFvfInstancedKey) the shader is an instanced draw's: the instance's rows follow the
    // vertex's attributes and place its inputs before the body reads them.
    uint32_t vertexFormat = 0;
    uint32_t flipMask = 0;        // pixel shaders: sampler n's coordinates flipped vertically
    uint32_t projectiveMask = 0;  // pixel 1.0-1.3: sampler n's coordinates divided by w
};

// Writes the GLSL text of the stream into *text. 1 on success; 0 when the stream is malformed
// (reads beyond tokenCount, broken operands, unsupported forms): the caller then uses its
// default shader. Text that is produced may still be refused by the compiler ("#error" lines
// for instructions without a translation).
uint32_t IGlShaderTranslateText(const uint32_t* tokens, uint32_t tokenCount, const GlTranslateParams& params,
    std::string* text);

// Translates and compiles: the vertex or fragment shader object by the version token, or 0
// when the stream is malformed or the compiler refuses the text.
GLuint IGlShaderTranslate(GlContext* context, const uint32_t* tokens, uint32_t tokenCount,
    const GlTranslateParams& params);

// The fixed texts every fragment shader of the back end shares: the render-state uniform block
// (with the depth sampler) and the epilogue for alpha test, depth test and fog.
const char* IGlShaderFragmentBlockText();
const char* IGlShaderFragmentEpilogueText();

}  // namespace IGles3
