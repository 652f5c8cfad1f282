/*
 * Checks the stage records a back end reads from a material's shader, and the trait bits worked
 * out from its layers, buffer ops or programs. The tests build materials on fake textures, reach
 * the shader through the material handle, then read it with DdiShaderGetPass or straight from its
 * fields. A pass arrives as its texture stages followed by one closing record that carries the
 * blend. Texture holders are declared before the materials that use them, so they outlive them.
 */
#include "Engine/Gr/GrMatShader.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatInternal.h"
#include "support/fakes/FakeGrTexture.h"

// Material shaders: the stage records a back end receives, and the traits derived from them.

namespace {

// One stage as it goes into IGrShaderFirstStageRule and the three fields the rule may rewrite. The
// flags and the layer are inputs only and are not compared afterwards.
struct RuleCase {
    const char* name;
    // -1 stands for a stage that samples no texture.
    int32_t texLayer;
    uint32_t flags;
    bool first;
    uint32_t colorOp, alphaOp;                    // before
    uint32_t wantArgs, wantColorOp, wantAlphaOp;  // after
};
// Without a texture, flags 0x18 give argument bits 0xC and 0x60 give 0x30. Beside a texture the
// same bits sit six places higher: 0x8 alone adds 0x4 << 6 = 0x100. Alpha op 16 leaves out texture
// bit 0x2, so 0x3 becomes 0x1. In a first textured stage an op with no extra argument turns into a
// load, except alpha op 16, which stays. A later textured stage keeps its ops and ignores the
// argument flags.
const RuleCase RULE_CASES[] = {
    {"texture, no arguments", 0, 0, true, 5, 3, 0x3, GR_TEXOP_LOAD, GR_TEXOP_LOAD},
    {"texture, alpha kept", 0, 0, true, 5, 16, 0x1, GR_TEXOP_LOAD, 16},
    {"texture with constant colour", 0, 0x8, true, 5, 16, 0x101, 5, 16},
    {"texture with second source", 0, 0x20, true, 5, 16, 0x401, 5, 16},
    {"DXTL texture", 0, GR_TEXFLAG_DXTL, true, 5, 16, 0x101, 5, 16},
    {"texture, second-source alpha", 0, 0x40, true, 5, 3, 0x803, GR_TEXOP_LOAD, 3},
    {"texture, constant alpha", 0, 0x10, true, 5, 3, 0x203, GR_TEXOP_LOAD, 3},
    {"texture, later stage", 1, 0x28, false, 5, 3, 0x3, 5, 3},
    {"no texture, no arguments", -1, 0, false, 5, 3, 0, 16, 16},
    {"no texture, second source", -1, 0x60, true, 5, 3, 0x30, 5, 3},
    {"no texture, constants", -1, 0x18, true, 5, 3, 0xC, 5, 3},
};

TEST(GrShader, FirstStageRule) {
    for (const RuleCase& c : RULE_CASES) {
        SCOPED_TRACE(c.name);
        // argBits starts at 0, so the bits found afterwards come from the rule alone.
        GrStageDef s{0, c.colorOp, c.alphaOp, c.flags, c.texLayer, 0, -1, -1, -1};
        IGrShaderFirstStageRule(&s, c.first);
        EXPECT_EQ(s.argBits, c.wantArgs);
        EXPECT_EQ(s.colorOp, c.wantColorOp);
        EXPECT_EQ(s.alphaOp, c.wantAlphaOp);
    }
}

// Owns its fake texture handles. A copy would close the same handles twice, so hand it on by
// reference.
class CTex {
public:
    explicit CTex(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) m_h.push_back(FakeGrTextureCreate());
    }
    ~CTex() {
        for (HGrTexture h : m_h) HandleClose(HandleOf(h));
    }
    const HGrTexture* Data() const { return m_h.data(); }
    std::vector<HGrTexture> m_h;
};

// The pointer is borrowed from the material, so read through it before closing the material
// handle.
GrShader* ShaderOf(HGrMaterial h) { return IGrMaterialFromHandle(h)->m_shader; }

