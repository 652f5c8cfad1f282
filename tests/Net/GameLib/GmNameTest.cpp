/*
 * Tests the validators for character names, guild names, tags and e-mail addresses, the name
 * normaliser, the password length check and the lookups by mode and territory. The name validators
 * share one contract: a refused character becomes '#' in place, the broken rules come back as
 * flags, and a second output tells how much room is left. Tables pin exact results, seeded random
 * text checks that arbitrary input is marked and not fatal, and death tests show which arguments
 * assert instead. Most name cases pass through one helper that picks the validator and returns its
 * text as a string.
 */
#include "Net/GameLib/GmName.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "Net/GameLib/GmNameInternal.h"

namespace {

// The random test casts 0 to 2 to this type, so the values must stay contiguous from 0.
enum Kind { CHARACTER, GUILD, TAG };

struct NameCase {
    const char* name;
    uint32_t mode;
    Kind kind;
    const char16_t* src;
    // Counts the terminator. 33 holds the longest guild name of 31, one '#' past it and the
    // terminator. With 6, "John Smith" is cut to five characters, and the space that is now last
    // is marked: "John#".
    uint32_t dstChars;
    const char16_t* want;
    // The exact set of broken rules, in the same bits as the rule flags: 0x01 too long or cut,
    // 0x02 too short, 0x04 no character of the mode's own script, 0x08 no space, 0x10 a refused or
    // misplaced character, 0x20 a digit, 0x40 a space. An English "Jo" breaks two rules: 0x02 |
    // 0x08 = 0x0A.
    uint32_t failed;
    uint32_t vacant;
};

// Limits: English characters 3-19, guilds 3-31; Korean characters 3-19; Chinese
// simplified 4-16 and Japanese 4-16 (a wide character counts two), traditional 3-16;
// tags 2-4 in every mode.
const NameCase NAME_CASES[] = {
    // English
    {"valid", NAME_MODE_ENGLISH, CHARACTER, u"John Smith", 33, u"John Smith", 0, 9},
    {"digit", NAME_MODE_ENGLISH, CHARACTER, u"Jo3n Smith", 33, u"Jo#n Smith", 0x20, 9},
    {"words start in lower case", NAME_MODE_ENGLISH, CHARACTER, u"john smith", 33, u"#ohn #mith", 0x10, 9},
    {"one word", NAME_MODE_ENGLISH, CHARACTER, u"Johnsmith", 33, u"Johnsmith", 0x08, 10},
    {"empty", NAME_MODE_ENGLISH, CHARACTER, u"", 33, u"", 0x0A, 19},
    {"too short", NAME_MODE_ENGLISH, CHARACTER, u"J S", 33, u"J S", 0, 16},
    {"two letters", NAME_MODE_ENGLISH, CHARACTER, u"Jo", 33, u"Jo", 0x0A, 17},
    {"double space", NAME_MODE_ENGLISH, CHARACTER, u"John  Smith", 33, u"John #Smith", 0x10, 8},
    {"trailing space", NAME_MODE_ENGLISH, CHARACTER, u"John Smith ", 33, u"John Smith#", 0x10, 8},
    {"leading space", NAME_MODE_ENGLISH, CHARACTER, u" John Smith", 33, u"#John Smith", 0x10, 8},
    {"capital inside a word", NAME_MODE_ENGLISH, CHARACTER, u"JOhn Smith", 33, u"J#hn Smith", 0x10, 9},
    {"foreign letter", NAME_MODE_ENGLISH, CHARACTER, u"J\u00F6hn Smith", 33, u"J#hn Smith", 0x10, 9},
    {"Hangul", NAME_MODE_ENGLISH, CHARACTER, u"John \uAE40", 33, u"John #", 0x10, 13},
    {"above the maximum", NAME_MODE_ENGLISH, CHARACTER, u"Abcdefghij Klmnopqrs", 33, u"Abcdefghij Klmnopqr#", 0x01, 0},
    {"longer than the output", NAME_MODE_ENGLISH, CHARACTER, u"John Smith", 6, u"John#", 0x11, 14},
    {"guild", NAME_MODE_ENGLISH, GUILD, u"The Long Guild Name Of Thirty A", 33, u"The Long Guild Name Of Thirty A", 0,
     0},
    {"guild of one word", NAME_MODE_ENGLISH, GUILD, u"Guild", 33, u"Guild", 0x08, 26},
    {"tag needs no space", NAME_MODE_ENGLISH, TAG, u"ABC", 33, u"ABC", 0, 1},
    {"tag in lower case", NAME_MODE_ENGLISH, TAG, u"abc", 33, u"abc", 0, 1},
    {"tag with a space", NAME_MODE_ENGLISH, TAG, u"A C", 33, u"A#C", 0x40, 1},
    {"tag with a digit", NAME_MODE_ENGLISH, TAG, u"A1", 33, u"A#", 0x20, 2},
    {"tag too short", NAME_MODE_ENGLISH, TAG, u"A", 33, u"A", 0x02, 3},
    {"tag too long", NAME_MODE_ENGLISH, TAG, u"ABCDE", 33, u"ABCD#", 0x01, 0},
    // Korean
    {"Hangul", NAME_MODE_KOREAN, CHARACTER, u"\uAE40\uCCA0\uC218", 33, u"\uAE40\uCCA0\uC218", 0, 16},
    {"Hangul and a word", NAME_MODE_KOREAN, CHARACTER, u"\uAE40\uCCA0\uC218 Kim", 33, u"\uAE40\uCCA0\uC218 Kim", 0, 12},
    {"digits allowed", NAME_MODE_KOREAN, CHARACTER, u"\uAE40\uCCA0\uC2187", 33, u"\uAE40\uCCA0\uC2187", 0, 15},
    {"lower case after a digit", NAME_MODE_KOREAN, CHARACTER, u"\uAE40\uCCA07x", 33, u"\uAE40\uCCA07x", 0, 15},
    {"no Hangul", NAME_MODE_KOREAN, CHARACTER, u"Kim Lee", 33, u"Kim Lee", 0x04, 12},
    {"capital after Hangul", NAME_MODE_KOREAN, CHARACTER, u"\uAE40Kim", 33, u"\uAE40#im", 0x10, 15},
    {"trailing space", NAME_MODE_KOREAN, CHARACTER, u"\uAE40\uCCA0\uC218 ", 33, u"\uAE40\uCCA0\uC218#", 0x10, 15},
    {"sign", NAME_MODE_KOREAN, CHARACTER, u"\uAE40\uCCA0!", 33, u"\uAE40\uCCA0#", 0x10, 16},
    {"empty", NAME_MODE_KOREAN, CHARACTER, u"", 33, u"", 0x06, 19},
    {"tag refuses digits", NAME_MODE_KOREAN, TAG, u"\uAE4012", 33, u"\uAE40##", 0x20, 1},
    {"tag refuses spaces", NAME_MODE_KOREAN, TAG, u"\uAE40 \uAE40", 33, u"\uAE40#\uAE40", 0x40, 1},
    // Chinese simplified
    {"ideographs", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER, u"\u738B\u5C0F\u660E", 33, u"\u738B\u5C0F\u660E", 0, 10},
    {"one ideograph", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER, u"\u738B", 33, u"\u738B", 0x02, 14},
    {"space", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER, u"\u738B \u660E", 33, u"\u738B#\u660E", 0x40, 11},
    {"digit", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER, u"\u738B\u660E1", 33, u"\u738B\u660E#", 0x20, 11},
    {"traditional form", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER, u"\u6F22\u5B57", 33, u"#\u5B57", 0x12, 13},
    {"letters after ideographs", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER, u"\u738Babc", 33, u"\u738Babc", 0, 11},
    {"no ideograph", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER, u"Abcd", 33, u"Abcd", 0x04, 12},
    {"above the maximum", NAME_MODE_CHINESE_SIMPLIFIED, CHARACTER,
     u"\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B", 33,
     u"\u738B\u738B\u738B\u738B\u738B\u738B\u738B\u738B#", 0x01, 0},
    // Chinese traditional
    {"ideographs", NAME_MODE_CHINESE_TRADITIONAL, CHARACTER, u"\u6F22\u5B57", 33, u"\u6F22\u5B57", 0, 12},
    {"simplified form", NAME_MODE_CHINESE_TRADITIONAL, CHARACTER, u"\u6C49\u5B57", 33, u"#\u5B57", 0x10, 13},
    // Japanese
    {"hiragana", NAME_MODE_JAPANESE, CHARACTER, u"\u3084\u307E\u3060", 33, u"\u3084\u307E\u3060", 0, 10},
    {"kanji", NAME_MODE_JAPANESE, CHARACTER, u"\u5C71\u7530", 33, u"\u5C71\u7530", 0, 12},
    {"middle dot between kana", NAME_MODE_JAPANESE, CHARACTER, u"\u30E4\u30DE\u30FB\u30BF\u30ED", 33,
     u"\u30E4\u30DE\u30FB\u30BF\u30ED", 0, 6},
    {"middle dot first", NAME_MODE_JAPANESE, CHARACTER, u"\u30FB\u30E4\u30DE", 33, u"#\u30E4\u30DE", 0x10, 10},
    {"middle dot last", NAME_MODE_JAPANESE, CHARACTER, u"\u30E4\u30DE\u30FB", 33, u"\u30E4\u30DE#", 0x10, 10},
    {"prolonged mark first", NAME_MODE_JAPANESE, CHARACTER, u"\u30FC\u30E4\u30DE", 33, u"#\u30E4\u30DE", 0x10, 10},
    {"prolonged mark last", NAME_MODE_JAPANESE, CHARACTER, u"\u30E4\u30DE\u30FC", 33, u"\u30E4\u30DE\u30FC", 0, 10},
    {"iteration mark", NAME_MODE_JAPANESE, CHARACTER, u"\u30E4\u30DE\u30FD", 33, u"\u30E4\u30DE#", 0x10, 11},
    {"second-level kanji", NAME_MODE_JAPANESE, CHARACTER, u"\u5C71\u4E10", 33, u"\u5C71#", 0x12, 13},
    {"trailing space", NAME_MODE_JAPANESE, CHARACTER, u"\u5C71\u7530 ", 33, u"\u5C71\u7530#", 0x50, 11},
    {"tag counts wide characters once", NAME_MODE_JAPANESE, TAG, u"\u5C71\u7530", 33, u"\u5C71\u7530", 0, 0},
    {"tag too long", NAME_MODE_JAPANESE, TAG, u"\u5C71\u7530\u5C71\u7530\u5C71", 33, u"\u5C71\u7530\u5C71\u7530#", 0x01,
     0},
};

// The text is rewritten even when the result is an error: "  x  " still becomes "X". Blanks at the
// ends vanish and inner runs shrink to one space.
struct NormalizeCase {
    const char16_t* in;
    const char16_t* out;
    // GM_RESULT_INCOMPLETE when fewer than two characters remain, so "a" fails and "Ab" passes.
    uint32_t result;
};
const NormalizeCase NORMALIZE_CASES[] = {
    {u"  jOHN   smith ", u"John Smith", 0},
    {u"\t\nab\r\v\f", u"Ab", 0},
    {u"mcDONALD o'NEIL", u"Mcdonald O'neil", 0},
    {u"a b", u"A B", 0},
    {u"\u00E9LAN", u"\u00E9lan", 0},  // ASCII letters only change case
    {u"a", u"A", GM_RESULT_INCOMPLETE},
    {u"  x  ", u"X", GM_RESULT_INCOMPLETE},
    {u"", u"", GM_RESULT_INCOMPLETE},
};

// The input is bytes and the output UTF-16, one unit for each byte: the two bytes \xC3\xA9 give
// two marks. ASCII capitals come out in lower case.
struct EmailCase {
    const char* src;
    // GM_EMAIL_FLAG_NO_DOT accepts a domain without a dot. GM_EMAIL_FLAG_SEPARATORS lets ';' and a
    // backslash through, and with it "ann\\x.y" passes without an '@'.
    uint32_t flags;
    uint32_t dstChars;
    const char16_t* want;
    uint32_t result;
};
const EmailCase EMAIL_CASES[] = {
    {"ann@example.com", 0, 64, u"ann@example.com", 0},
    {"Ann.Lee@Example.COM", 0, 64, u"ann.lee@example.com", 0},
    {"a+b_c-d@x.y.z", 0, 64, u"a+b_c-d@x.y.z", 0},
    {"ann@example", 0, 64, u"ann@example", GM_RESULT_INCOMPLETE},
    {"ann@example", GM_EMAIL_FLAG_NO_DOT, 64, u"ann@example", 0},
    {"ann@example.", 0, 64, u"ann@example.", GM_RESULT_INCOMPLETE},  // an empty last part
    {"ann", 0, 64, u"ann", GM_RESULT_INCOMPLETE},
    {"", 0, 64, u"", GM_RESULT_INCOMPLETE},
    {"@example.com", 0, 64, u"#example.com", GM_RESULT_INCOMPLETE},
    {"ann..lee@example.com", 0, 64, u"ann.#lee@example.com", GM_RESULT_INVALID_CHARS},
    {"ann@@example.com", 0, 64, u"ann@#example.com", GM_RESULT_INVALID_CHARS},
    {"ann@example.com@x", 0, 64, u"ann@example.com#x", GM_RESULT_INVALID_CHARS},
    {"ann@.com", 0, 64, u"ann@#com", GM_RESULT_INVALID_CHARS},
    {"ann@b+c.d", 0, 64, u"ann@b#c.d", GM_RESULT_INVALID_CHARS},
    {"ann lee@x.y", 0, 64, u"ann#lee@x.y", GM_RESULT_INVALID_CHARS},
    {"\xC3\xA9@x.y", 0, 64, u"##@x.y", GM_RESULT_INVALID_CHARS},
    {"ann\\x.y", 0, 64, u"ann#x.y", GM_RESULT_INVALID_CHARS},
    {"ann\\x.y", GM_EMAIL_FLAG_SEPARATORS, 64, u"ann\\x.y", 0},
    {"a;b@x.y", GM_EMAIL_FLAG_SEPARATORS, 64, u"a;b@x.y", 0},
    {"a;b@x.y", 0, 64, u"a#b@x.y", GM_RESULT_INVALID_CHARS},
    {"ann@example.com", 0, 8, u"ann@exa", GM_RESULT_TOO_LONG},
    {"ann@e.c", 0, 8, u"ann@e.c", 0},
};

std::u16string Validate(Kind kind, uint32_t mode, const char16_t* src, uint32_t dstChars, uint32_t* failed,
                        uint32_t* vacant) {
    // Callers must keep dstChars within these 64 units. The buffer starts uninitialised, so the
    // validator has to write the terminator that the return relies on.
    char16_t dst[64];
    switch (kind) {
        case CHARACTER: GmNameValidateCharacter(dst, src, dstChars, mode, failed, vacant); break;
        case GUILD: GmNameValidateGuild(dst, src, dstChars, mode, failed, vacant); break;
        case TAG: GmNameValidateTag(dst, src, dstChars, mode, failed, vacant); break;
    }
    // Builds the string up to the first zero, so units after the terminator are not compared.
    return dst;
}

}  // namespace

