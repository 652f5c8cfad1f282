// The GL binary shader object over a fake shader cache: technique choice on GL (no version
// check), refused programs passing their technique over, and a pass applied to GL in Mesa.
#include "Engine/Gr/Gles3/GlShaderBinary.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Ddi/ShaderChunkBuilder.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Gles3/HeadlessGl.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGlShaderCache.h"

DdiQueryTable IGles3::g_query;

using namespace IGles3;

namespace {

constexpr uint32_t PS_20 = 0xFFFF0200, PS_30 = 0xFFFF0300, VS_20 = 0xFFFE0200, END = 0x0000FFFF;

// What the query table answers.
std::vector<uint8_t> s_chunk;
uint32_t s_rtMask = 0;
std::vector<uint32_t> s_pending;

const uint8_t* GetBinary(uint32_t, uint32_t chunkId, uint32_t* traits, uint32_t* rtMask, uint32_t* transformCount,
    const int32_t** transforms) {
    EXPECT_EQ(chunkId, DDI_SHADER_CHUNK_TAG);
    *traits = 0;
    *rtMask = s_rtMask;
    *transformCount = 0;
    *transforms = nullptr;
    return s_chunk.empty() ? nullptr : s_chunk.data();
}
uint32_t GetMetric(uint32_t, uint32_t, uint32_t* value) {
    *value = 0;
    return 1;
}
void SetPending(uint32_t, uint32_t type, uint32_t id) {
    EXPECT_EQ(type, 7u);
    s_pending.push_back(id);
}

// Techniques "high" (a 3.0 pixel program with a vertex program), "medium" (two passes of a 2.0
// pixel program) and "low" (a 2.0 pixel program).
TestChunk ThreeTechniques() {
    TestChunk c;
    c.samplers = {{0, {0x40, 2}}, {2, {0x06, 3, 3}}};
    c.programs = {{{PS_20, END}, {}, {}}, {{PS_30, END}, {}, {}}, {{VS_20, END}, {}, {}}};
    TestPass high;
    high.pixel = 1;
    high.vertex = 2;
    high.stages = {0};
    TestPass medium;
    medium.pixel = 0;
    medium.stages = {0, 1};
    // Stage 1 samples layer 2; coordinate set 0 is projected.
    medium.texcoords = {0x100, 1};
    medium.transforms = {0xFFFFFFFF, 0xFFFFFFFF};
    medium.renderStates = {1u << 27, 0, 1};  // alpha blending on
    medium.passFlags = 0x100;                // grey fog
    TestPass low;
    low.pixel = 0;
    c.techniques = {{"high", 0x0300, 0x0200, {high}}, {"medium", 0x0200, 0x0200, {medium, medium}},
        {"low", 0x0200, 0x0200, {low}}};
    return c;
}

bool RefuseVersion(const DdiShaderProgram& program, uint32_t version) {
    return ByteLoadLe32(program.tokens) == version;
}

uint32_t HeldReferences() {
    uint32_t held = 0;
    for (const auto& [id, n] : g_fakeGlCacheState.references) held += n;
    return held;
}

class GlShaderBinary : public HeadlessGl {
protected:
    void SetUp() override {
        HeadlessGl::SetUp();
        FakeGlShaderCacheReset();
        s_chunk = ThreeTechniques().Build();
        s_rtMask = 0;
        s_pending.clear();
        g_query = {};
        g_query.DdiShaderGetBinary = GetBinary;
        g_query.DdiDeviceGetMetric = GetMetric;
        g_query.DdiIdSetPending = SetPending;
        m_gl.shaderQuality = 3;
        m_gl.maxAnisotropy = 1.0f;
    }
    void TearDown() override {
        if (m_shader)
            IGlShaderBinaryDestroy(m_shader);
        // Every registration the object made, it gave back.
        EXPECT_EQ(HeldReferences(), 0u);
        if (m_context != EGL_NO_CONTEXT)
            IGlShaderDestroyStates(&m_gl);
        HeadlessGl::TearDown();
    }
    CGlShaderBinary* Create(uint32_t id = 5) {
        m_shader = IGlShaderBinaryCreate(&m_gl, id);
        return m_shader;
    }

