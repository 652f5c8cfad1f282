// The shader cache (registration by content, vertex shaders by key, the reduction when the
// device refuses), binary shaders from material chunks, and the binding of a draw's vertex
// shader and material constants.
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Ddi/ShaderChunkBuilder.h"
#include "Dx9/Dx9ShaderTestRig.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Ddi/DdiShaderGen.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Gles3/ShaderBlob.h"
#include "support/LogCapture.h"

using namespace IDx9;
using namespace Dx9ShaderTestRig;
using Dx9ResourceTestRig::TakeCalls;

namespace {

constexpr uint32_t PS_20 = 0xFFFF0200, PS_30 = 0xFFFF0300, VS_20 = 0xFFFE0200, END = D9_SHADER_END;
constexpr uint32_t FVF_XYZ_NORMAL = 0x12;

using CacheTest = ShaderTest;

size_t Count(const std::vector<std::string>& lines, const std::string& part) {
    size_t n = 0;
    for (const std::string& line : lines) n += line.find(part) != std::string::npos;
    return n;
}

TEST_F(CacheTest, AnEqualProgramSharesItsIdUntilItsLastReleaseAndTheIdIsReused) {
    IDxShaderCache* cache = m_context->shaderCache;
    const uint32_t tokens[] = {PS_20, 0x1, END};
    const CShaderBlob a(tokens, 3, {{"grTime", 0x10000}});
    const CShaderBlob same(tokens, 3, {{"grTime", 0x10000}});
    const CShaderBlob renamed(tokens, 3, {{"grFog", 0x10000}});
    const uint32_t id = IDxShaderCacheRegister(cache, a.Program());
    EXPECT_EQ(IDxShaderCacheRegister(cache, same.Program()), id);
    const uint32_t other = IDxShaderCacheRegister(cache, renamed.Program());
    EXPECT_NE(other, id);
    EXPECT_EQ(IDxShaderCacheProgramCount(cache), 2u);
    IDxShaderCacheRelease(cache, id);
    EXPECT_EQ(IDxShaderCacheProgramCount(cache), 2u);
    IDxShaderCacheRelease(cache, id);
    EXPECT_EQ(IDxShaderCacheProgramCount(cache), 1u);
    const uint32_t vsTokens[] = {VS_20, END};
    const CShaderBlob vertex(vsTokens, 2);
    EXPECT_EQ(IDxShaderCacheRegister(cache, vertex.Program()), id);  // the id given back
    IDxShaderCacheRelease(cache, id);
    IDxShaderCacheRelease(cache, other);
}

TEST_F(CacheTest, APixelShaderIsMadeOnFirstUseAndARefusalIsTriedAgain) {
    IDxShaderCache* cache = m_context->shaderCache;
    const uint32_t tokens[] = {PS_20, 0x2, END};
    // Kinds sort the binding list; a material constant is numbered after the kinds.
    const CShaderBlob blob(tokens, 3, {{"grTime", 0x10003}, {"shine", 0x10001}, {"grProjection", 0x40004}});
    const uint32_t id = IDxShaderCacheRegister(cache, blob.Program());
    D9TestFail("Device.CreatePixelShader", D9_ERR_INVALIDCALL, 1);
    DxShaderBindings bindings{};
    EXPECT_EQ(IDxShaderCacheGetPixelShader(cache, id, &bindings), nullptr);
    D9PixelShader* shader = IDxShaderCacheGetPixelShader(cache, id, &bindings);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(IDxShaderCacheGetPixelShader(cache, id, &bindings), shader);
    EXPECT_EQ(TakeCalls("Device.CreatePixelShader").size(), 2u);
    ASSERT_EQ(bindings.count, 3u);
    EXPECT_EQ(std::vector<uint32_t>(bindings.pairs, bindings.pairs + 6),
              (std::vector<uint32_t>{0, 0x40004, 49, 0x10003, 54, 0x10001}));
    EXPECT_EQ(D9TestShaderTokens("PixelShader", 1), (std::vector<uint32_t>{PS_20, 0x2, END}));
    IDxShaderCacheRelease(cache, id);
    EXPECT_EQ(D9TestAlive("PixelShader"), 0);
}

TEST_F(CacheTest, ARegisteredVertexProgramIgnoresTheKeyWords) {
    IDxShaderCache* cache = m_context->shaderCache;
    const uint32_t tokens[] = {VS_20, 0x3, END};
    const CShaderBlob blob(tokens, 3);
    const uint32_t id = IDxShaderCacheRegister(cache, blob.Program());
    DxShaderBindings bindings{};
    const uint32_t texGen[] = {0};
    D9VertexShader* first = IDxShaderCacheGetVertexShader(cache, &bindings, id, 0x103, FVF_XYZ_NORMAL, 1, texGen, 4);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(IDxShaderCacheGetVertexShader(cache, &bindings, id, 0x8A, 0x2, 0, nullptr, 4), first);
    EXPECT_EQ(IDxShaderCacheEntryCount(cache), 1u);
    // The program's last release takes its entries with it.
    IDxShaderCacheRelease(cache, id);
    EXPECT_EQ(IDxShaderCacheEntryCount(cache), 0u);
    EXPECT_EQ(D9TestAlive("VertexShader"), 0);
}

TEST_F(CacheTest, ARefusedGeneratedShaderDropsOmniLightsThenDirectionalLightsThenFog) {
    IDxShaderCache* cache = m_context->shaderCache;
    D9TestFail("Device.CreateVertexShader", D9_ERR_INVALIDCALL);
    CLogCapture log;
    DxShaderBindings bindings{};
    EXPECT_EQ(IDxShaderCacheGetVertexShader(cache, &bindings, DX_SHADER_GENERATED, 0x3F, 0x2, 0, nullptr, 4),
              nullptr);
    // 7 + 1 omni counts, 7 directional counts below 7, then fog off.
    EXPECT_EQ(TakeCalls("Device.CreateVertexShader").size(), 16u);
    EXPECT_EQ(Count(log.Lines(), "Failed to create vertex shader, reducing complexity."), 16u);
    EXPECT_EQ(bindings.count, 0u);
    // The entry stays under the key first asked for: no second round of attempts.
    EXPECT_EQ(IDxShaderCacheGetVertexShader(cache, &bindings, DX_SHADER_GENERATED, 0x3F, 0x2, 0, nullptr, 4),
              nullptr);
    EXPECT_TRUE(TakeCalls("Device.CreateVertexShader").empty());
}

TEST_F(CacheTest, AfterAReducedRetryTheBindingsAreThoseOfTheShaderMade) {
    IDxShaderCache* cache = m_context->shaderCache;
    D9TestFail("Device.CreateVertexShader", D9_ERR_INVALIDCALL, 1);
    // Lit, one omni light, no fog.
    const uint32_t key = DDI_SHADER_GEN_DIFFUSE | 1u << DDI_SHADER_GEN_OMNI_SHIFT | 2u << DDI_SHADER_GEN_HAZE_SHIFT;
    DxShaderBindings bindings{};
    D9VertexShader* shader =
        IDxShaderCacheGetVertexShader(cache, &bindings, DX_SHADER_GENERATED, key, FVF_XYZ_NORMAL, 0, nullptr, 4);
    ASSERT_NE(shader, nullptr);
    bool ambient = false;
    for (uint32_t i = 0; i < bindings.count; ++i) {
        const uint32_t kind = bindings.pairs[2 * i];
        EXPECT_NE(kind, static_cast<uint32_t>(DDI_CONST_LIGHT_PT_POS0));
        EXPECT_NE(kind, static_cast<uint32_t>(DDI_CONST_LIGHT_PT_DIFFUSE0));
        ambient |= kind == DDI_CONST_LIGHT_AMBIENT;
    }
    EXPECT_TRUE(ambient);
    // The shader the device took ends with the end token, as every generated one does.
    const std::vector<uint32_t> tokens = D9TestShaderTokens("VertexShader", 1);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back(), END);
}

