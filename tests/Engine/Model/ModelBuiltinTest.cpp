#include "Engine/Model/ModelBuiltin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Engine/Gr/Gles3/GlTranslate.h"
#include "ModelPrograms.h"

namespace {

uint32_t U32(const uint8_t* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

// Each image is a material file: the header, then the description with the texture count the
// material is made with, then the shader chunk sized to the end.
TEST(ModelBuiltin, ImagesAreMaterialFiles) {
    const uint32_t TEXTURES[MODEL_BUILTIN_MATERIALS] = {2, 2, 2, 2, 3, 1};
    for (uint32_t m = 0; m < MODEL_BUILTIN_MATERIALS; ++m) {
        SCOPED_TRACE(m);
        uint32_t bytes = 0;
        const uint8_t* data = ModelBuiltinMaterialData(m, &bytes);
        ASSERT_GT(bytes, 48u);
        EXPECT_EQ(U32(data), 0x54414D41u);      // "AMAT"
        EXPECT_EQ(U32(data + 4), 4u);
        EXPECT_EQ(U32(data + 8), 0x544D5247u);  // "GRMT"
        EXPECT_EQ(U32(data + 12), 24u);
        EXPECT_EQ(data[17], TEXTURES[m]);
        EXPECT_EQ(U32(data + 40), 0x53395844u);  // "DX9S"
        EXPECT_EQ(40u + 8 + U32(data + 44), bytes);
        uint32_t again = 0;
        EXPECT_EQ(ModelBuiltinMaterialData(m, &again), data);  // made once
    }
}

// The GL back end translates every program without a line it cannot express.
TEST(ModelBuiltin, ProgramsTranslateForTheGlBackEnd) {
    for (const auto& program : ModelPrograms::FIXTURES) {
        SCOPED_TRACE(program.name);
        IGles3::GlTranslateParams params;
        params.vertexFormat = 0x1 | 0x4 | 0x100;  // position, normal, one texture set
        std::string text;
        ASSERT_EQ(IGles3::IGlShaderTranslateText(program.tokens, program.count, params, &text), 1u);
        EXPECT_EQ(text.find("#error"), std::string::npos) << text;
    }
    uint32_t count = 0;
    const uint32_t* tokens = ModelBuiltinVertexProgram(&count);
    ASSERT_EQ(count, std::size(ModelPrograms::VS_MODEL));
    EXPECT_TRUE(std::equal(tokens, tokens + count, ModelPrograms::VS_MODEL));
}

}  // namespace
