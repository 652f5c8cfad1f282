#include "Engine/Frame/FrameText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameTextBreak.h"
#include "Engine/Text/Text.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/fakes/FakeTextDecode.h"

namespace {

constexpr int A = 0;

// Every character one unit wide: the breaking rules show without a font's spacing.
void FixedAdvanceFit(void*, const char16_t* text, uint32_t count, float maxWidth, uint32_t* fitCount, float* width) {
    uint32_t n = 0;
    while (n < count && text[n] && (float)(n + 1) <= maxWidth) ++n;
    *fitCount = n;
    *width = (float)n;
}

// The lines of text as drawn, joined by "|", up to maxLines lines.
std::string Break(const char16_t* text, float width, float indent, uint32_t flags = 0, uint32_t maxLines = 20) {
    FrameTextMeasurer measurer = {FixedAdvanceFit, nullptr};
    std::string out;
    const char16_t* at = text;
    uint32_t remaining = (uint32_t)std::char_traits<char16_t>::length(text);
    for (uint32_t line = 0; line < maxLines && remaining && *at; ++line, indent = 0) {
        const char16_t* start = at;
        uint32_t fit;
        float w;
        FrameTextFitLine(&at, &remaining, width, indent, flags, &measurer, &fit, &w);
        EXPECT_EQ(w, (float)fit);
        if (line) out += "|";
        out += CallLogUtf8(std::u16string(start, fit).c_str());
    }
    return out;
}

struct BreakCase {
    const char* what;
    const char16_t* text;
    float width;
    float indent;
    uint32_t flags;
    const char* want;
};

const BreakCase BREAK_CASES[] = {
    {"newline ends a line and is consumed", u"abc\ndef", 10, 0, 0, "abc|def"},
    {"blank line", u"ab\n\ncd", 10, 0, 0, "ab||cd"},
    {"Latin breaks at blanks only", u"hello world", 8, 0, 0, "hello|world"},
    {"trailing blanks are not drawn", u"ab   cd", 4, 0, 0, "ab|cd"},
    {"a long word at a line start splits at the width", u"abcdefg", 3, 0, 0, "abc|def|g"},
    {"after an indent the word moves down whole", u"abcd ef", 5, 2, 0, "|abcd|ef"},
    {"an indented line breaks at its blank", u"ab cdefgh", 5, 2, 0, "ab|cdefg|h"},
    {"single line takes what fits", u"abc def", 5, 0, FRAME_TEXT_SINGLE_LINE, "abc d|ef"},
    // U+3002 (ideographic full stop) never begins a line: the break moves before the kana
    // in front of it.
    {"no break before U+3002", u"\u3042\u3044\u3046\u3002\u3048\u304A", 3, 0, 0,
     "\u3042\u3044|\u3046\u3002\u3048|\u304A"},
    // U+300C (opening corner bracket) never ends a line: it moves down with what follows.
    {"no break after U+300C", u"\u3042\u3044\u300C\u3046\u3048", 3, 0, 0, "\u3042\u3044|\u300C\u3046\u3048"},
    {"CJK breaks between characters", u"\u4E00\u4E01\u4E02\u4E03\u4E04", 2, 0, 0, "\u4E00\u4E01|\u4E02\u4E03|\u4E04"},
    {"Latin after CJK may break at the seam", u"\u4E00\u4E01abc", 3, 0, 0, "\u4E00\u4E01|abc"},
    {"closing bracket stays on its line", u"ab (cd) ef", 7, 0, 0, "ab (cd)|ef"},
};

}  // namespace

TEST(FrameText, BreaksLinesByTheRules) {
    for (const BreakCase& c : BREAK_CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Break(c.text, c.width, c.indent, c.flags), c.want);
    }
}

