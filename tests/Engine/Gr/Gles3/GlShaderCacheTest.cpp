// The GL shader cache with the real translator and Mesa, and a fake vertex-shader generator
// (linked in place of the real one) that records each key it is asked for and answers a
// shader that compiles or one that does not, as the test says.
#include "Engine/Gr/Gles3/GlShaderCache.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShaderGenVertex.h"
#include "Gles3/HeadlessGl.h"
#include "Gles3/ShaderBlob.h"
#include "Gles3/ShaderTokens.h"
#include "support/LogCapture.h"

using namespace IGles3;
using namespace ShaderTokens;

DdiQueryTable IGles3::g_query;

namespace {

// What the fake generator answers for a lighting key: a result code, and whether its
// tokens translate and compile.
struct GenAnswer {
    uint32_t result;
    bool compiles;
};
std::function<GenAnswer(uint32_t lightingKey)> s_genAnswer;
std::vector<uint32_t> s_genKeys;

// A vs_1_1 that transforms the position by grWorldViewProj (c0-c3), and one with lit, which
// has no translation.
const std::vector<uint32_t> GOOD_VS = {VS_11, Ins(31), Usage(0), Dst(INPUT, 0), Ins(20), Dst(RASTOUT, 0),
    Src(INPUT, 0), Src(CONST, 0), END};
const std::vector<uint32_t> BAD_VS = {VS_11, Ins(16), Dst(TEMP, 0), Src(TEMP, 1), END};
const std::vector<uint32_t> BAD_PS = {PS_20, Ins(16, 2), Dst(TEMP, 0), Src(TEMP, 1), Ins(1, 2), Dst(COLOROUT, 0),
    Src(TEMP, 0), END};
const std::vector<uint32_t> GOOD_PS = {PS_20, Ins(31, 2), 0x80000000, Dst(INPUT, 0), Ins(1, 2), Dst(COLOROUT, 0),
    Src(INPUT, 0), END};

uint32_t MatConstRegister(const char* name, uint32_t) { return std::string(name) == "Glow" ? 3 : 7; }

}  // namespace

// The fake generator.
uint32_t IGles3::IGlShaderGenVertex(const DdiShaderGenKey& key, std::vector<uint32_t>* tokens,
    std::vector<uint32_t>* bindings) {
    s_genKeys.push_back(key.lightingKey);
    const GenAnswer answer = s_genAnswer ? s_genAnswer(key.lightingKey) : GenAnswer{DDI_SHADER_GEN_OK, true};
    tokens->clear();
    if (answer.result != DDI_SHADER_GEN_OK)
        return answer.result;
    *tokens = answer.compiles ? GOOD_VS : BAD_VS;
    bindings->push_back(DDI_CONST_WORLD_VIEW_PROJ);
    bindings->push_back(0x00040000);
    // One binding per omni light, so the test can tell which attempt the list came from.
    for (uint32_t i = 0; i < (key.lightingKey >> 3 & 7); ++i) {
        bindings->push_back(DDI_CONST_LIGHT_PT_POS0 + i);
        bindings->push_back(0x00010010 + i);
    }
    return DDI_SHADER_GEN_OK;
}

namespace {

class ShaderCache : public HeadlessGl {
protected:
    void SetUp() override {
        HeadlessGl::SetUp();
        g_query = {};
        g_query.DdiMatConstRegister = MatConstRegister;
        s_genAnswer = nullptr;
        s_genKeys.clear();
        m_cache = IGlShaderCacheCreate(nullptr);
    }
    void TearDown() override {
        IGlShaderCacheDestroy(m_cache);
        HeadlessGl::TearDown();
    }
    uint32_t Register(const CShaderBlob& blob) { return IGlShaderCacheRegister(m_cache, blob.Program()); }
    GLuint Generated(uint32_t lightingKey, GlShaderBindings* bindings, uint32_t texGenCount = 0) {
        const uint32_t texGen[8] = {};
        return IGlShaderCacheGetVertexShader(m_cache, bindings, GL_SHADER_GENERATED, lightingKey, 0x1, texGenCount,
            texGen, 0);
    }

