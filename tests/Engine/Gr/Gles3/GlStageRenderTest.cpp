// Stage fragment shaders through Mesa: they compile, the stage-shader table keeps one per key,
// and a rendered cascade over tiny textures matches a CPU model of the stage equations.
#include "Engine/Gr/Gles3/GlStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Gles3/HeadlessGl.h"
#include "Gles3/StageBlocks.h"

using namespace StageBlocks;
using IGles3::GlStageKey;

namespace {

using Color = std::array<float, 4>;

// --- The CPU model: the fixed-function cascade, one texel per pixel -------------------------

struct ModelStage {
    // One stage as the model and the generator both see it. The ops are the numbers ModelOp
    // switches on; an argument holds its source in the low four bits, with COMPLEMENT and
    // REPLICATE as flags above them.
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};

float Sat(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Argument `arg` of stage s for channel ch (0-2 colour, 3 alpha).
float ModelArg(uint32_t arg, uint32_t ch, const Color& diffuse, const Color& current, const Color& texel,
    const Color& factor) {
    // REPLICATE swaps the channel before the source is read, so all four channels get the source's
    // alpha.
    const uint32_t c = (arg & REPLICATE) ? 3 : ch;
    // An argument outside the four sources below keeps this 1, or becomes 0 when complemented.
    float v = 1.0f;
    switch (arg & 0xF) {
    case DIFFUSE: v = diffuse[c]; break;
    case CURRENT: v = current[c]; break;
    case TEXTURE: v = texel[c]; break;
    case TFACTOR: v = factor[c]; break;
    }
    // The complement comes after the replicate: with both flags, a texel alpha of 0.25 gives 0.75
    // in every channel.
    return (arg & COMPLEMENT) ? 1.0f - v : v;
}

// Works on one channel and returns the raw value, which may lie outside 0 to 1; Model saturates
// it. Ops 12, 13 and 16 are the same blend and differ only in whose alpha is the weight: diffuse,
// texel or the previous stage. aAlpha matters to op 18 alone.
float ModelOp(uint32_t op, float a, float b, float aAlpha, const Color& diffuse, const Color& current,
    const Color& texel) {
    switch (op) {
    case 2: return a;
    case 3: return b;
    case 4: return a * b;
    case 5: return 2 * a * b;
    case 6: return 4 * a * b;
    case 7: return a + b;
    case 8: return a + b - 0.5f;
    case 9: return 2 * (a + b - 0.5f);
    case 10: return a - b;
    case 11: return a + b * (1 - a);
    case 12: return a * diffuse[3] + b * (1 - diffuse[3]);
    case 13: return a * texel[3] + b * (1 - texel[3]);
    case 15: return a + b * (1 - texel[3]);
    case 16: return a * current[3] + b * (1 - current[3]);
    case 18: return a + aAlpha * b;
    }
    // Adds a non-fatal failure, since a function that returns a value cannot use the fatal macros.
    // The caller goes on with 0, so a new cascade with an op not listed above fails here by name.
    ADD_FAILURE() << "op " << op << " not modelled";
    return 0;
}

Color Model(const std::vector<ModelStage>& stages, const std::vector<Color>& texels, const Color& diffuse,
    const Color& factor) {
    // The diffuse colour seeds the cascade, so CURRENT in stage 0 means diffuse.
    Color current = diffuse;
    for (size_t s = 0; s < stages.size(); ++s) {
        const ModelStage& m = stages[s];
        // All four channels read the previous stage's result; current is replaced only when the
        // whole stage is done.
        Color out{};
        for (uint32_t ch = 0; ch < 4; ++ch) {
            const bool alpha = ch == 3;
            const uint32_t op = alpha ? m.alphaOp : m.colorOp;
            const uint32_t arg1 = alpha ? m.alphaArg1 : m.colorArg1;
            const uint32_t arg2 = alpha ? m.alphaArg2 : m.colorArg2;
            const float a = ModelArg(arg1, ch, diffuse, current, texels[s], factor);
            const float b = ModelArg(arg2, ch, diffuse, current, texels[s], factor);
            // The first argument read at alpha, whatever channel is being worked out, with its own
            // complement applied.
            const float aAlpha = ModelArg(arg1, 3, diffuse, current, texels[s], factor);
            // Saturating after each stage, not just at the end, changes results. In the cascade
            // that adds and then runs op 18, red of pixel 0 is 1.0 + 0.6, held to 1. The next
            // stage gives 0.125 + 0.627 * 1 = 0.753; carrying 1.6 forward would have given 1.
            out[ch] = Sat(ModelOp(op, a, b, aAlpha, diffuse, current, texels[s]));
        }
        current = out;
    }
    return current;
}

// --- Rendering ---------------------------------------------------------------------------------

constexpr int SIDE = 2;  // 2x2 target, 2x2 textures: pixel (x, y) samples texel (x, y)

// Feeds the inputs that the generated fragment shaders declare, matched by name at link time.
// Diffuse is a uniform, so it is constant over the quad and the model needs no interpolation. All
// three texture coordinates carry the same value, so each stage samples the texel under its own
// pixel.
const char VERTEX_TEXT[] =
    "#version 300 es\n"
    "layout(location = 0) in vec2 a_position;\n"
    "layout(location = 1) in vec4 a_texcoord;\n"
    "uniform vec4 u_diffuse;\n"
    "out vec4 v_fog;\nout vec4 v_output0;\nout vec4 v_texcoord0;\nout vec4 v_texcoord1;\nout vec4 v_texcoord2;\n"
    "void main() {\n"
    "    gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "    v_output0 = u_diffuse;\n"
    "    v_texcoord0 = a_texcoord;\n    v_texcoord1 = a_texcoord;\n    v_texcoord2 = a_texcoord;\n"
    "    v_fog = vec4(1.0);\n"
    "}\n";

// The render-state block's image: 13 vec4 (std140).
struct FragmentState {
    Color textureFactor{1, 1, 1, 1};
    // A negative red means fog is off.
    Color fogColor{-1, -1, -1, -1};
    // 44 floats, or 11 vec4, which with the two colours above makes the 13. The zeros leave the
    // alpha test off, so a default-made state discards nothing.
    float rest[2 * 4 + 8 * 4 + 4] = {};
};
// The struct is uploaded byte for byte and also filled by memcpy from the context's fragment
// state, so padding or a missing field would shift every later value. 13 * 16 = 208.
static_assert(sizeof(FragmentState) == 208);

// Gives each test a small offscreen target, one vertex shader and the buffers that Draw refills.
// Tests fill texture units with Texture, generate a fragment shader, and pass it to Draw to read
// the pixels back.
class StageGl : public HeadlessGl {
protected:
    void SetUp() override {
        HeadlessGl::SetUp();
        // A fatal assertion in the base set-up returns only from that function; without this check
        // the GL calls below would run with no context.
        if (HasFatalFailure())
            return;
        glGenFramebuffers(1, &m_framebuffer);
        glGenRenderbuffers(1, &m_color);
        glBindRenderbuffer(GL_RENDERBUFFER, m_color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, SIDE, SIDE);
        // Stays bound for the whole test: Draw renders to it and reads from it without binding it
        // again.
        glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_color);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, SIDE, SIDE);
        // The length leaves out the string's terminating zero.
        m_vertex = IGles3::IGlShaderCompile(GL_VERTEX_SHADER, sizeof(VERTEX_TEXT) - 1, VERTEX_TEXT);
        ASSERT_NE(m_vertex, 0u);
        glGenBuffers(1, &m_uniforms);
        glGenBuffers(1, &m_vertices);
    }
    void TearDown() override {
        // Tear-down also runs after a failed set-up. Names not yet generated are still 0, which GL
        // ignores on deletion. The base class goes last because these calls need its context.
        if (m_context != EGL_NO_CONTEXT) {
            glDeleteTextures(static_cast<GLsizei>(m_textures.size()), m_textures.data());
            glDeleteBuffers(1, &m_uniforms);
            glDeleteBuffers(1, &m_vertices);
            glDeleteShader(m_vertex);
            glDeleteRenderbuffers(1, &m_color);
            glDeleteFramebuffers(1, &m_framebuffer);
        }
        HeadlessGl::TearDown();
    }

