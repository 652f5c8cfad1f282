/*
 * Follows a font from its run-length glyph records to finished text: measuring, loading and
 * purging range files, rendering bands, packing pages into glyph sheets and building models.
 * Expected widths come from measuring a second text with the same font, so the tests hold without
 * knowing glyph sizes. Fonts derive levels and spacing on first use, which is why some tests
 * measure a letter before they look at the fields. The fake files, the test clock and the glyph
 * sheets are shared by the whole process, so tests reset or release what they touch.
 */
#include "Engine/Gr/GrFont.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/TimeTestHooks.h"
#include "Engine/Gr/GrFontModel.h"
#include "Engine/Gr/GrSheetInternal.h"
#include "Engine/Gr/GrTexInternal.h"
#include "GrTestDevice.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeFile.h"

namespace {

using Bytes = std::vector<uint8_t>;
// Wide enough that no text here reaches an edge.
constexpr float NO_CLIP[4] = {-1e6f, -1e6f, 1e6f, 1e6f};
constexpr float ORIGIN[3] = {0, 0, 0};
constexpr uint32_t WHITE = 0xFFFFFFFF;

// The built-in font's records of characters [first, term).
Bytes DefaultRecords(uint32_t first, uint32_t term) {
    uint32_t start, bytes;
    const uint8_t* data;
    Coord2u metrics;
    FntGetDefaultFontData(&start, &data, &bytes, &metrics);
    Bytes out;
    uint32_t offset = 0;
    // Records carry no index, so the place of a character is found by measuring the records before
    // it one by one. DefaultRecords('A', 'D') skips up to 'A' and returns the records of A, B and
    // C back to back.
    for (uint32_t ch = start; offset < bytes && ch < term; ++ch) {
        bool known;
        uint32_t size = FntRleMeasure(data + offset, data + bytes, &known);
        if (ch >= first) out.insert(out.end(), data + offset, data + offset + size);
        offset += size;
    }
    return out;
}

// What a measuring call gives back: the characters consumed, hotkey markers included, and the
// width they take.
struct Measured {
    uint32_t chars;
    float width;
};

// Measured at the font's own line height, so widths are glyph pixels.
Measured Measure(HGrFont font, const std::u16string& text, uint32_t flags = 0, float maxWidth = 1e9f) {
    Measured m{};
    GrFontMeasureText(font, text.c_str(), (uint32_t)text.size(), maxWidth, (float)GrFontGetSize(font).y, flags,
                      &m.chars, &m.width);
    return m;
}

struct HotkeyCase {
    const char16_t* text;
    uint32_t flags;
    uint32_t chars;
    const char16_t* sameWidthAs;  // measured without flags
};
constexpr HotkeyCase HOTKEYS[] = {
    {u"a__b", GR_FONT_TEXT_HOTKEY, 4, u"a_b"},  // the second '_' is drawn
    {u"_ab", GR_FONT_TEXT_HOTKEY, 3, u"ab"},    // the marker takes no space
    {u"ab_", GR_FONT_TEXT_HOTKEY, 3, u"ab"},
    {u"a_b", 0, 3, u"a_b"},  // without the flag '_' is a glyph
};

// One range file for U+0100 to U+0102 and the built-in characters its three glyphs should measure
// like, a space standing for a missing glyph.
struct BadRangeCase {
    const char* what;
    Bytes file;
    bool logged;                   // treated as a missing file
    const char16_t* sameWidthAs;   // what U+0100 U+0101 U+0102 measure like
};

// A 1 x 1 record of an unknown run type (7), read as sixteen-level.
const Bytes ODD_RECORD = {0x00, 0x70, 0x0F};

}  // namespace

TEST(GrFont, TheDefaultFontKeepsItsFixedLevels) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    EXPECT_EQ(GrFontGetSize(font).x, 18u);
    EXPECT_EQ(GrFontGetSize(font).y, 21u);
    // The result is dropped: the call makes the font derive its metrics before the fields are
    // read.
    Measure(font, u"A");
    GrFont* ptr = IGrFontResolve(font);
    EXPECT_EQ(ptr->m_levels[0], 0x00);
    EXPECT_EQ(ptr->m_levels[1], 0xFF);
    EXPECT_EQ(ptr->m_levels[2], 0xFF);
    EXPECT_EQ(ptr->m_levels[3], 0xFF);
    // Half of level 1 in whole numbers: 255 / 2 = 127 = 0x7F.
    EXPECT_EQ(ptr->m_midLevel, 0x7Fu);
    EXPECT_EQ(ptr->m_spacing, 1u);     // (21 + 23) / 24
    EXPECT_EQ(ptr->m_spaceWidth, 6u);  // (21 + 3) / 4
    HandleClose(HandleOf(font));
}