// counts is indexed by pass and works both ways: counts[pass] holds the room in stages on entry
// and the number of records on return. Set it again before asking for the same pass twice.
bool GetPass(GrShader* shader, uint32_t pass, uint32_t* counts, GrStageDef* stages, uint32_t* last) {
    uint32_t traits, rtMask;
    return DdiShaderGetPass(shader->m_id, pass, counts, stages, &traits, &rtMask, last) != 0;
}

// Compares raw bytes, so a difference in any field counts. This works only while GrStageDef has no
// padding.
bool Same(const GrStageDef& a, const GrStageDef& b) { return !memcmp(&a, &b, sizeof a); }

TEST(GrShader, LayeredPassRecords) {
    CTex tex(2);
    uint32_t ops[] = {0, 3};
    uint32_t flags[] = {0, GR_TEXFLAG_TRANSFORM};
    int32_t arrays[] = {0, 1};
    int32_t transforms[] = {5, 2};  // layer 0 has no transform flag: -1
    HGrMaterial m = GrMaterialCreate(2, tex.Data(), ops, flags, arrays, transforms, 0, 0);
    GrShader* shader = ShaderOf(m);
    GrStageDef stages[8];
    uint32_t counts[1] = {8}, last = 0;
    ASSERT_TRUE(GetPass(shader, 0, counts, stages, &last));
    // Two layers and the closing record, which names no texture layer.
    ASSERT_EQ(counts[0], 3u);
    EXPECT_EQ(last, 1u);
    EXPECT_TRUE(Same(stages[0], GrStageDef{0x1, 0, 16, 0, 0, 0, -1, -1, -1}));
    EXPECT_TRUE(Same(stages[1], GrStageDef{0x1, 3, 16, GR_TEXFLAG_TRANSFORM, 1, 1, 2, -1, -1}));
    EXPECT_TRUE(Same(stages[2], GrStageDef{0, 0, GR_TEXOPS, 0, -1, GR_STAGE_NO_ARRAY, -1, -1, -1}));
    EXPECT_EQ(shader->m_texArrayRange, 2u);
    // One past the highest transform in use: layer 1 uses 2, which gives 3. Had layer 0's unused 5
    // been counted, this would be 6.
    EXPECT_EQ(shader->m_texTransformRange, 3u);
    EXPECT_FALSE(DdiShaderIsBinary(shader->m_id));
    HandleClose(HandleOf(m));
}

TEST(GrShader, LayeredTraits) {
    CTex tex(1);
    // The argument rows use 0x9 and 0x21, not 0x8 and 0x20 alone, because creation stops on an
    // argument flag that comes without an operation.
    const struct {
        const char* name;
        uint32_t op, flags;
        int32_t texArray;
        // Bits named in neither mask go unchecked, so a row fixes only the traits it is about.
        uint32_t want, wantClear;
    } CASES[] = {
        {"generated coordinates", 0, 0, -2, 0x100000, GR_SHADER_TRANSLUCENT | 0x8000000},
        {"DXTL layer", 0, GR_TEXFLAG_DXTL, 0, 0x40000, 0x20000},
        {"constant colour", 0, 0x9, 0, 0x20000, 0x40000},
        {"second source", 0, 0x21, 0, 0x80000, 0},
        {"first op not a load, blending", 7, 0, 0, 0x8000000 | GR_SHADER_TRANSLUCENT | GR_SHADER_MIXED_BLEND, 0},
        {"opaque layer keeps it opaque", 7, GR_TEXFLAG_OPAQUE, 0, 0x8000000, GR_SHADER_TRANSLUCENT},
        {"chained op, one op throughout", 3, 0, 0, GR_SHADER_TRANSLUCENT, GR_SHADER_MIXED_BLEND},
        {"new-pass flag", 0, GR_TEXFLAG_NEW_PASS, 0, 0x40000000, 0},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        HGrMaterial m = GrMaterialCreate(1, tex.Data(), &c.op, &c.flags, &c.texArray, nullptr, 0, 0);
        uint32_t traits = ShaderOf(m)->m_traits;
        EXPECT_EQ(traits & c.want, c.want);
        EXPECT_EQ(traits & c.wantClear, 0u);
        EXPECT_EQ(traits & 0x4, 0x4u);  // the default cull choice
        HandleClose(HandleOf(m));
    }
}