    // A 2x2 texture of four texels (row 0 first) on unit `unit`.
    void Texture(uint32_t unit, const std::array<uint32_t, 4>& rgba) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // Kept so that TearDown can delete it; a test may load a unit and forget it.
        m_textures.push_back(texture);
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, texture);
        // Red is the high byte of each word: 0xFF804020 is stored as FF, 80, 40, 20. Unpack reads
        // the words in the same order.
        uint8_t bytes[16];
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c) bytes[i * 4 + c] = static_cast<uint8_t>(rgba[i] >> (24 - 8 * c));
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, SIDE, SIDE, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
        // GL's default minifying filter uses mipmaps, and with level 0 alone the texture would be
        // incomplete and sample as black. Nearest also keeps neighbouring texels from mixing.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }

    // Draws a full-target quad with the fragment shader; the four pixels, row 0 first.
    std::array<Color, 4> Draw(GLuint fragment, const Color& diffuse, const FragmentState& state, uint32_t stages,
        float w = 1.0f) {
        std::array<Color, 4> out{};
        const GLuint program = IGles3::IGlProgramLink(m_vertex, fragment);
        EXPECT_NE(program, 0u);
        // The expectation above does not stop the function, so a failed link returns all-zero
        // pixels.
        if (!program)
            return out;
        glUseProgram(program);
        // Sampler N reads unit N, the unit Texture filled. A sampler the shader does not use has
        // location -1, which GL ignores.
        for (uint32_t u = 0; u < stages; ++u)
            glUniform1i(glGetUniformLocation(program, ("s_tex" + std::to_string(u)).c_str()), static_cast<GLint>(u));
        // Uniforms start at 0, so without this it would share unit 0 with s_tex0.
        glUniform1i(glGetUniformLocation(program, "s_fragmentDepth"), 7);
        glUniform4fv(glGetUniformLocation(program, "u_diffuse"), 1, diffuse.data());
        const GLuint block = glGetUniformBlockIndex(program, "GlFragmentRenderState");
        EXPECT_NE(block, GL_INVALID_INDEX);
        // Binding point 0 must agree with the glBindBufferBase call below; that pairing is what
        // brings state to the shader.
        glUniformBlockBinding(program, block, 0);
        glBindBuffer(GL_UNIFORM_BUFFER, m_uniforms);
        glBufferData(GL_UNIFORM_BUFFER, sizeof(state), &state, GL_DYNAMIC_DRAW);
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, m_uniforms);
        // Coordinates (u w, v w, 0, w): a projected lookup lands on the same texel.
        const float quad[] = {-1, -1, 0, 0, 0, w, 1, -1, w, 0, 0, w, -1, 1, 0, w, 0, w, 1, 1, w, w, 0, w};
        glBindBuffer(GL_ARRAY_BUFFER, m_vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        // Each vertex is six floats: two of position, then four of texture coordinate, which
        // therefore starts two floats in.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(2 * sizeof(float)));
        // A discarded pixel keeps this colour, and the alpha-test case recognises it by its zero
        // alpha.
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        uint8_t pixels[16];
        // Rows come back bottom first, the order in which Texture uploads them, so pixel i lies
        // over texel i.
        glReadPixels(0, 0, SIDE, SIDE, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // The program is still current, so GL only marks it for deletion; it goes when another
        // program is used or the context ends.
        glDeleteProgram(program);
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 4; ++c) out[i][c] = pixels[i * 4 + c] / 255.0f;
        return out;
    }

    GLuint m_framebuffer = 0, m_color = 0, m_vertex = 0, m_uniforms = 0, m_vertices = 0;
    std::vector<GLuint> m_textures;
};

