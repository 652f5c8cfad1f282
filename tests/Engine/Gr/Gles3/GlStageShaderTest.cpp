// The GL stage shader over a scripted planner and a fake shader cache: the pass records it
// builds, the retry with fewer stages, and a pass applied in Mesa whose texture-stage blocks
// key (and generate) the fragment shader.
#include "Engine/Gr/Gles3/GlStageShader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Gr/Ddi/GrStageDef.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShaderBinary.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Engine/Gr/Gles3/GlStage.h"
#include "Gles3/HeadlessGl.h"
#include "support/fakes/FakeGlShaderCache.h"

DdiQueryTable IGles3::g_query;

using namespace IGles3;

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;

// The planner's answers: per pass, the definitions it gives when offered at least that many
// (a shorter list when offered fewer), its flags and layer mask.
struct PlannedPass {
    std::vector<GrStageDef> defs;         // when offered defs.size() or more
    std::vector<GrStageDef> fewer;        // otherwise, when not empty
    uint32_t flags = 0, layerMask = 0;
};
std::vector<PlannedPass> s_plan;
std::vector<uint32_t> s_offers;

GrStageDef Stage(uint32_t argBits, uint32_t colorOp, uint32_t alphaOp, uint32_t flags = 0, int32_t layer = 0,
    int32_t texArray = 0) {
    return {argBits, colorOp, alphaOp, flags, layer, texArray, -1, 0, 0};
}
GrStageDef Close(uint32_t blendOp, uint32_t flags = 0) { return {0, blendOp, 24, flags, -1, -1, -1, -1, -1}; }

uint32_t GetPass(uint32_t, uint32_t pass, uint32_t* stageCounts, GrStageDef* stages, uint32_t* traits,
    uint32_t* rtMask, uint32_t* isLast) {
    s_offers.push_back(stageCounts[pass]);
    if (pass >= s_plan.size())
        return 0;
    const PlannedPass& p = s_plan[pass];
    const std::vector<GrStageDef>& defs =
        stageCounts[pass] >= p.defs.size() || p.fewer.empty() ? p.defs : p.fewer;
    if (defs.size() > stageCounts[pass])
        return 0;
    for (size_t i = 0; i < defs.size(); ++i) stages[i] = defs[i];
    stageCounts[pass] = static_cast<uint32_t>(defs.size());
    *traits = p.flags;
    *rtMask = p.layerMask;
    *isLast = pass + 1 == s_plan.size();
    return 1;
}
uint32_t GetMetric(uint32_t, uint32_t, uint32_t* value) {
    *value = 0;
    return 1;
}
void SetPending(uint32_t, uint32_t, uint32_t) {}

class GlStageShader : public HeadlessGl {
protected:
    void SetUp() override {
        HeadlessGl::SetUp();
        FakeGlShaderCacheReset();
        s_plan.clear();
        s_offers.clear();
        g_query = {};
        g_query.DdiShaderGetPass = GetPass;
        g_query.DdiDeviceGetMetric = GetMetric;
        g_query.DdiIdSetPending = SetPending;
        m_gl.maxAnisotropy = 1.0f;
    }
    void TearDown() override {
        if (m_shader)
            IGlShaderStageDestroy(m_shader);
        if (m_context != EGL_NO_CONTEXT)
            IGlShaderDestroyStates(&m_gl);
        HeadlessGl::TearDown();
    }
    std::vector<uint32_t> Words(uint32_t pass) {
        uint32_t count = 0;
        const uint32_t* words = IGlShaderStagePassWords(m_shader, pass, &count);
        return std::vector<uint32_t>(words, words + count);
    }

    GlContext m_gl{};
    CGlShaderStage* m_shader = nullptr;
};

TEST_F(GlStageShader, OneStagePassRecord) {
    // Modulate (13): texture times diffuse; the pass's blend op 0, counter-clockwise culling.
    s_plan = {{{Stage(0x1 | 0x2 | 0x400, 13, 0), Close(0)}, {}, 0x4, 0}};
    m_shader = IGlShaderStageCreate(&m_gl, 3);
    ASSERT_TRUE(IGlShaderStageIsValid(m_shader));
    EXPECT_EQ(s_offers, std::vector<uint32_t>{7});  // whatever the device
    const std::vector<uint32_t> want = {
        0, 0, 0,                    // blend op, pass flags, vertex-shader flags
        0, NONE, 0, NONE, NONE, NONE,  // texture-coordinate words, layers, transforms
        0x8, 0,                     // stage 0: only its second colour argument (diffuse) differs
        0xE0, 2, 2, 1,              // magnifying and minifying linear, mip point
        0, 0,                       // the closing definition's empty blocks
        0, 1u << 23, 3,             // stencil replace; culling and blending at their defaults
    };
    EXPECT_EQ(Words(0), want);
    IGlShaderStageDestroy(m_shader);

    // Neither culling flag: culling off.
    s_plan[0].flags = 0;
    m_shader = IGlShaderStageCreate(&m_gl, 3);
    const std::vector<uint32_t> w = Words(0);
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(w.end() - 4, w.end()), (std::vector<uint32_t>{1u << 22, 1u << 23, 1, 3}));
}

