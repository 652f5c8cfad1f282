/*
 * Checks that a vertex format code yields the same attribute layout on both sides of a draw: the
 * list handed to GL for the buffer, and the locations written into translated vertex programs. The
 * first test pins the layout itself, and the next ones feed shader tokens with a vertex format to
 * the translator and search the resulting GLSL for declarations. If the two sides disagreed, a
 * program would read one field's bytes as another's. Only text and tables are compared, so no GL
 * context is needed.
 */
#include "Engine/Gr/Gles3/GlFvf.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Gles3/GlTranslate.h"
#include "Gles3/ShaderTokens.h"

using namespace IGles3;

namespace {

// Mirrors the fields copied from GlFvfAttribute; the defaulted comparison lets whole lists be
// checked with one EXPECT_EQ.
struct Attr {
    uint32_t index, components, type, normalized, offset;
    bool operator==(const Attr&) const = default;
};
constexpr uint32_t F = GL_FLOAT, B = GL_UNSIGNED_BYTE;

// Only the entries below the returned count are copied, since the rest of the array is never
// initialised here.
std::vector<Attr> AttributesOf(uint32_t fvf, uint32_t* stride) {
    GlFvfAttribute out[GL_FVF_MAX_ATTRIBUTES];
    uint32_t count = IGlFvfGetAttributes(fvf, out, stride);
    std::vector<Attr> attrs;
    for (uint32_t i = 0; i < count; ++i)
        attrs.push_back({out[i].index, out[i].components, out[i].type, out[i].normalized, out[i].offset});
    return attrs;
}

}  // namespace