Color Unpack(uint32_t rgba) {
    return {(rgba >> 24) / 255.0f, ((rgba >> 16) & 0xFF) / 255.0f, ((rgba >> 8) & 0xFF) / 255.0f,
        (rgba & 0xFF) / 255.0f};
}

// Writes all six values for every stage, so the cascades do not lean on the generator's defaults.
// Close ends the list.
std::vector<uint32_t> Words(const std::vector<ModelStage>& stages) {
    std::vector<uint32_t> w;
    for (const ModelStage& m : stages)
        Stage(&w, {{COLOROP, m.colorOp}, {COLORARG1, m.colorArg1}, {COLORARG2, m.colorArg2}, {ALPHAOP, m.alphaOp},
                      {ALPHAARG1, m.alphaArg1}, {ALPHAARG2, m.alphaArg2}});
    Close(&w);
    return w;
}

// The caller owns the shader returned and deletes it.
GLuint Generate(const GlStageKey& key, const std::vector<uint32_t>& w) {
    return IGles3::IGlGenTssFragmentShader(key.flipMask, key.projectionMask, key.vertexFlags, key.passFlags,
        static_cast<uint32_t>(w.size()), w.data());
}

// Cascades of one and two stages over every modelled operation and argument form.
const std::vector<ModelStage> CASCADES[] = {
    {{4, TEXTURE, DIFFUSE, 2, TEXTURE, DIFFUSE}},
    {{5, TEXTURE, DIFFUSE, 4, TEXTURE, DIFFUSE}},
    {{7, TEXTURE, TFACTOR, 8, TEXTURE, DIFFUSE}},  // sums above one saturate
    {{10, TEXTURE, DIFFUSE, 3, TEXTURE, DIFFUSE}},  // differences below zero saturate
    {{11, TEXTURE | COMPLEMENT, DIFFUSE, 6, TEXTURE, TFACTOR}},
    {{12, TEXTURE, TFACTOR, 2, TEXTURE | COMPLEMENT, DIFFUSE}},
    {{13, TEXTURE | REPLICATE, DIFFUSE, 2, TEXTURE, DIFFUSE}},
    {{2, TEXTURE, DIFFUSE, 2, TEXTURE, DIFFUSE}, {9, TEXTURE, CURRENT, 4, TEXTURE, CURRENT}},
    {{4, TEXTURE, DIFFUSE, 2, TEXTURE, DIFFUSE}, {15, TEXTURE, CURRENT, 7, TEXTURE, CURRENT}},
    {{4, TEXTURE, DIFFUSE, 2, TEXTURE, DIFFUSE}, {16, TEXTURE, TFACTOR, 3, TEXTURE, CURRENT}},
    {{7, TEXTURE, DIFFUSE, 4, TEXTURE, DIFFUSE}, {18, TEXTURE, CURRENT, 2, TEXTURE | COMPLEMENT, CURRENT}},
    {{10, DIFFUSE, TEXTURE, 2, TEXTURE, DIFFUSE}, {4, CURRENT | COMPLEMENT, TEXTURE | REPLICATE, 5, CURRENT, TEXTURE}},
};

