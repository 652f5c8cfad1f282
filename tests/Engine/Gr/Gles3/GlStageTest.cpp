// The stage fragment-shader generator's text, without a GL context.
#include "Engine/Gr/Gles3/GlStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Gles3/StageBlocks.h"

using namespace StageBlocks;
using IGles3::GlStageKey;

namespace {

// The return value is checked in the helper, so a failing call is reported here and the caller
// still gets the string and goes on to its own checks. Leaving out the key passes one with all
// fields zero.
std::string Text(const std::vector<uint32_t>& words, GlStageKey key = {}) {
    std::string text;
    EXPECT_EQ(IGles3::IGlGenTssFragmentText(key, static_cast<uint32_t>(words.size()), words.data(), &text), 1u);
    return text;
}

// Plain substring search: spaces and newlines have to match exactly, and a needle that spans
// several lines also pins that those lines follow one another directly.
bool Has(const std::string& text, const char* line) { return text.find(line) != std::string::npos; }

TEST(GlStage, OneStageModulatesByTheVertexColour) {
    std::vector<uint32_t> w;
    Stage(&w, {{COLORARG2, DIFFUSE}, {ALPHAOP, 2}});
    Close(&w);
    // Bit 0 of the key's third word is what lets the shader read v_output0. The second half of
    // this test clears it and gets vec4(1.0) in its place.
    const std::string text = Text(w, {0, 0, 0x1, 0});
    // rfind with start position 0 can match at the very beginning or not at all, so a result of 0
    // means the text starts with this prefix.
    EXPECT_EQ(text.rfind("#version 300 es\nprecision highp float;\nlayout (std140) uniform GlFragmentRenderState {\n", 0), 0u);
    EXPECT_TRUE(Has(text, "uniform sampler2D s_tex0;\nin vec4 v_fog;\nin vec4 v_output0;\nin vec4 v_texcoord0;\n"
                          "out vec4 fragColor;\nvoid main() {\n"));
    EXPECT_TRUE(Has(text, "    vec4 s0 = texture(s_tex0, v_texcoord0.xy);\n"
                          "    s0.rgb = (s0.rgb) * (v_output0.rgb);\n"
                          "    s0.a = (s0.a);\n"));
    EXPECT_TRUE(Has(text, "    fragColor = s0;\n    // Handle alpha testing\n"));
    EXPECT_FALSE(Has(text, "s_tex1"));
    // The last eight characters are four spaces, a brace, a newline, a brace and a newline: the
    // end of an inner block and of main, with nothing after them.
    EXPECT_EQ(text.substr(text.size() - 8), "    }\n}\n");

    // Without the vertex colour the vertex shader supplies no v_output0.
    const std::string plain = Text(w, {0, 0, 0, 0});
    EXPECT_TRUE(Has(plain, "    s0.rgb = (s0.rgb) * (vec4(1.0).rgb);\n"));
    EXPECT_FALSE(Has(plain, "v_output0"));
}

// An empty first stage gives the same two lines as the explicit states of the test above: colour
// is sample times vertex colour, alpha is the sample's own.
TEST(GlStage, EmptyBlocksTakeTheStageZeroDefaults) {
    std::vector<uint32_t> w;
    Stage(&w, {});
    Close(&w);
    const std::string text = Text(w, {0, 0, 0x1, 0});
    EXPECT_TRUE(Has(text, "    s0.rgb = (s0.rgb) * (v_output0.rgb);\n    s0.a = (s0.a);\n"));
}

// One line of a second stage for each operation and argument form.
struct LineCase {
    // The states that differ from the defaults. Being a map, it holds one value per state and
    // iterates in ascending key order, whatever order a row lists them in.
    std::map<uint32_t, uint32_t> stage1;
    const char* line;
};
// Rows that leave the colour arguments out also test their defaults in a later stage: the stage's
// own sample s1 first, then the previous result s0. So operation 5 alone gives 2.0 * (s1.rgb) *
// (s0.rgb).
const LineCase LINE_CASES[] = {
    {{{COLOROP, 4}, {COLORARG1, TEXTURE | COMPLEMENT}, {ALPHAOP, 2}}, "    s1.rgb = (1.0 - s1.rgb) * (s0.rgb);\n"},
    {{{COLOROP, 4}, {COLORARG1, TEXTURE | COMPLEMENT | REPLICATE}, {ALPHAOP, 2}},
        "    s1.rgb = (1.0 - s1.aaa) * (s0.rgb);\n"},
    {{{COLOROP, 2}, {ALPHAOP, 2}, {ALPHAARG1, TEXTURE | REPLICATE}}, "    s1.a = (s1.a);\n"},
    {{{COLOROP, 5}, {ALPHAOP, 2}}, "    s1.rgb = 2.0 * (s1.rgb) * (s0.rgb);\n"},
    {{{COLOROP, 6}, {ALPHAOP, 2}}, "    s1.rgb = 4.0 * (s1.rgb) * (s0.rgb);\n"},
    {{{COLOROP, 7}, {ALPHAOP, 2}}, "    s1.rgb = (s1.rgb) + (s0.rgb);\n"},
    {{{COLOROP, 8}, {ALPHAOP, 2}}, "    s1.rgb = (s1.rgb) + (s0.rgb) - 0.5;\n"},
    {{{COLOROP, 9}, {ALPHAOP, 2}}, "    s1.rgb = 2.0 * ((s1.rgb) + (s0.rgb) - 0.5);\n"},
    {{{COLOROP, 10}, {ALPHAOP, 2}}, "    s1.rgb = (s1.rgb) - (s0.rgb);\n"},
    {{{COLOROP, 11}, {ALPHAOP, 2}}, "    s1.rgb = (s1.rgb) + (s0.rgb) * (1.0 - (s1.rgb));\n"},
    {{{COLOROP, 12}, {ALPHAOP, 2}}, "    s1.rgb = mix((s0.rgb), (s1.rgb), v_output0.a);\n"},
    {{{COLOROP, 13}, {ALPHAOP, 2}}, "    s1.rgb = mix((s0.rgb), (s1.rgb), s1.a);\n"},
    {{{COLOROP, 15}, {ALPHAOP, 2}}, "    s1.rgb = (s1.rgb) + (s0.rgb) * (1.0 - s1.a);\n"},
    {{{COLOROP, 16}, {ALPHAOP, 2}}, "    s1.rgb = mix((s0.rgb), (s1.rgb), s0.a);\n"},
    {{{COLOROP, 18}, {ALPHAOP, 2}}, "    s1.rgb = (s1.rgb) + (s1.a) * (s0.rgb);\n"},
    {{{COLOROP, 3}, {COLORARG2, TFACTOR}, {ALPHAOP, 2}}, "    s1.rgb = (gr_fragmentRenderState.textureFactor.rgb);\n"},
    {{{COLOROP, 2}, {COLORARG1, 6}, {ALPHAOP, 2}}, "    s1.rgb = (vec4(1.000000, 1.000000, 1.000000, 1.000000).rgb);\n"},
    {{{COLOROP, 2}, {COLORARG1, 5}, {ALPHAOP, 2}}, "    s1.rgb = (vec4(1.0).rgb);\n"},  // specular: not built
    {{{COLOROP, 22}, {ALPHAOP, 2}}, "    s1.rgb = (s1.rgb);\n"},  // bump mapping: the sample passes on
    {{{COLOROP, 4}, {ALPHAOP, 3}, {ALPHAARG2, DIFFUSE}}, "    s1.a = (v_output0.a);\n"},
};

TEST(GlStage, OperationsAndArgumentsOfALaterStage) {
    for (const LineCase& c : LINE_CASES) {
        SCOPED_TRACE(c.line);
        std::vector<uint32_t> w;
        // The default stage 0 gives the tested stage a previous result, which is where s0 in the
        // expected lines comes from.
        Stage(&w, {});
        Stage(&w, c.stage1);
        Close(&w);
        // The key keeps the vertex colour on because some rows expect v_output0. The streamed text
        // is generated again only when the check fails.
        EXPECT_TRUE(Has(Text(w, {0, 0, 0x1, 0}), c.line)) << Text(w, {0, 0, 0x1, 0});
    }
}

// Operation 3 selects the second colour argument, whose default in a later stage is current, so
// the name printed on the right shows which stage current resolved to.
TEST(GlStage, CurrentSkipsABumpMappingStage) {
    // Stage 2 reads current after a bump-mapping stage 1: stage 0's value.
    std::vector<uint32_t> w;
    Stage(&w, {});
    Stage(&w, {{COLOROP, 22}, {ALPHAOP, 2}});
    Stage(&w, {{COLOROP, 3}, {ALPHAOP, 2}});
    Close(&w);
    EXPECT_TRUE(Has(Text(w), "    s2.rgb = (s0.rgb);\n"));
    // At stage 1, after a bump-mapping stage 0, current is stage 0 itself.
    std::vector<uint32_t> v;
    Stage(&v, {{COLOROP, 22}, {ALPHAOP, 2}});
    Stage(&v, {{COLOROP, 3}, {ALPHAOP, 2}});
    Close(&v);
    EXPECT_TRUE(Has(Text(v), "    s1.rgb = (s0.rgb);\n"));
}

TEST(GlStage, LookupsFollowTheKeyMasks) {
    std::vector<uint32_t> w;
    Stage(&w, {});
    // With this state stage 1 reads v_texcoord0, so the input list checked below has no
    // v_texcoord1, while the sampler s_tex1 is still declared.
    Stage(&w, {{COLOROP, 4}, {ALPHAOP, 2}, {TEXCOORDINDEX, 0}});  // shares coordinate set 0
    Stage(&w, {{COLOROP, 4}, {ALPHAOP, 2}});
    Close(&w);
    // The first mask flips y and goes by coordinate set: bit 0 alone flips stages 0 and 1, which
    // share set 0. The second divides by w, here for stage 2. The fourth word adds the half-texel
    // shift to all three lookups.
    const std::string text = Text(w, {0x1, 0x4, 0, 0x1000});
    EXPECT_TRUE(Has(text, "uniform sampler2D s_tex0;\nuniform sampler2D s_tex1;\nuniform sampler2D s_tex2;\n"));
    EXPECT_TRUE(Has(text, "in vec4 v_fog;\nin vec4 v_texcoord0;\nin vec4 v_texcoord2;\nout vec4"));
    EXPECT_TRUE(Has(text, "    vec4 s0 = texture(s_tex0, vec2(v_texcoord0.x, 1.0 - v_texcoord0.y)"
                          " - vec2(0.5, 0.5) / vec2(textureSize(s_tex0, 0)));\n"));
    EXPECT_TRUE(Has(text, "    vec4 s1 = texture(s_tex1, vec2(v_texcoord0.x, 1.0 - v_texcoord0.y)"
                          " - vec2(0.5, 0.5) / vec2(textureSize(s_tex1, 0)));\n"));
    EXPECT_TRUE(Has(text, "    vec4 s2 = texture(s_tex2, v_texcoord2.xy / v_texcoord2.w"
                          " - vec2(0.5, 0.5) / vec2(textureSize(s_tex2, 0)));\n"));
    EXPECT_TRUE(Has(text, "    fragColor = s2;\n"));
    // Flipped and projected: the flip applies to the divided coordinate.
    EXPECT_TRUE(Has(Text(w, {0x4, 0x4, 0, 0}),
        "    vec4 s2 = texture(s_tex2, vec2(v_texcoord2.x, v_texcoord2.w - v_texcoord2.y) / v_texcoord2.w);\n"));
}

// The same string serves all calls. It was filled when the loop reached n = 4, so finding it empty
// at the end shows that a failing call clears earlier text.
TEST(GlStage, MalformedWordsGiveNoText) {
    std::vector<uint32_t> good;
    Stage(&good, {{COLORARG2, DIFFUSE}});
    Stage(&good, {{COLOROP, 4}, {ALPHAOP, 2}});
    Close(&good);
    std::string text;
    // A cut inside a stage's blocks fails; a cut between stages keeps the stages before it.
    for (uint32_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        // Stage 0 takes the first four words. Lengths 0 to 3 hold no complete stage, 4 ends
        // exactly between the stages, 5 to 8 cut into the second one, and from 9 on both are
        // complete.
        const bool whole = n == 4 || n >= 9;
        EXPECT_EQ(IGles3::IGlGenTssFragmentText({}, n, good.data(), &text), whole ? 1u : 0u);
    }
    // A coordinate set no vertex shader writes.
    std::vector<uint32_t> far;
    Stage(&far, {{TEXCOORDINDEX, 0x10000}});
    Close(&far);
    EXPECT_EQ(IGles3::IGlGenTssFragmentText({}, static_cast<uint32_t>(far.size()), far.data(), &text), 0u);
    EXPECT_TRUE(text.empty());
}

// Swapping the last two key fields or dropping the last word must change the hash. A 32-bit hash
// can still collide for other inputs, so the inequalities hold for these values and are no general
// promise.
TEST(GlStage, KeyHashCoversEveryWordInOrder) {
    const uint32_t words[] = {0x3E, 4, 2, 0, 4, 2};
    const GlStageKey key{1, 2, 3, 4};
    const uint32_t h = IGles3::IGlStageKeyHash(key, 6, words);
    EXPECT_EQ(h, IGles3::IGlStageKeyHash(key, 6, words));
    EXPECT_NE(h, IGles3::IGlStageKeyHash({1, 2, 4, 3}, 6, words));
    EXPECT_NE(h, IGles3::IGlStageKeyHash(key, 5, words));
}

}  // namespace