TEST(GrFont, DerivedLevelsComeFromTheGlyphs) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreate(1, {18, 21});
    // The end is exclusive, so this is characters 33 to 126. They are the built-in glyphs again,
    // but added to a font made by hand, whose levels are worked out instead of fixed.
    Bytes records = DefaultRecords(33, 127);
    IGrFontAddEmbeddedRange(IGrFontResolve(font), 33, records.data(), (uint32_t)records.size());
    Measure(font, u"A");
    GrFont* ptr = IGrFontResolve(font);
    EXPECT_EQ(ptr->m_levels[0], 0);
    EXPECT_GT(ptr->m_levels[1], 0);
    EXPECT_LE(ptr->m_levels[1], ptr->m_levels[2]);
    EXPECT_LE(ptr->m_levels[2], ptr->m_levels[3]);
    EXPECT_EQ(ptr->m_midLevel, ptr->m_levels[1] / 2u);
    HandleClose(HandleOf(font));
}

TEST(GrFont, HotkeyMarkersCountButTakeNoSpace) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    for (const HotkeyCase& c : HOTKEYS) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        Measured m = Measure(font, c.text, c.flags);
        EXPECT_EQ(m.chars, c.chars);
        // The expected text is measured without flags, so its underscores are plain glyphs: "a__b"
        // consumes 4 characters yet is as wide as "a_b".
        EXPECT_FLOAT_EQ(m.width, Measure(font, c.sameWidthAs).width);
    }
    HandleClose(HandleOf(font));
}

TEST(GrFont, MeasuringStopsBeforeTheFirstGlyphPastTheWidth) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    float ab = Measure(font, u"ab").width, abc = Measure(font, u"abc").width;
    // If 'c' added no width, the limits below could not tell two characters from three.
    ASSERT_LT(ab, abc);
    Measured fit = Measure(font, u"abcdef", 0, abc);
    EXPECT_EQ(fit.chars, 3u);
    EXPECT_FLOAT_EQ(fit.width, abc);
    // One pixel short of "abc" drops the whole 'c', and the width returned is that of "ab", not
    // the limit.
    fit = Measure(font, u"abcdef", 0, abc - 1);
    EXPECT_EQ(fit.chars, 2u);
    EXPECT_FLOAT_EQ(fit.width, ab);
    // Another height scales the units; a zero character ends the text.
    uint32_t chars;
    float width;
    // The count of 5 spans the embedded zero, yet 2 characters are consumed. Height 42 is twice
    // the font's 21, so the width doubles.
    GrFontMeasureText(font, u"ab\0cd", 5, 1e9f, 42, 0, &chars, &width);
    EXPECT_EQ(chars, 2u);
    EXPECT_FLOAT_EQ(width, 2 * ab);
    // A space adds its width only before a glyph; one extra pixel a glyph with flag 0x1.
    EXPECT_FLOAT_EQ(Measure(font, u"a ").width, Measure(font, u"a").width);
    EXPECT_GT(Measure(font, u"a b").width, ab);
    EXPECT_GT(Measure(font, u"abc", GR_FONT_TEXT_SPACING).width, abc);
    HandleClose(HandleOf(font));
}

TEST(GrFont, AMissingRangeMeasuresAsSpacesAndIsTriedOnce) {
    GrTest::BeInteractive();
    FakeFileReset();
    HGrFont font = GrFontCreateDefault();
    GrFontAddRange(font, 0x400, 0x500, u"fonts/cyrillic.fnt");
    // Capturing starts before the first measure, because that is when the load is tried and its
    // one line logged.
    CLogCapture log;
    EXPECT_FLOAT_EQ(Measure(font, u"a\u0410b").width, Measure(font, u"a b").width);
    // U+0411 lies in the same range as U+0410. The failed load is remembered, so the open count
    // and the log stay at one.
    EXPECT_FLOAT_EQ(Measure(font, u"a\u0411b").width, Measure(font, u"a b").width);
    EXPECT_EQ(FakeFileOpenCount(u"fonts/cyrillic.fnt"), 1u);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Failed to load font range 0x400 - 0x500"), std::string::npos);
    HandleClose(HandleOf(font));
}

