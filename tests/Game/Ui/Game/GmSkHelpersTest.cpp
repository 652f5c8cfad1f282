/*
 * Checks the skill text builders and the choice of target for a skill key against hand-made rows,
 * the real skill table and fakes of the neighbouring modules. The text tests pass a row straight
 * to the builder and compare the coded string in its readable form, or the text id, so no real
 * skill's wording matters. The key tests set up a slot and the target knobs, press the key through
 * GmSkUseSkillBarSlot and read back the calls the fake recorded. The fakes are globals shared by
 * all tests, so the fixture resets them before each one.
 */
#include "Game/Ui/Game/GmSkHelpers.h"

#include <gtest/gtest.h>

#include "Game/Const/ConstSkill.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeGmNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// Skill texts: numbers for a level or a range, type names by qualifier, quarters; and the
// target a skill key uses.

namespace {

constexpr uint32_t DESCRIPTION = 1234;  // the row's texts; the builder only passes them on
constexpr uint32_t CONCISE = 1235;

// A hand-made row: no attribute, no title, a type that shows no type name.
ConstSkill Row(uint32_t type = 17, uint32_t flags = 0) {
    // Value-initialised, so target, typeParam, state and the other fields not set below start at
    // zero. The first pair differs (10 to 40) and so scales with level; the second and third pairs
    // have equal ends and stay fixed.
    ConstSkill row{};
    row.id = 77;
    row.type = type;
    row.flags = flags;
    row.attribute = GM_SK_ATTRIBUTE_NONE;
    row.title = GM_SK_TITLE_NONE;
    row.first[0] = 10;
    row.first[1] = 40;
    row.second[0] = row.second[1] = 5;
    row.third[0] = row.third[1] = 0;
    row.descriptionText = DESCRIPTION;
    row.conciseText = CONCISE;
    return row;
}

class GmSkHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        FakeGmReset();
        FakeGmSkReset();
        g_fakeUiPrefs = FakeUiPrefKnobs();
    }
    CFrameHarness m_frames;
};

std::string Readable(const char16_t* coded) { return FrameTestReadableText(coded); }

// The first skill (past 0) whose target byte is zero or not, as the table has them.
uint32_t SkillWithTarget(bool targeted) {
    // Returns SKILLS, one past the last valid id, when no row matches; the key tests assert
    // against that before they use the result.
    for (uint32_t s = 1; s < SKILLS; ++s)
        if ((ConstSkillGet(s)->target != 0) == targeted) return s;
    return SKILLS;
}

}  // namespace

// The line runs from base at level 0 to top at level 15, rounded to the nearest whole number: 10
// to 40 at level 12 is 10 + 30 * 12 / 15 = 34, and 5 to -25 at level 2 is 5 - 4 = 1.
struct LevelCase {
    int32_t base, top;
    uint32_t level;
    int32_t want;
};
constexpr LevelCase LEVEL_CASES[] = {
    {10, 40, 0, 10}, {10, 40, 12, 34}, {10, 40, 15, 40},
    {10, 40, 20, 50},  // past 15 the line goes on
    {10, 40, 1, 12},   // 2 exactly
    {3, 4, 8, 4},      // 0.5333 rounds up
    {3, 4, 7, 3},      // 0.4667 rounds down
    {5, -25, 4, 0},    // -3 would show as a huge number: 0
    {5, -25, 2, 1},
};

TEST_F(GmSkHelpersTest, ValueAtLevelInterpolatesExtrapolatesAndNeverGoesNegative) {
    for (const LevelCase& c : LEVEL_CASES) {
        SCOPED_TRACE(testing::Message() << c.base << ".." << c.top << " at " << c.level);
        EXPECT_EQ(GmSkValueAtLevel(c.base, c.top, c.level), c.want);
    }
}