// A typed line break ends its line whatever stands before it, also a character after which
// the width may not break a line (an opening bracket, the apostrophe U+2019, an opening
// quote): no early break, no blank line. Wide: the newline is among the characters that
// fit; exact: it comes right after them.
TEST(FrameText, ATypedLineBreakEndsItsLineAfterAnyCharacter) {
    constexpr char16_t NO_LINE_END_CASES[] = {u'(', u'[', u'\\', u'{', 0x2019, 0x201C, 0x300C};
    for (char16_t c : NO_LINE_END_CASES) {
        std::u16string text = std::u16string(u"ab ") + c + u"\ndef";
        std::string first = CallLogUtf8((std::u16string(u"ab ") + c).c_str());
        SCOPED_TRACE(first);
        EXPECT_EQ(Break(text.c_str(), 10, 0), first + "|def") << "wide";
        EXPECT_EQ(Break(text.c_str(), 4, 0), first + "|def") << "the break right after the width";
    }
}

TEST(FrameText, ConsumesTheNewlineAndTheBreakingBlank) {
    FrameTextMeasurer measurer = {FixedAdvanceFit, nullptr};
    const char16_t* text = u"abc\ndef ghi";
    const char16_t* at = text;
    uint32_t remaining = 11, fit;
    float w;
    FrameTextFitLine(&at, &remaining, 20, 0, 0, &measurer, &fit, &w);
    EXPECT_EQ(at - text, 4) << "abc and its newline";
    EXPECT_EQ(fit, 3u);
    FrameTextFitLine(&at, &remaining, 5, 0, 0, &measurer, &fit, &w);
    EXPECT_EQ(at - text, 8) << "def and the blank it broke at";
    EXPECT_EQ(remaining, 3u);
}

TEST(FrameText, CanBreakOnlyBeforeABlankAtTheStart) {
    const char16_t* text = u" a";
    EXPECT_TRUE(FrameTextCanBreak(text, text));
    EXPECT_FALSE(FrameTextCanBreak(text + 1, text + 1));
    EXPECT_TRUE(FrameTextIsCjk(0x3002));
    EXPECT_TRUE(FrameTextIsCjk(0xAC00));
    EXPECT_FALSE(FrameTextIsCjk(0xD7A4));
    EXPECT_FALSE(FrameTextIsCjk(0xFFDD));
}

// Layout on the built-in font (14 pixels high, no fonts registered) at a pixel unit of 1.
class FrameTextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        FrameFontResetRegistry();
        frame = FrameCreate(0, 0, 0, CFrameHarness::Proc(A), nullptr, nullptr);
    }
    void TearDown() override { FrameFontResetRegistry(); }

    std::vector<FrameTextLine> Lay(const char16_t* text, MathRect rect, uint32_t layoutFlags, uint32_t* chars,
                                   MathRect* bounds) {
        Array<FrameTextLine> lines;
        FrameTextLayoutParams params = {FRAME_TEXT_PARAM_LINES | FRAME_TEXT_PARAM_CHARS | FRAME_TEXT_PARAM_BOUNDS,
                                        bounds, chars, &lines, nullptr};
        FrameDrawText(frame, text, -1, &rect, layoutFlags, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &params, nullptr);
        return std::vector<FrameTextLine>(lines.Ptr(), lines.Ptr() + lines.Count());
    }

    CFrameHarness h;
    uint32_t frame = 0;
};

TEST_F(FrameTextLayoutTest, ShortRectStillGivesOneLine) {
    uint32_t chars;
    MathRect bounds;
    auto lines = Lay(u"one two three four", {0, 0, 30, 10}, 0, &chars, &bounds);
    ASSERT_EQ(lines.size(), 1u) << "height 10 with a line height of 14";
    EXPECT_LT(chars, 18u) << "the rest is cut and reported";
    EXPECT_EQ(chars, lines[0].consumedCount);
}

TEST_F(FrameTextLayoutTest, MaxLinesFollowsTheRectHeight) {
    uint32_t chars;
    MathRect bounds;
    // round((50 + 2) / (14 + 2)) = 3 lines.
    auto lines = Lay(u"a\nb\nc\nd\ne", {0, 0, 100, 50}, 0, &chars, &bounds);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(chars, 6u) << "three lines with their newlines";
    EXPECT_EQ(lines[0].rect.y0, 50 - 14) << "the block starts at the top";
    EXPECT_EQ(lines[1].rect.y0, 50 - 14 - 16);
    auto single = Lay(u"a b c d e f g h", {0, 0, 20, 500}, FRAME_TEXT_SINGLE_LINE, &chars, &bounds);
    EXPECT_EQ(single.size(), 1u) << "a single-line layout never wraps";
}

