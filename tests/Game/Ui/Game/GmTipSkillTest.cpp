/*
 * Checks what the skill tooltip says and where its window puts things. Skills are picked from the
 * constant table by their properties, not by fixed ids, and expected descriptions come from
 * GmSkGetDescription with both ends of the level range spelled out. The same kind of record drives
 * both routes: given to GmTipSkillGetText for the bare text, or to FrameCreate for a window whose
 * children are then inspected.
 */
#include "Game/Ui/Game/GmTipSkill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Ui/Game/GmCtlSkStat.h"
#include "GmHudKit.h"
#include "Engine/Frame/FrameKey.h"
#include "Game/Const/ConstKey.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/GmSkHelpers.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

// The skill tooltip's text: the level its record asks for, and the hero hint's key.

namespace {

std::string Readable(const char16_t* coded) { return FrameTestReadableText(coded); }

// Finds the first skill above 0 that has an attribute and no title, so its level can follow the
// agent's attribute. SKILLS, one past the last id searched, means none was found.
uint32_t AttributeSkill() {
    for (uint32_t s = 1; s < SKILLS; ++s)
        if (ConstSkillGet(s)->attribute != GM_SK_ATTRIBUTE_NONE && ConstSkillGet(s)->title == GM_SK_TITLE_NONE) return s;
    return SKILLS;
}

}  // namespace

TEST(GmTipSkill, LevelFollowsThePowerType) {
    CFrameHarness frames;
    FakeGmSkReset();
    g_fakeUiPrefs = FakeUiPrefKnobs();
    uint32_t skill = AttributeSkill();
    ASSERT_LT(skill, SKILLS);
    g_fakeGmSk.attribs[{10, ConstSkillGet(skill)->attribute}] = 9;
    // Agent 10 has level 9, so the first record gives 9 to 9. The range form ignores that and
    // spans 0 to 12, and the fixed form takes the 4 from the record's last field.
    EXPECT_EQ(Readable(GmTipSkillGetText({skill, 0, GM_TIP_SKILL_POWER_AGENT, 10, 0})),
              Readable(GmSkGetDescription(skill, 9, 9, false)));
    EXPECT_EQ(Readable(GmTipSkillGetText({skill, 0, GM_TIP_SKILL_POWER_RANGE, 10, 0})),
              Readable(GmSkGetDescription(skill, 0, 12, false)));
    EXPECT_EQ(Readable(GmTipSkillGetText({skill, 0, GM_TIP_SKILL_POWER_FIXED, 10, 4})),
              Readable(GmSkGetDescription(skill, 4, 4, false)));
}

TEST(GmTipSkill, HeroHintNamesTheBoundKeyOrTheActionItself) {
    CFrameHarness frames;
    FakeGmSkReset();
    g_fakeUiPrefs = FakeUiPrefKnobs();
    uint32_t skill = AttributeSkill();
    // With no key bound, the hint is expected to name the action id itself, as if it were a key.
    const std::string unbound = Readable(ConstKeyGetName(GM_TIP_SKILL_KEY_ACTION_HERO));
    std::string text = Readable(GmTipSkillGetText({skill, GM_TIP_SKILL_FLAG_ENABLE_AI_HINT, GM_TIP_SKILL_POWER_FIXED, 0, 3}));
    EXPECT_NE(text.find("56680{" + unbound + "}"), std::string::npos) << text;

    uint32_t table[FRAME_KEY_REMAP_COUNT];
    // The table is read whole, changed at one entry and written back, so the other bindings stay
    // as they were. The index is the key and the value its action, so the hint has to get from the
    // action back to key 40.
    FrameKeyGetRemapTable(FRAME_KEY_REMAP_COUNT, table);
    table[40] = GM_TIP_SKILL_KEY_ACTION_HERO;
    FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, table);
    const std::string bound = Readable(ConstKeyGetName(40));
    text = Readable(GmTipSkillGetText({skill, GM_TIP_SKILL_FLAG_DISABLE_AI_HINT, GM_TIP_SKILL_POWER_FIXED, 0, 3}));
    EXPECT_NE(text.find("54515{" + bound + "}"), std::string::npos) << text;
}

// The tooltip as a window: a stat control for each stat the skill has, coded by its type, in a
// row from the right edge under the heading, the name top left and the description below.
namespace {

uint32_t SkillWithStats(uint32_t* statCount) {
    for (uint32_t s = 1; s < SKILLS; ++s) {
        const ConstSkill& row = *ConstSkillGet(s);
        if (!*ConstSkillGetEnergyCost(row.energyCost) || row.activation == 0 || !row.recharge ||
            row.recharge == SKILL_RECHARGE_NONE || row.adrenaline || row.healthSacrifice)
            continue;
        *statCount = 0;
        for (uint32_t type : GM_CTL_SKILL_STAT_TIP_ORDER) {
            GmCtlSkStatInfo info;
            GmCtlSkStatDescribe(row, type, &info);
            *statCount += info.shown;
        }
        // Exactly three shown stats rules out a skill that has a further one, such as upkeep,
        // which would break the window test's list of absent children.
        if (*statCount == 3) return s;  // energy, activation, recharge
    }
    return SKILLS;
}

// Returns x, y, width and height as one vector, so that a single comparison covers all four;
// parent size and anchors are dropped.
std::vector<float> Placed(uint32_t frame) {
    MathVec2 offset, size, parent;
    uint32_t anchors;
    FrameGetPlacement(frame, &offset, &size, &parent, &anchors);
    return {offset.x, offset.y, size.x, size.y};
}

MathVec2 Natural(uint32_t frame) {
    MathVec2 size;
    FrameGetNaturalSize(&size, frame);
    return size;
}

}  // namespace

