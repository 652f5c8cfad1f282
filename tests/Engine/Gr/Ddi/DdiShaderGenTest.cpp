/*
 * Feeds shader keys and vertex formats to the vertex shader generator and inspects the Direct3D
 * tokens and constant bindings that come back. Some tests compare a whole program, others search
 * for one instruction sequence, and the broad ones enumerate many keys and only require that each
 * program parses or is refused for a known reason. Bindings are pairs of words: a constant kind,
 * then its first register in the low half and its register count in the high half. The last two
 * tests cover the names by which constant kinds are looked up.
 */
#include "Engine/Gr/Ddi/DdiShaderGen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>

#include "Ddi/ShaderGenKeys.h"
#include "Gles3/ShaderTokens.h"

using namespace ShaderTokens;
using namespace ShaderGenKeys;

namespace {

// Bare Direct3D opcodes. DCL and DEF are compared with raw tokens as they stand, while the others
// go through Ins.
constexpr uint32_t MOV = 1, ADD = 2, MAD = 4, MUL = 5, DP3 = 8, DP4 = 9, M4X4 = 20, DCL = 0x1F, DEF = 0x51;
// X and Z are write masks with one bit per component. XXXX and ZZZZ are swizzles with two bits per
// component: z is 2, so four of them give 0xAA, and by the same count 0x55 is .yyyy.
constexpr uint32_t X = 1, Z = 4, XXXX = 0x00, ZZZZ = 0xAA, NEG = 1;

// Fields of the Direct3D-coded formats the tests name.
DdiShaderGenFormat Fields(uint32_t normal = 0, uint32_t skinned = 0, uint32_t color = 0, uint32_t sets = 0) {
    // Zeroing everything first leaves tangent, binormal and packedFrame off; a test that wants
    // them sets them itself.
    DdiShaderGenFormat f{};
    f.normal = normal, f.skinned = skinned, f.color = color, f.texSetCount = sets;
    return f;
}

// One generator run. The vectors start empty, so after a refusal both are still empty and result
// has to be looked at first.
struct Generated {
    uint32_t result;
    std::vector<uint32_t> tokens, bindings;
};
Generated Generate(const DdiShaderGenKey& key, const DdiShaderGenFormat& format) {
    Generated g;
    g.result = DdiShaderGenVertex(key, format, &g.tokens, &g.bindings);
    return g;
}

// Index of the first occurrence of `part` in `tokens`, or -1.
ptrdiff_t Find(const std::vector<uint32_t>& tokens, const std::vector<uint32_t>& part) {
    auto it = std::search(tokens.begin(), tokens.end(), part.begin(), part.end());
    return it == tokens.end() ? -1 : it - tokens.begin();
}

// The def instructions right after the version token: register -> four values.
std::vector<std::pair<uint32_t, std::vector<float>>> Defs(const std::vector<uint32_t>& tokens) {
    std::vector<std::pair<uint32_t, std::vector<float>>> defs;
    // A def takes six tokens: opcode, destination register and four floats. The walk stops at the
    // first token that is not a def, so only the leading run is collected, and the bound keeps the
    // last float inside the vector.
    for (size_t i = 1; i + 5 < tokens.size() && tokens[i] == DEF; i += 6) {
        std::vector<float> values;
        for (int c = 0; c < 4; ++c) values.push_back(std::bit_cast<float>(tokens[i + 2 + c]));
        defs.push_back({tokens[i + 1] & 0x7FF, values});
    }
    return defs;
}

// Input registers read without a declaration (the vertex lacks them): none may be.
std::vector<uint32_t> UndeclaredInputs(const std::vector<uint32_t>& tokens) {
    std::vector<uint32_t> declared, undeclared;
    // In dcl the usage token comes first and the register token second, hence i + 2. The low 11
    // bits are the register number.
    for (size_t i = 0; i + 2 < tokens.size(); ++i)
        if (tokens[i] == DCL) declared.push_back(tokens[i + 2] & 0x7FF);
    // Operand tokens of input registers; no literal or instruction token looks like one.
    for (uint32_t t : tokens)
        if ((t & 0xF0001800) == 0x90000000 && std::count(declared.begin(), declared.end(), t & 0x7FF) == 0)
            undeclared.push_back(t & 0x7FF);
    return undeclared;
}

std::string Listing(const std::vector<uint32_t>& tokens) {
    std::string text;
    // MojoParse gives an empty string on success. On failure the listing is replaced by the error,
    // so the message of a failed expectation still says something useful.
    std::string error = MojoParse(tokens, &text);
    return error.empty() ? text : error;
}

}  // namespace