TEST_F(GmSkHelpersTest, RangeOverLevelsShowsScalingPairsInColourAndFixedOnesPlain) {
    ConstSkill row = Row();
    // Only the first pair scales, so only it gets the colour and the range: 10 at level 0 and 34
    // at level 12. The last argument picks the text, false the description and true the concise
    // one.
    EXPECT_EQ(Readable(GmSkGetDescriptionOf(row, 0, 12, false)),
              "877{1234{8{\"<c=#8fff8f>\"}+859{10,34}+8{\"</c>\"},4{5},4{0}},1{}}");
    // One level: one number, still coloured as it scales.
    EXPECT_EQ(Readable(GmSkGetDescriptionOf(row, 20, 20, true)),
              "877{1235{8{\"<c=#8fff8f>\"}+4{50}+8{\"</c>\"},4{5},4{0}},1{}}");
}

TEST_F(GmSkHelpersTest, DescriptionNamesTheTypeBeforeTheBody) {
    ConstSkill row = Row(4);
    // Equal ends keep the colour codes out of the expected string, which leaves the type name and
    // the body wrapped together.
    row.first[0] = row.first[1] = 7;
    EXPECT_EQ(Readable(GmSkGetDescriptionOf(row, 0, 12, false)), "876{948{},1234{4{7},4{5},4{0}},1{}}");
}

// The concise preference and the plain argument act separately: type 4 with half range and elite
// gives 71977 when concise, but 948 once plain is set as well.
struct TypeCase {
    uint32_t type, flags, typeParam, state;
    bool concise, plain;
    uint32_t want;
};
constexpr TypeCase TYPE_CASES[] = {
    {4, SKILLFLAG_TOUCH, 0, 0, false, false, 948},  // full descriptions drop the touch qualifier
    {4, SKILLFLAG_TOUCH, 0, 0, true, false, 64891},
    {4, SKILLFLAG_TOUCH | SKILLFLAG_ELITE, 0, 0, true, false, 64889},
    {4, SKILLFLAG_HALF_RANGE | SKILLFLAG_ELITE, 0, 0, true, false, 71977},
    {4, SKILLFLAG_HALF_RANGE | SKILLFLAG_ELITE, 0, 0, true, true, 948},  // plain drops them all
    {3, SKILLFLAG_ELITE, 0, 0, false, false, 957},
    {6, SKILLFLAG_ELITE, 0, 0, false, false, 951},
    {6, SKILLFLAG_ALT_TYPE_TEXT | SKILLFLAG_ELITE, 0, 0, false, false, 92312},
    {6, SKILLFLAG_ALT_TYPE_TEXT, 0, 0, false, false, 92313},
    {14, 0, 2, 0, true, false, 915},
    {14, SKILLFLAG_HALF_RANGE, 2, 0, true, false, 64883},
    {14, SKILLFLAG_ELITE, 185, 3, false, false, 920},
    {14, 0, 8, 2, false, false, 929},
    {14, 0, 8, 0, false, false, GM_SK_TYPE_TEXT_UNKNOWN},  // no combo state: no name
    {17, SKILLFLAG_ELITE, 0, 0, false, false, GM_SK_TYPE_TEXT_NONE},
    {29, 0, 0, 0, false, false, 51773},
    {0, 0, 0, 0, false, false, GM_SK_TYPE_TEXT_UNKNOWN},
};

TEST_F(GmSkHelpersTest, TypeNamesFollowTypeQualifiersAndThePreference) {
    CLogCapture log;
    for (const TypeCase& c : TYPE_CASES) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << c.flags << " concise " << c.concise);
        // Set for every case, since the fake preference would otherwise carry over from the case
        // before.
        g_fakeUiPrefs.flags[GM_SK_PREF_FLAG_CONCISE] = c.concise;
        ConstSkill row = Row(c.type, c.flags);
        row.typeParam = c.typeParam;
        row.state = (uint8_t)c.state;
        EXPECT_EQ(GmSkGetTypeTextIdOf(row, c.plain), c.want);
    }
    // The log gathers over the whole table, so both messages are looked for after the loop. This
    // one comes from the row with typeParam 8 and state 0, the next from type 0; 77 is the id Row
    // gives.
    EXPECT_TRUE(log.Contains("There is no string to describe an attack skill that provides combo state 0 and has "
                             "attackCompat flags of 0x0008. (skill 77)"));
    EXPECT_TRUE(log.Contains("There is no string to describe skill 77's type."));
}