TEST(GrFont, RangeFilesAreReadOnUseAndAgainAfterAPurge) {
    GrTest::BeInteractive();
    FakeFileReset();
    // A range file gives records to characters by position: A, B and C become U+0100, U+0101 and
    // U+0102.
    FakeFileSet(u"fonts/latin.fnt", DefaultRecords('A', 'D'));
    // The clock is held by hand, and GrFontUpdate runs after a step so that the purge works with
    // the new time.
    TimeTestSetProcessMs(true, 1000);
    GrFontUpdate();
    HGrFont font = GrFontCreateDefault();
    GrFontAddRange(font, 0x100, 0x103, u"fonts/latin.fnt");
    EXPECT_EQ(FakeFileOpenCount(u"fonts/latin.fnt"), 0u);
    EXPECT_FLOAT_EQ(Measure(font, u"\u0100\u0101\u0102").width, Measure(font, u"ABC").width);
    EXPECT_EQ(FakeFileOpenCount(u"fonts/latin.fnt"), 1u);
    TimeTestSetProcessMs(true, 1000 + 300000);
    GrFontUpdate();
    GrFontPurgeRanges();  // idle for exactly five minutes: kept
    // This use at 301000 ms restarts the idle time. The next purge comes at 601001 ms, 300001 ms
    // later and so just past the limit of 300000.
    Measure(font, u"\u0100");
    EXPECT_EQ(FakeFileOpenCount(u"fonts/latin.fnt"), 1u);
    TimeTestSetProcessMs(true, 1000 + 2 * 300000 + 1);
    GrFontUpdate();
    GrFontPurgeRanges();
    // Index 1 is the range added above; the default font's own glyphs come before it.
    EXPECT_EQ(IGrFontResolve(font)->m_ranges[1]->state, (uint32_t)GR_FONT_RANGE_PURGED);
    EXPECT_FLOAT_EQ(Measure(font, u"\u0102").width, Measure(font, u"C").width);
    EXPECT_EQ(FakeFileOpenCount(u"fonts/latin.fnt"), 2u);
    // The held clock is process-wide and would otherwise carry over into later tests.
    TimeTestSetProcessMs(false, 0);
    HandleClose(HandleOf(font));
}

TEST(GrFont, BrokenRangeFilesAreMissingFilesAndOddRecordsMissingGlyphs) {
    GrTest::BeInteractive();
    Bytes abc = DefaultRecords('A', 'D');
    // One byte short, so the record of C does not end within the file. The whole range is then
    // given up, A and B included.
    Bytes cut(abc.begin(), abc.end() - 1);
    Bytes extra = abc;
    Bytes d = DefaultRecords('D', 'E');
    extra.insert(extra.end(), d.begin(), d.end());
    // The odd record sits between A and C. Its length can still be measured, so C is found after
    // it and just the middle glyph is missing.
    Bytes odd = DefaultRecords('A', 'B');
    odd.insert(odd.end(), ODD_RECORD.begin(), ODD_RECORD.end());
    Bytes c = DefaultRecords('C', 'D');
    odd.insert(odd.end(), c.begin(), c.end());
    const BadRangeCase CASES[] = {
        {"last record cut", cut, true, u"   "},
        {"more records than characters", extra, true, u"   "},
        {"unknown run type", odd, false, u"A C"},
        {"empty file", {}, false, u"   "},
    };
    for (const BadRangeCase& bad : CASES) {
        SCOPED_TRACE(bad.what);
        // The cases share one file name, so the previous case's file has to go first.
        FakeFileReset();
        FakeFileSet(u"fonts/bad.fnt", bad.file);
        HGrFont font = GrFontCreateDefault();
        GrFontAddRange(font, 0x100, 0x103, u"fonts/bad.fnt");
        CLogCapture log;
        // The closing x matters: trailing spaces add no width, so without it blank glyphs at the
        // end would not show in the measure.
        EXPECT_FLOAT_EQ(Measure(font, u"x\u0100\u0101\u0102x").width,
                        Measure(font, std::u16string(u"x") + bad.sameWidthAs + u"x").width);
        EXPECT_EQ(log.Lines().size(), bad.logged ? 1u : 0u);
        HandleClose(HandleOf(font));
    }
}

