// Render and sampler states mapped onto GL, through Mesa on EGL's surfaceless platform.
#include "Engine/Gr/Gles3/GlShaderState.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Engine/Gr/Gles3/GlInternal.h"
#include "Gles3/HeadlessGl.h"

using namespace IGles3;

namespace {

class ShaderStateGl : public HeadlessGl {
protected:
    void SetUp() override {
        HeadlessGl::SetUp();
        if (HasFatalFailure())
            return;
        m_gl.maxAnisotropy = 1.0f;
        IGlShaderResetStates(&m_gl);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    void TearDown() override {
        if (m_context != EGL_NO_CONTEXT)
            IGlShaderDestroyStates(&m_gl);
        HeadlessGl::TearDown();
    }

    // A render-state block of (state, value) pairs, states ascending.
    void Render(const std::vector<std::pair<uint32_t, uint32_t>>& states) {
        std::vector<uint32_t> block = {0, 0};
        for (const auto& [state, value] : states) block[state >> 5] |= 1u << (state & 31);
        for (const auto& [state, value] : states) block.push_back(value);
        IGlShaderApplyRenderStates(&m_gl, static_cast<uint32_t>(block.size()), block.data());
    }
    void Sampler(uint32_t sampler, const std::vector<std::pair<uint32_t, uint32_t>>& states) {
        std::vector<uint32_t> block = {0};
        for (const auto& [state, value] : states) block[0] |= 1u << state;
        for (const auto& [state, value] : states) block.push_back(value);
        IGlShaderApplySamplerStates(&m_gl, sampler, static_cast<uint32_t>(block.size()), block.data());
    }
    GLint SamplerParameter(uint32_t sampler, GLenum name) {
        GLint value = 0;
        glGetSamplerParameteriv(m_gl.samplers[sampler], name, &value);
        return value;
    }
    float Discard(uint32_t i) const { return m_gl.fragmentState[GL_FRAG_DISCARD + i]; }

    GlContext m_gl{};
};

struct MapCase {
    uint32_t state;  // render state
    GLenum query;    // what GL reports it as
    uint32_t value;
    GLint want;
};

// Device values onto GL: each blend factor, stencil operation and comparison, and the
// replacement of a value GL has no form for.
const MapCase MAP_CASES[] = {
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 1, GL_ZERO},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 3, GL_SRC_COLOR},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 4, GL_ONE_MINUS_SRC_COLOR},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 7, GL_DST_ALPHA},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 8, GL_ONE_MINUS_DST_ALPHA},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 9, GL_DST_COLOR},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 10, GL_ONE_MINUS_DST_COLOR},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 11, GL_SRC_ALPHA_SATURATE},
    {GL_RS_SRCBLEND, GL_BLEND_SRC_RGB, 12, GL_ONE},  // unknown: one
    {GL_RS_DESTBLEND, GL_BLEND_DST_RGB, 5, GL_SRC_ALPHA},
    {GL_RS_DESTBLEND, GL_BLEND_DST_RGB, 6, GL_ONE_MINUS_SRC_ALPHA},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 2, GL_ZERO},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 3, GL_REPLACE},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 4, GL_INCR},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 5, GL_DECR},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 6, GL_INVERT},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 7, GL_INCR_WRAP},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 8, GL_DECR_WRAP},
    {GL_RS_STENCILPASS, GL_STENCIL_PASS_DEPTH_PASS, 9, GL_KEEP},  // unknown: keep
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 1, GL_NEVER},
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 2, GL_LESS},
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 3, GL_EQUAL},
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 4, GL_LEQUAL},
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 5, GL_GREATER},
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 6, GL_NOTEQUAL},
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 7, GL_GEQUAL},
    {GL_RS_STENCILFUNC, GL_STENCIL_FUNC, 0, GL_ALWAYS},  // unknown: always
};