TEST(GmName, ValidatorsMarkWhatTheModeRefuses) {
    for (const NameCase& c : NAME_CASES) {
        // Case names such as "empty" and "Hangul" recur under several modes, so the mode is needed
        // to tell them apart.
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ": " << c.name);
        uint32_t failed = 0xFFFF, vacant = 0xFFFF;
        // Has to run before the two checks below, because this call fills in both outputs.
        EXPECT_EQ(Validate(c.kind, c.mode, c.src, c.dstChars, &failed, &vacant), c.want);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(vacant, c.vacant);
    }
}

TEST(GmName, NameLongerThanTheMaximumIsMarkedFromTheMaximumOn) {
    // 17 Hangul syllables against a maximum of 16: the last one is shown as '#'.
    std::u16string src(17, u'\uAE40');
    char16_t dst[33];
    uint32_t vacant;
    // Calls the common routine directly to set a maximum of 16 in place of the 19 that Korean
    // names normally have. 0x17 is the Korean rule set: it has neither 0x20 nor 0x40, so digits
    // and spaces are allowed.
    uint32_t failed = IGmName::GmNameValidateMode(NAME_MODE_KOREAN, dst, src.c_str(), 33, 3, 16, 0x17,
                                                  IGmName::NAME_OPTIONS_NAME, &vacant);
    EXPECT_EQ(failed, NAME_RULE_FLAG_MAXIMUM_CHARS);
    EXPECT_EQ(std::u16string(dst), std::u16string(16, u'\uAE40') + u"#");
    // 17 characters against 16 must give 0, not an unsigned value that wrapped below zero.
    EXPECT_EQ(vacant, 0u);
}