TEST(GlFvf, AttributesFollowTheVertexLayout) {
    struct Case {
        uint32_t fvf, stride;
        std::vector<Attr> want;
    };
    // Rows are index, components, type, normalized, offset. For 0x341, three floats end at 12,
    // three four-byte words sit at 12, 16 and 20, and two float pairs at 24 and 32 end at the
    // stride, 40.
    const Case cases[] = {
        {0x10D, 36, {{0, 3, F, 0, 0}, {1, 3, F, 0, 12}, {2, 4, B, 1, 24}, {3, 2, F, 0, 28}}},
        {0x107, 36, {{0, 3, F, 0, 0}, {1, 4, B, 1, 12}, {2, 3, F, 0, 16}, {3, 2, F, 0, 28}}},
        // The packed frame takes three locations; the texture sets come after it.
        {0x341,
         40,
         {{0, 3, F, 0, 0}, {1, 4, B, 1, 12}, {2, 4, B, 1, 16}, {3, 4, B, 1, 20}, {4, 2, F, 0, 24}, {5, 2, F, 0, 32}}},
        // Colour with tangent and bitangent: the engine's memory order.
        {0x13D,
         60,
         {{0, 3, F, 0, 0}, {1, 3, F, 0, 12}, {2, 4, B, 1, 24}, {3, 3, F, 0, 28}, {4, 3, F, 0, 40}, {5, 2, F, 0, 52}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.fvf);
        uint32_t stride = 0;
        EXPECT_EQ(AttributesOf(c.fvf, &stride), c.want);
        EXPECT_EQ(stride, c.stride);
    }
    // Attribute indices are the locations the programs declare for the fields.
    EXPECT_EQ(IGlFvfAttributeLocation(0x13D, GR_FVF_DIFFUSE), 2u);
    EXPECT_EQ(IGlFvfAttributeLocation(0x13D, GR_FVF_TANGENT), 3u);
    EXPECT_EQ(IGlFvfAttributeLocation(0x13D, GR_FVF_BITANGENT), 4u);
    // Shifting the first set's bit by one names set 1: position takes 0, the frame 1 to 3, set 0
    // takes 4, so set 1 is at 5.
    EXPECT_EQ(IGlFvfAttributeLocation(0x341, GR_FVF_TEXCOORD0 << 1), 5u);
    EXPECT_EQ(IGlFvfAttributeLocation(0x341, GR_FVF_TANGENT_FRAME), 1u);
}

TEST(GlFvf, TranslatedProgramsDeclareTheSameLocations) {
    using namespace ShaderTokens;
    // dcl_normal v1, dcl_tangent v2, dcl_texcoord1 v3 under a packed frame with two sets.
    const std::vector<uint32_t> tokens = {VS_11,         Ins(31), Usage(3),    Dst(INPUT, 1), Ins(31), Usage(6),
                                          Dst(INPUT, 2), Ins(31), Usage(5, 1), Dst(INPUT, 3), Ins(1),  Dst(RASTOUT, 0),
                                          Src(INPUT, 3), END};
    GlTranslateParams params;
    params.vertexFormat = 0x341;
    std::string text;
    ASSERT_EQ(IGlShaderTranslateText(tokens.data(), (uint32_t)tokens.size(), params, &text), 1u);
    EXPECT_NE(text.find("layout(location = 1) in vec4 a_normal;"), std::string::npos) << text;
    EXPECT_NE(text.find("layout(location = 2) in vec4 a_tangent;"), std::string::npos) << text;
    // The register number does not decide the location: v3 lands at 5, because the vertex format
    // places set 1 there.
    EXPECT_NE(text.find("layout(location = 5) in vec4 a_texcoord1;"), std::string::npos) << text;
}

TEST(GlFvf, InstancedProgramsTakeTheRowsAfterTheVertexAndFillTheSetsItLacks) {
    using namespace ShaderTokens;
    // dcl_position v0, dcl_texcoord0 v1, dcl_texcoord2 v2 over position, normal and set 0,
    // instanced with set 2 coded as the instance's place.
    const std::vector<uint32_t> tokens = {VS_11,   Ins(31), Usage(0),        Dst(INPUT, 0),  Ins(31),
                                          Usage(5), Dst(INPUT, 1), Ins(31),  Usage(5, 2), Dst(INPUT, 2),
                                          Ins(1),  Dst(RASTOUT, 0), Src(INPUT, 2), END};
    const uint32_t fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORD0;
    // Position, normal and set 0 occupy 0 to 2, so the instance's rows begin at 3.
    EXPECT_EQ(IGlFvfInstanceLocation(fvf), 3u);
    GlTranslateParams params;
    params.vertexFormat = DdiFvfInstancedKey(fvf, DDI_INSTANCE_CODE_TRANSLATION << 8);
    std::string text;
    ASSERT_EQ(IGlShaderTranslateText(tokens.data(), (uint32_t)tokens.size(), params, &text), 1u);
    // The raw vertex inputs get a gr_vertex prefix, which frees the plain names for the values
    // computed from the instance. The position uses only xyz of a row, and set 2 is filled from
    // the w components.
    for (const char* line : {"layout(location = 3) in vec4 gr_instanceSide;",
                             "layout(location = 7) in vec3 gr_instanceV;",
                             "layout(location = 0) in vec3 gr_vertexa_position;",
                             "layout(location = 2) in vec4 gr_vertexa_texcoord0;",
                             "    a_position = vec3(dot(gr_instanceSide.xyz, gr_vertexa_position), ",
                             "    a_texcoord0 = vec4(dot(gr_instanceU, vec3(gr_vertexa_texcoord0.xy, 1.0)), ",
                             "    a_texcoord2 = vec4(gr_instanceSide.w, gr_instanceForward.w, 0.0, 1.0);"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // The vertex has no set 2: nothing is read for it.
    EXPECT_EQ(text.find("gr_vertexa_texcoord2"), std::string::npos) << text;
}

// 0x45 sets the frame's bit 0x40 together with the normal's 0x4. The pattern is a regular
// expression matched against the assertion's text, hence the escaped parentheses.
TEST(GlFvfDeathTest, APackedFrameBesideANormalIsFatal) {
    uint32_t stride;
    GlFvfAttribute out[GL_FVF_MAX_ATTRIBUTES];
    EXPECT_DEATH(IGlFvfGetAttributes(0x45, out, &stride), "!\\(fvf & GR_FVF_TANGENT_FRAME\\)");
}