TEST(DdiShaderGen, KeyZeroIsTransformAndLinearFog) {
    Generated g = Generate(Key(0, 0x2, {}), Fields());
    ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
    // Fog needs the view depth: dp4 with c7 puts it in r0.z, and mad writes c4.w - r0.z * c4.z to
    // the fog output. The position itself goes straight from v0 through the four rows at c0.
    const std::vector<uint32_t> want = {
        VS_11,
        DCL, Usage(0), Dst(INPUT, 0),
        Ins(M4X4), Dst(RASTOUT, 0), Src(INPUT, 0), Src(CONST, 0),
        Ins(DP4), Dst(TEMP, 0, Z), Src(INPUT, 0), Src(CONST, 7),
        Ins(MAD), Dst(RASTOUT, 1), Src(TEMP, 0, ZZZZ, NEG), Src(CONST, 4, ZZZZ), Src(CONST, 4, WWWW),
        END,
    };
    EXPECT_EQ(g.tokens, want) << Listing(g.tokens);
    // Kind 5 has c0 to c3, kind 52 has c4 and kind 4 has c5 to c7, so the c7 read above is the
    // third register of kind 4.
    const std::vector<uint32_t> bindings = {5, 0 | 4 << 16, 52, 4 | 1 << 16, 4, 5 | 3 << 16};
    EXPECT_EQ(g.bindings, bindings);
    EXPECT_EQ(MojoParse(g.tokens), "");
}

TEST(DdiShaderGen, HazeModeTwoAloneIsOnlyTheTransform) {
    Generated g = Generate(Key(DDI_SHADER_GEN_HAZE_NONE << DDI_SHADER_GEN_HAZE_SHIFT, 0x2, {}), Fields());
    ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
    const std::vector<uint32_t> want = {VS_11, DCL, Usage(0), Dst(INPUT, 0),
        Ins(M4X4), Dst(RASTOUT, 0), Src(INPUT, 0), Src(CONST, 0), END};
    EXPECT_EQ(g.tokens, want);
    // Without fog the kinds 52 and 4 disappear from the bindings too: a kind that is not read
    // takes up no register.
    EXPECT_EQ(g.bindings, (std::vector<uint32_t>{5, 0 | 4 << 16}));
}

