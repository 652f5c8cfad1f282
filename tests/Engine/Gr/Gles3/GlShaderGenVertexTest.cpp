/*
 * Checks the GL vertex shader generator in three ways: how it decodes a vertex format, what it
 * writes for one skinned key, and whether it agrees with the Direct3D generator over a large set
 * of keys. The generator returns tokens and a list of bindings, which Translate hands to the GL
 * translator to get shader text. The tests then search that text or compare the raw lists. No GL
 * context is created.
 */
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"

#include <gtest/gtest.h>

#include <string>

#include "Ddi/ShaderGenKeys.h"
#include "Engine/Gr/Dx9/Dx9ShaderGen.h"
#include "Engine/Gr/Gles3/GlTranslate.h"

using namespace ShaderGenKeys;

namespace {

struct FormatCase {
    uint32_t grFvf;
    DdiShaderGenFormat want;  // skinned, normal, tangent, binormal, packed, colour, sets
};
// The set count is the highest bit from bit 8 up, counted from one: 0x8001 has bit 15, so 15 - 8 +
// 1 = 8 slots, though the lower sets are absent.
constexpr FormatCase FORMAT_CASES[] = {
    {0x105, {0, 1, 0, 0, 0, 0, 1}},
    {0x300, {0, 0, 0, 0, 0, 0, 2}},  // sets 0 and 1
    {0x200, {0, 0, 0, 0, 0, 0, 2}},  // only set 1: still two slots
    {0x8001, {0, 0, 0, 0, 0, 0, 8}},
    {0x003, {1, 0, 0, 0, 0, 0, 0}},  // position and group: skinned
    {0x002, {0, 0, 0, 0, 0, 0, 0}},  // group alone is not
    {0x041, {0, 1, 1, 1, 1, 0, 0}},  // packed frame gives all three
    {0x031, {0, 0, 1, 1, 0, 0, 0}},
    {0x009, {0, 0, 0, 0, 0, 1, 0}},
};

// Compares field by field, so a field added to the format must be added here too, or a difference
// in it goes unnoticed.
bool SameFields(const DdiShaderGenFormat& a, const DdiShaderGenFormat& b) {
    return a.skinned == b.skinned && a.normal == b.normal && a.tangent == b.tangent && a.binormal == b.binormal &&
           a.packedFrame == b.packedFrame && a.color == b.color && a.texSetCount == b.texSetCount;
}

// The translator's bindings for a generated shader: each bound kind by its name.
std::string Translate(const std::vector<uint32_t>& tokens, const std::vector<uint32_t>& bindings, uint32_t grFvf,
    uint32_t* ok) {
    std::vector<const char*> names;
    std::vector<uint32_t> registers;
    // The list holds pairs of kind and register word, so its length must be even. An empty list
    // gives a binding count of 0.
    for (size_t i = 0; i < bindings.size(); i += 2) {
        names.push_back(DdiShaderConstKindName(bindings[i]));
        registers.push_back(bindings[i + 1]);
    }
    IGles3::GlTranslateParams params;
    params.bindingCount = uint32_t(names.size());
    // These are raw pointers into the local vectors, which must not grow or go away before the
    // translator returns.
    params.bindingNames = names.data();
    params.bindingRegisters = registers.data();
    params.vertexFormat = grFvf;
    std::string text;
    *ok = IGles3::IGlShaderTranslateText(tokens.data(), uint32_t(tokens.size()), params, &text);
    return text;
}

}  // namespace

TEST(GlShaderGenVertex, DecodesTheEngineVertexFormat) {
    for (const FormatCase& c : FORMAT_CASES) {
        SCOPED_TRACE(c.grFvf);
        EXPECT_TRUE(SameFields(IGles3::IGlShaderGenFormat(c.grFvf), c.want));
    }
    // The same layout in the engine's and in Direct3D's encoding must decode to equal fields.
    for (const FormatPair& pair : FORMATS) {
        SCOPED_TRACE(pair.gr);
        EXPECT_TRUE(SameFields(IGles3::IGlShaderGenFormat(pair.gr), IDx9::IDxShaderGenFormat(pair.d3d)));
    }
}

TEST(GlShaderGenVertex, UnlitSkinnedVertexWithoutNormalWritesWhite) {
    std::vector<uint32_t> tokens, bindings;
    // The low bits ask for three directional lights, but format 0x3 has only position and group.
    // The bones must therefore appear, and neither a light direction nor a normal input may.
    ASSERT_EQ(IGles3::IGlShaderGenVertex(Key(DDI_SHADER_GEN_DIFFUSE | 3 | 2 << 6, 0x3, {}), &tokens, &bindings),
        DDI_SHADER_GEN_OK);
    uint32_t ok = 0;
    std::string text = Translate(tokens, bindings, 0x3, &ok);
    ASSERT_EQ(ok, 1u);
    EXPECT_NE(text.find("grBones"), std::string::npos) << text;
    EXPECT_EQ(text.find("grLightDirDir"), std::string::npos) << text;
    EXPECT_EQ(text.find("a_normal"), std::string::npos) << text;
}

// Both back ends make the same shader from the same vertex fields, and the GL back end's
// translator accepts every one of them.
TEST(GlShaderGenVertex, MatchesTheDirect3DGeneratorAndTranslatesForEveryKey) {
    uint32_t translated = 0;
    for (uint32_t lighting : LightingKeys()) {
        for (const FormatPair& pair : FORMATS) {
            for (const auto& texGen : TexGenLists()) {
                std::vector<uint32_t> glTokens, glBindings, dxTokens, dxBindings;
                uint32_t gl = IGles3::IGlShaderGenVertex(Key(lighting, pair.gr, texGen), &glTokens, &glBindings);
                // Only the encoding of the format differs between the two calls.
                uint32_t dx = IDx9::IDxShaderGenVertex(Key(lighting, pair.d3d, texGen), &dxTokens, &dxBindings);
                ASSERT_EQ(gl, dx);
                ASSERT_EQ(glTokens, dxTokens) << std::hex << lighting << " " << pair.gr;
                ASSERT_EQ(glBindings, dxBindings);
                // Both generators refused with the same code, so there is nothing to translate.
                if (gl != DDI_SHADER_GEN_OK) continue;
                uint32_t ok = 0;
                std::string text = Translate(glTokens, glBindings, pair.gr, &ok);
                ASSERT_EQ(ok, 1u) << std::hex << lighting << " " << pair.gr << " " << texGen.size();
                ASSERT_EQ(text.find("#error"), std::string::npos) << text;
                ++translated;
            }
        }
    }
    // Keeps the test from passing when nearly every key is refused and the loop skips the
    // translator.
    EXPECT_GT(translated, 1000u);
}
