// Stage shaders over a scripted planner: the blocks a stage and a pass turn into, the op
// table's blend, alpha-test and fog columns, the retry with one stage less, applying a pass.
#include "Engine/Gr/Dx9/Dx9ShaderStage.h"

#include <gtest/gtest.h>

#include "Dx9/Dx9ShaderTestRig.h"
#include "Engine/Gr/Ddi/DdiBatch.h"

using namespace IDx9;
using namespace Dx9ShaderTestRig;
using Dx9ResourceTestRig::TakeCalls;

namespace {

using StageTest = ShaderTest;
using Words = std::vector<uint32_t>;

constexpr uint32_t ARG_A_TEXTURE = 0x1, ARG_A_ALPHA_TEXTURE = 0x2, ARG_B_DIFFUSE = 0x400;

Words PassWords(DxContext* context, uint32_t shaderId, uint32_t pass) {
    uint32_t count = 0;
    const uint32_t* words = IDxShaderStagePassWords(IDxShaderGet(context, shaderId), pass, &count);
    return words ? Words(words, words + count) : Words{};
}

// The blocks of a one-stage pass record: W0-W2, 2 texture-coordinate words, 2 layers and 2
// transform words come first.
struct OneStage {
    Words tss, sampler, render;
};
OneStage Split(const Words& w) {
    auto block = [&](size_t at, size_t masks) {
        size_t n = masks;
        for (size_t i = 0; i < masks; ++i) n += __builtin_popcount(w[at + i]);
        return Words(w.begin() + at, w.begin() + at + n);
    };
    OneStage s;
    size_t at = 3 + 3 * 2;
    s.tss = block(at, 1);
    at += s.tss.size();
    s.sampler = block(at, 1);
    at += s.sampler.size();
    at += 2;  // the closing definition's empty blocks
    s.render = block(at, 2);
    return s;
}

TEST_F(StageTest, AModulatedTextureKeepsOnlyStatesAwayFromTheirDefaults) {
    Front& f = TheFront();
    f.passes = {{{Stage(ARG_A_TEXTURE | ARG_A_ALPHA_TEXTURE | ARG_B_DIFFUSE, 13, 0), Closing(0)}, 0x4}};
    const OneStage s = Split(PassWords(m_context, 5, 0));
    // Modulate and argument 1 = texture are stage 0's defaults: only argument 2 = diffuse.
    EXPECT_EQ(s.tss, (Words{1u << DX_TSS_COLORARG2, 0}));
    // Linear magnification and minification, point mips.
    EXPECT_EQ(s.sampler, (Words{0xE0, 2, 2, 1}));
    // No blending, counter-clockwise culling is the default; stencil pass replace.
    EXPECT_EQ(s.render, (Words{0, 1u << (55 - 32), 3}));
    EXPECT_EQ(f.pending, (std::vector<uint32_t>{5}));

    f.passes[0].flags = 0;  // neither cull flag: no culling
    IDxShaderRelease(m_context, 5);
    EXPECT_EQ(Split(PassWords(m_context, 5, 0)).render, (Words{1u << DX_RS_CULLMODE, 1u << (55 - 32), 1, 3}));
}

TEST_F(StageTest, FilteringFollowsTheFlagsTheMetricAndTheCapabilities) {
    struct Case {
        uint32_t flags, metric, caps, trilinear;
        Words sampler;
    };
    const uint32_t BIAS_DOWN = 0xBF000000;  // -0.5f
    const Case cases[] = {
        {0x2000, 0, DX_CAP_ANISO_4 | DX_CAP_ANISO_16, 0, {0x4E0, 2, 3, 1, 16}},
        {0, 1, DX_CAP_ANISO_4 | DX_CAP_ANISO_8, 0, {0x4E0, 2, 3, 2, 8}},
        {0x2000, 0, 0, 0, {0xE0, 2, 2, 1}},  // no anisotropy on this device
        {0x10000, 1, 0, 1, {0xE0, 2, 2, 1}},  // no linear mips, whatever asks for them
        {0x8000 | 0x180, 0, 0, 1, {0x1E6, 3, 3, 2, 2, 2, BIAS_DOWN}},
    };
    uint32_t id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        TheFront().passes = {{{Stage(ARG_A_TEXTURE, 0, 0, c.flags), Closing(0)}, 0x4}};
        TheFront().filtering = c.metric;
        m_context->adapter.caps = c.caps;
        m_context->trilinear = c.trilinear;
        Words sampler = Split(PassWords(m_context, id++, 0)).sampler;
        EXPECT_EQ(sampler, c.sampler);
    }
}