TEST(DdiShaderGen, LiteralsArePooledByValueAfterTheOrdinaryKinds) {
    // Lit by one directional light: 0.0 (start and clamp) and 1.0 (alpha) share one register.
    Generated g = Generate(Key(DDI_SHADER_GEN_DIFFUSE | 1, 0x12, {}), Fields(1));
    ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
    auto defs = Defs(g.tokens);
    ASSERT_EQ(defs.size(), 1u) << Listing(g.tokens);
    EXPECT_EQ(defs[0].second, (std::vector<float>{0.0f, 1.0f, 0.0f, 0.0f}));
    // The definition follows every ordinary kind.
    uint32_t end = 0;
    // First register plus count is one past a kind's last register. The largest such sum is where
    // the literals must begin.
    for (size_t i = 0; i < g.bindings.size(); i += 2) end = std::max(end, (g.bindings[i + 1] & 0xFFFF) + (g.bindings[i + 1] >> 16));
    EXPECT_EQ(defs[0].first, end);
    // Every read of a literal is a replicate swizzle of its slot: 1.0 is .yyyy.
    uint32_t one = Src(CONST, defs[0].first, 0x55);
    // Write mask 8 is w alone, so this is the alpha of the first colour output.
    EXPECT_GE(Find(g.tokens, {Ins(MOV), Dst(ATTROUT, 0, 8), one}), 0) << Listing(g.tokens);
    EXPECT_EQ(MojoParse(g.tokens), "");

    // Wrapped light and halved output add 0.5 once, however often it is read.
    Generated w = Generate(Key(DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_WRAPPED | DDI_SHADER_GEN_HALVED | 2, 0x12, {}), Fields(1));
    ASSERT_EQ(w.result, DDI_SHADER_GEN_OK);
    auto wdefs = Defs(w.tokens);
    // Three distinct values still fit the four slots of a single register; the slot left over is
    // 0.
    ASSERT_EQ(wdefs.size(), 1u);
    EXPECT_EQ(wdefs[0].second, (std::vector<float>{0.0f, 0.5f, 1.0f, 0.0f}));
}

TEST(DdiShaderGen, SkinnedVertexReadsItsBoneIndexAndBindsBonesAtC53) {
    // Run with two haze modes, because the modes bind different ordinary constants while the bones
    // have to stay at c53 in both.
    for (uint32_t haze : {0u, 2u}) {
        SCOPED_TRACE(haze);
        Generated g = Generate(Key(haze << DDI_SHADER_GEN_HAZE_SHIFT | DDI_SHADER_GEN_DIFFUSE | 1, 0x16, {}, 5),
            Fields(1, 1));
        ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
        auto defs = Defs(g.tokens);
        ASSERT_FALSE(defs.empty());
        EXPECT_EQ(defs[0].second[0], 768.0f);
        // In vs_1_1 only mov may write the address register, so the scaled index is computed in
        // r0.x first and then moved to a0.x.
        EXPECT_GE(Find(g.tokens, {Ins(MUL), Dst(TEMP, 0, X), Src(INPUT, 1, ZZZZ), Src(CONST, defs[0].first, XXXX),
                                  Ins(MOV), Dst(ADDR, 0, X), Src(TEMP, 0, XXXX)}), 0) << Listing(g.tokens);
        // World position through the bones, relative to a0.x.
        EXPECT_GE(Find(g.tokens, {Ins(21), Dst(TEMP, 0, 7), Src(INPUT, 0), Src(CONST, 53, XYZW, 0, true)}), 0);
        // Five bones, the last argument of Key, with three registers each for m4x3, give the count
        // of 15.
        bool found = false;
        for (size_t i = 0; i < g.bindings.size(); i += 2)
            if (g.bindings[i] == 53) found = g.bindings[i + 1] == (53 | 15 << 16);
        EXPECT_TRUE(found);
        EXPECT_EQ(MojoParse(g.tokens), "") << Listing(g.tokens);
    }
}

TEST(DdiShaderGen, DualLightingWithoutDiffuseSkipsTheFirstDirectionalLight) {
    Generated g = Generate(Key(DDI_SHADER_GEN_DUAL | 2 | 2 << 6, 0x12, {}), Fields(1));
    ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
    for (size_t i = 0; i < g.bindings.size(); i += 2) {
        EXPECT_NE(g.bindings[i], DDI_CONST_LIGHT_DIR_DIR0);
        EXPECT_NE(g.bindings[i], DDI_CONST_LIGHT_DIR_DIFFUSE0);
    }
    // The mask keeps the register type and number and drops the write mask, so a write to any
    // component of oD0 would be caught.
    for (uint32_t t : g.tokens) EXPECT_NE(t & 0xF00007FF, Dst(ATTROUT, 0, 0) & 0xF00007FF);
    EXPECT_EQ(MojoParse(g.tokens), "") << Listing(g.tokens);
}