TEST_F(FrameTextLayoutTest, AlignmentFlagsHaveTheirPrecedence) {
    const MathRect rect = {10, 20, 210, 120};
    uint32_t chars;
    MathRect bounds;
    auto right = Lay(u"abc", rect, FRAME_TEXT_RIGHT | FRAME_TEXT_CENTER, &chars, &bounds);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_NEAR(right[0].rect.x1, 210, 1.0f) << "RIGHT wins over CENTER";
    auto bottom = Lay(u"abc", rect, FRAME_TEXT_BOTTOM | FRAME_TEXT_VCENTER, &chars, &bounds);
    EXPECT_EQ(bottom[0].rect.y0, 20) << "BOTTOM wins over VCENTER";
    auto centre = Lay(u"abc", rect, FRAME_TEXT_CENTER | FRAME_TEXT_VCENTER, &chars, &bounds);
    float mid = (centre[0].rect.x0 + centre[0].rect.x1) / 2;
    EXPECT_NEAR(mid, 110, 1.0f);
    EXPECT_EQ(centre[0].rect.y0, 63) << "(20 + 120) / 2 + 12 / 2 - 14, rounded to the grid";
    EXPECT_EQ(bounds.x0, centre[0].rect.x0);
    EXPECT_EQ(bounds.y1, centre[0].rect.y1);
}

TEST_F(FrameTextLayoutTest, FlowStartsAtTheCursorAndFollowsTheText) {
    MathRect rect = {0, 0, 400, 200};
    MathVec2 cursor = {50, -10};
    Array<FrameTextLine> lines;
    FrameTextLayoutParams params = {FRAME_TEXT_PARAM_LINES | FRAME_TEXT_PARAM_FLOW, nullptr, nullptr, &lines, &cursor};
    FrameDrawText(frame, u"ab\ncd", -1, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &params, nullptr);
    ASSERT_EQ(lines.Count(), 2u);
    EXPECT_EQ(lines[0].rect.x0, 50) << "the first line starts at the cursor";
    EXPECT_EQ(lines[0].rect.y1, 190) << "the cursor's y moved the top down";
    EXPECT_EQ(lines[1].rect.x0, 0);
    EXPECT_EQ(cursor.x, lines[1].rect.x1) << "where the text ended";
    EXPECT_EQ(cursor.y, -10 - 16);
}

// Running text goes on after the blanks that end a run (a tag that colours the next word
// may follow "The "), although the line's drawn rect stops at its ink; after a newline the
// blanks before it do not count.
TEST_F(FrameTextLayoutTest, FlowGoesOnAfterTheBlanksThatEndARun) {
    MathRect rect = {0, 0, 400, 200};
    float inked = 0;
    auto cursorAfter = [&](const char16_t* text) {
        MathVec2 cursor = {0, 0};
        Array<FrameTextLine> lines;
        FrameTextLayoutParams params = {FRAME_TEXT_PARAM_LINES | FRAME_TEXT_PARAM_FLOW, nullptr, nullptr, &lines,
                                        &cursor};
        FrameDrawText(frame, text, -1, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, 0, &params, nullptr);
        inked = lines.Count() ? lines[0].rect.x1 : -1;
        return cursor.x;
    };
    float word = cursorAfter(u"ab");
    float wordInk = inked;
    float one = cursorAfter(u"ab ");
    EXPECT_EQ(inked, wordInk) << "the blank draws nothing";
    float two = cursorAfter(u"ab  ");
    EXPECT_GT(one, word);
    EXPECT_FLOAT_EQ(two - word, 2 * (one - word));
    EXPECT_FLOAT_EQ(cursorAfter(u" "), one - word) << "a run of a blank alone";
    EXPECT_FLOAT_EQ(cursorAfter(u"ab \n"), word);
}

// A rect too narrow for one character would otherwise fill every allowed line with
// nothing: the layout stops at the first empty line it cannot improve on.
TEST_F(FrameTextLayoutTest, ATooNarrowRectGivesOneEmptyLine) {
    uint32_t chars;
    MathRect bounds;
    auto lines = Lay(u"abc", {0, 0, 0.5f, 5000000}, 0, &chars, &bounds);
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_EQ(chars, 0u);
}

