#include "Base/Services/Url.h"

#include <gtest/gtest.h>

#include <string>

#include "support/FakeUrlOpener.h"

// Base addresses are deployment values; the tests pin what follows them.

namespace {

// The buffer is fixed at 256 characters, so chars must not exceed that; smaller values test
// truncation. The chosen language stays set after the call.
std::string Build(int32_t language, uint32_t urlId, const char* pageName = "", uint32_t chars = 256) {
    UrlSetLanguage(language);
    char buffer[256];
    UrlBuild(urlId, pageName, chars, buffer);
    return buffer;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // Requires at least one character before the tail, so a result that lacks its base entirely
    // does not pass.
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

struct BuildCase {
    int32_t language;
    uint32_t urlId;
    const char* pageName;
    const char* tail;  // the address after its site's base
};
// Rows vary the id across the kinds of address and the language within a kind. Fallbacks are part
// of the rules: language 1 gets the "en" help pages and language 8 the "en" product site.
constexpr BuildCase BUILD_CASES[] = {
    {0, 1, "", "/hc/en-us/"},  // help centre home, English
    {1, 2, "", "/hc/en/"},     // Korean has no help pages of its own
    {2, 16, "", "/hc/fr/"},
    {3, 39, "", "/hc/de/articles/115015910888-Error-Code-45"},
    {5, 4, "", "/es"},  // product site home
    {8, 4, "", "/en"},
    {0, 11, "", "/password-reset"},
    {0, 15, "", "/hc/en-us/articles/360001804087"},
    {3, 17, "", "/hc"},
    {0, 3, "", "/wiki/List_of_fansites"},
    {0, 5, "", "/wiki/Category:Guides"},
    {0, 19, "", "/wiki/Game_updates"},
    {0, 19, "Other", "/wiki/Other"},  // a page name wins over the entry's page
    {0, URL_ID_WIKI_PAGE, "Guild:Name", "/wiki/Guild:Name"},
    {0, URL_ID_WIKI_PAGE, "", "/wiki/Main_Page"},
    {5, 21, "", "/herald/default.php?id=2&lang=es"},
    {3, 25, "", "/herald/default.php?id=3&lang=de"},
    {0, 40, "ignored", "/herald/default.php?id=11&lang=en"},
    {2, 47, "", "/herald/default.php?id=18&lang=fr"},
    {0, 51, "", "/herald/default.php?id=23&lang=en"},
};

struct EncodeCase {
    const char* src;
    uint32_t dstChars;
    const char* want;
};
constexpr EncodeCase ENCODE_CASES[] = {
    {"a b/c", 5, "a+b"},  // the 3-character piece for '/' does not fit
    {"a b/c", 6, "a+b"},
    {"a b/c", 7, "a+b%2F"},
    {"a b/c", 64, "a+b%2Fc"},
    {"Az09_", 64, "Az09_"},
    {"-.~&=?", 64, "%2D%2E%7E%26%3D%3F"},
    {"\xC3\xA9\xFF", 64, "%C3%A9%FF"},
    {"abc", 1, ""},
    {"", 4, ""},
};

}  // namespace

TEST(Url, BuildsEachTypeInTheLanguage) {
    for (const BuildCase& c : BUILD_CASES) {
        SCOPED_TRACE(testing::Message() << "id " << c.urlId << " language " << c.language);
        std::string url = Build(c.language, c.urlId, c.pageName);
        EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
        EXPECT_TRUE(EndsWith(url, c.tail)) << url;
    }
}

// Several ids may stand for one address, and id 11 is that address with a path added. Comparing
// results with each other checks this without naming the address.
TEST(Url, FixedAddressesNameOneSite) {
    std::string account = Build(0, 10);
    for (uint32_t id : {12u, 26u, 30u, 37u}) EXPECT_EQ(Build(0, id), account) << id;
    EXPECT_EQ(Build(0, 11), account + "/password-reset");
    EXPECT_NE(Build(0, 38), account);
    EXPECT_NE(Build(0, 48), account);
    // Fixed addresses do not follow the language.
    EXPECT_EQ(Build(3, 48), Build(0, 48));
}

TEST(Url, PasswordHelpHasFiveLanguagesOfItsOwn) {
    // Language 0 gives the shared fallback. Together with the five languages that match it and the
    // five that have their own address, all stored languages 0 to 10 are covered.
    std::string other = Build(0, 18);
    for (int32_t language : {1, 6, 7, 9, 10}) EXPECT_EQ(Build(language, 18), other) << language;
    std::string own[5];
    int32_t languages[5] = {2, 3, 4, 5, 8};
    for (int i = 0; i < 5; ++i) {
        own[i] = Build(languages[i], 18);
        EXPECT_NE(own[i], other) << languages[i];
        // Comparing with the earlier entries only is enough to test each pair once.
        for (int j = 0; j < i; ++j) EXPECT_NE(own[i], own[j]);
    }
}

TEST(Url, BuildCutsToTheBuffer) {
    std::string whole = Build(0, 21);
    // The size includes the terminator: 10 characters hold 9 of the address, and 1 holds just the
    // empty string.
    EXPECT_EQ(Build(0, 21, "", 10), whole.substr(0, 9));
    EXPECT_EQ(Build(0, 21, "", 1), "");
}

TEST(Url, GetIsBuildWithoutPageName) {
    UrlSetLanguage(0);
    char got[256];
    UrlGet(URL_ID_WIKI_PAGE, sizeof(got), got);
    EXPECT_TRUE(EndsWith(got, "/wiki/Main_Page")) << got;
}

TEST(Url, SetLanguageStoresZeroOutsideTheTable) {
    // The accepted range is 0 to 10, so 11 and -1 are the nearest values on either side. The
    // setter returns what it stored, letting a caller notice the replacement.
    constexpr struct { int32_t in, stored; } CASES[] = {{0, 0}, {1, 1}, {10, 10}, {11, 0}, {-1, 0}, {1000, 0}};
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(UrlSetLanguage(c.in), c.stored);
        EXPECT_EQ(UrlGetLanguage(), c.stored);
    }
}

