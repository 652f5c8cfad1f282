// The binary shader object of the OpenGL ES 3 back end.
#include "Engine/Gr/Gles3/GlShaderBinary.h"

#include "Engine/Gr/Ddi/DdiShaderChunk.h"

namespace IGles3 {

class CGlShaderBinary {
public:
    GlContext* m_context = nullptr;
    uint32_t m_shaderId = 0;
    uint32_t m_technique = DDI_SHADER_NO_TECHNIQUE;
};

CGlShaderBinary* IGlShaderBinaryCreate(GlContext* context, uint32_t shaderId) {
    auto* shader = new CGlShaderBinary;
    shader->m_context = context;
    shader->m_shaderId = shaderId;
    return shader;
}

void IGlShaderBinaryDestroy(CGlShaderBinary* shader) { delete shader; }

uint32_t IGlShaderBinaryApplyPass(CGlShaderBinary*, uint32_t, GlShaderPassInfo*) { return 0; }

uint32_t IGlShaderBinaryGetPassCount(const CGlShaderBinary*) { return 0; }

void IGlShaderBinaryGetProgramInfo(const CGlShaderBinary*, uint32_t, uint32_t* pixelProgram, uint32_t* stageCount) {
    *pixelProgram = DDI_SHADER_NO_PROGRAM;
    *stageCount = 0;
}

void IGlShaderBinaryGetVertexShaderKey(const CGlShaderBinary*, uint32_t, uint32_t* vertexProgram,
    uint32_t* vertexFlags, uint32_t* texcoordCount, const uint32_t** texcoordWords) {
    *vertexProgram = DDI_SHADER_NO_PROGRAM;
    *vertexFlags = 0;
    *texcoordCount = 0;
    *texcoordWords = nullptr;
}

uint32_t IGlShaderBinaryIsValid(const CGlShaderBinary* shader) {
    return shader->m_technique != DDI_SHADER_NO_TECHNIQUE;
}

uint32_t IGlShaderBinaryGetTechnique(const CGlShaderBinary* shader) { return shader->m_technique; }

}  // namespace IGles3
