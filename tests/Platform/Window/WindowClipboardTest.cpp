/*
 * Checks each direction of the clipboard conversion alone, with SDL's own UTF-8 calls on the far
 * side, so that an error made the same way in both directions cannot cancel out. The round trip at
 * the end then uses both together. The tests share one process and one clipboard, so each puts its
 * own text there before it reads.
 */
#include "Platform/Window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "Platform/Window/WindowSdlEvents.h"

// SDL's dummy video driver has no system clipboard; SDL keeps the text itself, which is
// enough to see both conversions. The tests read and write SDL's side directly.

namespace {

struct GetCase {
    const char* name;
    const char* utf8;  // what another program put on the clipboard
    uint32_t dstChars;
    const char16_t* want;
};
// dstChars counts the terminator too. With "ab" and a pair in 4 units, three are left for text:
// the pair needs two, only one is free after "ab", so the pair is left out whole.
const GetCase GET_CASES[] = {
    {"plain", "abcdef", 64, u"abcdef"},
    {"cut", "abcdef", 4, u"abc"},
    {"room for the terminator only", "abcdef", 1, u""},
    {"two and three bytes", "\xC3\xA9\xE6\xBC\xA2", 64, u"\u00E9\u6F22"},
    {"beyond 16 bits", "a\xF0\x9F\x98\x80z", 64, u"a\xD83D\xDE00z"},
    {"a pair that does not fit", "ab\xF0\x9F\x98\x80", 4, u"ab"},
    {"stray continuation byte", "a\x80z", 64, u"a\uFFFDz"},
    {"sequence cut by the end", "a\xE6\xBC", 64, u"a"},
    {"overlong encoding", "\xC0\xAF", 64, u"\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80z", 64, u"\uFFFDz"},
    {"empty", "", 64, u""},
};

struct SetCase {
    const char* name;
    const char16_t* text;
    const char* utf8;  // what other programs read
};
// A surrogate without its partner has no UTF-8 form; it becomes U+FFFD, the bytes EF BF BD.
const SetCase SET_CASES[] = {
    {"ascii", u"Hello", "Hello"},
    {"two and three bytes", u"\u00E9\u6F22", "\xC3\xA9\xE6\xBC\xA2"},
    {"a pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    {"lone high surrogate", u"a\xD83Dz", "a\xEF\xBF\xBDz"},
    {"lone low surrogate", u"\xDE00", "\xEF\xBF\xBD"},
    {"empty", u"", ""},
};

class WindowClipboard : public testing::Test {
protected:
    // SDL reads the driver names when its video starts, so they must be set before the first
    // clipboard call.
    static void SetUpTestSuite() { SdlEvents::UseHeadlessDrivers(); }
};

}  // namespace

TEST_F(WindowClipboard, GetTurnsClipboardTextIntoUtf16) {
    for (const GetCase& c : GET_CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WindowClipboardSetText(u"x"));  // starts the video system
        ASSERT_EQ(SDL_SetClipboardText(c.utf8), 0);
        // Must hold the largest dstChars in the table, 64.
        char16_t dst[64];
        uint32_t n = WindowClipboardGetText(dst, c.dstChars);
        EXPECT_EQ(std::u16string(dst), std::u16string(c.want));
        // The returned count leaves out the terminator.
        EXPECT_EQ(n, std::u16string(c.want).size());
    }
}

TEST_F(WindowClipboard, SetStoresUtf8) {
    for (const SetCase& c : SET_CASES) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WindowClipboardSetText(c.text));
        // SDL returns an allocated copy, which the caller frees with SDL_free.
        char* held = SDL_GetClipboardText();
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(std::string(held), std::string(c.utf8));
        SDL_free(held);
    }
}

TEST_F(WindowClipboard, RoundTrip) {
    const char16_t* text = u"Gr\u00FC\u00DFe \u6F22\u5B57 \xD83D\xDE00";
    ASSERT_TRUE(WindowClipboardSetText(text));
    char16_t dst[32];
    EXPECT_EQ(WindowClipboardGetText(dst, 32), std::u16string(text).size());
    EXPECT_EQ(std::u16string(dst), std::u16string(text));
}

TEST_F(WindowClipboard, NoRoomWritesNothing) {
    ASSERT_TRUE(WindowClipboardSetText(u"abc"));
    char16_t dst[2] = {u'q', u'q'};
    // With size 0 there is no room even for a terminator, so the buffer stays as it was.
    EXPECT_EQ(WindowClipboardGetText(dst, 0), 0u);
    EXPECT_EQ(dst[0], u'q');
}