    IGlShaderCache* m_cache = nullptr;
};

TEST_F(ShaderCache, EqualProgramsShareAnIdAndFreedIdsAreReusedLastFirst) {
    const CShaderBlob a(GOOD_PS.data(), static_cast<uint32_t>(GOOD_PS.size()), {{"grTime", 0x00010000}});
    const CShaderBlob aCopy(GOOD_PS.data(), static_cast<uint32_t>(GOOD_PS.size()), {{"grTime", 0x00010000}});
    const CShaderBlob otherName(GOOD_PS.data(), static_cast<uint32_t>(GOOD_PS.size()), {{"grTimf", 0x00010000}});
    const CShaderBlob vs(GOOD_VS.data(), static_cast<uint32_t>(GOOD_VS.size()));
    EXPECT_EQ(Register(a), 0u);
    EXPECT_EQ(Register(aCopy), 0u);      // same content: a second reference
    EXPECT_EQ(Register(otherName), 1u);  // equal tokens, another constant name
    EXPECT_EQ(Register(vs), 2u);

    IGlShaderCacheRelease(m_cache, 0);
    EXPECT_EQ(Register(vs), 2u);  // id 0 still has a registration
    IGlShaderCacheRelease(m_cache, 0);
    IGlShaderCacheRelease(m_cache, 2);
    IGlShaderCacheRelease(m_cache, 2);
    // Freed in the order 0, 2: 2 comes back first, then 0, then a new id.
    EXPECT_EQ(Register(a), 2u);
    EXPECT_EQ(Register(vs), 0u);
    EXPECT_EQ(Register(CShaderBlob(BAD_PS.data(), static_cast<uint32_t>(BAD_PS.size()))), 3u);
}

TEST_F(ShaderCache, PixelBindingsAreSortedByKindWithMaterialConstantsAfterTheKinds) {
    const uint32_t id = Register(CShaderBlob(GOOD_PS.data(), static_cast<uint32_t>(GOOD_PS.size()),
        {{"Glow", 0x00010006}, {"grTime", 0x00010005}, {"grWorldViewProj", 0x00040000}, {"grNope", 0x00010004}}));
    GlShaderBindings b{};
    const GLuint shader = IGlShaderCacheGetPixelShader(m_cache, &b, id, 0, 0);
    EXPECT_NE(shader, 0u);
    EXPECT_NE(shader, IGlShaderCacheGetDefaultFragment(m_cache));
    ASSERT_EQ(b.count, 4u);
    const std::vector<uint32_t> want = {DDI_CONST_WORLD_VIEW_PROJ, 0x00040000, DDI_CONST_TIME, 0x00010005,
        DDI_CONST_KIND_COUNT + 3, 0x00010006, DDI_CONST_KIND_COUNT + 7, 0x00010004};
    EXPECT_EQ(std::vector<uint32_t>(b.pairs, b.pairs + 8), want);
    // Made once: the second request answers the same object.
    EXPECT_EQ(IGlShaderCacheGetPixelShader(m_cache, &b, id, 1, 1), shader);
}

TEST_F(ShaderCache, UntranslatablePixelProgramsUseTheDefaultWhichOutlivesThem) {
    const uint32_t id = Register(CShaderBlob(BAD_PS.data(), static_cast<uint32_t>(BAD_PS.size())));
    GlShaderBindings b{};
    const GLuint shader = IGlShaderCacheGetPixelShader(m_cache, &b, id, 0, 0);
    EXPECT_EQ(shader, IGlShaderCacheGetDefaultFragment(m_cache));
    IGlShaderCacheRelease(m_cache, id);
    EXPECT_TRUE(glIsShader(shader));
    const GLuint program = IGlShaderCacheGetDefaultProgram(m_cache);
    EXPECT_NE(program, 0u);
    EXPECT_EQ(IGlShaderCacheGetDefaultProgram(m_cache), program);
}

TEST_F(ShaderCache, ARefusingDeviceTakesSixteenAttemptsForKey0x3F) {
    s_genAnswer = [](uint32_t) { return GenAnswer{DDI_SHADER_GEN_OK, false}; };
    CLogCapture log;
    GlShaderBindings b{};
    EXPECT_EQ(Generated(0x3F, &b), 0u);
    EXPECT_EQ(b.count, 0u);
    // 7 omni lights down to 0, then 7 directional down to 0, then no fog.
    const std::vector<uint32_t> want = {0x3F, 0x37, 0x2F, 0x27, 0x1F, 0x17, 0x0F, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02,
        0x01, 0x00, 0x80};
    EXPECT_EQ(s_genKeys, want);
    size_t warnings = 0;
    for (const std::string& line : log.Lines())
        warnings += line.find("Failed to create vertex shader, reducing complexity.") != std::string::npos;
    EXPECT_EQ(warnings, 16u);
    // The entry stays filed under the key first asked for, without a shader.
    s_genKeys.clear();
    EXPECT_EQ(Generated(0x3F, &b), 0u);
    EXPECT_TRUE(s_genKeys.empty());
}

TEST_F(ShaderCache, ReductionStopsAtTheFirstKeyThatWorksAndKeepsItsBindings) {
    // Refused for too many constants above two omni lights, not compiling at two.
    s_genAnswer = [](uint32_t key) {
        const uint32_t omni = key >> 3 & 7;
        return omni > 2 ? GenAnswer{DDI_SHADER_GEN_TOO_MANY_CONSTANTS, false} : GenAnswer{DDI_SHADER_GEN_OK, omni < 2};
    };
    GlShaderBindings b{};
    const GLuint shader = Generated(0xE3F, &b);  // flags above the light bits are kept
    EXPECT_NE(shader, 0u);
    EXPECT_EQ(s_genKeys, (std::vector<uint32_t>{0xE3F, 0xE37, 0xE2F, 0xE27, 0xE1F, 0xE17, 0xE0F}));
    // The bindings of the shader that was made: one omni light.
    ASSERT_EQ(b.count, 2u);
    EXPECT_EQ(b.pairs[2], DDI_CONST_LIGHT_PT_POS0);
    // Another key is another entry; the same key is the same entry.
    EXPECT_EQ(Generated(0xE3F, &b), shader);
    EXPECT_NE(Generated(0x0, &b), shader);
}

TEST_F(ShaderCache, RegisteredVertexProgramsIgnoreTheKeyWordsAndFallBackToTheDefault) {
    const uint32_t good = Register(CShaderBlob(GOOD_VS.data(), static_cast<uint32_t>(GOOD_VS.size()),
        {{"grWorldViewProj", 0x00040000}}));
    const uint32_t bad = Register(CShaderBlob(BAD_VS.data(), static_cast<uint32_t>(BAD_VS.size())));
    const uint32_t texGen[8] = {1, 2};
    GlShaderBindings b{};
    const GLuint shader = IGlShaderCacheGetVertexShader(m_cache, &b, good, 0x3F, 0x1, 0, texGen, 0);
    EXPECT_NE(shader, 0u);
    EXPECT_EQ(IGlShaderCacheGetVertexShader(m_cache, &b, good, 0x12, 0x10D, 2, texGen, 4), shader);
    ASSERT_EQ(b.count, 1u);
    EXPECT_EQ(b.pairs[0], DDI_CONST_WORLD_VIEW_PROJ);
    EXPECT_TRUE(s_genKeys.empty());

    CLogCapture log;
    EXPECT_EQ(IGlShaderCacheGetVertexShader(m_cache, &b, bad, 0, 0x1, 0, texGen, 0),
        IGlShaderCacheGetDefaultVertex(m_cache));
    bool logged = false;
    for (const std::string& line : log.Lines())
        logged |= line.find("Failed to transpile vertex shader 1, using default") != std::string::npos;
    EXPECT_TRUE(logged);
    // The program's entries go with its last registration; the default stays.
    IGlShaderCacheRelease(m_cache, bad);
    EXPECT_TRUE(glIsShader(IGlShaderCacheGetDefaultVertex(m_cache)));
}

TEST_F(ShaderCache, StageShadersFallBackToTheDefaultFragment) {
    // A block whose mask promises a value that is not there.
    const uint32_t words[] = {0x3};
    EXPECT_EQ(IGlShaderCacheGetStageShader(m_cache, 0, 0, 0, 0, 1, words), IGlShaderCacheGetDefaultFragment(m_cache));
}

TEST_F(ShaderCache, SevenTexGenEntriesAreAcceptedAndEightAreFatal) {
    GlShaderBindings b{};
    EXPECT_NE(Generated(0, &b, 7), 0u);
    EXPECT_DEATH(Generated(0, &b, 8), "texGenCount");
}

}  // namespace
