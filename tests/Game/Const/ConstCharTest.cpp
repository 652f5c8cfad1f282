/*
 * Checks the character constants: how many looks each profession offers, how a position in a look
 * menu becomes a value with its chapter and back, the weekly rotations, and the names and ids of
 * characters, countries, store regions and costumes. The menus are tested from both sides, first
 * against written positions and then by sending each position through both directions. Only the
 * weekly test depends on time; it installs its own clock for a block and puts the system clock
 * back afterwards.
 */
#include "Game/Const/ConstChar.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "Game/Const/ConstCostume.h"
#include "support/FrameHarnessText.h"

namespace {

// Professions count from 1, so the tables below are read at profession - 1.
constexpr uint32_t PROFESSIONS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// The menu lengths by profession 1 to 10.
constexpr uint32_t LENGTH_P1[10] = {24, 27, 24, 28, 30, 30, 7, 7, 16, 16};
// The first index is the sex, 0 or 1; property 2 is the one whose menu length depends on it.
constexpr uint32_t LENGTH_P2[2][10] = {{26, 27, 28, 27, 25, 27, 8, 9, 11, 12}, {29, 29, 26, 32, 29, 28, 10, 10, 13, 11}};
constexpr uint32_t LENGTH_P7[10] = {22, 21, 20, 20, 18, 22, 6, 7, 8, 8};

struct CountCase {
    // A wanted count of 0 is a proper answer: that chapter offers the profession nothing for this
    // appearance.
    uint32_t appearance, chapter, profession, sex, want;
};
const CountCase COUNT_CASES[] = {
    {2, 2, 9, 1, 13}, {4, 0, 1, 0, 0},  {0, 0, 5, 0, 12}, {0, 1, 6, 1, 8},
    {1, 2, 10, 1, 16}, {7, 1, 8, 0, 7}, {7, 0, 7, 0, 0},  {2, 1, 8, 1, 10},
};

// A position and what it must turn into. For profession 2 the menu has 7 + 4 + 16 = 27 positions:
// 0 to 6 are chapter 0, 7 to 10 chapter 1 and 11 to 26 chapter 2.
struct MenuCase {
    uint32_t menuIndex;
    uint32_t value;
    uint32_t chapter;  // 99: unchanged
};
// Property 1 of profession 2: chapter 0's 7 values, chapter 1's values 0, 1, 6, 7, then
// chapter 2's 16.
const MenuCase P1_PROFESSION_2[] = {
    {6, 6, 0}, {7, 0, 1}, {9, 6, 1}, {10, 7, 1}, {11, 0, 2}, {26, 15, 2}, {27, 27, 99}, {31, 31, 99}, {32, 0, 0},
};

// A scratch text context of the calling thread, with the context's own clock.
class ClockScope {
public:
    // The new context has to be current before the clock calls, which take no context and so can't
    // be told which one is meant. The previous one is remembered first, as PropContextSet replaces
    // it.
    explicit ClockScope(uint64_t fileTime) : m_previous(PropContextGet()) {
        m_context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
        PropContextSet(m_context);
        TimeUseContextClock();
        TimeSetReal(fileTime, 0);
    }
    // Undoes the constructor: time goes back to the system clock before the context that carried
    // the scratch clock is destroyed, and the previous context is current again for the tests that
    // follow.
    ~ClockScope() {
        TimeUseSystemClock();
        PropContextDestroy(m_context);
        PropContextSet(m_previous);
    }

private:
    // Created and destroyed by this object.
    PropContext* m_context;
    // Only borrowed, to be put back at the end; never destroyed here.
    PropContext* m_previous;
};

// 2001-06-04 15:00 UTC, where the weekly rotations start, in seconds since 2001.
constexpr uint32_t WEEKLY_ORIGIN = 222660 * 60;
// The origin is 154 days and 15 hours, or 222660 minutes, after the start of 2001. Even nine weeks
// later the time is 18802800 seconds, far from overflowing 32 bits.
constexpr uint32_t WEEK = 7 * 86400;

}  // namespace

TEST(ConstChar, AppearanceCounts) {
    for (const CountCase& c : COUNT_CASES) {
        SCOPED_TRACE(testing::Message() << c.appearance << " " << c.chapter << " " << c.profession << " " << c.sex);
        EXPECT_EQ(ConstCharGetAppearanceCount(c.appearance, c.chapter, c.profession, c.sex), c.want);
    }
}