TEST_F(GlStageShader, BumpMappingStagesBuildAndHalfTexelIsMarked) {
    s_plan = {{{Stage(0x3, 0, 0), Stage(0x3, 23, 0, 0, 1, 1), Stage(0x3, 13, 0, 0, 2, 0), Close(0)}, {},
        0x80000000u, 0}};
    m_shader = IGlShaderStageCreate(&m_gl, 3);
    ASSERT_TRUE(IGlShaderStageIsValid(m_shader));
    EXPECT_EQ(s_offers.size(), 1u);  // built with every stage on the first offer
    uint32_t program = 0, samplers = 0;
    IGlShaderStageGetProgramInfo(m_shader, 0, &program, &samplers);
    EXPECT_EQ(program, NONE);
    EXPECT_EQ(samplers, 4u);
    EXPECT_EQ(Words(0)[1] & GL_STAGE_PASS_HALF_TEXEL, GL_STAGE_PASS_HALF_TEXEL);
}

TEST_F(GlStageShader, AStageGlCannotExpressIsPlannedAgainWithFewer) {
    // Op 1 has no stage form; offered fewer, the planner leaves that stage out.
    s_plan = {{{Stage(0x3, 0, 0), Stage(0x3, 1, 0), Close(0)}, {Stage(0x3, 0, 0), Close(0)}, 0, 0}};
    m_shader = IGlShaderStageCreate(&m_gl, 3);
    ASSERT_TRUE(IGlShaderStageIsValid(m_shader));
    EXPECT_EQ(s_offers, (std::vector<uint32_t>{7, 2}));
    uint32_t program = 0, samplers = 0;
    IGlShaderStageGetProgramInfo(m_shader, 0, &program, &samplers);
    EXPECT_EQ(samplers, 2u);
    IGlShaderStageDestroy(m_shader);

    // A planner that cannot plan leaves the shader without passes.
    s_plan = {{{Stage(0x3, 1, 0), Close(0)}, {}, 0, 0}};
    m_shader = IGlShaderStageCreate(&m_gl, 4);
    EXPECT_FALSE(IGlShaderStageIsValid(m_shader));
    EXPECT_EQ(IGlShaderStageGetPassCount(m_shader), 0u);
    GlShaderPassInfo info{};
    EXPECT_EQ(IGlShaderStageApplyPass(m_shader, 0, &info), 0u);
}

TEST_F(GlStageShader, BlendOpTwoTestsAlphaBelowItsReference) {
    // The alpha-reference flag raises the reference: less or equal 255 - 0xC0.
    IGlShaderResetStates(&m_gl);
    s_plan = {{{Stage(0x3, 0, 0, 0x40000), Close(2)}, {}, 0, 0}};
    m_shader = IGlShaderStageCreate(&m_gl, 3);
    ASSERT_TRUE(IGlShaderStageIsValid(m_shader));
    GlShaderPassInfo info{};
    ASSERT_EQ(IGlShaderStageApplyPass(m_shader, 0, &info), 1u);
    EXPECT_EQ(IGlShaderGetRenderState(&m_gl, GL_RS_ALPHAFUNC), 4u);
    EXPECT_EQ(IGlShaderGetRenderState(&m_gl, GL_RS_ALPHAREF), 0x3Fu);
    EXPECT_EQ(m_gl.fragmentState[GL_FRAG_DISCARD], 4.0f);
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_DISCARD + 1], 0x3F / 255.0f);
}

TEST_F(GlStageShader, ApplyingAPassKeysItsFragmentShader) {
    IGlShaderResetStates(&m_gl);
    m_gl.fogOn = 1;
    IGlShaderSetRenderState(&m_gl, GL_RS_FOGENABLE, 1);
    // Stage 0 samples flipped layer 1 through projected generated coordinates; stage 1 clamps.
    s_plan = {{{Stage(0x1 | 0x2 | 0x400, 13, 0, 0x1000 | 0x1000000 | 0x40, 1, -1),
                   Stage(0x3, 13, 0, 0x80 | 0x100, 2, 0), Close(14)},
        {}, 0, 1u << 1}};
    m_shader = IGlShaderStageCreate(&m_gl, 3);
    ASSERT_TRUE(IGlShaderStageIsValid(m_shader));
    GlShaderPassInfo info{};
    ASSERT_EQ(IGlShaderStageApplyPass(m_shader, 0, &info), 1u);
    EXPECT_EQ(info.stageCount, 2u);
    EXPECT_EQ(info.texcoordWords[0], 0x2Cu + 0x100 + 0x200);
    EXPECT_EQ(m_gl.currentFragmentShader, FAKE_GL_STAGE_FRAGMENT);
    ASSERT_EQ(g_fakeGlCacheState.stageRequests.size(), 1u);
    const auto& request = g_fakeGlCacheState.stageRequests[0];
    EXPECT_EQ(request.flipMask, 0x1u);
    EXPECT_EQ(request.projectionMask, 0x1u);
    EXPECT_EQ(request.vertexFlags, GL_STAGE_VS_DIFFUSE);
    // The key's words are the generator's input: they make a cascade it can write.
    std::string text;
    ASSERT_EQ(IGlGenTssFragmentText({request.flipMask, request.projectionMask, request.vertexFlags, request.passFlags},
                  static_cast<uint32_t>(request.words.size()), request.words.data(), &text),
        1u);
    EXPECT_NE(text.find("    s0.rgb = (s0.rgb) * (v_output0.rgb);\n"), std::string::npos);
    EXPECT_NE(text.find("    s1.rgb = (s1.rgb) * (s0.rgb);\n"), std::string::npos);
    EXPECT_NE(text.find("vec2(v_texcoord0.x, v_texcoord0.w - v_texcoord0.y) / v_texcoord0.w"), std::string::npos);
    // The clamp reached sampler 1; blend op 14 brings its own fog colour.
    GLint wrap = 0;
    glGetSamplerParameteriv(m_gl.samplers[1], GL_TEXTURE_WRAP_T, &wrap);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(IGlShaderGetRenderState(&m_gl, GL_RS_FOGCOLOR), 0xFF7F7F7Fu);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
