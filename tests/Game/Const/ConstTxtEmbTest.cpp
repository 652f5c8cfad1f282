/*
 * Checks the embedded texts, looked up by id in the language that the environment selects. Each
 * test that depends on the language makes a Locale first and then calls the getters, which have to
 * follow the environment as it stands at that moment. English is the fallback when system and user
 * do not match or a text does not convert.
 */
#include "Game/Const/Const.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Game/Const/ConstTxtEmbTestHooks.h"
#include "support/InChild.h"

namespace {

// The user's locale for the life of the object: LC_CTYPE gives the system's code-page
// class, LC_MESSAGES the user's language.
class Locale {
public:
    Locale(const char* ctype, const char* messages) {
        for (const char* name : NAMES) {
            const char* value = getenv(name);
            // "\x01" marks a variable that was not set, which an empty string could not tell from
            // one set to nothing. The value is copied because later changes to the environment may
            // invalidate getenv's pointer.
            m_saved.push_back(value ? std::string(value) : std::string("\x01"));
            // All four go: LC_ALL would override the two categories set below, and LANG would
            // stand in for a missing one.
            unsetenv(name);
        }
        setenv("LC_CTYPE", ctype, 1);
        setenv("LC_MESSAGES", messages, 1);
    }
    // Puts back what the constructor found. Objects that overlap must end in reverse order, as
    // scoped locals do, or an older environment is overwritten by a newer one.
    ~Locale() {
        for (size_t i = 0; i < std::size(NAMES); ++i) {
            if (m_saved[i] == "\x01") unsetenv(NAMES[i]);
            else setenv(NAMES[i], m_saved[i].c_str(), 1);
        }
    }

private:
    static constexpr const char* NAMES[] = {"LC_ALL", "LC_CTYPE", "LC_MESSAGES", "LANG"};
    std::vector<std::string> m_saved;
};

struct VariantCase {
    uint32_t codePageClass;
    uint32_t language;
    uint32_t want;
};
// A language is its own variant only under the class it belongs to: 2 to 5 under class 1, 1 under
// class 2, 6 to 10 under classes 3 to 7 in turn. Other pairs give 0, English.
const VariantCase VARIANT_CASES[] = {
    {1, 2, 2}, {1, 3, 3}, {1, 4, 4}, {1, 5, 5}, {2, 1, 1}, {3, 6, 6}, {4, 7, 7}, {5, 8, 8}, {6, 9, 9}, {7, 10, 10},
    {2, 0, 0},  // a Korean system with an English user: English
    {1, 1, 0},  // a Western system with a Korean user: English
    {1, 0, 0}, {3, 7, 0}, {0, 2, 0}, {7, 9, 0}, {8, 10, 0},
};

// Text 53 ("Yes") in each code page, as UTF-8: each conversion once.
struct YesCase {
    const char* locale;
    const char* want;
};
const YesCase YES_CASES[] = {
    {"en_US.UTF-8", "Yes"}, {"ko_KR.UTF-8", "예"}, {"fr_FR.UTF-8", "Oui"}, {"it_IT.UTF-8", "Sì"},
    {"zh_TW.UTF-8", "是"},  {"zh_CN.UTF-8", "是"},  {"ja_JP.UTF-8", "はい"}, {"pl_PL.UTF-8", "Tak"},
    {"ru_RU.UTF-8", "Да"},
};

}  // namespace

TEST(ConstTxtEmb, VariantOfCodePageClassAndLanguage) {
    for (const VariantCase& c : VARIANT_CASES) {
        SCOPED_TRACE(testing::Message() << c.codePageClass << ", " << c.language);
        EXPECT_EQ(ConstTxtEmbGetVariant(c.codePageClass, c.language), c.want);
    }
}

TEST(ConstTxtEmb, EnglishTextsInIdOrder) {
    Locale locale("en_US.UTF-8", "en_US.UTF-8");
    EXPECT_STREQ(ConstTxtEmbGet(0), "Torvane is currently installed at this location:");
    EXPECT_STREQ(ConstTxtEmbGet(2), "Internet Cafe Setup");
    EXPECT_STREQ(ConstTxtEmbGet(6), "> Patch Torvane");
    EXPECT_STREQ(ConstTxtEmbGet(TEXTEMB_CRASH_DIALOG), "&Send report to Ostrelan");
    EXPECT_STREQ(ConstTxtEmbGet(51), "Sho&w details >>");
    EXPECT_STREQ(ConstTxtEmbGet(56), "Do you want to continue?");
    EXPECT_STREQ(ConstTxtEmbGet(61), "Gathering adapter settings");
    EXPECT_STREQ(ConstTxtEmbGet(TEXTEMBS - 1), "&View results");
    EXPECT_EQ(std::u16string(ConstTxtEmbGetUnicode(35)), u"C:\\Program Files");
}

TEST(ConstTxtEmb, EachLanguageConvertsFromItsCodePage) {
    for (const YesCase& c : YES_CASES) {
        SCOPED_TRACE(c.locale);
        Locale locale(c.locale, c.locale);
        EXPECT_STREQ(ConstTxtEmbGet(53), c.want);
        // The 16-bit text is the same text.
        std::u16string unicode = ConstTxtEmbGetUnicode(53);
        EXPECT_FALSE(unicode.empty());
        // UTF-16 never needs more units than UTF-8 needs bytes: "はい" is 2 units against 6 bytes,
        // "Yes" 3 against 3.
        EXPECT_EQ(unicode.size() <= strlen(c.want), true);
        // The diagnostics' steps exist in English only.
        EXPECT_STREQ(ConstTxtEmbGet(70), "Canceling");
    }
}

TEST(ConstTxtEmb, MismatchedSystemAndUserGiveEnglish) {
    {
        Locale locale("ko_KR.UTF-8", "en_US.UTF-8");
        EXPECT_STREQ(ConstTxtEmbGet(53), "Yes");
    }
    {
        Locale locale("en_US.UTF-8", "ko_KR.UTF-8");
        EXPECT_STREQ(ConstTxtEmbGet(53), "Yes");
    }
}

// The fallback works text by text: French keeps "Oui" while its accented text turns English.
// Polish "Tak" is plain ASCII, so its "Yes" comes from the unknown code page and not from a
// character that fails.
TEST(ConstTxtEmb, TextsThatDoNotConvertAreEnglish) {
    EXPECT_IN_CHILD({
        // French read as ASCII: "Oui" converts, the accented "> Désinstaller Torvane" does not.
        ConstTxtEmbTestSetCodePage(2, "ASCII");
        ConstTxtEmbTestSetCodePage(9, "NO-SUCH-CODE-PAGE");
        Locale french("fr_FR.UTF-8", "fr_FR.UTF-8");
        EXPECT_STREQ(ConstTxtEmbGet(53), "Oui");
        EXPECT_STREQ(ConstTxtEmbGet(TEXTEMB_UNINSTALL), "> Uninstall Torvane");
        Locale polish("pl_PL.UTF-8", "pl_PL.UTF-8");
        EXPECT_STREQ(ConstTxtEmbGet(53), "Yes");
    });
}

TEST(ConstTxtEmbDeathTest, IdPastTheTableIsFatal) {
    // TEXTEMBS is the first id refused; EnglishTextsInIdOrder reads TEXTEMBS - 1, the last one
    // accepted.
    EXPECT_DEATH(ConstTxtEmbGet(TEXTEMBS), "Assertion: textEmb < TEXTEMBS\n");
}
