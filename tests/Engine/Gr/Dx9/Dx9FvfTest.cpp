/*
 * Checks the two steps that turn an engine vertex format word into something Direct3D 9 can draw
 * with: first the conversion to an FVF code, then the expansion of that code into a vertex
 * declaration. The codes fed to the second step are results of the first, so the tables follow the
 * same formats through both. Words that cannot be converted must end the process.
 */
#include "Engine/Gr/Dx9/Dx9Fvf.h"

#include <gtest/gtest.h>

#include <vector>

using namespace IDx9;

namespace {

// Leaves out stream and method, which DeclarationOf checks to be 0 on each element; the defaulted
// comparison lets whole lists be compared at once.
struct Element {
    uint16_t offset;
    uint8_t type, usage, usageIndex;
    bool operator==(const Element&) const = default;
};

// The returned count includes the end mark, so at least 2 means one real element, and the loop
// stops one short of the count.
std::vector<Element> DeclarationOf(uint32_t code, uint32_t caps) {
    DxDeclElement out[DX_DECL_MAX_ELEMENTS];
    uint32_t count = IDxFvfDeclaration(code, caps, out);
    EXPECT_GE(count, 2u);
    // The end mark: stream 0xFF, type unused.
    EXPECT_EQ(out[count - 1].stream, 0xFF);
    EXPECT_EQ(out[count - 1].type, DX_DECLTYPE_UNUSED);
    std::vector<Element> elements;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        EXPECT_EQ(out[i].stream, 0);
        EXPECT_EQ(out[i].method, 0);
        elements.push_back({out[i].offset, out[i].type, out[i].usage, out[i].usageIndex});
    }
    return elements;
}

// Sizes of 8, 12 and 4 bytes, which account for the offsets in the tables below.
constexpr uint8_t F2 = DX_DECLTYPE_FLOAT2, F3 = DX_DECLTYPE_FLOAT3, C = DX_DECLTYPE_D3DCOLOR;

}  // namespace

// The engine flags one bit per texture set from 0x100 up, while the FVF code stores a count.
// 0x8001 sets only the eighth bit, yet becomes 0x802, eight sets.
TEST(Dx9Fvf, EngineWordsBecomeDirect3DCodes) {
    struct Case {
        uint32_t engine, code;
    };
    const Case cases[] = {
        {0x107, 0x8116},   // XYZB1 | LASTBETA_D3DCOLOR | NORMAL | TEX1
        {0x341, 0x40202},  // XYZ | tangent frame | TEX2
        {0x10D, 0x152},   {0x13D, 0x30152}, {0x001, 0x002}, {0x8001, 0x802},  // texture sets counted to the highest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.engine);
        EXPECT_EQ(IDxFvfFromGrFvf(c.engine), c.code);
    }
    EXPECT_FALSE(0x8116 & DX_FVF_DECLARATION_BITS);  // drawn with a plain FVF
}

TEST(Dx9Fvf, DeclarationsPlaceFieldsWhereTheEngineWroteThem) {
    struct Case {
        uint32_t code, caps;
        std::vector<Element> want;
    };
    // Offsets are running sums: 0x30152 gives 12 + 12 + 4 + 12 + 12, so its texture coordinates
    // start at 52. For 0x8116 the caps change only the type of the blend indices; both types take
    // 4 bytes, so nothing after them moves.
    const Case cases[] = {
        {0x40202,
         0,
         {{0, F3, DX_DECLUSAGE_POSITION, 0},
          {12, C, DX_DECLUSAGE_NORMAL, 0},
          {16, C, DX_DECLUSAGE_TANGENT, 0},
          {20, C, DX_DECLUSAGE_BINORMAL, 0},
          {24, F2, DX_DECLUSAGE_TEXCOORD, 0},
          {32, F2, DX_DECLUSAGE_TEXCOORD, 1}}},
        {0x8116,
         DX_CAPS_UBYTE4,
         {{0, F3, DX_DECLUSAGE_POSITION, 0},
          {12, DX_DECLTYPE_UBYTE4, DX_DECLUSAGE_BLENDINDICES, 0},
          {16, F3, DX_DECLUSAGE_NORMAL, 0},
          {28, F2, DX_DECLUSAGE_TEXCOORD, 0}}},
        {0x8116, 0, {{0, F3, 0, 0}, {12, C, DX_DECLUSAGE_BLENDINDICES, 0}, {16, F3, 3, 0}, {28, F2, 5, 0}}},
        // Colour with tangent and bitangent (0x13D): colour first, as in memory.
        {0x30152,
         0,
         {{0, F3, DX_DECLUSAGE_POSITION, 0},
          {12, F3, DX_DECLUSAGE_NORMAL, 0},
          {24, C, DX_DECLUSAGE_COLOR, 0},
          {28, F3, DX_DECLUSAGE_TANGENT, 0},
          {40, F3, DX_DECLUSAGE_BINORMAL, 0},
          {52, F2, DX_DECLUSAGE_TEXCOORD, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        EXPECT_EQ(DeclarationOf(c.code, c.caps), c.want);
    }
}

TEST(Dx9FvfDeathTest, UnconvertibleWordsAreFatal) {
    EXPECT_DEATH(IDxFvfFromGrFvf(0x002), "currFlag");  // a group without a position
    EXPECT_DEATH(IDxFvfFromGrFvf(0x80), "currFlag");
    // 0x45 asks for a separate normal (0x4) beside the packed tangent frame (0x40), which already
    // holds one. The expected text is a regular expression, hence the escaped brackets and bars.
    EXPECT_DEATH(IDxFvfFromGrFvf(0x45), "!\\(grfvf & \\(GR_FVF_NORMAL \\| GR_FVF_TANGENT \\| GR_FVF_BITANGENT\\)\\)");
}
