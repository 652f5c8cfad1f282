#include "Engine/Gr/Gles3/GlTranslate.h"

#include "Engine/Gr/Gles3/GlProgram.h"

namespace IGles3 {

uint32_t IGlShaderTranslateText(const uint32_t*, uint32_t, const GlTranslateParams&, std::string* text) {
    text->clear();
    return 0;
}

GLuint IGlShaderTranslate(GlContext*, const uint32_t* tokens, uint32_t tokenCount, const GlTranslateParams& params) {
    std::string text;
    if (!IGlShaderTranslateText(tokens, tokenCount, params, &text))
        return 0;
    const GLenum type = tokens[0] >= 0xFFFF0000u ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER;
    return IGlShaderCompile(type, static_cast<uint32_t>(text.size()), text.c_str());
}

const char* IGlShaderFragmentBlockText() { return ""; }
const char* IGlShaderFragmentEpilogueText() { return ""; }

}  // namespace IGles3