TEST_F(GmSkHelpersTest, ChapterFiveMissionsShowNoTypeForItsSkills) {
    // The same row gives 51773 in the table above, so the difference comes from this knob alone.
    g_fakeGmSk.chapterFive = true;
    EXPECT_EQ(GmSkGetTypeTextIdOf(Row(29), false), GM_SK_TYPE_TEXT_NONE);
}

// The server chooses the skill, so a qualifier its type has no name for is logged and the
// type named without it.
TEST_F(GmSkHelpersTest, AQualifierTheTypeHasNoNameForIsLoggedAndLeftOut) {
    CLogCapture log;
    // Compared with the same row without the flag, so the test holds whatever text id type 1 has.
    EXPECT_EQ(GmSkGetTypeTextIdOf(Row(1, SKILLFLAG_ELITE), false), GmSkGetTypeTextIdOf(Row(1), false));
    EXPECT_TRUE(log.Contains("has no name for its qualifiers"));
}

// Seconds are rounded to whole quarters, with at least one shown: 1.75 is 7 quarters, a 1 and
// three quarters; 3.1 is 12.4, rounded to 12, a plain 3; 0.1 is 0.4, which would round to 0 and is
// raised to 1.
struct QuarterCase {
    float seconds;
    const char* want;
};
const QuarterCase QUARTER_CASES[] = {
    {0.1f, "8{\"\xC2\xBC\"}"},   // rounds to no quarter: shown as one
    {0.25f, "8{\"\xC2\xBC\"}"},
    {0.5f, "8{\"\xC2\xBD\"}"},
    {1.75f, "4{1}+8{\"\xC2\xBE\"}"},
    {2.0f, "4{2}"},
    {3.1f, "4{3}"},
};

TEST_F(GmSkHelpersTest, QuartersShowWholeUnitsAndAFractionSign) {
    for (const QuarterCase& c : QUARTER_CASES) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(Readable(GmSkFormatQuarters(c.seconds)), c.want);
    }
}

TEST_F(GmSkHelpersTest, AttributeLevelIsTheAgentsCurrentRank) {
    uint32_t skill = 0;
    // Stops at the first skill that has an attribute and no title; 0 means none was found, which
    // the assertion below catches.
    for (uint32_t s = 1; s < SKILLS && !skill; ++s)
        if (ConstSkillGet(s)->attribute != GM_SK_ATTRIBUTE_NONE && ConstSkillGet(s)->title == GM_SK_TITLE_NONE) skill = s;
    ASSERT_NE(skill, 0u);
    EXPECT_EQ(GmSkGetAttributeLevel(skill, 10), 0u);  // no rank known
    g_fakeGmSk.attribs[{10, ConstSkillGet(skill)->attribute}] = 13;
    EXPECT_EQ(GmSkGetAttributeLevel(skill, 10), 13u);
}

TEST_F(GmSkHelpersTest, EverySkillIsUsableBetweenMissions) {
    g_fakeGm.mission = 880;
    EXPECT_TRUE(GmSkIsSkillUsable(0));
    EXPECT_TRUE(GmSkIsSkillUsable(SkillWithTarget(true)));
}

// --- The target of a skill key ---

constexpr uint32_t SELF = 10, MANUAL = 20, AUTO = 30;

