#include "Game/Ui/Game/AgentText/AtMonologText.h"

#include <gtest/gtest.h>

#include <string>

// What a bubble shows of what was said: link codes and paragraph tags out, the chat filter at
// the given level, long texts shortened.

namespace {

// A stand-in filter: at level 1 and up every 'x' is censored, keeping the length.
void CensorX(char16_t* text, uint32_t level) {
    for (; level && *text; ++text)
        if (*text == u'x') *text = u'-';
}

std::u16string Clean(const std::u16string& in, uint32_t level = 0, bool truncate = false) {
    Array<char16_t> text;
    text.AddN(in.c_str(), (uint32_t)in.size() + 1);
    AtMonologCleanText(&text, level, truncate, CensorX);
    EXPECT_EQ(text[text.Count() - 1], u'\0');
    return std::u16string(text.Ptr());
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

TEST(AtMonologText, RemovesLinkCodesAndParagraphTags) {
    struct Case {
        std::u16string in;
        std::u16string want;
    };
    const Case CASES[] = {
        {u"Buy [Iron Sword;12345] now", u"Buy [Iron Sword] now"},
        {u"[a;1] and [b;22]", u"[a] and [b]"},
        {u"[;1] then [b;2]", u"[;1] then [b;2]"},   // no name: the rest stays
        {u"[a;] then [b;2]", u"[a;] then [b;2]"},   // no code: the rest stays
        {u"[a;1 then [b;2]", u"[a]"},              // the code runs to the first closing bracket
        {u"[a;1", u"[a;1"},                         // never closed
        {u"<p><p>Hello", u"Hello"},
        {u"Hi<p>there<b>x<p>", u"Hithere<b>x<p>"},  // another letter ends the removal
        {u"<p", u"<p"},
        {u"", u""},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(Narrow(c.in));
        EXPECT_EQ(Narrow(Clean(c.in)), Narrow(c.want));
    }
}

TEST(AtMonologText, ShortensOnlyWhenAskedAndPastThirtyOne) {
    const std::u16string forty(40, u'a'), thirtyOne(31, u'b'), thirtyTwo(32, u'c');
    EXPECT_EQ(Clean(forty, 0, true), std::u16string(28, u'a') + u"...");
    EXPECT_EQ(Clean(thirtyOne, 0, true), thirtyOne);
    EXPECT_EQ(Clean(thirtyTwo, 0, true), std::u16string(28, u'c') + u"...");
    EXPECT_EQ(Clean(forty, 0, false), forty);
    // The link code goes before the length is counted.
    EXPECT_EQ(Clean(u"[" + std::u16string(20, u'd') + u";123456789012]", 0, true), u"[" + std::u16string(20, u'd') + u"]");
}

TEST(AtMonologText, FiltersAtTheLevelGiven) {
    EXPECT_EQ(Narrow(Clean(u"six [box;1]", 0)), "six [box]");
    EXPECT_EQ(Narrow(Clean(u"six [box;1]", 1)), "si- [bo-]");
}
