/*
 * Sends text through the clipboard and back, checking where it is cut, that its terminator is
 * present, and how the calls behave without video or with bad arguments. The fixture selects
 * headless drivers before its first test; the no-video test uses a child process instead, so its
 * broken driver setting stays there.
 */
#include "Base/Os/Win32/OsClipboard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Base/Rtl/Array.h"
#include "Platform/Window/WindowSdlEvents.h"
#include "support/InChild.h"

// The clipboard of SDL's dummy video driver, which SDL keeps itself.

namespace {

// Count includes the terminator: "abc" has Count 4 and an empty text has Count 1.
std::u16string TextOf(const Array<char16_t>& text) {
    EXPECT_GE(text.Count(), 1u);
    EXPECT_EQ(text[text.Count() - 1], 0);  // the terminator is the last element
    return std::u16string(text.Ptr(), text.Count() - 1);
}

struct CutCase {
    uint32_t maxChars;
    const char16_t* want;
};
// maxChars includes the terminator, so 4 leaves room for "abc", 6 loses the f, and 7 is the first
// size that holds all of "abcdef".
constexpr CutCase CUT_CASES[] = {
    {4, u"abc"}, {1, u""}, {6, u"abcde"}, {7, u"abcdef"}, {100, u"abcdef"},
};

class OsClipboard : public testing::Test {
protected:
    static void SetUpTestSuite() { SdlEvents::UseHeadlessDrivers(); }
};

}  // namespace

TEST_F(OsClipboard, GetCutsToMaxCharsMinusOne) {
    OsClipboardSetText(u"abcdef");
    for (const CutCase& c : CUT_CASES) {
        SCOPED_TRACE(c.maxChars);
        // A new array each round, because OsClipboardGetText asserts that it is given an empty
        // one.
        Array<char16_t> text;
        const char16_t* got = OsClipboardGetText(c.maxChars, &text);
        EXPECT_EQ(got, text.Ptr());
        EXPECT_EQ(TextOf(text), c.want);
    }
}

TEST_F(OsClipboard, RoundTripKeepsUnicodeText) {
    const char16_t* sent = u"Gr\u00FC\u00DFe, \u6F22\u5B57 \uD55C";
    OsClipboardSetText(sent);
    Array<char16_t> text;
    OsClipboardGetText(64, &text);
    EXPECT_EQ(TextOf(text), sent);
}

TEST_F(OsClipboard, EmptyClipboardGivesEmptyText) {
    OsClipboardSetText(u"");
    Array<char16_t> text;
    OsClipboardGetText(16, &text);
    EXPECT_EQ(TextOf(text), u"");
}

TEST(OsClipboardNoVideo, FailsQuietly) {
    EXPECT_IN_CHILD({
        setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
        OsClipboardSetText(u"abc");
        Array<char16_t> text;
        OsClipboardGetText(16, &text);
        EXPECT_EQ(TextOf(text), u"");
    });
}

TEST(OsClipboardDeath, ArgumentsAreChecked) {
    Array<char16_t> text;
    EXPECT_DEATH(OsClipboardGetText(0, &text), "Assertion: maxChars\n");
    EXPECT_DEATH(OsClipboardGetText(4, nullptr), "Assertion: text\n");
    // The earlier checks need the array empty; from here its one element triggers the Count
    // assertion.
    text.Add(u'x');
    EXPECT_DEATH(OsClipboardGetText(4, &text), "Assertion: !text->Count\\(\\)\n");
    EXPECT_DEATH(OsClipboardSetText(nullptr), "Assertion: text\n");
}
