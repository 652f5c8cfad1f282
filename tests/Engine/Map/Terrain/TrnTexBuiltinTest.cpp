#include "Engine/Map/Terrain/TrnTexBuiltin.h"

#include <gtest/gtest.h>

#include <string>

#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Gles3/GlTranslate.h"
#include "TerrainPrograms.h"

namespace {

uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// Each image is a material file with the texture count its chunk form binds, the cube map
// (last) marked as such in the shiny ones, made once.
TEST(TrnTexBuiltin, ImagesAreMaterialFilesOfTheirChunkForm) {
    struct Case {
        bool detailed;
        bool shiny;
        uint32_t variant;  // for the shiny ones: above texture quality 2
        uint32_t textures;
        uint16_t cubeBits;
    };
    const Case cases[] = {{true, false, 0, 4, 0},    {true, false, 1, 4, 0},     {false, false, 0, 2, 0},
                          {false, false, 1, 2, 0},   {true, true, 0, 5, 0x10},   {true, true, 1, 6, 0x20},
                          {false, true, 0, 3, 0x4},  {false, true, 1, 4, 0x8}};
    const uint8_t* seen[TRN_BUILTIN_MATERIALS] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.detailed << " " << c.shiny << " " << c.variant);
        const uint32_t m = c.shiny ? TrnBuiltinShiny(c.detailed, c.variant) : TrnBuiltinPlain(c.detailed, c.variant);
        ASSERT_LT(m, (uint32_t)TRN_BUILTIN_MATERIALS);
        EXPECT_EQ(seen[m], nullptr);  // every form and variant has its own
        uint32_t bytes = 0;
        const uint8_t* data = TrnBuiltinMaterialData(m, &bytes);
        seen[m] = data;
        ASSERT_GT(bytes, 48u);
        EXPECT_EQ(U32(data), 0x54414D41u);  // "AMAT"
        EXPECT_EQ(U32(data + 4), 4u);
        EXPECT_EQ(U32(data + 8), 0x544D5247u);  // "GRMT"
        EXPECT_EQ(data[17], c.textures);
        EXPECT_EQ(data[22] | data[23] << 8, c.cubeBits);
        EXPECT_EQ(TrnBuiltinTextureCount(m), c.textures);
        EXPECT_EQ(U32(data + 40), 0x53395844u);  // "DX9S"
        EXPECT_EQ(40u + 8 + U32(data + 44), bytes);
        // The plain forms ask for the lesser shader model's technique.
        EXPECT_STREQ(DdiShaderChunkTechniqueName(data + 40, 0), c.shiny ? "high" : "medium");
        uint32_t again = 0;
        EXPECT_EQ(TrnBuiltinMaterialData(m, &again), data);
    }
}

// The GL back end translates every program without a line it cannot express, over the
// vertex formats the chunk models are made with.
TEST(TrnTexBuiltin, ProgramsTranslateForTheGlBackEnd) {
    for (const auto& program : TerrainPrograms::FIXTURES) {
        SCOPED_TRACE(program.name);
        IGles3::GlTranslateParams params;
        const bool detailed = std::string(program.name).find("DETAILED") != std::string::npos;
        params.vertexFormat = detailed ? 0x1 | 0x4 | 0xF00 : 0x1 | 0x4 | 0x100;  // the chunk models' formats
        std::string text;
        ASSERT_EQ(IGles3::IGlShaderTranslateText(program.tokens, program.count, params, &text), 1u);
        EXPECT_EQ(text.find("#error"), std::string::npos) << text;
    }
}

}  // namespace