// The alphas include 0 and 0xFF, so the blends weighted by texel alpha are tried at both ends as
// well as in between.
const std::array<uint32_t, 4> TEXELS0 = {0xFF804020, 0x10E0A0C0, 0x7F7F7F00, 0x33CC66FF};
const std::array<uint32_t, 4> TEXELS1 = {0x2040C0A0, 0xFFFFFF80, 0x00000040, 0x99663310};

TEST_F(StageGl, RenderedCascadesMatchTheStageEquations) {
    Texture(0, TEXELS0);
    Texture(1, TEXELS1);
    // The four channels all differ, as do those of the texture factor, so a shader that reads the
    // wrong channel gives a visible difference.
    const Color diffuse{0.6f, 0.3f, 0.9f, 0.45f};
    FragmentState state;
    state.textureFactor = {0.25f, 0.75f, 0.5f, 0.8f};
    for (size_t i = 0; i < std::size(CASCADES); ++i) {
        SCOPED_TRACE(i);
        const std::vector<ModelStage>& stages = CASCADES[i];
        const GLuint fragment = Generate({0, 0, 0x1, 0}, Words(stages));
        ASSERT_NE(fragment, 0u);
        const std::array<Color, 4> got = Draw(fragment, diffuse, state, static_cast<uint32_t>(stages.size()));
        glDeleteShader(fragment);
        for (int p = 0; p < 4; ++p) {
            // Both texels are always passed; Model reads one per stage and ignores the second in a
            // one-stage cascade.
            const Color want = Model(stages, {Unpack(TEXELS0[p]), Unpack(TEXELS1[p])}, diffuse, state.textureFactor);
            // One 8-bit step is allowed for rounding in the target. In the first cascade, green of
            // pixel 0 is 128 * 0.3 = 38.4, which can only be read back as a whole number.
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got[p][c] * 255.0f, want[c] * 255.0f, 1.0f) << "pixel " << p << " channel " << c;
        }
    }
}