TEST(GmTipSkill, WindowPlacesNameStatsAndDescription) {
    FakeGmSkReset();
    GmHudKit::Hud hud;
    uint32_t stats = 0;
    uint32_t skill = SkillWithStats(&stats);
    ASSERT_LT(skill, SKILLS);
    TipSkillMsgCreate record = {skill, 0, GM_TIP_SKILL_POWER_FIXED, 0, 5};
    uint32_t tip = FrameCreate(hud.parent, 0, 1, GmTipSkillProc, &record, nullptr);
    ASSERT_NE(tip, 0u);
    // Energy, activation and recharge; no adrenaline, sacrifice, value or upkeep.
    for (uint32_t type : {1u, 4u, 9u, 7u}) EXPECT_EQ(FrameGetChild(tip, type), 0u) << type;
    for (uint32_t type : {3u, 5u, 6u}) {
        uint32_t stat = FrameGetChild(tip, type);
        ASSERT_NE(stat, 0u) << type;
        EXPECT_TRUE(FrameHasClass(stat, GmCtlSkStatProc)) << type;
        EXPECT_NE(FrameGetChild(stat, GM_CTL_SKILL_STAT_CHILD_VALUE), 0u) << type;
        EXPECT_EQ(FrameGetMouseFlags(stat), 0u) << type;
    }
    uint32_t name = FrameGetChild(tip, GM_TIP_SKILL_CHILD_NAME);
    uint32_t desc = FrameGetChild(tip, GM_TIP_SKILL_CHILD_DESC);
    ASSERT_NE(name, 0u);
    ASSERT_NE(desc, 0u);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(desc, &coded);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), Readable(GmSkGetDescription(skill, 5, 5, false)));

    MathVec2 offset = {100, 100}, size = {300, 200};
    FrameSetRect(tip, &offset, &size);
    // Layout has to run after the rect is set and before the placements are read.
    FrameLayoutRun();
    MathRect insets;  // the tip panel's border
    FrameGetInsets(&insets, tip);
    const float w = size.x - insets.x0 - insets.x1, h = size.y - insets.y0 - insets.y1;
    // Right to left: recharge, activation, energy; each at least 35 wide, 4 above the top.
    float right = w, tallest = 0.0f;
    for (uint32_t type : {6u, 5u, 3u}) {
        uint32_t stat = FrameGetChild(tip, type);
        MathVec2 natural = Natural(stat);
        // With w = 300 and natural widths 20, 50 and 30, the left edges would be 300 - 35 = 265,
        // 265 - 50 = 215 and 215 - 35 = 180.
        const float width = std::max(35.0f, natural.x);
        right -= width;
        EXPECT_EQ(Placed(stat), (std::vector<float>{right, h + 4 - natural.y, width, natural.y})) << type;
        tallest = std::max(tallest, natural.y);
    }
    MathVec2 nameSize = Natural(name);
    // y grows upwards from the bottom edge, so an item at the top starts at h less its height.
    EXPECT_EQ(Placed(name), (std::vector<float>{0, h - nameSize.y, nameSize.x, nameSize.y}));
    std::vector<float> d = Placed(desc);
    EXPECT_EQ(d[0], 0.0f);
    // The description's top edge lies 5 below whichever reaches lower, name or stats. The stats
    // begin 4 above the top, so they reach only tallest - 4 down. With h = 200, name height 20 and
    // tallest 30, the edge is at 200 - 26 - 5 = 169.
    EXPECT_EQ(d[1] + d[3], h - std::max(nameSize.y, tallest - 4) - 5);
    FrameDestroy(tip);
}

TEST(GmTipSkill, AgentLevelFollowsOnlyItsOwnAttribute) {
    FakeGmSkReset();
    GmHudKit::Hud hud;
    uint32_t skill = AttributeSkill();
    ASSERT_LT(skill, SKILLS);
    const uint32_t attribute = ConstSkillGet(skill)->attribute;
    g_fakeGmSk.attribs[{10, attribute}] = 2;
    TipSkillMsgCreate record = {skill, 0, GM_TIP_SKILL_POWER_AGENT, 10, 0};
    uint32_t tip = FrameCreate(hud.parent, 0, 1, GmTipSkillProc, &record, nullptr);
    uint32_t desc = FrameGetChild(tip, GM_TIP_SKILL_CHILD_DESC);
    // Reads the control anew at each call, so it follows a rebuild as long as the description
    // keeps its frame id.
    auto shown = [&] {
        Array<char16_t> coded;
        CtlTextMlGetCodedText(desc, &coded);
        return FrameTestReadableText(coded.Ptr());
    };
    const std::string atTwo = shown();
    EXPECT_EQ(atTwo, Readable(GmSkGetDescription(skill, 2, 2, false)));

    // Level 11 is set before the messages, so the two that do not match must leave the text at
    // level 2 although a rebuild would show 11.
    g_fakeGmSk.attribs[{10, attribute}] = 11;
    CharCliAttribEntry other = {attribute + 1u, 0, 0, 0, 0}, own = {attribute, 11, 11, 0, 0};
    GmTipSkillAttributeNote otherAttribute = {10, &other}, otherAgent = {11, &own}, match = {10, &own};
    FrameBroadcastMsg(GM_TIP_SKILL_MSG_ATTRIBUTES_CHANGED, &otherAttribute, nullptr);
    FrameBroadcastMsg(GM_TIP_SKILL_MSG_ATTRIBUTES_CHANGED, &otherAgent, nullptr);
    EXPECT_EQ(shown(), atTwo);
    FrameBroadcastMsg(GM_TIP_SKILL_MSG_ATTRIBUTES_CHANGED, &match, nullptr);
    EXPECT_EQ(shown(), Readable(GmSkGetDescription(skill, 11, 11, false)));
    FrameDestroy(tip);
}