TEST_F(CacheTest, SevenTextureCoordinateEntriesAreTheMost) {
    const uint32_t texGen[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    DxShaderBindings bindings{};
    EXPECT_NE(IDxShaderCacheGetVertexShader(m_context->shaderCache, &bindings, DX_SHADER_GENERATED, 0x80, 0x702, 7,
                                            texGen, 4),
              nullptr);
    EXPECT_DEATH(IDxShaderCacheGetVertexShader(m_context->shaderCache, &bindings, DX_SHADER_GENERATED, 0x80, 0x802,
                                               8, texGen, 4),
                 "texGenCount < arrsize\\(key.texGen\\)");
}

// --- Binary shaders -----------------------------------------------------------------------

// Techniques "high" (a 3.0 pixel program with a vertex program), "medium" (two passes of a 2.0
// pixel program) and "low" (a 2.0 pixel program).
TestChunk ThreeTechniques() {
    TestChunk c;
    c.samplers = {{0, {0x40, 2}}, {2, {0x06, 3, 3}}};
    c.programs = {{{PS_20, END}, {}, {}}, {{PS_30, END}, {}, {}}, {{VS_20, END}, {"grWorld", "tint"}, {0x30000, 0x10004}}};
    TestPass high;
    high.pixel = 1;
    high.vertex = 2;
    high.stages = {0};
    TestPass medium;
    medium.pixel = 0;
    medium.stages = {0, 1};
    medium.texcoords = {0x100, 1};  // coordinate set 0 is projected
    medium.transforms = {0xFFFFFFFF, 0xFFFFFFFF};
    medium.renderStates = {1u << 27, 0, 1};  // alpha blending on
    medium.passFlags = 0x100 | DDI_SHADER_PASS_CULL_CW;  // grey fog
    TestPass low;
    low.pixel = 0;
    c.techniques = {{"high", 0x0300, 0x0200, {high}}, {"medium", 0x0200, 0x0200, {medium, medium}},
                    {"low", 0x0200, 0x0200, {low}}};
    return c;
}

class BinaryTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        TheFront().binary = true;
        TheFront().chunk = ThreeTechniques().Build();
        // The stage shader a binary shader falls back to.
        TheFront().passes = {{{Stage(0x1, 0, 0), Closing(0)}, 0x4}};
    }
    uint32_t Technique(uint32_t id) { return IDxShaderBinaryGetTechnique(IDxShaderGet(m_context, id)); }
};