TEST_F(StageTest, TheBlendOpGivesBlendFactorsAlphaTestAndFogColour) {
    struct Case {
        uint32_t op;
        uint32_t alphaRefFlag;
        Words render;  // without the stencil state
        uint32_t fog;  // 1: the device's
    };
    const Case cases[] = {
        {3, 0, {1u << 20 | 1u << 27, 0, 2, 1}, 0},  // add: one, one (source one is the default)
        {14, 0, {1u << 19 | 1u << 20 | 1u << 27, 0, 9, 3, 1}, 0xFF7F7F7F},
        {2, 0x40000, {1u << 15 | 1u << 24 | 1u << 25 | 1u << 27, 0, 1, 0x3F, 4, 1}, 1},
        {5, 0, {1u << 15 | 1u << 20 | 1u << 25 | 1u << 27, 0, 1, 5, 7, 1}, 0},
        {7, 0, {1u << 15 | 1u << 19 | 1u << 20 | 1u << 24 | 1u << 25 | 1u << 27, 0, 1, 5, 6, 1, 7, 1}, 1},
    };
    m_context->fogOn = 1;
    m_context->fogArgb = 0xFF102030;
    uint32_t id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        TheFront().passes = {{{Stage(ARG_A_TEXTURE, 0, 0, c.alphaRefFlag), Closing(c.op)}, 0x4}};
        Words render = Split(PassWords(m_context, id, 0)).render;
        render[1] = 0;     // the stencil state
        render.pop_back();
        EXPECT_EQ(render, c.render);
        DxShaderPassInfo info{};
        bool last = false;
        ASSERT_EQ(IDxShaderSelectPass(m_context, id, 0, &info, &last), 1u);
        EXPECT_TRUE(last);
        EXPECT_EQ(Device().renderStates[DX_RS_FOGCOLOR], c.fog == 1 ? 0xFF102030 : c.fog);
        ++id;
    }
}

TEST_F(StageTest, AStageTheAdapterCannotExpressIsPlannedAgainWithOneStageLess) {
    // Bump mapping at stage 1 on an adapter with compatibility flag 0x400.
    m_context->adapter.compatFlags = COMPAT_NO_INTZ_READ;
    TheFront().passes = {{{Stage(ARG_A_TEXTURE, 0, 0), Stage(ARG_A_TEXTURE, 23, 0, 0, 1), Closing(0)}, 0x4}};
    EXPECT_EQ(IDxShaderValidate(m_context, 1), 0u);
    EXPECT_EQ(TheFront().offers, (std::vector<uint32_t>{5, 2}));
    DxShaderPassInfo info{};
    bool last = false;
    ASSERT_EQ(IDxShaderSelectPass(m_context, 1, 0, &info, &last), 1u);
    EXPECT_EQ(info.stageCount, 1u);

    // Without the flag the bump stage is built; a two-stage adapter is offered three definitions.
    TheFront().offers.clear();
    m_context->adapter.compatFlags = 0;
    m_context->adapter.textureStages = 2;
    EXPECT_EQ(IDxShaderValidate(m_context, 2), 0u);
    EXPECT_EQ(TheFront().offers, (std::vector<uint32_t>{3}));
    ASSERT_EQ(IDxShaderSelectPass(m_context, 2, 0, &info, &last), 1u);
    EXPECT_EQ(info.stageCount, 2u);
}

