/*
 * Checks the indexes over the constant tables: attributes by profession, store entries by
 * category, pairs by key and credits by chapter, plus the heroes' costs. The enumerators are
 * walked with a cursor that starts at 0 and is passed back untouched; they signal the end with
 * CHAR_ATTRIBS or a null row. The attribute and store orders are written out by hand, so a change
 * to those tables or their sorting has to be repeated here.
 */
#include "Game/Const/ConstAgent.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/Const/ConstCredits.h"
#include "Game/Const/ConstStore.h"

namespace {

// The attributes of each profession in the order the start-up index gives them.
struct ProfessionOrder {
    uint32_t profession;
    std::vector<uint32_t> attributes;
};
const ProfessionOrder ATTRIBUTE_ORDER[] = {
    {1, {20, 21, 17, 19, 18}},
    {2, {25, 22, 23, 24}},
    {3, {16, 15, 13, 14}},
    {4, {6, 7, 5, 4}},
    {5, {0, 3, 1, 2}},
    {6, {11, 8, 10, 9, 12}},
    {7, {31, 35, 29, 30}},
    {8, {36, 32, 34, 33}},
    {9, {37, 39, 40, 38}},
    {10, {44, 41, 43, 42}},
    {11, {27, 26, 28, 45, 46, 47, 48, 49, 50}},
};

std::vector<uint32_t> EnumAttributes(uint32_t profession) {
    std::vector<uint32_t> out;
    uint32_t cursor = 0;
    for (uint32_t a; (a = ConstAttribEnumByProfession(profession, &cursor)) != CHAR_ATTRIBS;) {
        out.push_back(a);
        // Stops an enumeration that never ends: the overlong list then fails the comparison
        // instead of hanging the test.
        if (out.size() > CHAR_ATTRIBS) break;
    }
    return out;
}

std::vector<uint32_t> CategoryEntries(uint32_t category) {
    std::vector<uint32_t> out;
    const ConstStoreRange* range = ConstStoreGetCategory(category);
    // last points at the category's final entry, not past it, hence <=. The range runs over
    // pointers to entries, so reaching an id takes two dereferences.
    for (const ConstStoreEntry* const* e = range->first; e <= range->last; ++e) out.push_back((*e)->id);
    return out;
}

}  // namespace

TEST(ConstIndex, AttributesOfEachProfessionComeInTheIndexOrder) {
    for (const ProfessionOrder& c : ATTRIBUTE_ORDER) {
        SCOPED_TRACE(c.profession);
        EXPECT_EQ(EnumAttributes(c.profession), c.attributes);
        for (uint32_t a : c.attributes) EXPECT_EQ(ConstAttribGetProfession(a), c.profession);
    }
    EXPECT_TRUE(EnumAttributes(0).empty());
    EXPECT_TRUE(EnumAttributes(12).empty());
}

// The ten primary attributes, one per profession, as the item names' suffixes list them.
TEST(ConstIndex, EachProfessionHasItsOnePrimaryAttribute) {
    const struct {
        uint32_t attribute, profession;
    } primaries[] = {{17, 1}, {23, 2}, {16, 3}, {6, 4}, {0, 5}, {12, 6}, {35, 7}, {36, 8}, {40, 9}, {44, 10}};
    uint32_t flagged = 0;
    // With ten flagged in total and ten different ids confirmed below, no other attribute can be
    // flagged; profession 11 has none.
    for (uint32_t a = 0; a < CHAR_ATTRIBS; ++a) flagged += ConstAttribIsPrimary(a) ? 1 : 0;
    EXPECT_EQ(flagged, 10u);
    for (const auto& p : primaries) {
        SCOPED_TRACE(p.attribute);
        EXPECT_TRUE(ConstAttribIsPrimary(p.attribute));
        EXPECT_EQ(ConstAttribGetProfession(p.attribute), p.profession);
    }
}

// A hero's unlock cost is one that both the table's description (0, 3000, 6000, 10000) and
// the hero windows' (3000, 6000, 7777, 10000, 999999) allow.
TEST(ConstIndex, HeroesCostWhatEveryReaderExpects) {
    for (uint32_t hero = 1; hero < HEROES; ++hero) {
        const uint32_t cost = ConstHeroGetClientData(hero)->cost;
        // These three are what the two lists share: 0 is missing from the windows' list, and 7777
        // and 999999 from the table's description. Hero 0 is not checked.
        EXPECT_TRUE(cost == 3000 || cost == 6000 || cost == 10000) << hero << ": " << cost;
    }
}