TEST(GmName, OptionTwoLetsNamesStartInLowerCaseAndCapitalsFollowLetters) {
    char16_t dst[33];
    uint32_t vacant;
    // Without the option, the lower-case 'm' at the start and the 'D' after a letter would each be
    // marked with 0x10.
    EXPECT_EQ(IGmName::GmNameValidateMode(NAME_MODE_ENGLISH, dst, u"mcDonald Lee", 33, 3, 19, 0x3B,
                                          IGmName::NAME_OPTION_ANY_CASE, &vacant),
              0u);
    // The rule flags still contain 0x08, which fails this name in the table above; the option
    // alone lifts the need for a space.
    EXPECT_EQ(IGmName::GmNameValidateMode(NAME_MODE_ENGLISH, dst, u"Johnsmith", 33, 3, 19, 0x3B,
                                          IGmName::NAME_OPTION_ONE_WORD, &vacant),
              0u);
}

TEST(GmName, ValidatorMayWriteOverItsInput) {
    char16_t text[] = u"john smith ";
    uint32_t failed, vacant;
    GmNameValidateCharacter(text, text, 33, NAME_MODE_ENGLISH, &failed, &vacant);
    // Three characters are marked: both lower-case word starts and the trailing space. They share
    // one flag, so the result is 0x10.
    EXPECT_EQ(std::u16string(text), u"#ohn #mith#");
    EXPECT_EQ(failed, 0x10u);
}