TEST_F(StageGl, FlippedAndProjectedLookupsReadTheSameTexel) {
    Texture(0, TEXELS0);
    const std::vector<ModelStage> stages = {{2, TEXTURE, DIFFUSE, 2, TEXTURE, DIFFUSE}};
    struct Case {
        uint32_t flip, projection;
        float w;
    };
    // Projection goes with w = 2, so leaving out the divide would move the lookup. At the centre
    // of row 0 the coordinate is 0.5 with w 2: plain, 0.5 / 2 = 0.25 stays in row 0; flipped, (2 -
    // 0.5) / 2 = 0.75 lands in row 1.
    for (const Case c : {Case{0, 0, 1}, Case{1, 0, 1}, Case{0, 1, 2}, Case{1, 1, 2}}) {
        SCOPED_TRACE(c.flip * 2 + c.projection);
        const GLuint fragment = Generate({c.flip, c.projection, 0, 0}, Words(stages));
        ASSERT_NE(fragment, 0u);
        const std::array<Color, 4> got = Draw(fragment, {1, 1, 1, 1}, {}, 1, c.w);
        glDeleteShader(fragment);
        for (int p = 0; p < 4; ++p) {
            // A flipped lookup reads the other row.
            const int texel = c.flip ? (p ^ 2) : p;
            // The exclusive or with 2 swaps pixels 0 and 2, and 1 and 3, keeping the column.
            const Color want = Unpack(TEXELS0[texel]);
            for (int ch = 0; ch < 4; ++ch) EXPECT_NEAR(got[p][ch], want[ch], 1.0f / 255) << p << " " << ch;
        }
    }
}

// Checks only that the shaders compile, so it can take in operations and sources that the CPU
// model lacks, such as ops 14 and 17 and arguments 5 and 6.
TEST_F(StageGl, EveryOperationAndArgumentCompiles) {
    const uint32_t args[] = {DIFFUSE, CURRENT, TEXTURE, TFACTOR, 5, 6, TEXTURE | COMPLEMENT | REPLICATE};
    for (uint32_t op = 2; op <= 26; ++op) {
        for (uint32_t arg : args) {
            SCOPED_TRACE(op * 100 + arg);
            std::vector<uint32_t> w;
            Stage(&w, {{COLOROP, op}, {COLORARG1, arg}, {ALPHAOP, op}, {ALPHAARG2, arg}});
            // The first stage sets colour argument 1 and alpha argument 2, this one the other two,
            // so each form passes through all four argument fields while the rest stay at their
            // defaults.
            Stage(&w, {{COLOROP, op}, {COLORARG2, arg}, {ALPHAOP, op}, {ALPHAARG1, arg}, {TEXCOORDINDEX, 3}});
            Close(&w);
            // Two extremes: a key with nothing set, and one with eight flip and eight projection
            // bits plus a vertex and a pass flag.
            for (const GlStageKey key : {GlStageKey{0, 0, 0, 0}, GlStageKey{0xFF, 0xFF, 0x1, 0x1000}}) {
                const GLuint fragment = Generate(key, w);
                EXPECT_NE(fragment, 0u);
                glDeleteShader(fragment);
            }
        }
    }
}