TEST_F(ShaderStateGl, RenderStateValuesMapOntoGl) {
    for (const MapCase& c : MAP_CASES) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " value " << c.value);
        IGlShaderSetRenderState(&m_gl, c.state, c.value);
        GLint value = 0;
        glGetIntegerv(c.query, &value);
        EXPECT_EQ(value, c.want);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderStateGl, TheFragmentBlockIsUploadedOnlyWhenItChanges) {
    // A marker in the buffer shows whether the block was sent again.
    auto uploadedFirst = [&] {
        float first = 0;
        glBindBuffer(GL_UNIFORM_BUFFER, m_gl.fragmentStateBuffer);
        void* mapped = glMapBufferRange(GL_UNIFORM_BUFFER, 0, sizeof(first), GL_MAP_READ_BIT);
        EXPECT_NE(mapped, nullptr);
        if (mapped)
            memcpy(&first, mapped, sizeof(first));
        glUnmapBuffer(GL_UNIFORM_BUFFER);
        return first;
    };
    auto mark = [&] {
        const float marker = 42.0f;
        glBindBuffer(GL_UNIFORM_BUFFER, m_gl.fragmentStateBuffer);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(marker), &marker);
    };
    mark();
    Render({{GL_RS_CULLMODE, 1}, {GL_RS_ALPHABLENDENABLE, 1}});  // nothing of the block
    Sampler(2, {{GL_SAMP_MAGFILTER, 2}});
    IGlShaderSetRenderState(&m_gl, GL_RS_FOGCOLOR, 0xFF102030);  // fog is off: no change
    EXPECT_EQ(uploadedFirst(), 42.0f);
    Sampler(3, {{GL_SAMP_MIPMAPLODBIAS, 0xBF000000}});  // -0.5 on sampler 3
    EXPECT_EQ(m_gl.fragmentState[GL_FRAG_SAMPLER_BIASES + 3], -0.5f);
    EXPECT_EQ(uploadedFirst(), 1.0f) << "the texture factor's red, sent with the bias";
    mark();
    Sampler(3, {{GL_SAMP_MIPMAPLODBIAS, 0xBF000000}});
    Render({{GL_RS_ALPHATESTENABLE, 1}, {GL_RS_ALPHAFUNC, 8}});  // always: still no test
    EXPECT_EQ(uploadedFirst(), 42.0f);
    Render({{GL_RS_ALPHATESTENABLE, 1}, {GL_RS_ALPHAREF, 0x80}, {GL_RS_ALPHAFUNC, 7}});
    EXPECT_EQ(uploadedFirst(), 1.0f);
}

// Every comparison keeps its own sense: the function itself reaches the shaders.
TEST_F(ShaderStateGl, AlphaTestCarriesItsFunction) {
    struct Case {
        uint32_t enable, reference, function;
        float x, y;
    };
    const Case cases[] = {
        {1, 0x7F, 4, 4.0f, 127.0f / 255},  // less or equal stays less or equal
        {1, 0x40, 7, 7.0f, 64.0f / 255},
        {1, 0x40, 2, 2.0f, 64.0f / 255},
        {1, 0x40, 1, 1.0f, 64.0f / 255},   // never: every fragment goes
        {1, 0x40, 8, 0.0f, -1.0f},         // always: no test
        {0, 0x40, 4, 0.0f, -1.0f},         // off
        {1, 0x40, 9, 7.0f, 64.0f / 255},   // no such function: greater or equal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function * 100 + c.enable);
        Render({{GL_RS_ALPHATESTENABLE, c.enable}, {GL_RS_ALPHAREF, c.reference}, {GL_RS_ALPHAFUNC, c.function}});
        EXPECT_FLOAT_EQ(Discard(0), c.x);
        EXPECT_FLOAT_EQ(Discard(1), c.y);
    }
    // Dropped by the next block: the test is off again.
    Render({});
    EXPECT_EQ(Discard(0), 0.0f);
    // One state at a time reads its partners as they stand.
    IGlShaderSetRenderState(&m_gl, GL_RS_ALPHAFUNC, 5);
    EXPECT_EQ(Discard(0), 0.0f);
    IGlShaderSetRenderState(&m_gl, GL_RS_ALPHATESTENABLE, 1);
    EXPECT_EQ(Discard(0), 5.0f);
    EXPECT_EQ(Discard(1), 0.0f);
}

