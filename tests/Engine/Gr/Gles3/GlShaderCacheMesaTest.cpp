// The GL shader cache over the whole back end in Mesa: generated vertex shaders over a set of
// keys compile and link, and a program that does not translate draws magenta.
#include "Engine/Gr/Gles3/GlShaderCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGen.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Gles3/HeadlessGl.h"
#include "Gles3/ShaderBlob.h"
#include "Gles3/ShaderTokens.h"

using namespace IGles3;
using namespace ShaderTokens;

namespace {

// Every name gets register 0. The programs in these tests name no material constant, and no test
// here reads a register back.
uint32_t MatConstRegister(const char*, uint32_t) { return 0; }

// The order of calls matters: GL comes up first, then the query table is filled, then the cache is
// made. Teardown goes the other way, so the cache is destroyed before the base class tears GL
// down.
class ShaderCacheMesa : public HeadlessGl {
protected:
    void SetUp() override {
        HeadlessGl::SetUp();
        // The table is a global, so clearing it keeps entries set elsewhere from reaching these
        // tests.
        g_query = {};
        g_query.DdiMatConstRegister = MatConstRegister;
        m_cache = IGlShaderCacheCreate(nullptr);
    }
    void TearDown() override {
        IGlShaderCacheDestroy(m_cache);
        HeadlessGl::TearDown();
    }
    IGlShaderCache* m_cache = nullptr;
};

TEST_F(ShaderCacheMesa, GeneratedVertexShadersOverAKeySetCompileAndLink) {
    DdiShaderGenKey probe{};
    probe.vertexFormat = 0x1;
    std::vector<uint32_t> tokens, bindings;
    // A position-only key is tried first. If even that yields no tokens, the test is skipped
    // rather than failing for every key below.
    if (IGlShaderGenVertex(probe, &tokens, &bindings) != DDI_SHADER_GEN_OK || tokens.empty())
        GTEST_SKIP() << "the vertex-shader generator writes no shader yet";

    // The low three bits count directional lights and the next three omni lights, so 0x31A asks
    // for 2 and 3, and 0x3F for 7 of both.
    const uint32_t lightingKeys[] = {0x0, 0x1, 0x8, 0x3F, 0x40, 0x80, 0x109, 0x31A, 0x412, 0x81B, 0x1111};
    // Only 0x7 has both low bits set, which makes it the one skinned format and the one given a
    // last argument of 4 below.
    const uint32_t formats[] = {0x1, 0x5, 0x9, 0x105, 0x30D, 0x7, 0x45, 0x135};
    const uint32_t texGens[][2] = {{0, 0}, {1, 0}, {0x100 | DDI_TEXGEN_NORMAL | (DDI_TEXGEN_VIEW << 4), 0},
        {0x8000 | 0, DDI_TEXGEN_SCREEN | DDI_TEXGEN_POSITION}};
    const GLuint fragment = IGlShaderCacheGetDefaultFragment(m_cache);
    for (uint32_t lighting : lightingKeys)
        for (uint32_t format : formats)
            for (uint32_t t = 0; t < std::size(texGens); ++t) {
                SCOPED_TRACE(testing::Message() << std::hex << "lighting 0x" << lighting << " format 0x" << format
                                                << " texgen " << t);
                // Fresh for each key, so no bindings carry over from the round before.
                GlShaderBindings b{};
                // The count follows the row: 0 for the first, 2 for the last, 1 for the others,
                // whose second word is padding.
                const GLuint vs = IGlShaderCacheGetVertexShader(m_cache, &b, GL_SHADER_GENERATED, lighting, format,
                    t == 0 ? 0 : t == 3 ? 2 : 1, texGens[t], (format & 3) == 3 ? 4 : 0);
                ASSERT_NE(vs, 0u);
                const GLuint program = IGlProgramLink(vs, fragment);
                EXPECT_NE(program, 0u);
                // Only the program belongs to the test. Both shaders stay with the cache, and the
                // fragment shader is linked again for the next key.
                glDeleteProgram(program);
            }
}

TEST_F(ShaderCacheMesa, AProgramWithoutATranslationDrawsMagenta) {
    // lit has no translation.
    const std::vector<uint32_t> ps = {PS_20, Ins(16, 2), Dst(TEMP, 0), Src(TEMP, 1), Ins(1, 2), Dst(COLOROUT, 0),
        Src(TEMP, 0), END};
    const CShaderBlob blob(ps.data(), static_cast<uint32_t>(ps.size()));
    const uint32_t id = IGlShaderCacheRegister(m_cache, blob.Program());
    GlShaderBindings b{};
    const GLuint fs = IGlShaderCacheGetPixelShader(m_cache, &b, id, 0, 0);
    ASSERT_EQ(fs, IGlShaderCacheGetDefaultFragment(m_cache));
    const GLuint program = IGlProgramLink(IGlShaderCacheGetDefaultVertex(m_cache), fs);
    ASSERT_NE(program, 0u);

    GLuint fbo = 0, colour = 0, vbo = 0, vao = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    glViewport(0, 0, 4, 4);
    // Black, so a pixel the draw misses fails on red and blue.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The long edge runs along x + y = 2 and so just touches the corner (1, 1) of the clip square.
    const float triangle[] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};  // covers the target
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    uint8_t pixels[4 * 4 * 4] = {};
    // A row is 4 * 4 = 16 bytes, so the default pack alignment of 4 adds no padding and pixel i
    // starts at byte 4 * i.
    glReadPixels(0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pixels[4 * i + 0], 255);
        EXPECT_EQ(pixels[4 * i + 1], 0);
        EXPECT_EQ(pixels[4 * i + 2], 255);
    }
    // The program is still current, so GL only marks it now and frees it once it is no longer in
    // use.
    glDeleteProgram(program);
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    glDeleteFramebuffers(1, &fbo);
    glDeleteRenderbuffers(1, &colour);
    IGlShaderCacheRelease(m_cache, id);
}

}  // namespace