// The alpha test through the render-state mapping: each function keeps the fragments its own
// comparison keeps ("less or equal" must not run as "greater or equal").
TEST_F(StageGl, AlphaTestKeepsWhatItsFunctionKeeps) {
    // A context of the test's own, used to turn device states into the fragment-state image. The
    // reset must come before any state is set, and the destroy at the end pairs with it.
    IGles3::GlContext gl{};
    gl.maxAnisotropy = 1.0f;
    IGles3::IGlShaderResetStates(&gl);
    IGles3::IGlShaderSetRenderState(&gl, IGles3::GL_RS_CULLMODE, 1);  // the quad faces either way
    // Alphas well below, equal to, one above and well above the reference 0x7F, so functions that
    // differ only at equality give different rows.
    const std::array<uint32_t, 4> texels = {0xFFFFFF10, 0xFFFFFF7F, 0xFFFFFF80, 0xFFFFFFF0};
    Texture(0, texels);
    const GLuint fragment = Generate({}, Words({{2, TEXTURE, DIFFUSE, 2, TEXTURE, DIFFUSE}}));
    ASSERT_NE(fragment, 0u);
    struct Case {
        uint32_t function;
        std::array<bool, 4> kept;  // texel alphas 0x10, 0x7F, 0x80, 0xF0 against 0x7F
    };
    // Function 4 against 127, for example: 16 and 127 pass, 128 and 240 do not.
    const Case cases[] = {
        {1, {false, false, false, false}}, {2, {true, false, false, false}}, {3, {false, true, false, false}},
        {4, {true, true, false, false}}, {5, {false, false, true, true}}, {6, {true, false, true, true}},
        {7, {false, true, true, true}}, {8, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        // Each call works out the test from its partners as they stand, so the image is right for
        // this case only after all three.
        IGles3::IGlShaderSetRenderState(&gl, IGles3::GL_RS_ALPHATESTENABLE, 1);
        IGles3::IGlShaderSetRenderState(&gl, IGles3::GL_RS_ALPHAREF, 0x7F);
        IGles3::IGlShaderSetRenderState(&gl, IGles3::GL_RS_ALPHAFUNC, c.function);
        FragmentState state;
        // Draw uploads its own uniform buffer, so the mapped state is copied out of the context
        // rather than read from the context's buffer.
        memcpy(&state, gl.fragmentState, sizeof(state));
        const std::array<Color, 4> got = Draw(fragment, {1, 1, 1, 1}, state, 1);
        // The lowest texel alpha is 0x10, so a kept pixel cannot read back as zero.
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(got[p][3] != 0.0f, c.kept[p]) << "pixel " << p;  // discarded: the clear colour
    }
    glDeleteShader(fragment);
    IGles3::IGlShaderDestroyStates(&gl);
}

// --- The stage-shader table ---------------------------------------------------------------------

uint32_t OneHash(const GlStageKey&, uint32_t, const uint32_t*) { return 7; }

GLuint s_default = 0;
uint32_t s_defaultRequests = 0;
// Hands the table its fallback shader and counts the requests. It takes no context pointer, so
// both values live in statics.
GLuint MakeDefault(void*) {
    ++s_defaultRequests;
    return s_default;
}

TEST_F(StageGl, TableTellsKeysApartWhenTheirHashesMeet) {
    // Every key hashes alike: only the comparison of every word keeps them apart.
    IGles3::GlStageShaderTable* table = IGles3::IGlStageShaderTableCreate(OneHash);
    std::vector<uint32_t> w;
    Stage(&w, {});
    Close(&w);
    std::vector<uint32_t> other;
    Stage(&other, {{COLORARG2, TFACTOR}});
    Close(&other);
    const uint32_t n = static_cast<uint32_t>(w.size());
    // The empty key and then one key for each field, each differing from the first in that field
    // alone; a comparison that skipped a field would merge two of them.
    const GlStageKey keys[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0x1000}};
    std::vector<GLuint> shaders;
    for (const GlStageKey& key : keys) {
        shaders.push_back(IGles3::IGlStageShaderTableGet(table, key, n, w.data(), MakeDefault, nullptr));
        EXPECT_NE(shaders.back(), 0u);
    }
    // Same key as the first, different words: the words must be compared too.
    const GLuint otherShader = IGles3::IGlStageShaderTableGet(table, keys[0],
        static_cast<uint32_t>(other.size()), other.data(), MakeDefault, nullptr);
    // Five keys with the same words, and one more entry for the other words.
    EXPECT_EQ(IGles3::IGlStageShaderTableCount(table), 6u);
    for (size_t i = 0; i < shaders.size(); ++i) {
        EXPECT_NE(shaders[i], otherShader);
        for (size_t j = 0; j < i; ++j) EXPECT_NE(shaders[i], shaders[j]) << i << " " << j;
        // Found again, not made again.
        EXPECT_EQ(IGles3::IGlStageShaderTableGet(table, keys[i], n, w.data(), MakeDefault, nullptr), shaders[i]);
        EXPECT_EQ(IGles3::IGlStageShaderTableFind(table, keys[i], n, w.data()), shaders[i]);
    }
    // A plain find that misses returns 0 and adds nothing, which the count below confirms.
    EXPECT_EQ(IGles3::IGlStageShaderTableFind(table, {2, 0, 0, 0}, n, w.data()), 0u);
    EXPECT_EQ(IGles3::IGlStageShaderTableCount(table), 6u);
    // Destroying the table deletes the shaders it made; 0 says there is no default to spare.
    IGles3::IGlStageShaderTableDestroy(table, 0);
    for (GLuint shader : shaders) EXPECT_FALSE(glIsShader(shader));
}