TEST(ConstCharDeathTest, AppearanceOfNoProfessionIsFatal) {
    // Appearance 0 is valid, so only the missing profession can be what stops the call; the next
    // line turns this round with a valid profession.
    EXPECT_DEATH(ConstCharGetAppearanceCount(0, 0, 0, 0), "Assertion: profession\n");
    EXPECT_DEATH(ConstCharGetAppearanceCount(8, 0, 1, 0), "Assertion: appearance < CHAR_APPEARANCES\n");
}

TEST(ConstChar, MenuLengths) {
    for (uint32_t p : PROFESSIONS) {
        SCOPED_TRACE(p);
        EXPECT_EQ(ConstCharGetMenuLengthP1(p), LENGTH_P1[p - 1]);
        EXPECT_EQ(ConstCharGetMenuLengthP2(p, 0), LENGTH_P2[0][p - 1]);
        EXPECT_EQ(ConstCharGetMenuLengthP2(p, 1), LENGTH_P2[1][p - 1]);
        EXPECT_EQ(ConstCharGetMenuLengthP7(p), LENGTH_P7[p - 1]);
    }
}

TEST(ConstChar, MenuPositionsGiveValueAndChapter) {
    for (const MenuCase& c : P1_PROFESSION_2) {
        SCOPED_TRACE(c.menuIndex);
        // No row expects 1234, so the value must be written each time, even past the end, where
        // position 27 gives 27. The chapter's 99 is expected to survive at positions 27 and 31.
        uint32_t value = 1234, chapter = 99;
        ConstCharMenuToValueP1(c.menuIndex, 2, &value, &chapter);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(chapter, c.chapter);
    }
    // Professions of one chapter take any position as their chapter's value.
    uint32_t value = 0, chapter = 0;
    // Position 20 is well past this profession's 7 entries and still comes back as value 20.
    ConstCharMenuToValueP1(20, 7, &value, &chapter);
    EXPECT_EQ(value, 20u);
    EXPECT_EQ(chapter, 1u);
    ConstCharMenuToValueP1(25, 10, &value, &chapter);
    EXPECT_EQ(value, 25u);
    EXPECT_EQ(chapter, 2u);
    // Property 7 of profession 5 offers chapter 2's values 0 to 6 only.
    ConstCharMenuToValueP7(17, 5, &value, &chapter);
    // Position 17 is the last of 18. Chapters 0 and 1 take the first 11, which leaves 17 - 11 = 6.
    EXPECT_EQ(value, 6u);
    EXPECT_EQ(chapter, 2u);
    // Property 2 of profession 3, sex 0, starts chapters 1 and 2 at value 1.
    ConstCharMenuToValueP2(12, 3, &value, &chapter, 0);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(chapter, 1u);
}

// Getting each position back also proves that no two positions of a menu share a value and
// chapter. The loops stop at the menu's length because past it there may be no chapter to map back
// from.
TEST(ConstChar, EveryOfferedValueMapsBackToItsPosition) {
    for (uint32_t p : PROFESSIONS) {
        for (uint32_t position = 0; position < ConstCharGetMenuLengthP1(p); ++position) {
            uint32_t value = 0, chapter = 0;
            ConstCharMenuToValueP1(position, p, &value, &chapter);
            EXPECT_EQ(ConstCharValueToMenuP1(value, chapter, p), position) << p << " P1 " << position;
        }
        for (uint32_t sex = 0; sex < 2; ++sex) {
            for (uint32_t position = 0; position < ConstCharGetMenuLengthP2(p, sex); ++position) {
                uint32_t value = 0, chapter = 0;
                ConstCharMenuToValueP2(position, p, &value, &chapter, sex);
                // The same sex has to go into the length and both directions, as the two sexes
                // have menus of different lengths.
                EXPECT_EQ(ConstCharValueToMenuP2(value, chapter, p, sex), position) << p << " P2 " << sex << " " << position;
            }
        }
        for (uint32_t position = 0; position < ConstCharGetMenuLengthP7(p); ++position) {
            uint32_t value = 0, chapter = 0;
            ConstCharMenuToValueP7(position, p, &value, &chapter);
            EXPECT_EQ(ConstCharValueToMenuP7(value, chapter, p), position) << p << " P7 " << position;
        }
    }
}