TEST(GmName, AnyInputComesBackMarkedNeverFatal) {
    // Seeded random text from the characters the rules care about and from anywhere.
    const char16_t interesting[] = u" aZ9#\t\u00E9\uAE40\u738B\u6F22\u4E0C\u3084\u30FB\u30FC\xD800\uFFFF";
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 20000; ++round) {
        char16_t src[40];
        // At most 38, which leaves room for the terminator in src.
        uint32_t length = random() % 39;
        for (uint32_t i = 0; i < length; ++i) {
            // Three draws in four come from the list. Dividing by 2 turns bytes into units and the
            // -1 drops the literal's terminator; the other branch starts at 1. A zero from either
            // would end the text early.
            src[i] = (random() % 4) ? interesting[random() % (sizeof(interesting) / 2 - 1)]
                                    : (char16_t)(1 + random() % 0xFFFF);
        }
        src[length] = 0;
        uint32_t mode = random() % NAME_MODES;
        Kind kind = (Kind)(random() % 3);
        // From 2 to 41: the name validators assert on 1, and the upper end stays within the
        // helper's buffer.
        uint32_t dstChars = 2 + random() % 40;
        uint32_t failed, vacant;
        std::u16string out = Validate(kind, mode, src, dstChars, &failed, &vacant);
        ASSERT_LT(out.size(), dstChars);
        for (size_t i = 0; i < out.size(); ++i) {
            // Compares position by position, so a validator that dropped, moved or changed the
            // case of a character would fail here.
            ASSERT_TRUE(out[i] == src[i] || out[i] == u'#');
        }
        // No flags means the whole name came through unchanged; a cut must therefore raise a flag.
        if (!failed) {
            ASSERT_EQ(out, std::u16string(src));
        }
    }
}