TEST_F(FrameTextLayoutTest, MeasureGivesTheBoundsOrNothing) {
    MathVec2 size;
    MathRect rect = {0, 0, 300, 100};
    FrameMeasureText(&size, frame, u"a\nb", -1, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    EXPECT_EQ(size.y, 14 + 16) << "two lines a pitch apart";
    EXPECT_GT(size.x, 0);
    FrameMeasureText(&size, frame, u"", -1, &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr);
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
}

// Coded texts: requests of (frame, tag) resolved through the fake text service.
namespace {

constexpr char16_t V(uint32_t digit) { return (char16_t)(WORD_VALUE_BASE + digit); }

}  // namespace

TEST(FrameTextRequest, TheLatestRequestOfATagWins) {
    CFrameHarness h;
    std::string log;
    h.On(A, FRAME_MSG_TEXT_RESOLVED, [&log](const FrameMsgHdr* hdr, void* p1, void*) {
        const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
        log += std::to_string(hdr->frameId) + "/" + std::to_string(m->tag) + "=" + CallLogUtf8(m->text) + " ";
    });
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(A), nullptr, nullptr);
    const char16_t first[] = {V(5), TERM_FINAL}, second[] = {V(7), TERM_FINAL}, other[] = {V(9), TERM_FINAL};
    FrameTextSetString(f, first, 1);
    FrameTextSetString(f, other, 2);
    FrameTextSetString(f, second, 1);
    EXPECT_EQ(FakeTextDeliverAll(), 2u) << "the first request of tag 1 was cancelled";
    EXPECT_EQ(log, std::to_string(f) + "/2=9{} " + std::to_string(f) + "/1=7{} ");
}

TEST(FrameTextRequest, ADestroyedFrameHearsNothing) {
    CFrameHarness h;
    std::string log;
    h.On(A, FRAME_MSG_TEXT_RESOLVED, [&log](const FrameMsgHdr*, void*, void*) { log += "resolved "; });
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(A), nullptr, nullptr);
    uint32_t g = FrameCreate(0, 0, 0, CFrameHarness::Proc(A), nullptr, nullptr);
    const char16_t coded[] = {V(5), TERM_FINAL};
    FrameTextSetString(f, coded, 1);
    FrameTextSetString(g, coded, 1);
    FrameDestroy(f);
    EXPECT_EQ(FakeTextPendingCount(), 1u);
    FakeTextDeliverAll();
    EXPECT_EQ(log, "resolved ");
}

// A frame's tags come and go: one resolved, asked again, one replaced, one new. Whatever is
// still pending when the frame goes is cancelled with it, and another frame's request stands.
TEST(FrameTextRequest, EveryTagStillPendingGoesWithItsFrame) {
    CFrameHarness h;
    std::string log;
    h.On(A, FRAME_MSG_TEXT_RESOLVED, [&log](const FrameMsgHdr* hdr, void* p1, void*) {
        log += std::to_string(hdr->frameId) + "/" + std::to_string(((const FrameTextResolvedMsg*)p1)->tag) + " ";
    });
    uint32_t f = FrameCreate(0, 0, 0, CFrameHarness::Proc(A), nullptr, nullptr);
    uint32_t g = FrameCreate(0, 0, 0, CFrameHarness::Proc(A), nullptr, nullptr);
    const char16_t coded[] = {V(5), TERM_FINAL};
    FrameTextSetString(f, coded, 1);
    FrameTextSetString(f, coded, 2);
    EXPECT_EQ(FakeTextDeliverAll(), 2u);
    log.clear();
    FrameTextSetString(f, coded, 1);  // asked again after its answer
    FrameTextSetString(f, coded, 3);
    FrameTextSetString(f, coded, 3);  // replaced while pending
    FrameTextSetString(g, coded, 1);
    FrameDestroy(f);
    EXPECT_EQ(FakeTextPendingCount(), 1u);
    FakeTextDeliverAll();
    EXPECT_EQ(log, std::to_string(g) + "/1 ");
}