TEST_F(ShaderStateGl, AddressModesAlwaysReachGlAsAValidMode) {
    struct Case {
        uint32_t mode;
        GLint want;
    };
    for (const Case c : {Case{1, GL_REPEAT}, Case{2, GL_MIRRORED_REPEAT}, Case{3, GL_CLAMP_TO_EDGE},
             Case{4, GL_REPEAT}, Case{5, GL_REPEAT}, Case{0, GL_REPEAT}, Case{0xFFFFFFFF, GL_REPEAT}}) {
        SCOPED_TRACE(c.mode);
        // Start from clamp so a refused value would show as the old mode.
        Sampler(2, {{GL_SAMP_ADDRESSU, 3}, {GL_SAMP_ADDRESSV, 3}});
        Sampler(2, {{GL_SAMP_ADDRESSU, c.mode}, {GL_SAMP_ADDRESSV, c.mode}});
        EXPECT_EQ(SamplerParameter(2, GL_TEXTURE_WRAP_S), c.want);
        EXPECT_EQ(SamplerParameter(2, GL_TEXTURE_WRAP_T), c.want);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
}

TEST_F(ShaderStateGl, SamplerBlocksSetFiltersAndFallBackToDefaults) {
    Sampler(1, {{GL_SAMP_MAGFILTER, 2}, {GL_SAMP_MINFILTER, 3}, {GL_SAMP_MIPFILTER, 2}, {GL_SAMP_MIPMAPLODBIAS, 0x3F000000}});
    EXPECT_EQ(SamplerParameter(1, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(SamplerParameter(1, GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
    EXPECT_EQ(m_gl.fragmentState[GL_FRAG_SAMPLER_BIASES + 1], 0.5f);
    // The next block holds only a mip filter: the others go back to point and no bias.
    Sampler(1, {{GL_SAMP_MIPFILTER, 1}});
    EXPECT_EQ(SamplerParameter(1, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
    EXPECT_EQ(SamplerParameter(1, GL_TEXTURE_MIN_FILTER), GL_NEAREST_MIPMAP_NEAREST);
    EXPECT_EQ(m_gl.fragmentState[GL_FRAG_SAMPLER_BIASES + 1], 0.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderStateGl, RenderBlocksMapAndRestore) {
    Render({{GL_RS_SRCBLEND, 5}, {GL_RS_DESTBLEND, 6}, {GL_RS_CULLMODE, 1}, {GL_RS_ALPHABLENDENABLE, 1}});
    GLint value = 0;
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST_RGB, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    // Clockwise culling culls back faces; the states the last block set go back.
    Render({{GL_RS_CULLMODE, 2}});
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_BLEND_SRC_RGB, &value);
    EXPECT_EQ(value, GL_ONE);
    Render({});
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_FRONT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderStateGl, BlocksFromFilesCannotStopTheBackEnd) {
    // States without a GL form (depth enable 7, lighting 137 does not fit: 59) are left out.
    Render({{7, 1}, {GL_RS_CULLMODE, 1}, {59, 3}});
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    Sampler(0, {{4, 1}, {9, 2}, {31, 5}});
    // A block whose masks ask for more values than it holds changes nothing.
    const uint32_t shortBlock[] = {1u << GL_RS_CULLMODE | 1u << GL_RS_ALPHABLENDENABLE, 0, 3};
    IGlShaderApplyRenderStates(&m_gl, 3, shortBlock);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    const uint32_t noMask[] = {0};
    IGlShaderApplyRenderStates(&m_gl, 1, noMask);
    IGlShaderApplySamplerStates(&m_gl, 0, 0, noMask);
    IGlShaderApplySamplerStates(&m_gl, 7, 1, noMask);  // past the cached samplers
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderStateGl, FogAndTextureFactorBelongToTheDraw) {
    IGlShaderSetRenderState(&m_gl, GL_RS_FOGCOLOR, 0xFF336699);
    EXPECT_EQ(m_gl.fragmentState[GL_FRAG_FOG_COLOR], -1.0f);  // fog is off
    IGlShaderSetRenderState(&m_gl, GL_RS_FOGENABLE, 1);
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_FOG_COLOR + 0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_FOG_COLOR + 2], 0x99 / 255.0f);
    IGlShaderSetRenderState(&m_gl, GL_RS_TEXTUREFACTOR, 0x80FF0000);
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_TEXTURE_FACTOR + 0], 1.0f);
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_TEXTURE_FACTOR + 3], 0x80 / 255.0f);
    // A block that does not name them leaves them.
    Render({{GL_RS_CULLMODE, 1}});
    Render({});
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_FOG_COLOR + 0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(m_gl.fragmentState[GL_FRAG_TEXTURE_FACTOR + 3], 0x80 / 255.0f);
    // The uniform buffer holds the image.
    float uploaded[GL_FRAG_FLOATS] = {};
    glBindBuffer(GL_UNIFORM_BUFFER, m_gl.fragmentStateBuffer);
    void* mapped = glMapBufferRange(GL_UNIFORM_BUFFER, 0, sizeof(uploaded), GL_MAP_READ_BIT);
    ASSERT_NE(mapped, nullptr);
    memcpy(uploaded, mapped, sizeof(uploaded));
    glUnmapBuffer(GL_UNIFORM_BUFFER);
    EXPECT_EQ(memcmp(uploaded, m_gl.fragmentState, sizeof(uploaded)), 0);
}

}  // namespace