TEST(GmName, AnyEmailInputComesBackMarkedNeverFatal) {
    const char interesting[] = "a9@.+-_;\\ \xC3Z";
    std::mt19937 random(5678);
    for (int round = 0; round < 20000; ++round) {
        char src[24];
        uint32_t length = random() % 23;
        for (uint32_t i = 0; i < length; ++i)
            src[i] = (random() % 4) ? interesting[random() % (sizeof(interesting) - 1)] : (char)(1 + random() % 255);
        src[length] = 0;
        // From 1 to 24, the size of dst. Unlike the name validators, this one accepts room for the
        // terminator alone.
        uint32_t dstChars = 1 + random() % 24;
        char16_t dst[24];
        // Tries the eight combinations of the low three flag bits.
        uint32_t result = GmNameValidateEmail(dst, src, dstChars, random() % 8);
        std::u16string out = dst;
        ASSERT_LT(out.size(), dstChars);
        ASSERT_TRUE(result == 0 || result == GM_RESULT_INCOMPLETE || result == GM_RESULT_INVALID_CHARS ||
                    result == GM_RESULT_TOO_LONG);
        // The output is not compared with the input because capitals are lowered. '#' is not an
        // accepted character, so a successful result cannot contain one, even if the input did.
        if (!result) {
            ASSERT_EQ(out.find(u'#'), std::u16string::npos);
        }
    }
}

