// What a player composite settles on before it builds anything: the appearance's values
// checked, the race, sex and profession whose parts all exist in the test archive's
// composite data file, and the scale of a height.
#include <gtest/gtest.h>

#include "Game/Composite/Composite.h"
#include "Game/Composite/CpsPlayerInt.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"

namespace {

using namespace ICpsPlayer;

// Checks the choices made before a player is built, with race, sex and profession carried together
// in one comparable, printable value. Out-of-range numbers are read as zero; one function tests
// whether a single combination has all its parts, and another searches onward from the wanted
// combination until one passes, writing the result through its pointers. Item geometry lookup and
// the height scale are tested on their own. The fixture's tests need the archive's data loaded by
// CpsInit; the appearance and scale tests need no data.
struct Choice {
    uint32_t race, sex, profession;
    bool operator==(const Choice&) const = default;
};

// Must stay in the same namespace as Choice: the test library finds it by argument-dependent
// lookup when it prints a failed comparison or a trace.
std::ostream& operator<<(std::ostream& out, const Choice& c) {
    return out << "race " << c.race << " sex " << c.sex << " profession " << c.profession;
}

class CpsPlayerAssets : public testing::Test {
protected:
    void SetUp() override { CpsInit(); }
    void TearDown() override { CpsDataTestFree(); }
    // A member, so it is opened before SetUp loads the data and closed after TearDown has freed
    // it.
    CTestArchive m_archive{TV_CONTENT_ARCHIVE};
};

TEST_F(CpsPlayerAssets, ACompleteAppearanceIsKept) {
    for (Choice c : {Choice{0, 0, 1}, Choice{0, 1, 1}}) {
        CLogCapture log;
        Choice chosen = c;
        EXPECT_TRUE(ChooseAssets(0, &chosen.race, &chosen.sex, &chosen.profession));
        EXPECT_EQ(chosen, c);
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(CpsPlayerAssets, MissingPartsMoveToTheNextRaceThenSexThenProfessionAndSayWhy) {
    CLogCapture log;
    // The search wraps round: from profession 2 up to 10, then 0, then 1. Only the first failing
    // combination is named in the log, so many rejects still give two lines.
    Choice chosen{0, 0, 2};  // profession 2 has no face in any race
    EXPECT_TRUE(ChooseAssets(0, &chosen.race, &chosen.sex, &chosen.profession));
    // Every race and sex of professions 2 to 10 and 0 fails; profession 1 of race 0, sex 0
    // is the first complete one.
    EXPECT_EQ(chosen, (Choice{0, 0, 1}));
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                               "1 Composite: Missing face [race 0, sex 0, profession 2]",
                               "1 Composite: Substituting [race 0, sex 0, profession 1]",
                           }));
}

// One line per call means the check stops at the first missing part. Race 1, sex 0, profession 7
// appears twice: with the flag its skeleton is the missing part, and without the flag the skeleton
// passes and the face fails.
TEST_F(CpsPlayerAssets, EachMissingPartIsNamed) {
    struct Case {
        uint32_t flags;
        Choice choice;
        const char* missing;
    } cases[] = {
        {0, {2, 1, 9}, "Missing skeleton"},  // race 2's skeleton has no sex-1 geometry
        {CPS_PLAYER_ALT_SKELETON, {1, 0, 7}, "Missing skeleton"},
        {0, {1, 0, 7}, "Missing face"},
        {0, {0, 0, 2}, "Missing face"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        CLogCapture log;
        EXPECT_FALSE(CheckAssets(c.flags, c.choice.race, c.choice.sex, c.choice.profession, true));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_NE(log.Lines()[0].find(c.missing), std::string::npos) << log.Lines()[0];
    }
}

TEST_F(CpsPlayerAssets, NoCompleteCombinationIsLoggedAndLeavesTheValues) {
    const uint8_t noLists[] = {0};
    // Replaces the index that SetUp loaded with one of zero races, so that no combination can be
    // complete.
    ASSERT_TRUE(CpsDataTestParseIndex(noLists, sizeof noLists));
    CLogCapture log;
    Choice chosen{1, 1, 4};
    EXPECT_FALSE(ChooseAssets(0, &chosen.race, &chosen.sex, &chosen.profession));
    EXPECT_EQ(chosen, (Choice{1, 1, 4}));
    EXPECT_TRUE(log.Contains("Failed to find any composite assets"));
}

TEST_F(CpsPlayerAssets, ItemGeometriesTakeTheWearersSexWithoutFallingBack) {
    struct Case {
        uint32_t id, sex, file;
        const char* logged;  // null: nothing
    } cases[] = {
        {20, 0, 0x1650, nullptr},
        {20, 1, 0x1651, nullptr},
        {23, 1, 0x1654, nullptr},  // one geometry for both
        {24, 1, 0x1655, nullptr},
        {24, 0, 0, "Composite id 24 does not have a geometry file."},  // sex-1 only
        {3, 0, 0, "Composite id 3 is not an item."},
        {0, 0, 0, "Composite id 0 is unknown."},
        {3669, 0, 0, "Composite id 3669 is unknown."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " sex " << c.sex);
        CLogCapture log;
        EXPECT_EQ(CompositeGeometry(c.id, c.sex), c.file);
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        } else {
            EXPECT_TRUE(log.Lines().empty());
        }
    }
}

// Each value is judged alone and only the bad one becomes 0: race 3 is past 0 to 2, sex 2 past 0
// to 1, profession 11 past 0 to 10.
TEST(CpsPlayerAppearance, ValuesPastTheTablesReadAsZero) {
    struct Case {
        Choice sent, read;
    } cases[] = {
        {{2, 1, 10}, {2, 1, 10}},
        {{3, 1, 10}, {0, 1, 10}},
        {{2, 2, 10}, {2, 0, 10}},
        {{2, 1, 11}, {2, 1, 0}},
        {{7, 3, 15}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sent);
        CLogCapture log;
        Choice read = c.sent;
        CheckAppearance(&read.race, &read.sex, &read.profession);
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(log.Contains("appearance out of range"), !(c.read == c.sent));
    }
}

TEST(CpsPlayerScale, HeightsSpanTheProfessionsRange) {
    // Height runs from -8 to 7, and its two ends lie 0.08 below and above a middle that depends on
    // the profession: 1.05 for profession 1, 1.0 for 0. Sex 1 takes off 0.06, so the third case is
    // 1.0 - 0.08 - 0.06 = 0.86.
    EXPECT_FLOAT_EQ(ComputeScale(-8, 0, 1), 1.05f - 0.08f);
    EXPECT_FLOAT_EQ(ComputeScale(7, 0, 1), 1.05f + 0.08f);
    EXPECT_FLOAT_EQ(ComputeScale(-8, 1, 0), 1.0f - 0.08f - 0.06f);
    for (int32_t height = -8; height <= 7; ++height) {
        const float scale = ComputeScale(height, 1, 3);
        EXPECT_GE(scale, 0.81f) << height;
        EXPECT_LE(scale, 0.97f) << height;
        if (height > -8) {
            EXPECT_GT(scale, ComputeScale(height - 1, 1, 3)) << height;
        }
    }
}

}  // namespace
