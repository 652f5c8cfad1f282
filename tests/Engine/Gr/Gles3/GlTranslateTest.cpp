#include "Engine/Gr/Gles3/GlTranslate.h"

#include <gtest/gtest.h>

#include <vector>

#include "Gles3/ShaderTokens.h"

using namespace ShaderTokens;
using IGles3::GlTranslateParams;

namespace {

std::string Translate(const std::vector<uint32_t>& tokens, const GlTranslateParams& params = {}) {
    std::string text;
    EXPECT_EQ(IGles3::IGlShaderTranslateText(tokens.data(), static_cast<uint32_t>(tokens.size()), params, &text), 1u);
    return text;
}

bool Fails(const std::vector<uint32_t>& tokens) {
    std::string text;
    return IGles3::IGlShaderTranslateText(tokens.data(), static_cast<uint32_t>(tokens.size()), {}, &text) == 0;
}

TEST(GlTranslate, MatrixOfABoundConstantBecomesAMatrixProduct) {
    const char* names[] = {"grWorldViewProj"};
    const uint32_t regs[] = {0x00040000};
    GlTranslateParams p;
    p.bindingCount = 1;
    p.bindingNames = names;
    p.bindingRegisters = regs;
    const std::string text = Translate(
        {VS_11, Ins(31), Usage(0), Dst(INPUT, 0), Ins(20), Dst(RASTOUT, 0), Src(INPUT, 0), Src(CONST, 0), END}, p);
    EXPECT_NE(text.find("uniform vec4 grWorldViewProj[4];\n"), std::string::npos) << text;
    EXPECT_NE(text.find("layout(location = 0) in vec3 a_position;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    gl_Position = ((vec4(a_position, 1.0).xyzw) * mat4(\n"
                        "        vec4(grWorldViewProj[0 + 0].xyzw),\n"
                        "        vec4(grWorldViewProj[0 + 1].xyzw),\n"
                        "        vec4(grWorldViewProj[0 + 2].xyzw),\n"
                        "        vec4(grWorldViewProj[0 + 3].xyzw)\n"
                        "    ));\n"),
        std::string::npos)
        << text;
    // A vertex shader that never writes fog still hands the fragment stage a value.
    EXPECT_NE(text.find("out vec4 v_fog;\n"), std::string::npos);
    EXPECT_NE(text.find("    v_fog = vec4(0.0);\n}\n"), std::string::npos);
    EXPECT_EQ(text.rfind("#version 300 es // vertex shader\nprecision highp float;\n", 0), 0u);
}

TEST(GlTranslate, StatementVectors) {
    const char* names[] = {"grBones"};
    const uint32_t regs[] = {0x00040005};
    GlTranslateParams bones;
    bones.bindingCount = 1;
    bones.bindingNames = names;
    bones.bindingRegisters = regs;
    struct Case {
        std::vector<uint32_t> body;  // after the version token, before the end token
        const char* statement;
        GlTranslateParams params = {};
    };
    const Case cases[] = {
        {{Ins(7), Dst(TEMP, 1, 0x8), Src(TEMP, 1, WWWW)}, "    r1.w = (inversesqrt(r1.wwww)).x;\n"},
        {{Ins(1), Dst(TEMP, 0, 0x3, 1), Src(TEMP, 1)}, "    r0.xy = clamp((r1.xyzw).xy, 0.0, 1.0);\n"},
        {{Ins(1), Dst(TEMP, 0, 0x3, 1, 1), Src(TEMP, 1)}, "    r0.xy = (r1.xyzw).xy;\n    r0.xy = r0.xy * 2.0;\n"},
        {{Ins(81), Dst(CONST, 14), 0, 0x3F800000, 0, 0, Ins(1), Dst(TEMP, 0), Src(CONST, 14)},
            "    vec4 c_0014 = vec4(0.000000, 1.000000, 0.000000, 0.000000);\n"},
        {{Ins(1), Dst(TEMP, 0), Src(CONST, 6, XYZW, 0, true)}, "    r0 = (grBones[int(a0.x) + 1].xyzw);\n", bones},
        {{Ins(4), Dst(TEMP, 2), Src(TEMP, 0, XYZW, 1), Src(TEMP, 1, XYZW, 11), Src(TEMP, 3, XYZW, 6)},
            "    r2 = ((-r0.xyzw) * (abs(r1).xyzw) + (1.0 - r3.xyzw));\n"},
        {{Ins(8), Dst(TEMP, 0, 0x1), Src(TEMP, 1), Src(TEMP, 2)}, "    r0.x = (vec4(dot(r1.xyz, r2.xyz))).x;\n"},
        {{Ins(1), Dst(ATTROUT, 0), Src(TEMP, 1)}, "    v_output0 = (r1.xyzw);\n"},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> tokens = {VS_11};
        tokens.insert(tokens.end(), c.body.begin(), c.body.end());
        tokens.push_back(END);
        const std::string text = Translate(tokens, c.params);
        EXPECT_NE(text.find(c.statement), std::string::npos) << c.statement << "\n---\n" << text;
    }
}

TEST(GlTranslate, OldPixelShadersSampleIntoAliasesAndWriteFragColor) {
    GlTranslateParams p;
    p.projectiveMask = 0x1;
    const std::string text =
        Translate({PS_11, Ins(66), Dst(ADDR, 0), Ins(1), Dst(TEMP, 0), Src(ADDR, 0), END}, p);
    EXPECT_NE(text.find("uniform sampler2D s_tex0;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    s0 = (texture(s_tex0, v_texcoord0.xy / v_texcoord0.w));\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    fragColor = (s0.xyzw);\n"), std::string::npos) << text;
    EXPECT_NE(text.find("in vec4 v_fog;\n"), std::string::npos);
    EXPECT_NE(text.find(IGles3::IGlShaderFragmentBlockText()), std::string::npos);
    EXPECT_NE(text.find(std::string(IGles3::IGlShaderFragmentEpilogueText()) + "}\n"), std::string::npos);
}

// A program that samples a render target reads its inputs at Direct3D 9's pixel centres: half
// a pixel of the target back along both axes (the image's rows run down, GL's window y up), and
// the flipped sampler mirrors the coordinate without moving it again.
TEST(GlTranslate, FlippedSamplersAreMirroredAndInputsTakenToThePixelCentre) {
    GlTranslateParams p;
    p.flipMask = 0x1;
    const std::vector<uint32_t> tokens = {PS_20, Ins(31, 2), Sampler2d(), Dst(SAMPLER, 0), Ins(31, 2), 0x80000000,
        Dst(ADDR, 0, 0x3), Ins(66, 3, 1), Dst(TEMP, 0), Src(ADDR, 0), Src(SAMPLER, 0), Ins(1, 2), Dst(COLOROUT, 0),
        Src(TEMP, 0), END};
    const std::string text = Translate(tokens, p);
    EXPECT_NE(text.find("in vec4 v_texcoord0;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("void main () {\n\n    vec4 gr_v_texcoord0 = v_texcoord0 - 0.5 * dFdx(v_texcoord0) + "
                        "0.5 * dFdy(v_texcoord0);\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("    r0 = (texture(s_tex0, vec2((gr_v_texcoord0.xy / gr_v_texcoord0.w).x, 1.0 - "
                        "(gr_v_texcoord0.xy / gr_v_texcoord0.w).y)));\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("    fragColor = (r0.xyzw);\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("textureSize(s_tex0"), std::string::npos) << text;
    // A read at a given level is mirrored too.
    const std::string lod = Translate({PS_30, Ins(31, 2), Sampler2d(), Dst(SAMPLER, 0), Ins(95, 3), Dst(TEMP, 0),
        Src(TEMP, 1), Src(SAMPLER, 0), Ins(1, 2), Dst(COLOROUT, 0), Src(TEMP, 0), END}, p);
    EXPECT_NE(lod.find("    r0 = (textureLod(s_tex0, vec2((r1.xy).x, 1.0 - (r1.xy).y), r1.w));\n"), std::string::npos)
        << lod;
    // Programs that sample no render target read their inputs as they come.
    const std::string plain = Translate(tokens);
    EXPECT_EQ(plain.find("gr_v_"), std::string::npos) << plain;
    EXPECT_NE(plain.find("    r0 = (texture(s_tex0, v_texcoord0.xy / v_texcoord0.w));\n"), std::string::npos) << plain;
}

// Shader model 3.0 passes values by usage, whatever registers either side keeps them in: both
// sides name texture coordinate n v_texcoordn and colour n v_outputn, as the older models do.
TEST(GlTranslate, ModelThreeInputsAndOutputsAreNamedByUsage) {
    const std::string vs = Translate({VS_30, Ins(31, 2), Usage(0), Dst(INPUT, 0), Ins(31, 2), Usage(0),
        Dst(TEXCRDOUT, 0), Ins(31, 2), Usage(10, 0), Dst(TEXCRDOUT, 1), Ins(31, 2), Usage(5, 3), Dst(TEXCRDOUT, 2),
        Ins(31, 2), Usage(3, 1), Dst(TEXCRDOUT, 3), Ins(1, 2), Dst(TEXCRDOUT, 0), Src(INPUT, 0), Ins(1, 2),
        Dst(TEXCRDOUT, 1), Src(INPUT, 0), Ins(1, 2), Dst(TEXCRDOUT, 2), Src(INPUT, 0), Ins(1, 2), Dst(TEXCRDOUT, 3),
        Src(INPUT, 0), END});
    for (const char* line : {"out vec4 v_output0;\n", "out vec4 v_texcoord3;\n", "out vec4 v_normal1;\n",
             "    gl_Position = (vec4(a_position, 1.0).xyzw);\n", "    v_output0 = (vec4(a_position, 1.0).xyzw);\n",
             "    v_texcoord3 = (vec4(a_position, 1.0).xyzw);\n"})
        EXPECT_NE(vs.find(line), std::string::npos) << line << "\n---\n" << vs;
    const std::string ps = Translate({PS_30, Ins(31, 2), Usage(5, 3), Dst(INPUT, 0), Ins(31, 2), Usage(10, 0),
        Dst(INPUT, 1), Ins(31, 2), Usage(3, 1), Dst(INPUT, 2), Ins(2, 3), Dst(TEMP, 0), Src(INPUT, 0), Src(INPUT, 1),
        Ins(2, 3), Dst(COLOROUT, 0), Src(TEMP, 0), Src(INPUT, 2), END});
    for (const char* line : {"in vec4 v_texcoord3;\n", "in vec4 v_output0;\n", "in vec4 v_normal1;\n",
             "    r0 = ((v_texcoord3.xyzw) + (v_output0.xyzw));\n", "    fragColor = ((r0.xyzw) + (v_normal1.xyzw));\n"})
        EXPECT_NE(ps.find(line), std::string::npos) << line << "\n---\n" << ps;
}

TEST(GlTranslate, UnknownInstructionsOfNewerModelsAreSkippedByTheirLength) {
    const std::string text =
        Translate({VS_20, Ins(0x70, 2), 0x12345678, 0x9ABCDEF0, Ins(1, 2), Dst(TEMP, 0), Src(TEMP, 1), END});
    EXPECT_NE(text.find("    #error unknown opcode 0x00000070\n    r0 = (r1.xyzw);\n"), std::string::npos) << text;
}

// Streams that are broken in themselves: the translation fails, the caller draws its default.
TEST(GlTranslate, MalformedStreamsFailTheTranslation) {
    const std::vector<std::vector<uint32_t>> cases = {
        {},
        {0x12345678, END},                                   // no shader version
        {VS_11, Ins(1), Dst(TEMP, 0)},                       // operands cut off
        {VS_11, Ins(0)},                                     // no end token
        {VS_11, Ins(1), Dst(TEMP, 0), Src(TEMP, 1, XYZW, 14), END},  // no such source modifier
        {VS_11, 0xFFFE | (9u << 16), 0, END},                // comment runs past the end
        {VS_11, Ins(0x70), END},                             // unknown instruction of unknown length
        {VS_20, Ins(41, 2, 0), Src(TEMP, 0), Src(TEMP, 1), Ins(43), END},  // no comparison
        {VS_20, Ins(43), END},                               // endif without if
        {VS_20, Ins(2, 2), Dst(TEMP, 0), Src(TEMP, 1), Src(TEMP, 2), END},  // operands past the length
        {VS_20, Ins(2, 9), Dst(TEMP, 0), END},               // length past the end
        {PS_20, Ins(31, 2), 0x80000000u | (5u << 27), Dst(SAMPLER, 0), END},  // no such sampler type
        {PS_20, Ins(66, 3), Dst(TEMP, 0), Src(ADDR, 0), Src(SAMPLER, 0), END},  // undeclared sampler
        {VS_20, Ins(38, 1), Src(7, 0), END},                 // loop left open
        {PS_30, Ins(1, 2), Dst(COLOROUT, 0), Src(INPUT, 0), END},  // 3.0 input without its dcl
        {PS_30, Ins(31, 2), Usage(12), Dst(INPUT, 0), END},  // a usage that is not passed on
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_TRUE(Fails(cases[i])) << i;
}

}  // namespace
