// The blit textures' sizes, the bounds of a component and its masked work texture, the
// tabard styles, the link rules of held items and what a creature's tint asks.
#include <gtest/gtest.h>

#include <cmath>

#include "CpsTestKit.h"
#include "Engine/Gr/GrTexInternal.h"
#include "Game/Composite/CpsLink.h"
#include "Game/Composite/CpsMonsterInt.h"
#include "Game/Composite/CpsTex.h"
#include "Game/Const/ConstComposite.h"
#include "support/LogCapture.h"

namespace {

// Defaulted equality compares both fields, so one EXPECT_EQ covers a whole size.
struct Size {
    uint32_t width, height;
    bool operator==(const Size&) const = default;
};

// Lets a failed EXPECT_EQ print 512x256 instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << "x" << s.height; }

TEST(CpsTex, BlitTexturesTakeTheirSlotsSizeAndFormatAtEachResolution) {
    CpsBeInteractive();
    struct Case {
        uint32_t blitId, resolution;
        Size size;
        uint32_t format;
    } cases[] = {
        {0, 0, {512, 256}, GR_FORMAT_DXT1}, {1, 0, {512, 512}, GR_FORMAT_DXT5}, {2, 0, {256, 128}, GR_FORMAT_DXT5},
        {0, 1, {256, 128}, GR_FORMAT_DXT1}, {2, 1, {128, 64}, GR_FORMAT_DXT5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "blit " << c.blitId << " resolution " << c.resolution);
        HGrTexture texture = CpsCreateBlitTexture(c.blitId, c.resolution, GR_TEXTURE_ENABLE_MODIFICATION);
        // Empty, it still describes itself to the back ends as a placeholder: its data says
        // what it will hold.
        CIGrTexture* object = IGrTextureFromHandle(texture);
        const CIGrTextureData* data = object->m_data;
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((Size{data->m_dims.x, data->m_dims.y}), c.size);
        EXPECT_EQ(data->m_format, c.format);
        // Bit 8 is pinned both ways: set in the two cases at resolution 1, clear in the three at
        // resolution 0.
        EXPECT_EQ((IGrTextureGetFlags(object) & 8) != 0, c.resolution == 1);
        // The checks above are EXPECT, not ASSERT, so a failing case still gets here and closes
        // its handle.
        HandleClose(HandleOf(texture));
    }
}

TEST(CpsTex, HalfResolutionBoundsAreTheFullOnesHalved) {
    for (uint32_t blitId : {0u, 1u, 2u}) {
        for (uint32_t component = 0; component < COMPOSITE_COMPONENTS; ++component) {
            SCOPED_TRACE(testing::Message() << "blit " << blitId << " component " << component);
            const ImgRect full = ICpsTex::BlitBounds(1, 0, blitId, component, 0);
            const ImgRect half = ICpsTex::BlitBounds(1, 0, blitId, component, 1);
            // Each edge is halved by itself with integer division, so an odd edge rounds down: 33
            // would have to give 16.
            EXPECT_EQ(half.x0, full.x0 / 2);
            EXPECT_EQ(half.y0, full.y0 / 2);
            EXPECT_EQ(half.x1, full.x1 / 2);
            EXPECT_EQ(half.y1, full.y1 / 2);
        }
    }
}

TEST(CpsTex, WorkTexturesArePowersOfTwoNoNarrowerThanHigh) {
    struct Case {
        ImgRect bounds;
        Size size;
    } cases[] = {
        {{0, 0, 100, 60}, {128, 64}},
        {{0, 0, 60, 100}, {128, 128}},
        {{64, 32, 192, 96}, {128, 64}},
        {{10, 10, 11, 11}, {1, 1}},
    };
    for (const Case& c : cases) {
        // Only the extent counts, not the position: {64, 32, 192, 96} is 128x64, already powers of
        // two, and stays so. 100x60 rounds up to 128x64. For 60x100 the height becomes 128, and
        // the width, which alone would be 64, is raised to match it.
        const Coord2u size = ICpsTex::WorkTextureSize(c.bounds);
        EXPECT_EQ((Size{size.x, size.y}), c.size) << c.bounds.x1 - c.bounds.x0 << "x" << c.bounds.y1 - c.bounds.y0;
    }
}

TEST(CpsTex, TabardStylesOutsideTheTableDrawNoLayer) {
    ConstColorTransform t = CONST_COLOR_IDENTITY;
    ASSERT_TRUE(ICpsTex::StyleAdjust(9, &t));  // black: no contrast, saturation or value
    EXPECT_EQ(t.c[1], 0.0f);
    EXPECT_EQ(t.c[3], 0.0f);
    EXPECT_EQ(t.c[4], 0.0f);
    // t goes in again without a reset to the identity, so style 13 is tried on a transform that
    // style 9 has already changed.
    ASSERT_TRUE(ICpsTex::StyleAdjust(13, &t));
    EXPECT_FLOAT_EQ(t.c[0], 0.9f);
    EXPECT_FLOAT_EQ(t.c[2], 2.8f);
    // 13 is accepted above and 14 refused here, which fixes the end of the table; 0 is no style
    // either.
    for (uint32_t style : {0u, 14u, 0xFFFFFFFFu}) {
        CLogCapture log;
        EXPECT_FALSE(ICpsTex::StyleAdjust(style, &t)) << style;
        EXPECT_TRUE(log.Contains("is not a style")) << style;
    }
}

TEST(CpsLink, ItemTypesTakeTheirLinks) {
    struct Case {
        uint32_t type, first, second;
    } cases[] = {
        {1, 1, CPS_LINK_NONE},  {42, 1, CPS_LINK_NONE}, {5, 0, CPS_LINK_NONE},  {35, 0, CPS_LINK_NONE},
        {16, 2, CPS_LINK_NONE}, {24, 3, CPS_LINK_NONE}, {32, 0, 1},              {0, CPS_LINK_NONE, CPS_LINK_NONE},
        {3, CPS_LINK_NONE, CPS_LINK_NONE},
    };
    for (const Case& c : cases) {
        // Zero is itself a link, so an output left unwritten shows up wherever CPS_LINK_NONE or
        // another link is expected.
        uint32_t first = 0, second = 0;
        ICpsLink::ForItemType(c.type, &first, &second);
        EXPECT_EQ(first, c.first) << c.type;
        EXPECT_EQ(second, c.second) << c.type;
    }
}

TEST(CpsLink, LinkModelsFollowTheCompositesHeightUnlessTheyHaveTheirOwnScale) {
    struct Case {
        float attachScale, height, scale;
    } cases[] = {
        {1.0f, 60.0f, 1.0f},   {1.0f, 48.0f, 1.0f},  {1.0f, 96.0f, 1.0f}, {1.0f, 120.0f, 1.2f},
        {1.0f, 90.0f, 1.0f},   {1.0f, 40.0f, 0.8f},  {1.0f, 36.0f, 0.8f}, {1.0f, 79.2f, 1.0f},
        {1.0f, 100.8f, 1.2f},  {1.5f, 120.0f, 1.5f}, {0.9f, 10.0f, 0.9f},
        // Scales from damaged model files that would fail the model's scale check.
        {-2.0f, 120.0f, 1.2f}, {0.0f, 120.0f, 1.2f}, {20000.0f, 60.0f, 1.0f},
        {NAN, 60.0f, 1.0f},    {1.0f, NAN, 1.0f},
    };
    // An attach scale of 1 leaves the choice to the height, which picks a step and not a ratio: 40
    // gives 0.8, 48 to 96 give 1.0, 100.8 gives 1.2. A usable scale of its own wins at any height,
    // as 0.9 does at 10. EXPECT_FLOAT_EQ fails on NaN, so the NaN rows also show that none reaches
    // the result.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ICpsLink::Scale(c.attachScale, c.height), c.scale) << c.attachScale << " " << c.height;
}

TEST(CpsMonsterTint, BytesGiveTheSkinsShiftAndTheScale) {
    ConstColorTransform t = CONST_COLOR_IDENTITY;
    EXPECT_FALSE(ICpsMonster::TintAdjust(0x64000000, &t));
    // The low three bytes are signed: 0xF6 is -10, so c[4] is 1 - 10/100 = 0.9, while 0x0A makes
    // c[3] 1 + 10/100 = 1.1. The top byte plays no part here.
    ASSERT_TRUE(ICpsMonster::TintAdjust(0x64F60A05, &t));  // hue 5, saturation 10, value -10
    EXPECT_FLOAT_EQ(t.c[0], 0.0f);
    EXPECT_FLOAT_EQ(t.c[1], 1.0f);
    EXPECT_FLOAT_EQ(t.c[2], 5 * 0.0628f);
    EXPECT_FLOAT_EQ(t.c[3], 1.1f);
    EXPECT_FLOAT_EQ(t.c[4], 0.9f);
    // t still holds the shift of hue 5; the result is exactly one negative step, so the shift is
    // replaced and not added to.
    ASSERT_TRUE(ICpsMonster::TintAdjust(0x000000FF, &t));  // hue -1
    EXPECT_FLOAT_EQ(t.c[2], -0.0628f);

    struct Case {
        uint32_t tint;
        float scale;
        bool logged;
    } cases[] = {
        {0x64000000, 1.0f, false}, {0x96123456, 1.5f, false}, {0x06000000, 0.06f, false},
        {0x05000000, 0.06f, true}, {0x00FFFFFF, 0.06f, true},
    };
    for (const Case& c : cases) {
        CLogCapture log;
        // The scale is the top byte in hundredths: 0x96 is 150 and gives 1.5, whatever the lower
        // bytes hold. 6 is the smallest taken as it is, without a message; 5 and 0 are raised to
        // it and logged.
        EXPECT_FLOAT_EQ(ICpsMonster::TintScale(c.tint), c.scale) << std::hex << c.tint;
        EXPECT_EQ(log.Contains("raised to 6/100"), c.logged) << std::hex << c.tint;
    }
}

}  // namespace
