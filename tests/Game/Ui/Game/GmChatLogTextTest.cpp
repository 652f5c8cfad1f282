#include "Game/Ui/Game/GmChatLogText.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Str.h"

namespace {

// A code is a template when it starts with "S" (skill) or "E" (equipment).
uint32_t TemplateType(const char16_t* code) {
    // Type 2 means no template, and a bracket with such a code stays plain text.
    if (code[0] == u'S') return 0;
    if (code[0] == u'E') return 1;
    return 2;
}

// Masks every "color" and "quote" as the player's own list would, and suppresses "spam".
void Filter(char16_t* text, uint32_t) {
    // The filter works in place: an emptied text means the whole line is suppressed, and a masked
    // word keeps its length.
    if (StrStr(text, u"spam")) {
        text[0] = 0;
        return;
    }
    // Both words also occur in the markup itself, in the quote tag and the color attribute, so a
    // filter run over the tags would break them visibly.
    for (const char16_t* word : {u"color", u"quote"}) {
        const uint32_t n = StrLen(word);
        for (char16_t* at = text; (at = (char16_t*)StrStr(at, word)) != nullptr; at += n)
            for (uint32_t i = 0; i < n; ++i) at[i] = u'-';
    }
}

std::u16string Disclaimer(uint32_t type, void*) { return type == 0 ? u"Skills: " : u"Gear: "; }

const GmChatLogTextHooks HOOKS = {TemplateType, Filter, Disclaimer, nullptr, 1};

// Each paragraph mark closes a run, which then gets its length: 3 for "one", 3 for "two". The last
// run stays open. Comm type 0 isn't split, nor is a text without a quote tag.
TEST(GmChatLogText, SplitsGuildParagraphsIntoQuotedRuns) {
    std::u16string text = u"<a=1>Ann</a>: <quote>one<p>two<p>three";
    GmChatLogSplitParagraphs(&text, 11);
    EXPECT_EQ(text, u"<a=1>Ann</a>: <quote=3>one<quote=3>two<quote>three");
    std::u16string other = u"x<quote>one<p>two";
    GmChatLogSplitParagraphs(&other, 0);
    EXPECT_EQ(other, u"x<quote>one<p>two");
    std::u16string none = u"no player text";
    GmChatLogSplitParagraphs(&none, 11);
    EXPECT_EQ(none, u"no player text");
}

// Numbering starts at 2 because link 1 is the speaker's name. The typed text is cut into counted
// runs around the links: "see " is 4, " and " is 5, "!" is 1. The brackets and the disclaimer
// stand outside the runs.
TEST(GmChatLogText, TemplateCodesBecomeLinksNumberedFromTwo) {
    std::u16string text = u"<a=1>Ann</a>: <quote>see [Fire;S1] and [Gear;E2]!";
    const auto links = GmChatLogMarkLinks(&text, 0, HOOKS);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].linkId, 2u);
    EXPECT_EQ(links[0].code, u"S1");
    EXPECT_EQ(links[0].templateType, 0u);
    EXPECT_EQ(links[1].linkId, 3u);
    EXPECT_EQ(links[1].name, u"Gear");
    EXPECT_EQ(text,
              u"<a=1>Ann</a>: <quote=4>see <a=2 color=@Quest>[Skills: </a><a=2 color=4292927712><quote=4>Fire</a>"
              u"<a=2 color=@Quest>]</a><quote=5> and <a=3 color=@Quest>[Gear: </a><a=3 color=4292927712><quote=4>Gear</a>"
              u"<a=3 color=@Quest>]</a><quote=1>!");
}

TEST(GmChatLogText, NoLinksForAllAndTradeOrBadCodes) {
    for (uint32_t commType : {3u, 12u}) {
        std::u16string text = u"<quote>[Fire;S1]";
        EXPECT_TRUE(GmChatLogMarkLinks(&text, commType, HOOKS).empty());
        EXPECT_EQ(text, u"<quote=9>[Fire;S1]");
    }
    // No name, no code, an unknown code and no semicolon. The third line gives no link even though
    // its second bracket holds a code TemplateType accepts.
    const char16_t* malformed[] = {u"<quote>[;S1]", u"<quote>[Fire;]", u"<quote>[Fire;X1] [a;S1]", u"<quote>[Fire S1]"};
    for (const char16_t* m : malformed) {
        std::u16string text = m;
        EXPECT_TRUE(GmChatLogMarkLinks(&text, 0, HOOKS).empty());
    }
}

// The typed tags count as 25 plain characters: 5 + 5 + 4 for the anchor and 11 for the image.
TEST(GmChatLogText, MarkupCharactersTheSpeakerTypedStayQuoted) {
    std::u16string text = u"<a=1>Ann</a>: <quote><a=9>click</a><img src=x>";
    GmChatLogMarkLinks(&text, 0, HOOKS);
    EXPECT_EQ(text, u"<a=1>Ann</a>: <quote=25><a=9>click</a><img src=x>");
}

// The link's name is masked too, but its code S1 is kept. "my color " is 9 characters before and
// after, so the run's count still fits.
TEST(GmChatLogText, TheFilterMasksShownTextAndNeverTheTags) {
    std::u16string text = u"<a=1>Ann</a>: <quote>my color [quote;S1]";
    GmChatLogMarkLinks(&text, 0, HOOKS);
    EXPECT_EQ(text, u"<a=1>Ann</a>: <quote=9>my ----- <a=2 color=@Quest>[Skills: </a><a=2 color=4292927712>"
                    u"<quote=5>-----</a><a=2 color=@Quest>]</a>");
}

// The speaker's name goes as well, not just the typed part.
TEST(GmChatLogText, ASuppressedLineBecomesEmpty) {
    std::u16string text = u"<a=1>Ann</a>: <quote>buy spam";
    GmChatLogMarkLinks(&text, 0, HOOKS);
    EXPECT_TRUE(text.empty());
}

TEST(GmChatLogText, ATextWithoutPlayerPartIsLeftAlone) {
    std::u16string text = u"<c=@Quest>color</c>";
    EXPECT_TRUE(GmChatLogMarkLinks(&text, 0, HOOKS).empty());
    EXPECT_EQ(text, u"<c=@Quest>color</c>");
}

}  // namespace
