/*
 * Checks the order of the language menu, the text ids of language names and the fallback for an
 * unavailable language. The menu and the fallback depend on the locale, so those tests set LC_ALL
 * in a child process for each case, which keeps the setting from reaching the next one. The name
 * lookups run in the test process itself.
 */
#include "Game/Lang/Lang.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "support/InChild.h"

namespace {

std::vector<uint32_t> Menu() {
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < LangGetEnumCount(); ++i) ids.push_back(LangGetEnum(i));
    return ids;
}

struct MenuCase {
    const char* locale;
    std::vector<uint32_t> menu;
};

// The locale's language moves to the front and the rest keep their order: for fr_FR, 2 leaves
// third place and 0, 1, 3 follow it. Ids 11 to 16 are in no menu.
const MenuCase MENUS[] = {
    {"fr_FR.UTF-8", {2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 17}},
    {"ru_RU.UTF-8", {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 17}},
    {"zh_TW.UTF-8", {6, 0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 17}},
    // A locale without a language of its own (English, or one the game lacks): the list as is.
    {"sv_SE.UTF-8", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17}},
};

TEST(Lang, TheMenuStartsWithTheLocalesLanguageAndListsEveryOtherOnce) {
    for (const MenuCase& c : MENUS) {
        SCOPED_TRACE(c.locale);
        EXPECT_IN_CHILD({
            setenv("LC_ALL", c.locale, 1);
            EXPECT_EQ(Menu(), c.menu);
        });
    }
}

TEST(Lang, NameTextsFollowTheLanguageNotItsPlaceInTheMenu) {
    // Pairs of language and text id; 11 is in no menu and has no text.
    const std::pair<uint32_t, uint32_t> NAMES[] = {{0, 2563},   {7, 2570},  {8, 57795},        {9, 44179},
                                                   {10, 58781}, {17, 2572}, {11, LANG_NO_TEXT}};
    for (auto [language, text] : NAMES) EXPECT_EQ(LangGetNameTextId(language), text) << language;
    const std::pair<uint32_t, uint32_t> SECOND[] = {{0, 57796},  {8, 57804},  {9, 57805},
                                                    {10, 58782}, {17, 57806}, {11, LANG_NO_TEXT}};
    for (auto [language, text] : SECOND) EXPECT_EQ(LangGetSecondNameTextId(language), text) << language;
}

}  // namespace

namespace {

TEST(Lang, AnUnavailableLanguageFallsBackToTheLocalesWhenAvailableElseEnglish) {
    // Language 6 is the unavailable one: under zh_CN it becomes 7, under ja_JP 0. Language 3 is
    // available and comes back unchanged under both.
    const std::pair<const char*, uint32_t> CASES[] = {{"zh_CN.UTF-8", 7}, {"ja_JP.UTF-8", 0}};
    for (auto [locale, expected] : CASES) {
        SCOPED_TRACE(locale);
        EXPECT_IN_CHILD({
            setenv("LC_ALL", locale, 1);
            EXPECT_EQ(LangGetValidated(6), expected);
            EXPECT_EQ(LangGetValidated(3), 3u);
        });
    }
}

}  // namespace