TEST(GmName, NormalizeCollapsesBlanksAndCapitalisesWords) {
    for (const NormalizeCase& c : NORMALIZE_CASES) {
        std::u16string in = c.in;
        // The cases have no names, so the trace shows the index. The loop variable must stay a
        // reference for this pointer difference to be valid.
        SCOPED_TRACE(testing::Message() << "case " << (&c - NORMALIZE_CASES));
        // Normalising works in place, so it needs a writable copy of the literal.
        std::u16string text = in;
        EXPECT_EQ(GmNameNormalize(text.data()), c.result);
        // Goes through c_str() because the string keeps its old size: "  jOHN   smith " still has
        // size 15 after its text has shrunk to 10 characters.
        EXPECT_EQ(std::u16string(text.c_str()), c.out);
    }
}

TEST(GmName, EmailAddressesFollowThePattern) {
    for (const EmailCase& c : EMAIL_CASES) {
        SCOPED_TRACE(testing::Message() << c.src << " flags " << c.flags);
        char16_t dst[64];
        EXPECT_EQ(GmNameValidateEmail(dst, c.src, c.dstChars, c.flags), c.result);
        EXPECT_EQ(std::u16string(dst), c.want);
    }
}

TEST(GmName, TablesByMode) {
    // A row's position is its mode's value, so the rows must follow the order of the NAME_MODE
    // constants.
    constexpr struct {
        uint32_t ruleFlags, nameMin, nameMax, guildMin, guildMax;
    } MODES[] = {
        {0x77, 4, 16, 4, 16}, {0x77, 3, 16, 3, 16}, {0x3B, 3, 19, 3, 31}, {0x77, 4, 16, 4, 16}, {0x17, 3, 19, 3, 31}};
    // Runs one step past the last mode to check the answer for an unknown one. The conditionals
    // below keep that step from reading beyond the table.
    for (uint32_t mode = 0; mode <= NAME_MODES; ++mode) {
        SCOPED_TRACE(mode);
        bool known = mode < NAME_MODES;
        // Reused by the three limit getters, which must write both values even for an unknown
        // mode.
        uint32_t lo, hi;
        EXPECT_EQ(GmNameGetRuleFlags(mode), known ? MODES[mode].ruleFlags : 0);
        // Tags have one rule set whatever the mode, even an unknown one: 0x73 is 0x77 without
        // 0x04, so a tag needs no character of the mode's own script.
        EXPECT_EQ(GmTagGetRuleFlags(mode), 0x73u);
        GmNameGetCharLimits(mode, &lo, &hi);
        EXPECT_EQ(lo, known ? MODES[mode].nameMin : 0);
        EXPECT_EQ(hi, known ? MODES[mode].nameMax : 0);
        GmGuildNameGetCharLimits(mode, &lo, &hi);
        EXPECT_EQ(lo, known ? MODES[mode].guildMin : 0);
        EXPECT_EQ(hi, known ? MODES[mode].guildMax : 0);
        GmTagGetCharLimits(mode, &lo, &hi);
        EXPECT_EQ(lo, known ? 2u : 0u);
        EXPECT_EQ(hi, known ? 4u : 0u);
    }
}

TEST(GmName, ModesByTerritory) {
    constexpr struct {
        int32_t territory;
        uint32_t first, count;
    } CASES[] = {
        {0, NAME_MODE_ENGLISH, 1},
        {1, NAME_MODE_KOREAN, 2},
        {2, NAME_MODE_ENGLISH, 1},
        {3, NAME_MODE_CHINESE_TRADITIONAL, 2},
        {4, NAME_MODE_JAPANESE, 2},
        {5, NAME_MODE_CHINESE_SIMPLIFIED, 2},
        {6, NAME_MODE_CHINESE_SIMPLIFIED, 2},
        {7, NAME_MODE_ENGLISH, 1},  // outside the table: as territory 0
        {-2, NAME_MODE_ENGLISH, 1},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.territory);
        uint32_t count;
        const uint32_t* modes = GmNameGetModes(c.territory, &count);
        // Stops the test on a wrong count, before the entries are read.
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(modes[0], c.first);
        // Where a territory offers two modes, its own comes first and English second.
        if (count == 2) {
            EXPECT_EQ(modes[1], (uint32_t)NAME_MODE_ENGLISH);
        }
        // The second lookup offers just the first mode, even where the other lists two.
        modes = GmNameGetModes2(c.territory, &count);
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(modes[0], c.first);
    }
}