// Builds a multipass material with one texture stage per entry of texArray, shared out over the
// passes by stageCounts, whose sum should match. The local vectors live only for the call. The
// stages' own ops are loads, so differences in translucency come from bufferOps and stageFlags.
HGrMaterial Multipass(const CTex& tex, std::vector<uint32_t> bufferOps, std::vector<uint32_t> stageCounts,
                      std::vector<int32_t> texArray, uint32_t stageFlags = 0) {
    uint32_t total = (uint32_t)texArray.size();
    std::vector<uint32_t> args(total, 1), colorOps(total, 0), alphaOps(total, 0), flags(total, stageFlags);
    return GrMaterialCreateMultipass((uint32_t)bufferOps.size(), bufferOps.data(), stageCounts.data(), total,
                                     args.data(), tex.Data(), colorOps.data(), alphaOps.data(), flags.data(),
                                     texArray.data(), nullptr, 0, 0);
}

TEST(GrShader, MultipassTranslucency) {
    CTex tex(2);
    // Both passes must blend for the shader to be translucent, and two different blends add the
    // mixed bit. One load among the buffer ops, or opaque stages, clears both. Op 17 ends up as a
    // blend that differs from 3.
    const struct {
        const char* name;
        std::vector<uint32_t> bufferOps;
        uint32_t stageFlags;
        uint32_t want;
    } CASES[] = {
        {"one blend twice", {3, 3}, 0, GR_SHADER_TRANSLUCENT},
        {"two blends", {3, 13}, 0, GR_SHADER_TRANSLUCENT | GR_SHADER_MIXED_BLEND},
        {"opaque stages", {3, 3}, GR_TEXFLAG_OPAQUE, 0},
        {"a load pass", {0, 3}, 0, 0},
        {"remapped buffer op", {17, 3}, 0, GR_SHADER_TRANSLUCENT | GR_SHADER_MIXED_BLEND},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.name);
        HGrMaterial m = Multipass(tex, c.bufferOps, {1, 1}, {0, 0}, c.stageFlags);
        EXPECT_EQ(ShaderOf(m)->m_traits & (GR_SHADER_TRANSLUCENT | GR_SHADER_MIXED_BLEND), c.want);
        HandleClose(HandleOf(m));
    }
}

TEST(GrShader, MultipassArraysMustStartAtZero) {
    CTex tex(2);
    HGrMaterial m = Multipass(tex, {0}, {2}, {0, 1});
    EXPECT_EQ(ShaderOf(m)->m_texArrayRange, 2u);
    HandleClose(HandleOf(m));
    // Array 1 alone sets bits 0b10 with a range of 2, and (1 << 2) - 1 = 3 is not 2. Arrays 0 and
    // 1 above give 0b11 and pass. The statement runs in the death test's child process, so there
    // is no handle to close here.
    EXPECT_DEATH(Multipass(tex, {0}, {1}, {1}), "\\(1u << m_texArrayRange\\) - 1 == texArrayBits");
}