TEST(DdiShaderGen, OneLightInDualModeGivesOD0ItsSumAlone) {
    // The two keys differ only in their count of directional lights, 1 against 2, so any
    // difference between the programs is the second light's doing.
    Generated one = Generate(Key(DDI_SHADER_GEN_DUAL | DDI_SHADER_GEN_DIFFUSE | 1 | 2 << 6, 0x12, {}), Fields(1));
    Generated two = Generate(Key(DDI_SHADER_GEN_DUAL | DDI_SHADER_GEN_DIFFUSE | 2 | 2 << 6, 0x12, {}), Fields(1));
    ASSERT_EQ(one.result, DDI_SHADER_GEN_OK);
    ASSERT_EQ(two.result, DDI_SHADER_GEN_OK);
    auto count = [](const std::vector<uint32_t>& tokens, uint32_t op) { return std::count(tokens.begin(), tokens.end(), op); };
    EXPECT_EQ(count(one.tokens, Ins(10)), 0) << Listing(one.tokens);  // no min term
    EXPECT_GE(Find(one.tokens, {Ins(MOV), Dst(ATTROUT, 0), Src(TEMP, 0)}), 0) << Listing(one.tokens);
    EXPECT_EQ(count(two.tokens, Ins(10)), 1) << Listing(two.tokens);
}

TEST(DdiShaderGen, VertexColourReplacesAllLighting) {
    // The key asks for seven lights of both sorts and for dual output, yet both colour outputs
    // must be plain copies of v5.
    Generated g = Generate(Key(DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_DUAL | 7 | 7 << 3 | 2 << 6, 0x52, {}), Fields(1, 0, 1));
    ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
    const std::vector<uint32_t> copies = {Ins(MOV), Dst(ATTROUT, 0), Src(INPUT, 5), Ins(MOV), Dst(ATTROUT, 1), Src(INPUT, 5)};
    EXPECT_GE(Find(g.tokens, copies), 0) << Listing(g.tokens);
    // The light kinds are numbered from DDI_CONST_LIGHT_AMBIENT up, so staying below it means no
    // light constant was bound.
    for (size_t i = 0; i < g.bindings.size(); i += 2) EXPECT_LT(g.bindings[i], DDI_CONST_LIGHT_AMBIENT);
}

TEST(DdiShaderGen, MissingSetsAndEmptyEntriesStillAdvanceTheOutputs) {
    // Set 1 is missing: (0, 0) into oT0; the colour entry goes to oD0 and 0xFFFFFFFF to oT1.
    Generated g = Generate(Key(2 << 6, 0x112, {1, 0 | DDI_TEXGEN_COLOR, DDI_SHADER_GEN_NO_TEXGEN, 0}), Fields(1, 0, 0, 1));
    ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
    auto defs = Defs(g.tokens);
    ASSERT_EQ(defs.size(), 1u);
    uint32_t zero = Src(CONST, defs[0].first, XXXX);
    uint32_t half = Src(CONST, defs[0].first, 0x55);
    // The last entry reaches oT2 and not oT3, because the colour entry uses up no texture output.
    // Mask 3 writes x and y only. The colour is the coordinate times 0.5 plus 0.5.
    const std::vector<uint32_t> want = {
        Ins(MOV), Dst(TEXCRDOUT, 0, 3), zero,
        Ins(MAD), Dst(ATTROUT, 0), Src(INPUT, 7), half, half,
        Ins(MOV), Dst(TEXCRDOUT, 1, 3), zero,
        Ins(MOV), Dst(TEXCRDOUT, 2, 3), Src(INPUT, 7),
    };
    EXPECT_GE(Find(g.tokens, want), 0) << Listing(g.tokens);
    EXPECT_EQ(MojoParse(g.tokens), "");
}