TEST(ConstIndex, AttributeEnumerationStaysAtTheEndOnceExhausted) {
    uint32_t cursor = 0;
    while (ConstAttribEnumByProfession(4, &cursor) != CHAR_ATTRIBS) {
    }
    EXPECT_EQ(ConstAttribEnumByProfession(4, &cursor), CHAR_ATTRIBS);
    // Profession 11 ends the index: its cursor runs to the index's end.
    cursor = 0;
    while (ConstAttribEnumByProfession(11, &cursor) != CHAR_ATTRIBS) {
    }
    // The cursor is a position in the index, and CHAR_ATTRIBS is the position past its last slot;
    // the next call has to report the end from there.
    EXPECT_EQ(cursor, CHAR_ATTRIBS);
    EXPECT_EQ(ConstAttribEnumByProfession(11, &cursor), CHAR_ATTRIBS);
}

TEST(ConstIndex, StoreCategoriesHoldTheirEntriesInTheIndexOrder) {
    std::vector<uint32_t> category0 = {33};
    // Category 0 gets 36 entries and category 1 gets 64; together they are ids 0 to 99 once each.
    for (uint32_t e = 1; e <= 18; ++e) category0.push_back(e);
    category0.insert(category0.end(), {43, 65, 64, 66, 36, 0, 48, 47, 46, 45, 44, 67, 31, 32, 63, 34, 35});
    std::vector<uint32_t> category1 = {29, 30, 38, 39, 40, 41, 21, 28, 27, 26, 25, 24, 37, 49, 23};
    for (uint32_t e = 51; e <= 62; ++e) category1.push_back(e);
    category1.insert(category1.end(), {22, 42, 20, 19, 50});
    for (uint32_t e = 68; e <= 99; ++e) category1.push_back(e);

    // Fatal on failure, because ConstStoreGetCategory asserts on a category past the count.
    ASSERT_EQ(ConstStoreGetCategoryCount(), 2u);
    EXPECT_EQ(CategoryEntries(0), category0);
    EXPECT_EQ(CategoryEntries(1), category1);
    for (uint32_t e : category1) EXPECT_EQ(ConstStoreGet(e)->category & 0xFF, 1u);
}

TEST(ConstIndexDeathTest, CategoryBeyondTheIndexIsFatal) {
    EXPECT_DEATH(ConstStoreGetCategory(2), "Assertion: category < s_categories\n");
}

TEST(ConstIndex, PairFindWalksTheRowsOfOneKey) {
    uint32_t total = 0;
    for (uint32_t key = 2; key <= 4; ++key) {
        SCOPED_TRACE(key);
        uint32_t cursor = 0;
        const ConstPair* previous = nullptr;
        for (const ConstPair* row; (row = ConstPairFind(key, &cursor));) {
            EXPECT_EQ(row->key, key);
            if (previous) {
                EXPECT_EQ(row, previous + 1);  // consecutive rows of the sorted table
            }
            previous = row;
            ++total;
        }
        EXPECT_NE(previous, nullptr);
        EXPECT_EQ(ConstPairFind(key, &cursor), nullptr);  // stays at the end
    }
    // Ties the keys to the whole table: a row with a key other than 2, 3 or 4 would be missing
    // from the total.
    EXPECT_EQ(total, CONST_PAIRS);
    for (uint32_t key : {0u, 1u, 5u}) {
        uint32_t cursor = 0;
        EXPECT_EQ(ConstPairFind(key, &cursor), nullptr) << key;
    }
}

// Every row once, chapter by chapter, each chapter's cursor running row index + 1; a
// chapter before or after the table's gives nothing.
TEST(ConstIndex, CreditsEnumerateEachChapterFromItsFirstRow) {
    uint32_t seen = 0;
    for (uint32_t chapter = 0; chapter <= 6; ++chapter) {
        SCOPED_TRACE(chapter);
        // A previous of 0 means no row so far, which works because the cursor after a row is its
        // index + 1 and so at least 1.
        uint32_t cursor = 0, previous = 0;
        while (const ConstCreditsRow* row = ConstCreditsEnum(chapter, &cursor)) {
            EXPECT_EQ(row->chapter, chapter);
            if (previous) {
                EXPECT_EQ(cursor, previous + 1);
            }
            previous = cursor;
            ++seen;
            // Ends the test if the cursor stops advancing, which would otherwise loop forever.
            ASSERT_LE(seen, CONST_CREDITS_ROWS);
        }
        EXPECT_EQ(previous != 0, chapter >= 1 && chapter <= 5);
    }
    EXPECT_EQ(seen, CONST_CREDITS_ROWS);
    // Past the last row of the table.
    uint32_t end = CONST_CREDITS_ROWS;
    // The position is paired with the last chapter, 5, so it is the position and not the chapter
    // that ends the enumeration.
    EXPECT_EQ(ConstCreditsEnum(5, &end), nullptr);
}