TEST_F(BinaryTest, TheQualityAndTheShaderVersionsChooseTheTechnique) {
    struct Case {
        uint32_t quality, psVersion;
        uint32_t technique;  // DDI_SHADER_NO_TECHNIQUE: the stage shader draws
    };
    const Case cases[] = {
        {3, 0xFFFF0300, 0}, {2, 0xFFFF0300, 1}, {1, 0xFFFF0300, 2},
        {3, 0xFFFF0200, 1},  // "high" needs pixel shader 3.0
        {0, 0xFFFF0300, DDI_SHADER_NO_TECHNIQUE},
    };
    uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(id);
        m_context->shaderQuality = c.quality;
        m_context->adapter.psVersion = c.psVersion;
        EXPECT_EQ(Technique(id), c.technique);
        EXPECT_EQ(IDxShaderValidate(m_context, id), 0u);
        ++id;
    }
    // Only the stage shader planned anything.
    EXPECT_EQ(TheFront().offers.size(), 1u);
}

TEST_F(BinaryTest, AChunkWithABrokenTokenStreamFallsBackToTheStageShader) {
    TestChunk bad = ThreeTechniques();
    bad.programs[0].tokens.clear();  // a program without tokens
    // The first program's token offset (the blob's field at 12) points past the chunk's end.
    std::vector<uint8_t> pastEnd = ThreeTechniques().Build();
    const uint8_t* chunk = pastEnd.data();
    const uint8_t* programTable = chunk + 20 + static_cast<int32_t>(ByteLoadLe32(chunk + 20));
    const size_t program = static_cast<size_t>(programTable - chunk) + static_cast<int32_t>(ByteLoadLe32(programTable));
    ByteStoreLe32(&pastEnd[program + 12], 0x10000);
    for (const std::vector<uint8_t>& bytes : {bad.Build(), pastEnd}) {
        TheFront().chunk = bytes;
        CLogCapture log;
        EXPECT_EQ(Technique(9), DDI_SHADER_NO_TECHNIQUE);
        EXPECT_TRUE(log.Contains("Invalid shader data for 9."));
        EXPECT_EQ(IDxShaderValidate(m_context, 9), 0u);
        IDxShaderRelease(m_context, 9);
    }
    EXPECT_EQ(IDxShaderCacheProgramCount(m_context->shaderCache), 0u);
}