TEST(ConstChar, InverseMenusOfTheDesignData) {
    // The values not offered still get an answer, 4, 0, 2 and 3, all below chapter 1's first
    // position 7. A caller can't tell from the result alone that a value is missing.
    const uint32_t chapter1[8] = {7, 8, 4, 0, 2, 3, 9, 10};  // values 2 to 5 are not offered
    for (uint32_t v = 0; v < 8; ++v) EXPECT_EQ(ConstCharValueToMenuP1(v, 1, 2), chapter1[v]) << v;
    // Chapter 2 begins after the 7 positions of chapter 0 and the 4 of chapter 1, hence 11 + v.
    for (uint32_t v = 0; v < 16; ++v) EXPECT_EQ(ConstCharValueToMenuP1(v, 2, 2), 11 + v) << v;
    for (uint32_t v = 0; v < 7; ++v) EXPECT_EQ(ConstCharValueToMenuP7(v, 2, 5), 11 + v) << v;
    // Value 7 is one past what is offered and gives 6, not the 18 that counting on would give.
    EXPECT_EQ(ConstCharValueToMenuP7(7, 2, 5), 6u);
    EXPECT_EQ(ConstCharValueToMenuP1(5, 0, 2), 5u);  // chapter 0: the value itself
}

TEST(ConstChar, WeeklyRotationsChangeEachWeek) {
    {
        // Exactly one week on, to the second, the new values must already be in force. The block
        // ends this clock before the next one is set up.
        ClockScope clock(TimeToFileTime(WEEKLY_ORIGIN + WEEK));  // 2001-06-11 15:00 UTC
        EXPECT_EQ(ConstCharGetWeeklyValueA(), 130u);
        EXPECT_EQ(ConstCharGetWeeklyValueB(), 9u);
    }
    {
        // Still the origin's own week, so value A has not moved on to 130.
        ClockScope clock(TimeToFileTime(WEEKLY_ORIGIN + WEEK - 60));  // a minute before
        EXPECT_EQ(ConstCharGetWeeklyValueA(), 12u);
    }
    {
        // Nine weeks on, value A is again the 12 of the first week.
        ClockScope clock(TimeToFileTime(WEEKLY_ORIGIN + 9 * WEEK));  // the list comes round
        EXPECT_EQ(ConstCharGetWeeklyValueA(), 12u);
        EXPECT_EQ(ConstCharGetWeeklyValueB(), 92u);
    }
}

TEST(ConstChar, TextsAndCodes) {
    struct TextCase {
        const char* what;
        uint32_t got;
        uint32_t want;
    };
    // The mercenary rows are the two ends of a run, 28 and 28 + 7 = 35. Damage 13 is compared with
    // damage 7's answer instead of a number, so it follows if that text changes.
    const TextCase texts[] = {
        {"medal 3", ConstCharGetMissionMedalName(3), 33634},
        {"medal 1", ConstCharGetMissionMedalName(1), 33633},
        {"profession 10", ConstCharGetProfessionName(10), 31549},
        {"profession 10's description", ConstCharGetProfessionDesc(10), 34524},
        {"profession 8's chapter", ConstCharGetProfessionChapter(8), 2},
        {"profession 9's chapter", ConstCharGetProfessionChapter(9), 3},
        {"faction 3", ConstCharGetFactionName(3), 95122},
        {"condition 8", ConstCharGetConditionName(8), 24984},
        {"damage 13 is damage 7", ConstCharGetDamageName(13), ConstCharGetDamageName(7)},
        {"damage adjective 11", ConstCharGetDamageAdjective(11), 2018},
        {"kind 11's slaying", ConstCharGetKindSlayingName(11), 2403},
        {"mercenary 0", ConstCharGetMercenaryHeroId(0), 28},
        {"mercenary 7", ConstCharGetMercenaryHeroId(7), 35},
    };
    for (const TextCase& c : texts) EXPECT_EQ(c.got, c.want) << c.what;
    // Characters are packed from the low byte up, so this reads c, n, o, n. The first character
    // may differ as long as n, o, n follow; the last case has them one place too early and is
    // refused.
    EXPECT_TRUE(ConstCharIsCodeNon('c' | 'n' << 8 | 'o' << 16 | 'n' << 24));
    EXPECT_TRUE(ConstCharIsCodeNon('n' | 'n' << 8 | 'o' << 16 | 'n' << 24));
    EXPECT_FALSE(ConstCharIsCodeNon('n' | 'o' << 8 | 'n' << 16 | 'c' << 24));

    EXPECT_EQ(std::u16string(ConstCountryGetCode(0)), u"AF");
    EXPECT_EQ(std::u16string(ConstCountryGetCode(129)), u"AN");
    // 195 is the last country; 196 has no code.
    EXPECT_EQ(std::u16string(ConstCountryGetCode(195)), u"ZW");
    EXPECT_EQ(FrameTestReadableText(ConstCountryGetName(195)), "398{}");
    EXPECT_EQ(std::u16string(ConstRegionGetCode(60)), u"Ot");
    EXPECT_EQ(FrameTestReadableText(ConstRegionGetName(0)), "40400{}");
}