TEST(GrShader, ShortStageListGetsTheFallbackPass) {
    CTex tex(2);
    HGrMaterial m = Multipass(tex, {0, 3}, {2, 0}, {0, 1});
    GrShader* shader = ShaderOf(m);
    GrStageDef stages[4];
    // Pass 0 needs three records, two stages and the closing one, so room for two is one short.
    uint32_t counts[2] = {2, 4}, last = 0;
    EXPECT_FALSE(GetPass(shader, 0, counts, stages, &last));
    EXPECT_EQ(counts[0], 2u);
    // The fallback reports itself as the last pass, although pass 1 exists, so a caller that stops
    // on this flag draws nothing after it.
    EXPECT_EQ(last, 1u);
    EXPECT_TRUE(Same(stages[0], GrStageDef{0x10, 0, 16, 0, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(Same(stages[1], GrStageDef{0, 0, 24, 0, -1, -1, -1, -1, -1}));
    // With room, the pass as given, closed by its buffer op.
    counts[0] = 4;
    ASSERT_TRUE(GetPass(shader, 0, counts, stages, &last));
    EXPECT_EQ(counts[0], 3u);
    EXPECT_EQ(last, 0u);
    EXPECT_TRUE(Same(stages[2], GrStageDef{0x7FFFFFFF, 0, 24, 0, -1, GR_STAGE_NO_ARRAY, GR_STAGE_NO_ARRAY, -1, -1}));
    ASSERT_TRUE(GetPass(shader, 1, counts, stages, &last));
    // Pass 1 has no stages of its own, so its closing record, with buffer op 3, is all there is.
    EXPECT_EQ(counts[1], 1u);
    EXPECT_EQ(last, 1u);
    EXPECT_EQ(stages[0].colorOp, 3u);
    HandleClose(HandleOf(m));
}

TEST(GrShader, ProgramTranslucencyFollowsTheFirstFrameBlend) {
    CTex tex(2);
    const uint8_t bytes[] = {9, 9};
    HGrMaterialProgram pixel = GrMaterialProgramCreate(0, 2, bytes, 0, nullptr);
    // The stage records name programs by id, so the id is taken from the object behind the handle.
    int32_t programId =
        (int32_t) static_cast<GrMaterialProgram*>(HandleGet(HandleOf(pixel), GR_MATERIAL_PROGRAM_KEY))->m_id;
    HGrMaterialProgram pixels[2] = {pixel, pixel};
    uint32_t textureCounts[2] = {1, 1};
    // A first blend of 2 leaves both bits clear even though 7 follows. The pair 3 and 13 is not
    // mixed here, while the same pair as buffer ops in the multipass test is.
    const struct {
        uint32_t blends[2];
        uint32_t want;
    } CASES[] = {
        {{2, 7}, 0},
        {{3, 13}, GR_SHADER_TRANSLUCENT},
        {{3, 7}, GR_SHADER_TRANSLUCENT | GR_SHADER_MIXED_BLEND},
    };
    for (const auto& c : CASES) {
        HGrMaterial m = GrMaterialCreateWithProgram(2, pixels, nullptr, textureCounts, tex.Data(), nullptr, nullptr,
                                                    nullptr, c.blends, 0, 0);
        GrShader* shader = ShaderOf(m);
        EXPECT_EQ(shader->m_traits & (GR_SHADER_TRANSLUCENT | GR_SHADER_MIXED_BLEND), c.want) << c.blends[0];
        EXPECT_TRUE(shader->m_traits & GR_SHADER_PROGRAM);
        GrStageDef stages[4];
        uint32_t counts[2] = {4, 4}, last = 0;
        ASSERT_TRUE(GetPass(shader, 1, counts, stages, &last));
        ASSERT_EQ(counts[1], 2u);
        // The second pass samples the running texture number 1; its closing record names the program.
        EXPECT_TRUE(Same(stages[0], GrStageDef{3, 0, 16, 0, 1, 0, -1, -1, -1}));
        EXPECT_EQ(stages[1].programId, programId);
        EXPECT_EQ(stages[1].program2Id, -1);
        EXPECT_EQ(stages[1].colorOp, c.blends[1]);
        HandleClose(HandleOf(m));
    }
    HandleClose(HandleOf(pixel));
}

TEST(GrShader, BinaryChunksOnlyFromBinaryShaders) {
    CTex tex(1);
    uint32_t op = 0;
    HGrMaterial m = GrMaterialCreate(1, tex.Data(), &op, nullptr, nullptr, nullptr, 0, 0);
    // The outputs stay unset because the call is expected to stop at its assertion.
    uint32_t traits, rtMask, count;
    const int32_t* transforms;
    EXPECT_DEATH(DdiShaderGetBinary(ShaderOf(m)->m_id, 0x53395844, &traits, &rtMask, &count, &transforms),
                 "shader->IsBinary\\(\\)");
    HandleClose(HandleOf(m));
}

}  // namespace
