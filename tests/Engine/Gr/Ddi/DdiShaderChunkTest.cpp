/*
 * Builds small shader chunks in memory, serialises them and checks how the engine validates the
 * bytes, picks a technique from them and turns its passes into records. Most tests start from one
 * three-technique chunk and change a single thing in it. Choosing and pass building receive a bare
 * pointer without a length, so validation, which does get the length, has to come first. The last
 * test stands apart: it covers the packed sampler list and the forcing of anisotropic filtering,
 * with no chunk involved.
 */
#include "Engine/Gr/Ddi/DdiShaderChunk.h"

#include <gtest/gtest.h>

#include "Ddi/ShaderChunkBuilder.h"

namespace {

// The shortest program the tests use: a ps_2_0 version token followed directly by the end token.
const std::vector<uint32_t> PS_PROGRAM = {0xFFFF0200, 0x0000FFFF};

// The baseline chunk. A pass's stages are indices into samplers, not layer numbers: stages {1, 0}
// take block 1, which is for layer 3, and then block 0, which is for layer 0. There is one
// program, so 0 is the only valid program index until a test adds another.
TestChunk ThreeQualities() {
    TestChunk c;
    c.samplers = {{0, {}}, {3, {0x40, 2}}};
    c.programs = {{PS_PROGRAM, {"grTextureFactor"}, {0x00010002}}};
    TestPass pass;
    pass.stages = {1, 0};
    for (const char* name : {"high", "medium", "low"})
        c.techniques.push_back({name, 0x0200, 0x0200, {pass}});
    return c;
}

// With check at 0 no shader versions are compared, so ps matters only to callers that set check. A
// caller that passes no bad pointer gets a local one, because the result is always written through
// a valid address.
uint32_t Choose(const std::vector<uint8_t>& chunk, uint32_t quality, uint32_t check = 0, uint32_t ps = 0xFFFF0200,
    uint32_t* bad = nullptr) {
    uint32_t ignored = 0;
    return DdiShaderChunkChooseTechnique(chunk.data(), quality, check, ps, 0xFFFE0300, bad ? bad : &ignored);
}

TEST(DdiShaderChunk, AWellFormedChunkValidatesAndEveryShortenedCopyDoesNot) {
    auto chunk = ThreeQualities().Build();
    ASSERT_EQ(DdiShaderChunkValidate(chunk.data(), chunk.size()), 1u);
    // The size field still claims the whole chunk: every cut must be caught by the far end.
    for (size_t n = 0; n < chunk.size(); ++n)
        EXPECT_EQ(DdiShaderChunkValidate(chunk.data(), n), 0u) << n;
}

// Faults the chunk carries inside its own bytes, each enough to refuse it.
TEST(DdiShaderChunk, InconsistentChunksAreInvalid) {
    struct Case {
        const char* what;
        void (*mend)(TestChunk&);
    };
    // Sampler blocks are a mask and then one value per set bit: 0x440 has two bits but one value
    // follows, and {0x40, 2, 9} has one bit and two values. Render-state blocks begin with two
    // mask words, low and high, and then hold the values of both: {1u << 27, 0, 1, 5} has one bit
    // and two values.
    const Case cases[] = {
        {"eight texture coordinates", [](TestChunk& c) {
             // Both lists grow to eight together, so the count is what gets refused and not a
             // difference in their lengths.
             c.techniques[0].passes[0].texcoords.assign(8, 0xFFFFFFFF);
             c.techniques[0].passes[0].transforms.assign(8, 0xFFFFFFFF);
         }},
        {"stage names a missing sampler block", [](TestChunk& c) { c.techniques[1].passes[0].stages = {2}; }},
        {"pixel program past the count", [](TestChunk& c) { c.techniques[2].passes[0].pixel = 1; }},
        {"pass id", [](TestChunk& c) { c.techniques[0].passes[0].id = 0; }},
        {"technique id", [](TestChunk& c) { c.techniques[2].id = 0x54534554; }},
        {"constant with no registers", [](TestChunk& c) { c.programs[0].registers = {0x00000002}; }},
        {"state block shorter than its mask", [](TestChunk& c) { c.samplers[1].states = {0x440, 2}; }},
        // The back ends apply state blocks only on their exact terms (fatal otherwise there).
        {"sampler block longer than its mask", [](TestChunk& c) { c.samplers[1].states = {0x40, 2, 9}; }},
        {"sampler state without a default (address w)", [](TestChunk& c) { c.samplers[1].states = {0x8, 3}; }},
        {"render-state block of one word", [](TestChunk& c) { c.techniques[0].passes[0].renderStates = {0}; }},
        {"render-state block longer than its masks",
         [](TestChunk& c) { c.techniques[0].passes[0].renderStates = {1u << 27, 0, 1, 5}; }},
        {"render-state block shorter than its high mask",
         [](TestChunk& c) { c.techniques[1].passes[0].renderStates = {1u << 27, 1u << 23, 1}; }},
        {"render state without a default (depth test)",
         [](TestChunk& c) { c.techniques[2].passes[0].renderStates = {1u << 7, 0, 1}; }},
        {"render state without a default in the high mask (texture factor)",
         [](TestChunk& c) { c.techniques[2].passes[0].renderStates = {0, 1u << 28, 0xFF00FF00}; }},
        {"program without tokens", [](TestChunk& c) { c.programs[0].tokens.clear(); }},
    };
    for (const Case& k : cases) {
        // A fresh copy for each case keeps the faults apart, so a refusal can come only from the
        // edit just made.
        TestChunk c = ThreeQualities();
        k.mend(c);
        auto chunk = c.Build();
        EXPECT_EQ(DdiShaderChunkValidate(chunk.data(), chunk.size()), 0u) << k.what;
    }
}

TEST(DdiShaderChunk, ExactBlocksOfStatesWithDefaultsValidate) {
    TestChunk c = ThreeQualities();
    // Source blend, alpha blending, stencil pass; address u and v, magnifying and minifying filters.
    c.techniques[0].passes[0].renderStates = {1u << 19 | 1u << 27, 1u << 23, 5, 1, 3};
    // 0x66 has four bits set and four values follow. The render-state block has two low bits and
    // one high bit, hence its three values.
    c.samplers[1].states = {0x66, 3, 3, 2, 2};
    auto chunk = c.Build();
    EXPECT_EQ(DdiShaderChunkValidate(chunk.data(), chunk.size()), 1u);
}

TEST(DdiShaderChunk, OffsetsOutsideTheChunkEitherWayAreInvalid) {
    auto chunk = ThreeQualities().Build();
    // Offsets are signed. The extremes catch bounds arithmetic that would wrap in 32 bits, and a
    // step as long as the whole chunk leaves it from any starting place inside.
    for (int32_t rel : {0x7FFFFFFF, -12, -0x7FFFFFFF, static_cast<int32_t>(chunk.size())}) {
        auto bad = chunk;
        // The bytes go through a writer only to use its PatchU32 on the word at byte 28.
        CByteWriter w;
        for (uint8_t b : bad) w.U8(b);
        w.PatchU32(28, static_cast<uint32_t>(rel));  // the technique table
        EXPECT_EQ(DdiShaderChunkValidate(w.Vec().data(), w.Size()), 0u) << rel;
    }
}

TEST(DdiShaderChunk, TechniqueFollowsQualityAndFallsBackToTheLastUsable) {
    auto chunk = ThreeQualities().Build();
    ASSERT_EQ(DdiShaderChunkValidate(chunk.data(), chunk.size()), 1u);
    // Quality 0 matches nothing and does not fall back either. 3, 2 and 1 select "high", "medium"
    // and "low", which sit at indices 0, 1 and 2.
    EXPECT_EQ(Choose(chunk, 0), DDI_SHADER_NO_TECHNIQUE);
    EXPECT_EQ(Choose(chunk, 3), 0u);
    EXPECT_EQ(Choose(chunk, 2), 1u);
    EXPECT_EQ(Choose(chunk, 1), 2u);

    // A single technique that wants pixel shader 3.0, so the outcome depends on the version
    // comparison alone: 0x0300 exceeds the 0x0200 in the low half of the hardware's version token.
    TestChunk one;
    one.programs = {{PS_PROGRAM, {}, {}}};
    one.techniques = {{"high", 0x0300, 0x0200, {TestPass{}}}};
    auto ps3 = one.Build();
    ASSERT_EQ(DdiShaderChunkValidate(ps3.data(), ps3.size()), 1u);
    // Pixel shader 2.0 hardware passes over it; GL never compares versions.
    EXPECT_EQ(Choose(ps3, 2, 1, 0xFFFF0200), DDI_SHADER_NO_TECHNIQUE);
    EXPECT_EQ(Choose(ps3, 2, 0), 0u);
    one.techniques[0].pixelVersion = 0x0200;
    auto ps2 = one.Build();
    EXPECT_EQ(Choose(ps2, 2, 1, 0xFFFF0200), 0u);  // "high" at quality 2: the fallback

    // Neither name matches quality 2, so the last usable technique, index 1, is taken. "default"
    // is no quality name, which is what bad reports.
    one.techniques = {{"high", 0x0200, 0x0200, {TestPass{}}}, {"default", 0x0200, 0x0200, {TestPass{}}}};
    auto named = one.Build();
    uint32_t bad = 0;
    EXPECT_EQ(Choose(named, 2, 0, 0, &bad), 1u);
    EXPECT_EQ(bad, 1u);
}

TEST(DdiShaderChunk, PassRecordsTakeCullLayersTransformsAndPrograms) {
    TestChunk c = ThreeQualities();
    // The second program makes index 1 valid for the vertex program and leaves 2 as the first
    // index past the count.
    c.programs.push_back({{0xFFFE0101, 0x0000FFFF}, {}, {}});
    TestPass& p = c.techniques[0].passes[0];
    p.stages = {1, 0};
    p.vertex = 1;
    p.texcoords = {0x100, 0xFFFFFFFF, 0};
    p.transforms = {0x101, 0xFFFFFFFF, 0x5};
    p.vertexFlags = 0x3;
    p.passFlags = DDI_SHADER_PASS_CULL_CW | DDI_SHADER_PASS_FOG_GREY;
    auto chunk = c.Build();
    ASSERT_EQ(DdiShaderChunkValidate(chunk.data(), chunk.size()), 1u);
    // Two material transforms. The entry 0x101 picks index 1, value 9, and keeps its 0x100 bit;
    // the entry 0x5 lies past the two and becomes 0xFFFFFFFF, just like the entry that was unset
    // from the start.
    const uint32_t transforms[] = {7, 9};
    auto passes = DdiShaderChunkBuildPasses(chunk.data(), 0, {0x1000, 2, transforms}, 0);
    ASSERT_EQ(passes.size(), 1u);
    const DdiShaderPass& r = passes[0];
    EXPECT_EQ(r.cullMode, DDI_CULL_CW);
    EXPECT_EQ(r.layers, (std::vector<uint32_t>{3, 0}));
    EXPECT_EQ(r.transformWords, (std::vector<uint32_t>{9 + 0x100, 0xFFFFFFFF, 0xFFFFFFFF}));
    EXPECT_EQ(r.pixelProgram, 0u);
    EXPECT_EQ(r.vertexProgram, 1u);
    EXPECT_EQ(r.vertexFlags, 0x13u);
    // The grey fog flag replaces the requested colour entirely, here with 0x7F in each channel.
    EXPECT_EQ(DdiShaderPassFogColor(r, 0xFF123456), 0xFF7F7F7Fu);
    // Stage 1 samples layer 0, which the material stores upside down; coordinate 0 is projected.
    EXPECT_EQ(DdiShaderPassFlipMask(r, 0x1), 0x2u);
    EXPECT_EQ(DdiShaderPassProjectiveMask(r), 0x1u);

    // The material's cull flags win over the pass's; a vertex program past the count is none.
    c.techniques[0].passes[0].vertex = 2;
    chunk = c.Build();
    // This assignment replaces the records r refers to, so r must not be read after it. No
    // transforms are passed this time, so even the 0x101 entry finds none and all three words are
    // 0xFFFFFFFF.
    passes = DdiShaderChunkBuildPasses(chunk.data(), 0, {0x10, 0, nullptr}, 0);
    EXPECT_EQ(passes[0].cullMode, DDI_CULL_NONE);
    EXPECT_EQ(passes[0].vertexProgram, DDI_SHADER_NO_PROGRAM);
    EXPECT_EQ(passes[0].transformWords, (std::vector<uint32_t>{0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST(DdiShaderChunk, AnisotropyIsForcedUnlessAStageAsksForPointOrLessFiltering) {
    EXPECT_EQ(DdiShaderAnisoLevel(1, 0x4 | 0x2), 8u);
    // The level is 0 here although the second argument is not. A level of 0 makes the list builder
    // below copy its blocks unchanged.
    EXPECT_EQ(DdiShaderAnisoLevel(0, 0x8), 0u);
    const std::vector<std::vector<uint32_t>> blocks = {
        {0x40, 2},          // linear: forced
        {0x40, 1},          // point: kept
        {},                 // nothing set: forced
        {0x400, 16},        // more than the level: kept
        {0x81, 7, 0},       // no mip filtering: kept
    };
    // The list is one run of words: the block count, then for each block its offset from the start
    // of the list, then the blocks. {1, 2, 0x40, 2} is one block beginning at word 2.
    auto list = DdiShaderSamplerList(blocks, 8);
    ASSERT_EQ(list[0], 5u);
    auto block = [&](uint32_t s) {
        const uint32_t at = list[1 + s];
        // A block's length is not stored: it is the mask word plus one value for each bit set in
        // it.
        const uint32_t words = 1 + __builtin_popcount(list[at]);
        return std::vector<uint32_t>(list.begin() + at, list.begin() + at + words);
    };
    // 0x4C0 is 0x40, 0x80 and 0x400, with the values in that bit order: the filter goes from 2 to
    // 3, mip filtering is 2 and the level is 8. Bits the block lacked are added, so the empty
    // block 2 ends up the same.
    EXPECT_EQ(block(0), (std::vector<uint32_t>{0x4C0, 3, 2, 8}));
    EXPECT_EQ(block(1), (std::vector<uint32_t>{0x40, 1}));
    EXPECT_EQ(block(2), (std::vector<uint32_t>{0x4C0, 3, 2, 8}));
    EXPECT_EQ(block(3), (std::vector<uint32_t>{0x400, 16}));
    EXPECT_EQ(block(4), (std::vector<uint32_t>{0x81, 7, 0}));
    // Without forcing the blocks are copied.
    list = DdiShaderSamplerList({{0x40, 2}}, 0);
    EXPECT_EQ(list, (std::vector<uint32_t>{1, 2, 0x40, 2}));
}

}  // namespace
