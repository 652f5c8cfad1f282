// Translated shaders through Mesa: a headless context on EGL's surfaceless platform.
#include <gtest/gtest.h>

#include <vector>

#include "Ddi/ShaderGenKeys.h"
#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Engine/Gr/Gles3/GlTranslate.h"
#include "Gles3/HeadlessGl.h"
#include "Gles3/ShaderTokens.h"

using namespace ShaderTokens;
using IGles3::GlTranslateParams;

namespace {

class HeadlessGlProgram : public HeadlessGl {
protected:
    static GLuint Shader(const std::vector<uint32_t>& tokens, const GlTranslateParams& params = {}) {
        return IGles3::IGlShaderTranslate(nullptr, tokens.data(), static_cast<uint32_t>(tokens.size()), params);
    }
};

TEST_F(HeadlessGlProgram, TranslatedVertexAndPixelProgramsCompileAndLink) {
    const char* names[] = {"grWorldViewProj", "grTextureFactor"};
    const uint32_t regs[] = {0x00040000, 0x00010004};
    GlTranslateParams vp;
    vp.bindingCount = 2;
    vp.bindingNames = names;
    vp.bindingRegisters = regs;
    vp.vertexFormat = 0x10A;  // position, diffuse, one texture set
    const GLuint vs = Shader({VS_11, Ins(31), Usage(0), Dst(INPUT, 0), Ins(31), Usage(10), Dst(INPUT, 1), Ins(31),
        Usage(5), Dst(INPUT, 2), Ins(20), Dst(RASTOUT, 0), Src(INPUT, 0), Src(CONST, 0), Ins(5), Dst(ATTROUT, 0),
        Src(INPUT, 1), Src(CONST, 4), Ins(1), Dst(TEXCRDOUT, 0), Src(INPUT, 2), END}, vp);
    ASSERT_NE(vs, 0u);

    GlTranslateParams pp;
    pp.flipMask = 0x1;
    const GLuint ps20 = Shader({PS_20, Ins(31, 2), Sampler2d(), Dst(SAMPLER, 0), Ins(31, 2), 0x80000000,
        Dst(ADDR, 0, 0x3), Ins(31, 2), 0x80000000, Dst(INPUT, 0), Ins(66, 3), Dst(TEMP, 0), Src(ADDR, 0),
        Src(SAMPLER, 0), Ins(5, 3), Dst(TEMP, 0), Src(TEMP, 0), Src(INPUT, 0), Ins(1, 2), Dst(COLOROUT, 0),
        Src(TEMP, 0), END}, pp);
    ASSERT_NE(ps20, 0u);
    pp.projectiveMask = 0x1;
    const GLuint ps11 = Shader({PS_11, Ins(66), Dst(ADDR, 0), Ins(5), Dst(TEMP, 0), Src(ADDR, 0), Src(INPUT, 0),
        END}, pp);
    ASSERT_NE(ps11, 0u);

    for (GLuint ps : {ps20, ps11}) {
        const GLuint program = IGles3::IGlProgramLink(vs, ps);
        EXPECT_NE(program, 0u);
        glDeleteProgram(program);
    }
    glDeleteShader(vs);
    glDeleteShader(ps20);
    glDeleteShader(ps11);
}

// A shader model 3.0 pair links although each side keeps the values in other registers: the
// vertex writes texture coordinate 1 to o1 and colour 0 to o2, the pixel reads them from v1 and
// v0. Also with a flipped sampler, whose inputs are read at the pixel centre.
TEST_F(HeadlessGlProgram, ModelThreePairsLinkByUsage) {
    GlTranslateParams vp;
    vp.vertexFormat = 0x10A;  // position, diffuse, one texture set
    const GLuint vs = Shader({VS_30, Ins(31, 2), Usage(0), Dst(INPUT, 0), Ins(31, 2), Usage(10), Dst(INPUT, 1),
        Ins(31, 2), Usage(5), Dst(INPUT, 2), Ins(31, 2), Usage(0), Dst(TEXCRDOUT, 0), Ins(31, 2), Usage(5, 1),
        Dst(TEXCRDOUT, 1), Ins(31, 2), Usage(10, 0), Dst(TEXCRDOUT, 2), Ins(1, 2), Dst(TEXCRDOUT, 0), Src(INPUT, 0),
        Ins(1, 2), Dst(TEXCRDOUT, 1), Src(INPUT, 2), Ins(1, 2), Dst(TEXCRDOUT, 2), Src(INPUT, 1), END}, vp);
    ASSERT_NE(vs, 0u);
    for (uint32_t flip : {0u, 1u}) {
        SCOPED_TRACE(flip);
        GlTranslateParams pp;
        pp.flipMask = flip;
        const GLuint ps = Shader({PS_30, Ins(31, 2), Sampler2d(), Dst(SAMPLER, 0), Ins(31, 2), Usage(10, 0),
            Dst(INPUT, 0), Ins(31, 2), Usage(5, 1), Dst(INPUT, 1), Ins(66, 3), Dst(TEMP, 0), Src(INPUT, 1),
            Src(SAMPLER, 0), Ins(5, 3), Dst(COLOROUT, 0), Src(TEMP, 0), Src(INPUT, 0), END}, pp);
        ASSERT_NE(ps, 0u);
        const GLuint program = IGles3::IGlProgramLink(vs, ps);
        EXPECT_NE(program, 0u);
        glDeleteProgram(program);
        glDeleteShader(ps);
    }
    glDeleteShader(vs);
}

TEST_F(HeadlessGlProgram, RefusedTextGivesNoShaderOrProgram) {
    // An instruction without a translation writes an #error line.
    EXPECT_EQ(Shader({VS_11, Ins(16), Dst(TEMP, 0), Src(TEMP, 1), END}), 0u);
    const char bad[] = "#version 300 es\nvoid main () { nope; }\n";
    EXPECT_EQ(IGles3::IGlShaderCompile(GL_VERTEX_SHADER, sizeof bad - 1, bad), 0u);
    // Outputs of the vertex stage that the fragment stage reads must match: a missing one fails the link.
    const char vsText[] = "#version 300 es\nvoid main () { gl_Position = vec4(0.0); }\n";
    const char fsText[] = "#version 300 es\nprecision highp float;\nin vec4 v_missing;\nout vec4 c;\n"
                          "void main () { c = v_missing; }\n";
    const GLuint vs = IGles3::IGlShaderCompile(GL_VERTEX_SHADER, sizeof vsText - 1, vsText);
    const GLuint fs = IGles3::IGlShaderCompile(GL_FRAGMENT_SHADER, sizeof fsText - 1, fsText);
    ASSERT_NE(vs, 0u);
    ASSERT_NE(fs, 0u);
    EXPECT_EQ(IGles3::IGlProgramLink(vs, fs), 0u);
    glDeleteShader(vs);
    glDeleteShader(fs);
}


// Generated vertex shaders of the enumerated key set (every 13th: each light, vertex and
// texture-coordinate case still comes up) translate and compile in Mesa.
TEST_F(HeadlessGlProgram, GeneratedVertexShadersCompile) {
    using namespace ShaderGenKeys;
    uint32_t compiled = 0, n = 0;
    for (uint32_t lighting : LightingKeys()) {
        for (const FormatPair& pair : FORMATS) {
            for (const auto& texGen : TexGenLists()) {
                if (n++ % 13) continue;
                std::vector<uint32_t> tokens, bindings;
                ASSERT_EQ(IGles3::IGlShaderGenVertex(Key(lighting, pair.gr, texGen), &tokens, &bindings), DDI_SHADER_GEN_OK);
                std::vector<const char*> names;
                std::vector<uint32_t> registers;
                for (size_t i = 0; i < bindings.size(); i += 2) {
                    names.push_back(DdiShaderConstKindName(bindings[i]));
                    registers.push_back(bindings[i + 1]);
                }
                GlTranslateParams params;
                params.bindingCount = uint32_t(names.size());
                params.bindingNames = names.data();
                params.bindingRegisters = registers.data();
                params.vertexFormat = pair.gr;
                GLuint shader = Shader(tokens, params);
                ASSERT_NE(shader, 0u) << std::hex << lighting << " " << pair.gr << " " << texGen.size();
                glDeleteShader(shader);
                ++compiled;
            }
        }
    }
    EXPECT_GT(compiled, 400u);
}

}  // namespace