TEST(GrFont, TextPagesGoIntoSharedGlyphSheets) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    GrFont* ptr = IGrFontResolve(font);
    const uint32_t white = WHITE;
    std::u16string text = u"Hi";
    GrTextPages first;
    IGrFontBuildPages(ptr, text.c_str(), text.c_str() + text.size(), 21, ORIGIN, NO_CLIP, &white, 0, &first);
    ASSERT_EQ(first.textures.size(), 1u);
    EXPECT_EQ(IGrGlyphCacheSheetCount(), 1u);
    // One band: the rows it used (21) in steps of four, plus four.
    const ImgRect& r = first.rects[0];
    // Worked through: 21 / 4 = 5 in whole numbers, 5 * 4 + 4 = 24.
    EXPECT_EQ(r.y1 - r.y0, 24u);
    EXPECT_EQ(first.pageDims[0].x, r.x1 - r.x0);
    auto* data = static_cast<CIGrTexture2dData*>(first.textures[0]->m_data);
    ASSERT_NE(data->m_bits, nullptr);
    EXPECT_EQ(data->m_format, (uint32_t)GR_FORMAT_ARGB4444);
    uint32_t inked = 0;
    // A sheet row is 256 texels of 2 bytes, so texel (x, y) starts at byte 2 * (y * 256 + x). Any
    // nonzero texel counts as ink.
    for (uint32_t y = r.y0; y < r.y1; ++y)
        for (uint32_t x = r.x0; x < r.x1; ++x) inked += ByteLoadLe16(data->m_bits[0] + 2 * (y * 256 + x)) != 0;
    EXPECT_GT(inked, 20u);
    // The quad's corners map into the page's place in the sheet, half a texel in.
    ASSERT_EQ(first.vertices.Count(), 4u);
    EXPECT_FLOAT_EQ(first.vertices[0].u, (float)r.x0 / 256 + 1.0f / 512);
    EXPECT_FLOAT_EQ(first.vertices[0].v, (float)r.y0 / 256 + 1.0f / 512);
    // The lower edge uses the text's 21 rows, not the 24 rows set aside in the sheet.
    EXPECT_FLOAT_EQ(first.vertices[2].v, (21.0f + r.y0) / 256 + 1.0f / 512);
    GrTextPages second;
    IGrFontBuildPages(ptr, text.c_str(), text.c_str() + text.size(), 21, ORIGIN, NO_CLIP, &white, 0, &second);
    EXPECT_EQ(second.textures[0]->m_data, first.textures[0]->m_data);
    // Packs a position into one number. Sheet coordinates stay below 1000, so two numbers differ
    // exactly when the positions do: the second page has its own place in the same sheet.
    EXPECT_NE(second.rects[0].x0 + 1000 * second.rects[0].y0, r.x0 + 1000 * r.y0);
    EXPECT_EQ(IGrGlyphCacheSheetCount(), 1u);
    // Both page sets are still in scope here, so it is the font, not the pages, that keeps the
    // sheets counted.
    HandleClose(HandleOf(font));
    EXPECT_EQ(IGrGlyphCacheSheetCount(), 0u);  // the last font took the cache with it
}

TEST(GrFont, AOneBandPageUploadsOnlyItsRows) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreate(0, {8, 9});
    // 'A': 4 x 9 opaque from the cell top, two-level from opaque, one run of 36.
    const Bytes record = {0x30, 0x18, 0xFF, 0x5F};
    IGrFontAddEmbeddedRange(IGrFontResolve(font), 'A', record.data(), (uint32_t)record.size());
    const uint32_t white = WHITE;
    GrTextPages pages;
    IGrFontBuildPages(IGrFontResolve(font), u"A", u"A" + 1, 9, ORIGIN, NO_CLIP, &white, 0, &pages);
    ASSERT_EQ(pages.textures.size(), 1u);
    // The page itself is 16 rows high, but just 12 of them take up room in the sheet.
    EXPECT_EQ(pages.pageDims[0].y, 16u);
    EXPECT_EQ(pages.rects[0].y1 - pages.rects[0].y0, 12u);  // 9 rows: 8 + 4
    HandleClose(HandleOf(font));
}