TEST_F(StageTest, AShaderWhosePlanningEndsWithoutALastPassCannotDraw) {
    TheFront().passes = {{{Stage(ARG_A_TEXTURE, 0, 0), Closing(0)}, 0x4, false}, {{}, 0, true, true}};
    EXPECT_EQ(IDxShaderValidate(m_context, 3), DDI_RESULT_UNSUPPORTED);
    DxShaderPassInfo info{};
    bool last = false;
    EXPECT_EQ(IDxShaderSelectPass(m_context, 3, 0, &info, &last), 0u);
    // An operation with no stage form at stage 0 and nothing left to drop.
    TheFront().passes = {{{Stage(ARG_A_TEXTURE, 1, 0), Closing(0)}, 0x4}};
    EXPECT_EQ(IDxShaderValidate(m_context, 4), DDI_RESULT_UNSUPPORTED);
}

TEST_F(StageTest, ApplyingAPassSendsItsBlocksAndReportsWhatTheDrawNeeds) {
    // Two passes: a textured stage read through transform 2, then a later pass with a
    // generated source and the depth flags.
    TheFront().passes = {
        {{Stage(ARG_A_TEXTURE, 0, 0, 0, 3, 1, 2), Closing(0)}, 0x4, false},
        {{Stage(ARG_A_TEXTURE | ARG_B_DIFFUSE, 13, 16, 0x40, 4, -2), Closing(13)}, 0x4000020, true},
    };
    DxShaderPassInfo info{};
    bool last = true;
    ASSERT_EQ(IDxShaderSelectPass(m_context, 7, 0, &info, &last), 1u);
    EXPECT_FALSE(last);
    EXPECT_EQ(info.stageCount, 1u);
    EXPECT_EQ(info.layers[0], 3u);
    EXPECT_EQ(info.texcoordWords[0], 1u + 0x8000);
    EXPECT_EQ(info.transformWords[0], 2u);
    EXPECT_EQ(info.passFlags, DDI_PASS_TEXTURE_TRANSFORMS);
    uint32_t program = 0, flags = 0, count = 0;
    const uint32_t* words = nullptr;
    IDxShaderGet(m_context, 7)->GetVertexShaderKey(0, &program, &flags, &count, &words);
    EXPECT_EQ(program, 0xFFFFFFFFu);
    EXPECT_EQ(flags, 0u);
    TakeCalls("");

    ASSERT_EQ(IDxShaderSelectPass(m_context, 7, 1, &info, &last), 1u);
    EXPECT_TRUE(last);
    EXPECT_EQ(info.texcoordWords[0], 0x2Bu + 0x200);
    EXPECT_EQ(info.passFlags, DDI_PASS_DEPTH_LESSEQUAL | DDI_PASS_NO_COLOR);
    IDxShaderGet(m_context, 7)->GetVertexShaderKey(1, &program, &flags, &count, &words);
    EXPECT_EQ(flags, 1u);  // texture flag 0x40: the vertex shader supplies the colour
    const D9TestDeviceState s = Device();
    EXPECT_EQ(s.stageStates[0][DX_TSS_COLOROP], 4u);
    EXPECT_EQ(s.stageStates[0][DX_TSS_ALPHAOP], 3u);  // the incoming alpha passes on
    EXPECT_EQ(s.stageStates[1][DX_TSS_COLOROP], 1u);  // the closing stage ends the cascade
    EXPECT_EQ(s.renderStates[DX_RS_SRCBLEND], 9u);
}

using StageDeathTest = ShaderTest;

TEST_F(StageDeathTest, AnUnknownCoordinateSourceIsFatal) {
    TheFront().passes = {{{Stage(ARG_A_TEXTURE, 0, 0, 0, 0, -4), Closing(0)}, 0x4}};
    EXPECT_DEATH(IDxShaderValidate(m_context, 1), "No valid case for switch variable 'texArray'");
}

}  // namespace
