// The stage fragment-shader generator.
#include "Engine/Gr/Gles3/GlStage.h"

#include "Engine/Gr/Gles3/GlProgram.h"

namespace IGles3 {

// A shader is made in two steps, text first and then compilation; a text step that answers 0 ends
// it with shader 0, on which the stage-shader table turns to its caller's default.
uint32_t IGlGenTssFragmentText(const GlStageKey&, uint32_t, const uint32_t*, std::string* text) {
    text->clear();
    return 0;
}

GLuint IGlGenTssFragmentShader(uint32_t flipMask, uint32_t projectionMask, uint32_t vertexFlags, uint32_t passFlags,
    uint32_t wordCount, const uint32_t* words) {
    std::string text;
    if (!IGlGenTssFragmentText({flipMask, projectionMask, vertexFlags, passFlags}, wordCount, words, &text))
        return 0;
    return IGlShaderCompile(GL_FRAGMENT_SHADER, static_cast<uint32_t>(text.size()), text.c_str());
}

}  // namespace IGles3