TEST(GmName, PasswordNeedsMoreThanSixCharacters) {
    EXPECT_FALSE(GmPasswordIsLongEnough(u""));
    // Six characters are still too few; seven is the shortest that passes.
    EXPECT_FALSE(GmPasswordIsLongEnough(u"abcdef"));
    EXPECT_TRUE(GmPasswordIsLongEnough(u"abcdefg"));
}

TEST(GmNameDeath, ArgumentsAreChecked) {
    char16_t dst[8];
    uint32_t failed, vacant, count;
    EXPECT_DEATH(GmNameValidateCharacter(nullptr, u"a", 8, 0, &failed, &vacant), "Assertion: dst\n");
    EXPECT_DEATH(GmNameValidateGuild(dst, nullptr, 8, 0, &failed, &vacant), "Assertion: src\n");
    // Size 0 and size 1 fail different assertions: 1 passes the check for zero, but leaves no room
    // for a character beside the terminator.
    EXPECT_DEATH(GmNameValidateTag(dst, u"a", 0, 0, &failed, &vacant), "Assertion: cchMaxDst\n");
    EXPECT_DEATH(GmNameValidateTag(dst, u"a", 1, 0, &failed, &vacant), "Assertion: 1 < maxDstChars\n");
    EXPECT_DEATH(GmNameValidateCharacter(dst, u"a", 8, 0, nullptr, &vacant), "Assertion: failedRuleFlags\n");
    EXPECT_DEATH(GmNameValidateCharacter(dst, u"a", 8, 0, &failed, nullptr), "Assertion: vacantEnglishCount\n");
    // NAME_MODES is the first value outside the range. The validators assert on it, while the
    // lookups by mode answer with 0. The pattern is a regular expression, hence the escaped
    // parentheses.
    EXPECT_DEATH(GmNameValidateCharacter(dst, u"a", 8, NAME_MODES, &failed, &vacant),
                 "Assertion: \\(unsigned\\)nameMode < NAME_MODES\n");
    EXPECT_DEATH(IGmName::GmNameValidateMode(NAME_MODE_ENGLISH, dst, u"a", 8, 1, 1, 0x3B, 0, &vacant),
                 "Assertion: 1 < maxValidChars\n");
    // 0x13 is the English set 0x3B without 0x08 and 0x20, so it lacks at least one flag that this
    // mode insists on. Callers may not drop such flags.
    EXPECT_DEATH(IGmName::GmNameValidateMode(NAME_MODE_ENGLISH, dst, u"a", 8, 1, 4, 0x13, 0, &vacant),
                 "Assertion: \\(ruleFlags & NAME_RULE_FLAGS_ENGLISH_FORCE\\) == NAME_RULE_FLAGS_ENGLISH_FORCE\n");
    // 0x33 is the Japanese set 0x77 without 0x04 and 0x40, and is refused in the same way.
    EXPECT_DEATH(IGmName::GmNameValidateMode(NAME_MODE_JAPANESE, dst, u"a", 8, 1, 4, 0x33, 0, &vacant),
                 "Assertion: \\(ruleFlags & NAME_RULE_FLAGS_JPN_FORCE\\) == NAME_RULE_FLAGS_JPN_FORCE\n");
    EXPECT_DEATH(IGmName::GmNameValidateMode(NAME_MODE_KOREAN, dst, u"a", 8, 1, 4, 0x24, 0, &vacant),
                 "Assertion: ruleFlags & .*NAME_RULE_FLAG_NO_FOREIGN_CHARS");
    EXPECT_DEATH(GmNameNormalize(nullptr), "Assertion: name\n");
    EXPECT_DEATH(GmNameValidateEmail(dst, "a", 0, 0), "Assertion: cchMaxDst\n");
    EXPECT_DEATH(GmNameGetModes(0, nullptr), "Assertion: nameModeCount\n");
    // The other pointer is valid, so only the null one can trigger the assertion.
    EXPECT_DEATH(GmNameGetCharLimits(0, nullptr, &count), "Assertion: cchMin\n");
    EXPECT_DEATH(GmTagGetCharLimits(0, &count, nullptr), "Assertion: cchMax\n");
}
