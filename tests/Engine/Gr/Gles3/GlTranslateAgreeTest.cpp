// Translated vertex programs against a CPU evaluation of the same tokens: the GLSL runs in
// Mesa, its outputs come back through transform feedback, and every component the program
// writes must agree on each vertex.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlTranslate.h"
#include "GlShaderFixtures.h"
#include "Gles3/HeadlessGl.h"
#include "Gles3/ShaderCpuEval.h"

using ShaderCpuEval::Machine;
using ShaderCpuEval::Vec4;

namespace {

// Runs each token program twice on the same seeded random input, once per vertex in the CPU
// evaluator and once as translated GLSL in a GL draw, and compares the results. Check does the
// whole job in that order, because the evaluator's record of written outputs decides which
// varyings the GL program captures. The case table gives both sides the same attributes and
// constant registers. Only components that the CPU run marked as written are compared.
constexpr int VERTEX_COUNT = 5;

// One vertex attribute: GL location and size, the input register it fills, and whether it
// reaches the register in colour order (blue, green, red, alpha in memory).
struct Attribute {
    GLuint location;
    GLint size;
    uint32_t reg;
    bool colourOrder;
    float low, high;  // range of the values fed
};

// A named uniform array standing for count constant registers from first: {"grColorTable", 4, 3}
// covers c4 to c6. The same name goes to the translator and to the uniform lookup, so the two must
// match.
struct Binding {
    const char* name;
    uint32_t first, count;
};

struct AgreeCase {
    const char* name;
    const uint32_t* tokens;
    uint32_t count;
    uint32_t vertexFormat;
    std::vector<Attribute> attributes;
    // Only registers covered here are uploaded to GL, while the CPU side gets all sixteen random
    // ones. A program must therefore bind every constant it reads and does not define itself.
    std::vector<Binding> bindings;
    // Inputs that must hold whole numbers (the relative-address source).
    int integerComponent = -1;
    // With component 2, register 1 and high 2, v1.z takes 0, 1, 2, 0, 1 over the five vertices.
    // The default component of -1 matches nothing, which turns this off.
    uint32_t integerReg = 0;
    float integerHigh = 0;
};

using namespace GlShaderFixtures;

// Vertex format 0x10D: position, normal, diffuse, one texture set; locations follow the bits.
const AgreeCase AGREE_CASES[] = {
    {"vs11_lit", VS11_LIT, std::size(VS11_LIT), 0x10D,
        {{0, 3, 0, false, -2, 2}, {1, 4, 1, false, 0.2f, 1}, {2, 4, 2, true, 0, 1}, {3, 4, 3, false, -1, 1}},
        {{"grWorldViewProj", 0, 4}, {"grLightDirection", 4, 1}, {"grMaterialDiffuse", 5, 1}}},
    {"vs20_loop", VS20_LOOP, std::size(VS20_LOOP), 0x101,
        {{0, 3, 0, false, -2, 2}, {1, 4, 1, false, 0.1f, 1.5f}},
        {{"grWorldViewProj", 0, 4}, {"grColorTable", 4, 3}}, 2, 1, 2},
};

// Fills c0 to c15, so a binding's first + count must not go past 16.
std::vector<Vec4> MakeConstants(std::mt19937& rng) {
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<Vec4> c(16);
    for (Vec4& v : c)
        for (int k = 0; k < 4; ++k)
            v[k] = value(rng);
    return c;
}

// The tolerance is absolute for small values and relative above 1: wanting 0.5 allows 0.0001,
// wanting 20 allows 0.002. A NaN fails even when both sides have one.
bool Near(float want, float got) {
    if (std::isnan(want) || std::isnan(got))
        return false;
    return std::fabs(want - got) <= 1e-4f * std::fmax(1.0f, std::fabs(want));
}

class TranslateAgree : public HeadlessGl {
protected:
    void Check(const AgreeCase& tc) {
        // The fixed seed makes a failure repeatable. Constants are drawn first, then the
        // attributes in table order, so reordering either changes every later value.
        std::mt19937 rng(1234);
        const std::vector<Vec4> constants = MakeConstants(rng);

        // Inputs of every vertex, as GL receives them.
        std::vector<std::vector<float>> data(tc.attributes.size());
        for (size_t a = 0; a < tc.attributes.size(); ++a) {
            const Attribute& at = tc.attributes[a];
            std::uniform_real_distribution<float> value(at.low, at.high);
            for (int i = 0; i < VERTEX_COUNT; ++i)
                for (int k = 0; k < at.size; ++k) {
                    // Drawn even when the next lines replace it, so that marking a component as
                    // whole does not shift the values after it.
                    float f = value(rng);
                    if (at.reg == tc.integerReg && k == tc.integerComponent)
                        f = static_cast<float>(i % (static_cast<int>(tc.integerHigh) + 1));
                    data[a].push_back(f);
                }
        }

        // The reference: every vertex through the CPU evaluation.
        std::vector<Machine> want(VERTEX_COUNT);
        for (int i = 0; i < VERTEX_COUNT; ++i) {
            Machine& m = want[static_cast<size_t>(i)];
            for (size_t n = 0; n < constants.size(); ++n)
                m.c[n] = constants[n];
            for (size_t a = 0; a < tc.attributes.size(); ++a) {
                const Attribute& at = tc.attributes[a];
                // Components the attribute lacks keep 0, 0, 0, 1. A three-float position thus gets
                // w = 1, as in the vec4(a_position, 1.0) of the translated text.
                Vec4 in{{0, 0, 0, 1}};
                for (int k = 0; k < at.size; ++k)
                    in[k] = data[a][static_cast<size_t>(i * at.size + k)];
                // Memory holding 0.1, 0.2, 0.3, 1 in colour order reaches the register as 0.3,
                // 0.2, 0.1, 1.
                m.v[at.reg] = at.colourOrder ? Vec4{{in[2], in[1], in[0], in[3]}} : in;
            }
            ShaderCpuEval::Evaluator eval(tc.tokens, tc.count);
            ASSERT_TRUE(eval.Run(m)) << m.error;
        }

        // The translation, compiled with its outputs captured.
        std::vector<const char*> names;
        std::vector<uint32_t> regs;
        for (const Binding& b : tc.bindings) {
            names.push_back(b.name);
            // First register in the low half, count in the high half: four registers from c0 give
            // 0x00040000.
            regs.push_back(b.first | b.count << 16);
        }
        IGles3::GlTranslateParams params;
        // The parameters point into names and regs, so both vectors must be complete by now and
        // stay alive through the translation.
        params.bindingCount = static_cast<uint32_t>(names.size());
        params.bindingNames = names.data();
        params.bindingRegisters = regs.data();
        params.vertexFormat = tc.vertexFormat;
        std::string text;
        ASSERT_EQ(IGles3::IGlShaderTranslateText(tc.tokens, tc.count, params, &text), 1u);
        // Prints the generated GLSL along with any failure further down.
        SCOPED_TRACE(text);
        const GLuint vs = IGles3::IGlShaderCompile(GL_VERTEX_SHADER, static_cast<uint32_t>(text.size()), text.c_str());
        ASSERT_NE(vs, 0u);
        // An ES 3.0 program links only with a fragment shader attached, so a trivial one is
        // supplied; its colour is not used.
        const char fsText[] = "#version 300 es\nprecision highp float;\nout vec4 c;\nvoid main () { c = vec4(1.0); }\n";
        const GLuint fs = IGles3::IGlShaderCompile(GL_FRAGMENT_SHADER, sizeof fsText - 1, fsText);
        ASSERT_NE(fs, 0u);

        // Vertex 0 stands for all vertices here, so every vertex has to write the same outputs.
        // The map's sorted order fixes the order in which they are captured and later read back.
        std::vector<std::string> outputs;
        for (const auto& [name, mask] : want[0].written)
            outputs.push_back(name);
        // Filled only after outputs is complete, since growing that vector could move the strings
        // these pointers refer to.
        std::vector<const char*> varyings;
        for (const std::string& o : outputs)
            varyings.push_back(o.c_str());
        const GLuint program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // Has to come before the link, which is when the capture list takes effect. Interleaving
        // puts all outputs of one vertex side by side in a single buffer.
        glTransformFeedbackVaryings(program, static_cast<GLsizei>(varyings.size()), varyings.data(),
            GL_INTERLEAVED_ATTRIBS);
        glLinkProgram(program);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ASSERT_TRUE(linked);
        glUseProgram(program);
        for (const Binding& b : tc.bindings) {
            const GLint loc = glGetUniformLocation(program, b.name);
            // A uniform that the linked program does not use has no location, so a binding listed
            // for a case must really be read by its program.
            ASSERT_GE(loc, 0) << b.name;
            glUniform4fv(loc, static_cast<GLsizei>(b.count), constants[b.first].v);
        }

        GLuint vao = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        // One buffer per attribute, and the last one for the captured outputs.
        std::vector<GLuint> buffers(tc.attributes.size() + 1);
        glGenBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        for (size_t a = 0; a < tc.attributes.size(); ++a) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[a]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[a].size() * sizeof(float)), data[a].data(),
                GL_STATIC_DRAW);
            // Stride 0 means tightly packed, which is how data was filled: size floats per vertex.
            glVertexAttribPointer(tc.attributes[a].location, tc.attributes[a].size, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(tc.attributes[a].location);
        }
        // Counted in floats, four per output, so each captured output must be a vec4. Two outputs
        // give 8 floats per vertex and 160 bytes for five vertices.
        const size_t stride = outputs.size() * 4;
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buffers.back());
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, static_cast<GLsizeiptr>(stride * VERTEX_COUNT * sizeof(float)),
            nullptr, GL_STATIC_READ);
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buffers.back());
        // Without a surface a draw still needs a complete framebuffer, though nothing reaches it.
        GLuint fbo = 0, colour = 0;
        glGenRenderbuffers(1, &colour);
        glBindRenderbuffer(GL_RENDERBUFFER, colour);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 1, 1);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
        glEnable(GL_RASTERIZER_DISCARD);
        // Points record each vertex once and in draw order, so the vertex index maps straight to a
        // place in the buffer. The mode here must match that of the draw.
        glBeginTransformFeedback(GL_POINTS);
        glDrawArrays(GL_POINTS, 0, VERTEX_COUNT);
        glEndTransformFeedback();
        glDisable(GL_RASTERIZER_DISCARD);
        const auto* got = static_cast<const float*>(glMapBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0,
            static_cast<GLsizeiptr>(stride * VERTEX_COUNT * sizeof(float)), GL_MAP_READ_BIT));
        ASSERT_NE(got, nullptr);
        // GL keeps an error flag until it is read, so this also reports errors from the setup
        // calls above.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

        for (int i = 0; i < VERTEX_COUNT; ++i)
            for (size_t o = 0; o < outputs.size(); ++o) {
                const Machine& m = want[static_cast<size_t>(i)];
                const uint32_t mask = m.written.at(outputs[o]);
                const Vec4& w = m.out.at(outputs[o]);
                for (int k = 0; k < 4; ++k) {
                    if (!(mask & (1u << k)))
                        continue;
                    // With two outputs, vertex 2, output 1, component w is at 2 * 8 + 1 * 4 + 3 =
                    // 23.
                    const float g = got[(static_cast<size_t>(i) * stride) + o * 4 + static_cast<size_t>(k)];
                    EXPECT_TRUE(Near(w[k], g)) << "vertex " << i << " " << outputs[o] << "." << "xyzw"[k]
                                               << ": cpu " << w[k] << ", gl " << g;
                }
            }
        glUnmapBuffer(GL_TRANSFORM_FEEDBACK_BUFFER);
        glDeleteBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
        glDeleteVertexArrays(1, &vao);
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &colour);
        glDeleteProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
    }
};

TEST_F(TranslateAgree, TranslatedProgramsMatchTheCpuEvaluation) {
    for (const AgreeCase& tc : AGREE_CASES) {
        // A fatal assertion leaves Check but not this loop, so the next case still runs and the
        // trace names the one that failed.
        SCOPED_TRACE(tc.name);
        Check(tc);
    }
}

}  // namespace