TEST(DdiShaderGen, KeysBeyondTheOrdinaryRegistersAreRefused) {
    // 7 + 7 lights with seven texture matrices: far beyond c0 - c52.
    std::vector<uint32_t> matrices(7, 0 | DDI_TEXGEN_MATRIX_2D);
    // Both vectors start with junk to show what a refusal does to each: the tokens are cleared,
    // the bindings are left as they were.
    std::vector<uint32_t> bindings = {99, 99};
    std::vector<uint32_t> tokens = {1, 2, 3};
    auto key = Key(DDI_SHADER_GEN_DIFFUSE | 7 | 7 << 3, 0x112, matrices);
    EXPECT_EQ(DdiShaderGenVertex(key, Fields(1, 0, 0, 1), &tokens, &bindings), DDI_SHADER_GEN_TOO_MANY_CONSTANTS);
    EXPECT_TRUE(tokens.empty());
    EXPECT_EQ(bindings, (std::vector<uint32_t>{99, 99}));
    EXPECT_STREQ(DdiShaderGenResultName(DDI_SHADER_GEN_TOO_MANY_CONSTANTS), "too many constants");
}

TEST(DdiShaderGen, LiteralsNeverReachTheBones) {
    // Texture matrices fill the ordinary registers to the brim: 4 + 1 + 3 + 1 + 2 x 3... Find the
    // keys whose kinds fit but whose literals would not, and the ones where both just fit.
    uint32_t refusedByLiterals = 0, fitting = 0;
    for (uint32_t omni = 0; omni <= 7; ++omni) {
        for (uint32_t dir = 0; dir <= 7; ++dir) {
            for (uint32_t matrices = 0; matrices <= 7; ++matrices) {
                std::vector<uint32_t> texGen(matrices, 0 | DDI_TEXGEN_MATRIX_3D);
                // The low three bits count directional lights and the next three the other sort.
                // With zero to seven matrices the loops try 8 x 8 x 8 = 512 keys.
                auto key = Key(DDI_SHADER_GEN_DIFFUSE | dir | omni << 3, 0x116, texGen);
                Generated g = Generate(key, Fields(1, 1, 0, 1));
                // One past the last ordinary register. The bones are left out since they sit above
                // the limit on purpose. After a refusal the bindings are empty and this stays 0,
                // which is why it is checked only on success.
                uint32_t kinds = 0;
                for (size_t i = 0; i < g.bindings.size(); i += 2)
                    if (g.bindings[i] != DDI_CONST_BONES) kinds = std::max(kinds, (g.bindings[i + 1] & 0xFFFF) + (g.bindings[i + 1] >> 16));
                if (g.result == DDI_SHADER_GEN_OK) {
                    ++fitting;
                    EXPECT_LE(kinds, SHADER_MAX_VS_CONST);
                    for (auto& def : Defs(g.tokens)) EXPECT_LT(def.first, SHADER_MAX_VS_CONST);
                    continue;
                }
                ASSERT_EQ(g.result, DDI_SHADER_GEN_TOO_MANY_CONSTANTS);
                // Without the literals the kinds alone would have fitted?
                DdiShaderGenKey bare = key;
                bare.lightingKey |= 2 << 6;
                // Counts the keys that are refused as they stand but accepted once the 2 << 6 bits
                // are set.
                refusedByLiterals += Generate(bare, Fields(1, 1, 0, 1)).result == DDI_SHADER_GEN_OK;
            }
        }
    }
    // Both counters must move, or the loops would have passed without ever reaching the border
    // they are meant to test.
    EXPECT_GT(fitting, 0u);
    EXPECT_GT(refusedByLiterals, 0u);
}

