// Text models built again from unchanged inputs reuse the pages built before, kept until a
// frame passes without them.
#include <gtest/gtest.h>

#include <string>

#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModelInternal.h"
#include "Engine/Gr/GrTexInternal.h"
#include "GrTestDevice.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFF;

struct TextInputs {
    std::u16string text = u"Hi";
    float height = 21;
    float origin[3] = {0, 0, 0};
    float clip[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
    uint32_t color = WHITE;
    uint32_t flags = 0;
};

HGrModel Build(HGrFont font, const TextInputs& in) {
    return GrFontBuildModel(font, in.text.c_str(), (uint32_t)in.text.size(), in.height, in.origin, in.clip,
                            &in.color, in.flags);
}

// The first page's geoset kept for the inputs, or null.
GrIdObject* KeptPage(HGrFont font, const TextInputs& in) {
    const GrTextParts* parts = IGrTextCacheFind(IGrFontResolve(font), in.text.c_str(),
                                                in.text.c_str() + in.text.size(), in.height, in.origin, in.clip,
                                                in.color, in.flags);
    return parts && !parts->geosets.empty() ? parts->geosets[0] : nullptr;
}

}  // namespace

TEST(GrFontTextCache, AnUnchangedLabelReusesItsPageUntilAFramePassesWithoutIt) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    TextInputs in;
    HGrModel warm = Build(font, in);  // derives the font's metrics: not kept
    HandleClose(HandleOf(warm));
    EXPECT_EQ(IGrTextCacheCount(), 0u);

    HGrModel first = Build(font, in);
    GrIdObject* page = KeptPage(font, in);
    ASSERT_NE(page, nullptr);
    HGrModel second = Build(font, in);
    EXPECT_EQ(IGrTextCacheCount(), 1u);
    EXPECT_EQ(KeptPage(font, in), page);
    // Both models show the same page with the same quads: they share the kept parts.
    GrModel* a = IGrModelFromHandle(first);
    GrModel* b = IGrModelFromHandle(second);
    ASSERT_EQ(a->m_submodel.Count(), 1u);
    ASSERT_EQ(b->m_submodel.Count(), 1u);
    EXPECT_EQ(a->m_submodel[0].geoset, b->m_submodel[0].geoset);
    EXPECT_EQ((GrIdObject*)a->m_submodel[0].geoset, page);
    EXPECT_EQ(a->m_submodel[0].material, b->m_submodel[0].material);
    HandleClose(HandleOf(first));
    HandleClose(HandleOf(second));

    // A label rebuilt after its model went (as an interface rebuilds its content) in the
    // same or the next frame still finds its page.
    EXPECT_EQ(KeptPage(font, in), page);
    GrFontUpdate();
    HGrModel third = Build(font, in);
    EXPECT_EQ(KeptPage(font, in), page);
    HandleClose(HandleOf(third));
    // A whole frame without it gives the page back.
    GrFontUpdate();
    EXPECT_EQ(IGrTextCacheCount(), 1u);
    GrFontUpdate();
    EXPECT_EQ(IGrTextCacheCount(), 0u);
    EXPECT_EQ(KeptPage(font, in), nullptr);
    HandleClose(HandleOf(font));
}

TEST(GrFontTextCache, WithoutFramesTheKeptTextStaysBounded) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    TextInputs in;
    HandleClose(HandleOf(Build(font, in)));
    uint32_t most = 0;
    for (uint32_t i = 0; i < 2100; ++i) {
        in.text = u"L" + std::u16string(1, (char16_t)(u'A' + i % 26)) + std::u16string(1, (char16_t)(u'A' + i / 26 % 26)) +
                  std::u16string(1, (char16_t)(u'A' + i / 676));
        HandleClose(HandleOf(Build(font, in)));
        if (IGrTextCacheCount() > most) most = IGrTextCacheCount();
    }
    EXPECT_LE(most, 2048u);
    EXPECT_GE(most, 1000u);  // and it does keep text
    HandleClose(HandleOf(font));
    EXPECT_EQ(IGrTextCacheCount(), 0u);
}

TEST(GrFontTextCache, AnyChangedInputBuildsAnew) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    TextInputs base;
    HandleClose(HandleOf(Build(font, base)));
    struct Case {
        const char* what;
        void (*change)(TextInputs*);
    };
    const Case CASES[] = {
        {"text", [](TextInputs* in) { in->text = u"Ho"; }},
        {"height", [](TextInputs* in) { in->height = 20; }},
        {"origin", [](TextInputs* in) { in->origin[0] = 0.5f; }},
        {"negative zero origin", [](TextInputs* in) { in->origin[1] = -0.0f; }},
        {"clip", [](TextInputs* in) { in->clip[2] = 10; }},
        {"colour", [](TextInputs* in) { in->color = 0xFF00FF00; }},
        {"flags", [](TextInputs* in) { in->flags = GR_FONT_TEXT_UNDERLINE; }},
    };
    HGrModel kept = Build(font, base);
    GrIdObject* page = KeptPage(font, base);
    ASSERT_NE(page, nullptr);
    for (const Case& c : CASES) {
        SCOPED_TRACE(c.what);
        TextInputs in = base;
        c.change(&in);
        uint32_t kept = IGrTextCacheCount();
        HGrModel model = Build(font, in);
        GrIdObject* other = KeptPage(font, in);
        EXPECT_NE(other, nullptr);
        EXPECT_NE(other, page);
        EXPECT_EQ(IGrTextCacheCount(), kept + 1);
        HandleClose(HandleOf(model));
    }
    HandleClose(HandleOf(kept));
    HandleClose(HandleOf(font));
}

TEST(GrFontTextCache, AFontThatGainsGlyphsDrawsTheLabelAgain) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    TextInputs in;
    in.text = u"H\u0100i";  // no glyph for U+0100 yet: it draws as a space
    HandleClose(HandleOf(Build(font, in)));
    HGrModel before = Build(font, in);
    GrIdObject* page = KeptPage(font, in);
    ASSERT_NE(page, nullptr);
    // U+0100 becomes the built-in 'A'.
    uint32_t first, bytes;
    const uint8_t* data;
    Coord2u size;
    FntGetDefaultFontData(&first, &data, &bytes, &size);
    bool known;
    uint32_t offset = 0;
    for (uint32_t ch = first; ch < 'A'; ++ch) offset += FntRleMeasure(data + offset, data + bytes, &known);
    uint32_t record = FntRleMeasure(data + offset, data + bytes, &known);
    IGrFontAddEmbeddedRange(IGrFontResolve(font), 0x100, data + offset, record);
    EXPECT_EQ(KeptPage(font, in), nullptr);
    HGrModel after = Build(font, in);
    HandleClose(HandleOf(after));
    HandleClose(HandleOf(before));
    HandleClose(HandleOf(font));
}

TEST(GrFontTextCache, AModelOutlivesTheGlyphCacheAndItsKeptText) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    TextInputs in;
    HandleClose(HandleOf(Build(font, in)));
    HGrModel model = Build(font, in);
    EXPECT_EQ(IGrTextCacheCount(), 1u);
    HandleClose(HandleOf(font));  // the last font: the glyph cache and the kept text go
    EXPECT_EQ(IGrTextCacheCount(), 0u);
    HandleClose(HandleOf(model));  // its page dies after its sheet
}