TEST(ConstChar, StoreRegionOfTerritoryAndLanguage) {
    struct RegionCase {
        uint32_t territory, language, region;
    };
    // Language matters only in territory 2, where languages 2 to 5 lead to regions 3, 5, 4 and 6,
    // not in the order of the languages. The others tried there share region 2.
    const RegionCase cases[] = {
        {0, 2, 1}, {1, 3, 1}, {3, 5, 1}, {0xFFFFFFFF, 0, 1},  // one region outside territory 2
        {2, 0, 2}, {2, 1, 2}, {2, 6, 2}, {2, 10, 2},          // no store of their own
        {2, 2, 3}, {2, 3, 5}, {2, 4, 4}, {2, 5, 6},
    };
    for (const RegionCase& c : cases) {
        EXPECT_EQ(ConstStoreGetRegion(c.territory, c.language), c.region) << c.territory << "/" << c.language;
    }
}

TEST(ConstCharDeathTest, NoMedalAndNoMercenary) {
    EXPECT_DEATH(ConstCharGetMissionMedalName(0), "Assertion: missionMedal != CHAR_MISSION_MEDAL_NONE\n");
    // Ids run from 0 to 7, so 8 is the first one refused.
    EXPECT_DEATH(ConstCharGetMercenaryHeroId(8), "Assertion: id < 8\n");
}

TEST(ConstCostume, SetsAreFoundByTheirLastPieceOrHat) {
    for (uint32_t set : {1u, 12u, 23u}) {
        // Piece 3 is the one the search knows. The last argument must be the same in both calls,
        // or the item belongs to another variant and is not found.
        uint32_t last = ConstCostumeGetBodyItem(set, 3, 4);
        EXPECT_EQ(ConstCostumeFindBodySet(last, 4), set);
        EXPECT_EQ(ConstCostumeFindBodySet(ConstCostumeGetBodyItem(set, 0, 4), 4), 0u);  // not by slot 0
    }
    EXPECT_EQ(ConstCostumeFindHatSet(ConstCostumeGetHatItem(59, 10), 10), 59u);
    // 0 stands for not found, which is free to use because sets count from 1.
    EXPECT_EQ(ConstCostumeFindHatSet(ConstCostumeGetHatItem(59, 10), 9), 0u);
    // Body sets 22 and 23 and hat sets 12, 49 and 50 have kinds of their own.
    const uint32_t bodyKinds[][2] = {{1, 44}, {21, 44}, {22, 0}, {23, 0}};
    // Sets 1 and 21 stand for the common kind; 21 and 22 mark the edge where it ends.
    for (const auto& k : bodyKinds) EXPECT_EQ(ConstCostumeGetBodyKind(k[0]), k[1]) << k[0];
    const uint32_t hatKinds[][2] = {{1, 44}, {12, 41}, {49, 43}, {50, 42}, {51, 44}};
    for (const auto& k : hatKinds) EXPECT_EQ(ConstCostumeGetHatKind(k[0]), k[1]) << k[0];
}

TEST(ConstCostumeDeathTest, SetsCountFromOne) {
    // The subtraction is unsigned, so set 0 wraps to the largest number and fails the same
    // comparison that catches a set past the end, such as hat 60, where 59 is the last.
    EXPECT_DEATH(ConstCostumeGetBodyItem(0, 0, 1), "Assertion: set - 1 < COSTUME_BODY_COUNT\n");
    EXPECT_DEATH(ConstCostumeGetHatItem(60, 1), "Assertion: set - 1 < COSTUME_HAT_COUNT\n");
}