struct BadTexGenCase {
    std::vector<uint32_t> texGen;
    uint32_t result;
};
TEST(DdiShaderGen, TexGenWordsNamingNothingAreRefused) {
    // The low four bits of a word are the coordinate index, so 0x3F still has index 15 whatever
    // the bits above it say.
    const BadTexGenCase cases[] = {
        {{0x0E}, DDI_SHADER_GEN_BAD_TEXGEN},                              // coordinate index 14
        {{0x3F}, DDI_SHADER_GEN_BAD_TEXGEN},                              // 15
        {{0x0D | DDI_TEXGEN_XYZ}, DDI_SHADER_GEN_BAD_TEXGEN},             // 13 without a kept position
        {{0x0D, 0x0D | DDI_TEXGEN_XYZ}, DDI_SHADER_GEN_OK},               // the position is kept
        {{0x0B | 5 << 4 | DDI_TEXGEN_REFLECT}, DDI_SHADER_GEN_BAD_TEXGEN},  // reflect in no space
        {{0x0B | 5 << 4}, DDI_SHADER_GEN_OK},                             // logged, zero
        {{0, 0, 0, 0, 0, 0, 0, 0}, DDI_SHADER_GEN_TOO_MANY_TEXGEN},
    };
    for (const BadTexGenCase& c : cases) {
        SCOPED_TRACE(c.texGen.size() * 100 + c.texGen.back());
        DdiShaderGenKey key = Key(2 << 6, 0x112, c.texGen);
        // The count is set by hand for the list of eight, so that the generator itself meets a
        // count above its limit.
        if (c.texGen.size() > DDI_SHADER_GEN_MAX_TEXGEN) key.texGenCount = uint32_t(c.texGen.size());
        Generated g = Generate(key, Fields(1, 0, 0, 1));
        EXPECT_EQ(g.result, c.result);
        // Tokens are empty exactly when the key was refused.
        EXPECT_EQ(g.tokens.empty(), c.result != DDI_SHADER_GEN_OK);
        if (c.result == DDI_SHADER_GEN_OK) {
            EXPECT_EQ(MojoParse(g.tokens), "") << Listing(g.tokens);
        }
    }
}

TEST(DdiShaderGen, EveryEnumeratedKeyParsesOrIsRefused) {
    uint32_t parsed = 0;
    for (uint32_t lighting : LightingKeys()) {
        for (const FormatPair& format : FORMATS) {
            for (const auto& texGen : TexGenLists()) {
                DdiShaderGenKey key = Key(lighting, format.d3d, texGen);
                DdiShaderGenFormat fields{};
                // The format word is a Direct3D FVF: 0x400E masks the position type, and 6 is a
                // position with one blend weight.
                fields.skinned = (format.d3d & 0x400E) == 6;
                fields.normal = (format.d3d & 0x40010) != 0;
                fields.tangent = (format.d3d & 0x50000) != 0;
                fields.binormal = (format.d3d & 0x60000) != 0;
                // A packed frame supplies normal, tangent and binormal at once, which is why
                // 0x40000 also appears in the three masks above.
                fields.packedFrame = (format.d3d & 0x40000) != 0;
                fields.color = (format.d3d & 0x40) != 0;
                fields.texSetCount = (format.d3d >> 8) & 0xF;
                Generated g = Generate(key, fields);
                if (g.result != DDI_SHADER_GEN_OK) {
                    // Every key in the enumeration is well formed, so running out of constants is
                    // the one refusal allowed.
                    EXPECT_EQ(g.result, DDI_SHADER_GEN_TOO_MANY_CONSTANTS);
                    continue;
                }
                EXPECT_TRUE(UndeclaredInputs(g.tokens).empty()) << std::hex << lighting << " " << format.d3d;
                std::string error = MojoParse(g.tokens);
                EXPECT_EQ(error, "") << std::hex << lighting << " " << format.d3d << " " << texGen.size();
                // Stops at the first program that does not parse, since one fault would probably
                // repeat over very many keys.
                if (!error.empty()) return;
                ++parsed;
            }
        }
    }
    // Guards against an enumeration that is empty or refused almost throughout, which the loop
    // alone would let pass.
    EXPECT_GT(parsed, 1000u);
}