// Encoding stops at the first piece that does not fit instead of skipping it: with 5 characters,
// "a+b" and its terminator use 4, and the later "c" would fit but is not written. "a+b%2F" needs 6
// + 1 = 7. Bytes are escaped one by one, so the lone 0xFF is encoded too.
TEST(Url, EncodeDropsPiecesThatDoNotFitWhole) {
    for (const EncodeCase& c : ENCODE_CASES) {
        SCOPED_TRACE(testing::Message() << c.src << " into " << c.dstChars);
        char dst[64];
        UrlEncode(dst, c.dstChars, c.src);
        EXPECT_STREQ(dst, c.want);
    }
    // The size is a worst case, not the exact length: three characters for each of the 5 bytes
    // plus the terminator gives 16, although the encoded text needs only 8.
    EXPECT_EQ(UrlEncodeSize("a b/c"), 16u);
    EXPECT_EQ(UrlEncodeSize(""), 1u);
}

TEST(Url, SearchEncodesTheTextsUtf8) {
    UrlSetLanguage(0);
    char got[256];
    UrlBuildSearch(u"a b\u00E9/", sizeof(got), got);
    EXPECT_TRUE(EndsWith(got, "/wiki/?search=a+b%C3%A9%2F")) << got;
}

TEST(Url, SearchPageNameIsCutAt255Characters) {
    UrlSetLanguage(0);
    std::u16string text(300, u'x');
    // Larger than the address, so the cut comes from the page name limit and not from this buffer.
    // "?search=" takes 8 of the 255 characters, which leaves 247 of the 300 letters.
    char got[512];
    UrlBuildSearch(text.c_str(), sizeof(got), got);
    std::string url = got;
    EXPECT_TRUE(EndsWith(url, "/wiki/?search=" + std::string(255 - 8, 'x'))) << url;
}

TEST(UrlDeath, BuildChecksItsArguments) {
    // A language is set first so that the argument checks are what fails, not the check for a
    // missing language.
    UrlSetLanguage(0);
    char buffer[64];
    EXPECT_DEATH(UrlBuild(URL_ID_NONE, "", 64, buffer), "Assertion: urlId != URL_ID_NONE\n");
    EXPECT_DEATH(UrlBuild(URL_IDS, "", 64, buffer), "Assertion: urlId < arrsize\\(s_urls\\)\n");
    EXPECT_DEATH(UrlBuild(1, nullptr, 64, buffer), "Assertion: pageName\n");
    EXPECT_DEATH(UrlBuild(1, "", 0, buffer), "Assertion: chars > 0\n");
    EXPECT_DEATH(UrlBuild(1, "", 64, nullptr), "Assertion: buffer\n");
    // One id from each kind of address that takes no page name: help centre, fixed and herald.
    // Passing a name there is fatal rather than ignored.
    for (uint32_t id : {1u, 10u, 21u}) EXPECT_DEATH(UrlBuild(id, "page", 64, buffer), "Assertion: !pageName\\[0\\]\n");
    EXPECT_DEATH(UrlEncode(buffer, 0, "a"), "Assertion: chars\n");
    EXPECT_DEATH(UrlBuildSearch(u"", 64, buffer), "Assertion: searchText\\[0\\]\n");
    EXPECT_DEATH(UrlOpenA(""), "Assertion: url\\[0\\]\n");
    EXPECT_DEATH(UrlOpen(u""), "Assertion: url\\[0\\]\n");
}

TEST(UrlDeath, LanguageAddressesNeedALanguage) {
    // The death test's process is new: no language was set in it.
    char buffer[64];
    // Out-of-range values are stored as 0, so UrlSetLanguage cannot bring back the unset state; it
    // exists only until the first call. Ids 1 and 21 stand for two kinds of address that need the
    // language.
    EXPECT_DEATH(UrlGet(1, 64, buffer), "Assertion: LANGUAGE_INVALID != language\n");
    EXPECT_DEATH(UrlGet(21, 64, buffer), "Assertion: LANGUAGE_INVALID != language\n");
}

// UrlOpen starts the stand-in opener, which reports the argument vector it was given.
class UrlOpenTest : public testing::Test {
protected:
    std::string Opened() { return m_opener.Opened(); }

    CFakeUrlOpener m_opener;
};

TEST_F(UrlOpenTest, OpensTheAddressOfAnId) {
    UrlSetLanguage(0);
    UrlOpenId(11);
    std::string opened = Opened();
    // The report is the address, a bar and the number of arguments.
    EXPECT_TRUE(EndsWith(opened, "/password-reset|1")) << opened;
}

TEST_F(UrlOpenTest, AddressIsOneArgumentWhateverItHolds) {
    // Passed as data: nothing in it is read by a shell.
    const char* address = "https://a.example/?q=1;touch x&y=$(id) 'z'";
    // The address holds spaces, quotes, a semicolon and a command substitution. Had any of them
    // been interpreted, the text would differ or the count after the bar would not be 1.
    UrlOpenA(address);
    EXPECT_EQ(Opened(), std::string(address) + "|1");
    // The wide form is converted to UTF-8 on the way, so U+00E9 arrives as the two bytes C3 A9.
    UrlOpen(u"https://a.example/\u00E9");
    EXPECT_EQ(Opened(), "https://a.example/\xC3\xA9|1");
}