TEST(GrFont, BandsUnderlineTheHotkeyOrTheWholeText) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    GrFont* ptr = IGrFontResolve(font);
    std::u16string text = u"_ab";
    struct LineCase {
        uint32_t flags;
        bool underA, underB, strike;
    };
    const LineCase CASES[] = {
        {GR_FONT_TEXT_HOTKEY, true, false, false},
        {GR_FONT_TEXT_HOTKEY | GR_FONT_TEXT_UNDERLINE, true, true, false},
        {GR_FONT_TEXT_HOTKEY | GR_FONT_TEXT_STRIKE, true, false, true},
    };
    for (const LineCase& c : CASES) {
        SCOPED_TRACE(c.flags);
        Coord2u size;
        uint32_t count;
        // Measuring gets the low byte of the flags, while the render call below gets them whole.
        // 0xFFFFFFFF leaves the width unlimited.
        IGrFontMeasure(ptr, &size, text.c_str(), text.c_str() + 3, 0xFFFFFFFF, c.flags & 0xFF, &count);
        FntBand band;
        FntBandInit(&band, 21, ORIGIN, NO_CLIP, size);
        GrTextWalk walk = {text.c_str(), {}, true, false};
        // Starts as an inverted, empty span, so the 0 and 21 checked below must come from the rows
        // rendered.
        int32_t top = 256, bottom = 0;
        ASSERT_TRUE(IGrFontRenderBand(ptr, &band, 0, &walk, text.c_str() + 3, c.flags, &top, &bottom));
        EXPECT_EQ(top, 0);
        EXPECT_EQ(bottom, 21);
        Coord2u dims;
        FntBandGetRect(&band, 0, &dims, nullptr, nullptr);
        const uint8_t* buffer = FntBandGetLevels(&band)[0];
        // Band column 0 is text column -1; the last text column belongs to 'b'.
        uint32_t aColumn = 2, bColumn = size.x - 1;
        // Row 20 is the last of the 21 rows and holds the underline; row 10 is the middle one and
        // holds the strike. Column 2 is text column 1, inside 'a'.
        EXPECT_EQ(buffer[20 * dims.x + aColumn] == 255, c.underA);
        EXPECT_EQ(buffer[20 * dims.x + bColumn] == 255, c.underB);
        EXPECT_EQ(buffer[10 * dims.x + dims.x - 1] == 255, c.strike);
    }
    HandleClose(HandleOf(font));
}

TEST(GrFont, ATextModelHasOneTranslucentSubmodelPerPage) {
    GrTest::BeInteractive();
    HGrFont font = GrFontCreateDefault();
    const uint32_t white = WHITE;
    // 'W' is about 17 pixels: 250 of them take more than 8 bands of 256 columns (a page).
    const std::u16string TEXTS[] = {u"Hello", std::u16string(250, u'W'), u"   "};
    for (const std::u16string& text : TEXTS) {
        SCOPED_TRACE(text.size());
        Coord2u size;
        uint32_t count;
        IGrFontMeasure(IGrFontResolve(font), &size, text.c_str(), text.c_str() + text.size(), 0xFFFFFFFF, 0, &count);
        // A band takes 255 text columns, a page 8 bands. With 250 letters of about 17 pixels, 4250
        // columns give 4505 / 255 = 17 bands and (17 + 7) / 8 = 3 pages. A width of 0 still gives
        // one band and one page.
        uint32_t bands = (size.x + 255) / 255, pages = (bands + 7) / 8;
        HGrModel model =
            GrFontBuildModel(font, text.c_str(), (uint32_t)text.size(), 21, ORIGIN, NO_CLIP, &white, 0);
        GrModel* ptr = IGrModelFromHandle(model);
        EXPECT_EQ(ptr->m_layer, 6u);
        ASSERT_EQ(ptr->m_submodel.Count(), pages);
        for (uint32_t i = 0; i < pages; ++i) {
            EXPECT_EQ(ptr->m_submodel[i].sortOrder, 11u);
            // Pages before the last are full with 8 quads and the last takes the rest: 17 - 16 = 1
            // quad, 4 vertices, in the example above.
            uint32_t quads = i + 1 < pages ? 8 : bands - 8 * i;
            EXPECT_EQ(IGrGeosetGetVertexCount(ptr->m_submodel[i].geoset), 4 * quads);
        }
        HandleClose(HandleOf(model));
    }
    EXPECT_EQ(Measure(font, std::u16string(250, u'W')).chars, 250u);
    // Makes sure the long text really is wider than one page, so the case with several pages is
    // covered.
    EXPECT_GT(Measure(font, std::u16string(250, u'W')).width, 8 * 255.0f);
    // A model outlives its font.
    HGrModel model = GrFontBuildModel(font, u"Hi", 2, 21, ORIGIN, NO_CLIP, &white, 0);
    HandleClose(HandleOf(font));
    EXPECT_EQ(IGrModelFromHandle(model)->m_submodel.Count(), 1u);
    HandleClose(HandleOf(model));
}