    GlContext m_gl{};
    CGlShaderBinary* m_shader = nullptr;
};

TEST_F(GlShaderBinary, QualityChoosesWithoutVersionCheck) {
    // "high" needs pixel shader 3.0: GL takes it all the same.
    Create();
    ASSERT_TRUE(IGlShaderBinaryIsValid(m_shader));
    EXPECT_EQ(IGlShaderBinaryGetTechnique(m_shader), 0u);
    EXPECT_EQ(IGlShaderBinaryGetPassCount(m_shader), 1u);
    EXPECT_EQ(s_pending, std::vector<uint32_t>{5});
    uint32_t vertex = 0, flags = 0, count = 0, pixel = 0, stages = 0;
    const uint32_t* words = nullptr;
    IGlShaderBinaryGetVertexShaderKey(m_shader, 0, &vertex, &flags, &count, &words);
    IGlShaderBinaryGetProgramInfo(m_shader, 0, &pixel, &stages);
    EXPECT_NE(vertex, DDI_SHADER_NO_PROGRAM);
    EXPECT_NE(vertex, pixel);
    EXPECT_EQ(stages, 1u);
    IGlShaderBinaryDestroy(m_shader);
    m_shader = nullptr;

    m_gl.shaderQuality = 2;
    Create();
    EXPECT_EQ(IGlShaderBinaryGetTechnique(m_shader), 1u);
    EXPECT_EQ(IGlShaderBinaryGetPassCount(m_shader), 2u);
    IGlShaderBinaryDestroy(m_shader);
    m_shader = nullptr;

    m_gl.shaderQuality = 0;  // no technique wanted: the stage shader draws
    Create();
    EXPECT_FALSE(IGlShaderBinaryIsValid(m_shader));
    EXPECT_EQ(IGlShaderBinaryGetPassCount(m_shader), 0u);
}

TEST_F(GlShaderBinary, ARefusedProgramPassesItsTechniqueOver) {
    g_fakeGlCache.refuse = [](const DdiShaderProgram& p) { return RefuseVersion(p, PS_30); };
    CLogCapture log;
    Create();
    ASSERT_TRUE(IGlShaderBinaryIsValid(m_shader));
    EXPECT_EQ(IGlShaderBinaryGetTechnique(m_shader), 1u);  // "medium", the next the quality allows
    EXPECT_EQ(IGlShaderBinaryGetPassCount(m_shader), 2u);
    bool logged = false;
    for (const std::string& line : log.Lines()) logged |= line.find("refused") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(GlShaderBinary, EveryTechniqueRefusedLeavesTheStageShader) {
    g_fakeGlCache.refuse = [](const DdiShaderProgram&) { return true; };
    Create();
    EXPECT_FALSE(IGlShaderBinaryIsValid(m_shader));
    EXPECT_EQ(IGlShaderBinaryGetPassCount(m_shader), 0u);
    EXPECT_TRUE(s_pending.empty());
    EXPECT_EQ(g_fakeGlCacheState.registrations, 4u);  // high's two programs, medium's first pass, low's
}

TEST_F(GlShaderBinary, ChunksThatCannotDrawAreInvalidNotFatal) {
    CLogCapture log;
    // A pixel slot that names the vertex program.
    TestChunk swapped = ThreeTechniques();
    swapped.techniques = {{"high", 0x0200, 0x0200, {swapped.techniques[2].passes}}};
    swapped.techniques[0].passes[0].pixel = 2;
    s_chunk = swapped.Build();
    Create();
    EXPECT_FALSE(IGlShaderBinaryIsValid(m_shader));
    IGlShaderBinaryDestroy(m_shader);
    m_shader = nullptr;
    // A technique table past the chunk's end.
    s_chunk = ThreeTechniques().Build();
    ByteStoreLe32(&s_chunk[28], 0x7FFFFF00);
    log.Take();
    Create(9);
    EXPECT_FALSE(IGlShaderBinaryIsValid(m_shader));
    const std::vector<std::string> lines = log.Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("Invalid shader data for 9."), std::string::npos);
    IGlShaderBinaryDestroy(m_shader);
    m_shader = nullptr;
    // No chunk at all.
    s_chunk.clear();
    Create();
    EXPECT_FALSE(IGlShaderBinaryIsValid(m_shader));
}

TEST_F(GlShaderBinary, ApplyingAPassSetsItsStatesAndFragmentShader) {
    IGlShaderResetStates(&m_gl);
    m_gl.shaderQuality = 2;
    m_gl.fogOn = 1;
    s_rtMask = 1u << 2;  // layer 2 is stored upside down
    Create();
    ASSERT_EQ(IGlShaderBinaryGetTechnique(m_shader), 1u);
    IGlShaderSetRenderState(&m_gl, GL_RS_FOGENABLE, 1);
    g_fakeGlCacheState.pixelRequests.clear();

    GlShaderPassInfo info{};
    ASSERT_EQ(IGlShaderBinaryApplyPass(m_shader, 1, &info), 1u);
    // Stage 1 samples the flipped layer; coordinate set 0 is projected.
    ASSERT_EQ(g_fakeGlCacheState.pixelRequests.size(), 1u);
    EXPECT_EQ(g_fakeGlCacheState.pixelRequests[0].flipMask, 0x2u);
    EXPECT_EQ(g_fakeGlCacheState.pixelRequests[0].projectiveMask, 0x1u);
    EXPECT_EQ(m_gl.currentFragmentShader, FAKE_GL_FRAGMENT_BASE + g_fakeGlCacheState.pixelRequests[0].id);
    EXPECT_EQ(info.stageCount, 2u);
    EXPECT_EQ(info.layers[1], 2u);
    EXPECT_EQ(info.texcoordCount, 2u);
    EXPECT_EQ(info.texcoordWords[0], 0x100u);
    EXPECT_EQ(info.bindingCount, 1u);
    // Its render, cull and sampler states reached GL; the pass's grey fog replaced the device's.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    GLint wrap = 0;
    glGetSamplerParameteriv(m_gl.samplers[1], GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_FOG_COLOR], 0x7F / 255.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    EXPECT_EQ(IGlShaderBinaryApplyPass(m_shader, 2, &info), 0u);
}

}  // namespace
