/*
 * Checks a table that maps short texts to numbers, ignoring case. Building it hashes a prefix as
 * long as the shortest token; matching uses that hash to reach candidates at the cursor and
 * advances the cursor past the token found. Finding compares the whole text instead, and a reverse
 * lookup returns the text of a value.
 */
#include "Base/Services/TokenTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The shortest tokens have one character, so only the first character is hashed and "b" and "bold"
// fall together. Their order in this array then decides which one a match tries first.
const TokenItem MARKUP[] = {{u"b", 1}, {u"i", 2}, {u"color", 3}, {u"bold", 4}, {u"/b", 5}};

struct MatchCase {
    const char16_t* text;
    uint32_t want;          // TOKEN_VALUE_NONE: no match
    const char16_t* after;  // the cursor after a match
};
// On a miss the cursor must stay where it was, so the caller can treat the text as something else.
// A match needs no delimiter after the token: "bold" matches "b" and leaves "old".
const MatchCase MATCH_CASES[] = {
    {u"Color=red", 3, u"=red"},
    {u"x", TOKEN_VALUE_NONE, u"x"},
    {u"I>", 2, u">"},
    {u"/B>", 5, u">"},
    {u"bold", 1, u"old"},  // "b" was built first and shares the hashed prefix
    {u"colo", TOKEN_VALUE_NONE, u"colo"},
    {u"", TOKEN_VALUE_NONE, u""},
};

}  // namespace

TEST(TokenTable, MatchesTheTokenAtTheCursor) {
    TokenTable table;
    TokenTableBuild(&table, 5, MARKUP);
    EXPECT_EQ(table.m_hashLength, 1u);
    // Five tokens give 16 slots, and the mask is that number less one.
    EXPECT_EQ(table.m_mask, 15u);
    for (const MatchCase& c : MATCH_CASES) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        const char16_t* cursor = c.text;
        uint32_t value = 0;
        EXPECT_EQ(TokenTableMatch(&table, &cursor, &value), c.want != TOKEN_VALUE_NONE);
        EXPECT_EQ(value, c.want);
        EXPECT_EQ(std::u16string(cursor), c.after);
    }
}

// Unlike matching, the whole text has to agree: "BOLD" reaches value 4 although "b" comes earlier,
// and "bol" finds nothing. The miss also overwrites the 4 left in the output.
TEST(TokenTable, FindsWholeTokensAndTextsByValue) {
    TokenTable table;
    TokenTableBuild(&table, 5, MARKUP);
    uint32_t value = 0;
    EXPECT_TRUE(TokenTableFind(&table, u"BOLD", &value));
    EXPECT_EQ(value, 4u);
    EXPECT_FALSE(TokenTableFind(&table, u"bol", &value));
    EXPECT_EQ(value, TOKEN_VALUE_NONE);
    EXPECT_EQ(std::u16string(TokenTableGetText(&table, 3)), u"color");
    EXPECT_EQ(TokenTableGetText(&table, 99), nullptr);
}

TEST(TokenTable, RejectsEmptyTablesAndTokens) {
    TokenTable table;
    EXPECT_DEATH(TokenTableBuild(&table, 0, MARKUP), "Assertion: count\n");
    // An empty token makes the shortest length 0, leaving no prefix to hash, so a single one
    // spoils the whole table.
    const TokenItem empty[] = {{u"a", 1}, {u"", 2}};
    EXPECT_DEATH(TokenTableBuild(&table, 2, empty), "Assertion: table->m_hashLength\n");
}