TEST_F(StageGl, TableKeepsTheDefaultForWordsThatGiveNoShader) {
    static const char text[] = "#version 300 es\nprecision highp float;\nout vec4 fragColor;\n"
                               "void main () {\n  fragColor = vec4(1.0, 0.0, 1.0, 1.0);\n}\n";
    s_default = IGles3::IGlShaderCompile(GL_FRAGMENT_SHADER, sizeof(text), text);
    ASSERT_NE(s_default, 0u);
    // The counter is static and keeps its value from one test to the next.
    s_defaultRequests = 0;
    IGles3::GlStageShaderTable* table = IGles3::IGlStageShaderTableCreate();
    // The mask 0x6 has two bits set and so calls for two values, but only the 4 follows.
    const uint32_t cut[] = {0x6, 4};  // a block whose values are missing
    EXPECT_EQ(IGles3::IGlStageShaderTableGet(table, {}, 2, cut, MakeDefault, nullptr), s_default);
    EXPECT_EQ(IGles3::IGlStageShaderTableGet(table, {}, 2, cut, MakeDefault, nullptr), s_default);
    // The second get found the default stored under this key and did not ask again.
    EXPECT_EQ(s_defaultRequests, 1u);
    // The table never deletes the default it was handed.
    IGles3::IGlStageShaderTableDestroy(table, s_default);
    // The default still belongs to the test, which deletes it itself.
    EXPECT_TRUE(glIsShader(s_default));
    glDeleteShader(s_default);
}

}  // namespace