TEST(DdiShaderGen, VectorsTheVertexLacksReadAsZero) {
    // Tangent-space eye vector and a reflected normal on a vertex with position only.
    auto key = Key(DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_FACING | 1 | 2 << 6, 0x2, {0x18, 0x0B | DDI_TEXGEN_REFLECT});
    Generated g = Generate(key, Fields());
    ASSERT_EQ(g.result, DDI_SHADER_GEN_OK);
    EXPECT_TRUE(UndeclaredInputs(g.tokens).empty()) << Listing(g.tokens);
    EXPECT_EQ(MojoParse(g.tokens), "");
    // With the fields present they are read from the vertex.
    DdiShaderGenFormat all = Fields(1, 0, 0, 0);
    all.tangent = all.binormal = 1;
    // The key is the same and still names the position-only format 0x2, so it is the fields that
    // decide what is read. The exact match on Src counts only reads with the default swizzle and
    // no modifier.
    Generated h = Generate(key, all);
    for (uint32_t v : {2u, 3u, 4u}) EXPECT_NE(std::count(h.tokens.begin(), h.tokens.end(), Src(INPUT, v)), 0) << v;
}

TEST(DdiShaderGen, ConstantKindsByNameAndNumber) {
    EXPECT_STREQ(DdiShaderConstKindName(DDI_CONST_PROJECTION), "grProjection");
    EXPECT_STREQ(DdiShaderConstKindName(DDI_CONST_LIGHT_PT_POS0 + 7), "grLightPtPos7");
    EXPECT_STREQ(DdiShaderConstKindName(DDI_CONST_BONES), "grBones");
    EXPECT_EQ(DdiShaderConstKindName(DDI_CONST_KIND_COUNT), nullptr);
    // Names and numbers must map back to each other for each kind. DDI_CONST_KIND_COUNT doubles as
    // the answer for an unknown name.
    for (uint32_t kind = 0; kind < DDI_CONST_KIND_COUNT; ++kind)
        EXPECT_EQ(DdiShaderConstKindFromName(DdiShaderConstKindName(kind)), kind);
    // Lookup is exact: case, a missing or extra ending, another prefix and an index past 7 all
    // fail.
    for (const char* name : {"grbones", "gr", "grBones2", "myBones", "", "grTexTrans8"})
        EXPECT_EQ(DdiShaderConstKindFromName(name), DDI_CONST_KIND_COUNT) << name;
    EXPECT_EQ(DdiShaderConstKindRegisters(DDI_CONST_VIEW_PROJ), 4u);
    EXPECT_EQ(DdiShaderConstKindRegisters(DDI_CONST_TEX_TRANS0 + 3), 3u);
}

// Programs that list one name a register name single rows of the kinds.
TEST(DdiShaderGen, RegisterNamesResolveToTheirKindsRowsOrStayMaterialConstants) {
    struct Case {
        const char* name;
        uint32_t kind, row;
    };
    // A suffix T and a digit picks one row, and the digit must lie within the kind's registers:
    // the four of grWorldViewProj allow T3 but not T4, the three of grTexTrans0 allow T1 but not
    // T3. A name without a suffix means row 0.
    const Case cases[] = {
        {"grWorldViewProjT0", DDI_CONST_WORLD_VIEW_PROJ, 0}, {"grWorldViewProjT3", DDI_CONST_WORLD_VIEW_PROJ, 3},
        {"grTexTrans0T1", DDI_CONST_TEX_TRANS0, 1},         {"grConstColor", DDI_CONST_MODEL_COLOR, 0},
        {"grWorldViewProj", DDI_CONST_WORLD_VIEW_PROJ, 0},   {"grWorldViewProjT4", DDI_CONST_KIND_COUNT, 0},
        {"grTexTrans0T3", DDI_CONST_KIND_COUNT, 0},         {"znAfsT0", DDI_CONST_KIND_COUNT, 0},
        {"T1", DDI_CONST_KIND_COUNT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 99 is never a valid row, so the check below also proves that row is set to 0 when the
        // name is not found.
        uint32_t row = 99;
        EXPECT_EQ(DdiShaderConstKindOfRegister(c.name, &row), c.kind);
        EXPECT_EQ(row, c.row);
    }
}