TEST_F(BinaryTest, ATechniqueWhoseVertexProgramTheDeviceRefusesIsPassedOver) {
    D9TestFail("Device.CreateVertexShader", D9_ERR_INVALIDCALL);
    CLogCapture log;
    EXPECT_EQ(Technique(4), 1u);
    EXPECT_TRUE(log.Contains("the device refused a vertex program"));
    // The refused technique's programs were given back: only "medium"'s pixel program is held.
    EXPECT_EQ(IDxShaderCacheProgramCount(m_context->shaderCache), 1u);
    IDxShaderRelease(m_context, 4);
    EXPECT_EQ(IDxShaderCacheProgramCount(m_context->shaderCache), 0u);
}

TEST_F(BinaryTest, ApplyingAPassSetsItsStatesPixelShaderAndFogColour) {
    m_context->shaderQuality = 2;
    m_context->fogOn = 1;
    m_context->fogArgb = 0xFF000000;
    DxShaderPassInfo info{};
    bool last = true;
    ASSERT_EQ(IDxShaderSelectPass(m_context, 6, 0, &info, &last), 1u);
    EXPECT_FALSE(last);
    EXPECT_EQ(info.stageCount, 2u);
    EXPECT_EQ(info.layers[1], 2u);
    EXPECT_EQ(info.texcoordCount, 2u);
    const D9TestDeviceState s = Device();
    EXPECT_EQ(s.renderStates[DX_RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(s.renderStates[DX_RS_CULLMODE], 2u);
    EXPECT_EQ(s.renderStates[DX_RS_FOGCOLOR], 0xFF7F7F7Fu);
    EXPECT_EQ(s.stageStates[0][DX_TSS_TEXTURETRANSFORMFLAGS], 0x100u);
    EXPECT_EQ(s.samplerStates[0][DX_SAMP_MINFILTER], 2u);
    EXPECT_EQ(s.samplerStates[1][DX_SAMP_ADDRESSU], 3u);
    EXPECT_EQ(s.pixelShader, 1);
    TakeCalls("");
    // The second pass is the same: only the cull mode goes out again, since the pass's block
    // (which does not hold it) puts it back to its default before the pass sets it.
    ASSERT_EQ(IDxShaderSelectPass(m_context, 6, 1, &info, &last), 1u);
    EXPECT_TRUE(last);
    EXPECT_EQ(TakeCalls("Device."),
              (std::vector<std::string>{"Device.SetRenderState(22, 0x3)", "Device.SetRenderState(22, 0x2)"}));
}

// --- Binding a draw's vertex shader ---------------------------------------------------------

TEST_F(BinaryTest, BindingSetsTheShaderAndFormatOnceAndSendsMaterialConstantsThatChange) {
    // "high": a registered vertex program with grWorld (c0-c2) and the material constant "tint" (c4).
    m_context->fogOn = 1;
    DxShaderPassInfo info{};
    bool last = false;
    ASSERT_EQ(IDxShaderSelectPass(m_context, 2, 0, &info, &last), 1u);
    TakeCalls("");
    struct Record {
        uint32_t index;
        float v[4];
    };
    Record records[] = {{0, {1, 2, 3, 4}}};
    uint32_t map[DDI_CONST_KIND_COUNT];
    IDxShaderBindVertexShader(m_context, 2, 0, 0, FVF_XYZ_NORMAL, 1, 0, records, 1, map);
    EXPECT_EQ(map[DDI_CONST_WORLD], 0x30000u);
    EXPECT_EQ(map[DDI_CONST_WORLD_VIEW_PROJ], 0xFFFFFFFFu);
    EXPECT_EQ(TakeCalls("Device.Set"), (std::vector<std::string>{"Device.SetVertexShader(VertexShader1)",
                                                                  "Device.SetFVF(0x12)",
                                                                  "Device.SetVertexShaderConstantF(4, 1)"}));
    EXPECT_EQ(Device().vsConstants[4][2], 3.0f);
    IDxShaderBindVertexShader(m_context, 2, 0, 0, FVF_XYZ_NORMAL, 1, 0, records, 1, map);
    EXPECT_TRUE(TakeCalls("Device.").empty());
    // A NaN is never equal to what was sent: it is sent every time.
    records[0].v[0] = std::numeric_limits<float>::quiet_NaN();
    IDxShaderBindVertexShader(m_context, 2, 0, 0, FVF_XYZ_NORMAL, 1, 0, records, 1, map);
    IDxShaderBindVertexShader(m_context, 2, 0, 0, FVF_XYZ_NORMAL, 1, 0, records, 1, map);
    EXPECT_EQ(TakeCalls("Device.SetVertexShaderConstantF").size(), 2u);
    // Neither the draw nor the device has it: the register keeps its value.
    IDxShaderBindVertexShader(m_context, 2, 0, 0, FVF_XYZ_NORMAL, 1, 0, nullptr, 0, map);
    EXPECT_TRUE(TakeCalls("Device.").empty());
    TheFront().deviceConstants = {5, 6, 7, 8};
    IDxShaderBindVertexShader(m_context, 2, 0, 0, FVF_XYZ_NORMAL, 1, 0, nullptr, 0, map);
    EXPECT_EQ(Device().vsConstants[4][3], 8.0f);
}

TEST_F(CacheTest, AGeneratedShaderIsKeyedByFogLightsAndDrawFlags) {
    TheFront().passes = {{{Stage(0x1, 0, 0), Closing(0)}, 0x4}};
    DxShaderPassInfo info{};
    bool last = false;
    ASSERT_EQ(IDxShaderSelectPass(m_context, 1, 0, &info, &last), 1u);
    uint32_t map[DDI_CONST_KIND_COUNT];
    m_context->fogOn = 1;
    IDxShaderBindVertexShader(m_context, 1, 0, 0, 0x102, 2, 1, nullptr, 0, map);
    IDxShaderBindVertexShader(m_context, 1, 0, 0, 0x102, 2, 1, nullptr, 0, map);
    EXPECT_EQ(IDxShaderCacheEntryCount(m_context->shaderCache), 1u);
    EXPECT_NE(map[DDI_CONST_WORLD_VIEW_PROJ], 0xFFFFFFFFu);
    m_context->hazeOn = 1;  // fog mode 1
    IDxShaderBindVertexShader(m_context, 1, 0, 0, 0x102, 2, 1, nullptr, 0, map);
    IDxShaderBindVertexShader(m_context, 1, 0x100, 0, 0x102, 2, 1, nullptr, 0, map);  // no fog for this draw
    IDxShaderBindVertexShader(m_context, 1, 0x800, 0, 0x102, 2, 1, nullptr, 0, map);  // vertex flag 0x8
    IDxShaderBindVertexShader(m_context, 1, 0x800, 0, 0x102, 2, 2, nullptr, 0, map);  // another omni light
    EXPECT_EQ(IDxShaderCacheEntryCount(m_context->shaderCache), 5u);
    EXPECT_EQ(TakeCalls("Device.SetFVF").size(), 1u);
}

}  // namespace

namespace {

TEST_F(CacheTest, ACodeWithTangentsIsDrawnThroughOneCachedDeclaration) {
    const uint32_t tangentCode = 0x10112;  // position, normal, one texture set, tangent
    IDxFvfSet(m_context, tangentCode);
    IDxFvfSet(m_context, tangentCode);
    IDxFvfSet(m_context, 0x112);
    EXPECT_EQ(TakeCalls("Device.Set"), (std::vector<std::string>{"Device.SetVertexDeclaration(Declaration1)",
                                                                  "Device.SetVertexDeclaration(Declaration1)",
                                                                  "Device.SetFVF(0x112)"}));
    EXPECT_EQ(D9TestCount("Declaration"), 1);
    IDxFvfDestroyCache(m_context);
    EXPECT_EQ(D9TestAlive("Declaration"), 0);
}

}  // namespace