// The order tried is the preferred target, then self, then the other target. With 20 preferred and
// only 30 suiting, 20 and 10 are passed over, 30 is used and then made the manual target. Self
// needs no entry in views to be chosen.
struct TargetCase {
    const char* name;
    bool autoPreferred;
    std::initializer_list<uint32_t> views, targets;  // known to the views / suiting the skill
    const char* want;
};
const TargetCase TARGET_CASES[] = {
    {"manual first", false, {MANUAL, AUTO}, {MANUAL, AUTO}, "Use(10,2,20,0)"},
    {"current automatic first", true, {MANUAL, AUTO}, {MANUAL, AUTO}, "Use(10,2,30,0)"},
    {"self when the first does not suit", false, {MANUAL, AUTO}, {SELF, AUTO}, "Use(10,2,10,0)"},
    {"second, made manual", false, {MANUAL, AUTO}, {AUTO}, "Use(10,2,30,0) SetManual(30)"},
    {"second is the manual one", true, {MANUAL, AUTO}, {MANUAL}, "Use(10,2,20,0) SetManual(20)"},
    {"nothing suits: manual as it is", false, {MANUAL, AUTO}, {}, "Use(10,2,20,0)"},
    {"a manual target without view counts as none", false, {AUTO}, {MANUAL, AUTO}, "Use(10,2,30,0) SetManual(30)"},
    {"nothing at all", false, {}, {}, "Use(10,2,0,0)"},
};

TEST_F(GmSkHelpersTest, SkillKeyChoosesTheTarget) {
    uint32_t skill = SkillWithTarget(true);
    ASSERT_LT(skill, SKILLS);
    for (const TargetCase& c : TARGET_CASES) {
        SCOPED_TRACE(c.name);
        // Clears the recorded calls and the knobs of the previous case, so it has to come before
        // the settings below.
        FakeGmSkReset();
        g_fakeGm.controlled = SELF;
        FakeGmSkSlotOf(SELF, 2).skill = skill;
        g_fakeGmSk.manual = MANUAL;
        g_fakeGmSk.automatic = AUTO;
        g_fakeGmSk.autoPreferred = c.autoPreferred;
        g_fakeGmSk.views = c.views;
        g_fakeGmSk.targets = c.targets;
        GmSkUseSkillBarSlot(SELF, 2);
        std::string calls;
        // Joined in the order they were made, so a SetManual ahead of the Use would fail too.
        for (const std::string& call : g_fakeGmSk.calls) calls += (calls.empty() ? "" : " ") + call;
        EXPECT_EQ(calls, c.want);
    }
}

TEST_F(GmSkHelpersTest, UntargetedSkillGoesOutWithoutTarget) {
    uint32_t skill = SkillWithTarget(false);
    ASSERT_LT(skill, SKILLS);
    g_fakeGm.controlled = SELF;
    FakeGmSkSlotOf(SELF, 7).skill = skill;
    g_fakeGmSk.manual = MANUAL;
    // The manual target is known and suits, so the 0 in the expected call can only come from the
    // skill's own target byte.
    g_fakeGmSk.views = g_fakeGmSk.targets = {MANUAL};
    GmSkUseSkillBarSlot(SELF, 7);
    EXPECT_EQ(g_fakeGmSk.calls, std::vector<std::string>{"Use(10,7,0,0)"});
}

TEST_F(GmSkHelpersTest, EmptyPositionUsesNothing) {
    g_fakeGm.controlled = SELF;
    GmSkUseSkillBarSlot(SELF, 0);
    EXPECT_TRUE(g_fakeGmSk.calls.empty());
}

TEST_F(GmSkHelpersTest, KeyBeforeTheControlledAgentExistsIsLoggedAndIgnored) {
    CLogCapture log;
    // The slot is filled so that an empty position cannot be the reason nothing is used; what
    // remains is the missing controlled agent.
    FakeGmSkSlotOf(0, 0).skill = SkillWithTarget(false);
    GmSkUseSkillBarSlot(0, 0);
    EXPECT_TRUE(g_fakeGmSk.calls.empty());
    EXPECT_TRUE(log.Contains("no controlled agent yet"));
}
