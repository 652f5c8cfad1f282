#include "Game/Ui/Game/GmEffect.h"

#include <gtest/gtest.h>

#include "Engine/Frame/FrameRect.h"
#include "Game/Ui/Game/GmEffectIcon.h"
#include "GmEffectKit.h"
#include "support/LogCapture.h"

using namespace GmEffectKit;

// The effects monitor on the recording device: which icons it makes from the character
// client's lists and notices, their order by sort group, and their layout from the corner
// nearest to the monitor's place on the screen.

namespace {

constexpr uint32_t TYPE_5_SKILL = 100, TYPE_5_OTHER = 101, TYPE_3_SKILL = 102, TYPE_0_SKILL = 103;

struct Monitor : Screen {
    uint32_t frame = 0;
    explicit Monitor(uint32_t style = 0, MathVec2 at = {0.0f, 600.0f}, MathVec2 size = {520.0f, 104.0f}) {
        g_fakeGmEffect.skills[TYPE_5_SKILL] = {5, 9000};
        g_fakeGmEffect.skills[TYPE_5_OTHER] = {5, 9001};
        g_fakeGmEffect.skills[TYPE_3_SKILL] = {3, 9002};
        g_fakeGmEffect.skills[TYPE_0_SKILL] = {0, 9003};
        frame = FrameCreate(0, style, 77, GmEffectProc, nullptr, u"Effects");
        Place(at, size);
    }
    ~Monitor() { FrameDestroy(frame); }
    void Place(MathVec2 at, MathVec2 size) {
        FrameSetRect(frame, &at, &size);
        FrameLayoutRun();
    }
    void SetAgent(uint32_t agent) { FrameSendMsg(frame, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr); }
    // The icons' skill ids (special icons by their code) in child order.
    std::vector<uint32_t> Order() const {
        std::vector<uint32_t> out;
        for (uint32_t c = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); c;
             c = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, c)) {
            const uint32_t code = FrameGetChildCode(c);
            out.push_back(code >= CTL_EFFECT_SKILL_FIRST ? code - CTL_EFFECT_SKILL_FIRST : code);
        }
        return out;
    }
    uint32_t Icon(uint32_t skill) const { return FrameGetChild(frame, CTL_EFFECT_SKILL_FIRST + skill); }
    uint32_t Corners() const {
        uint32_t corners = 0;
        FrameSendMsg(frame, GM_EFFECT_MSG_GET_CORNERS, &corners, nullptr);
        return corners;
    }
    // The icon's lower-left corner in the monitor's client space.
    MathVec2 At(uint32_t icon) const {
        MathVec2 offset, size, parent;
        uint32_t anchors = 0;
        FrameGetPlacement(icon, &offset, &size, &parent, &anchors);
        return offset;
    }
};

}  // namespace

TEST(GmEffect, SortGroupsFollowTheSkillTypeTable) {
    struct Case {
        uint32_t code, type, group;
    } cases[] = {{GM_EFFECT_CHILD_MISSION, 0, 0}, {GM_EFFECT_CHILD_MORALE, 0, 1}, {GM_EFFECT_CHILD_COUNTER, 0, 2},
                 {CTL_EFFECT_UPKEEP_FIRST + 9, 0, 3}, {CTL_EFFECT_SKILL_FIRST + 1, 8, 4}, {CTL_EFFECT_SKILL_FIRST, 4, 5},
                 {10, 22, 6}, {10, 5, 7}, {10, 10, 8}, {10, 3, 9}, {10, 19, 10}, {10, 12, 11}, {10, 6, 12},
                 {10, 1, 13}, {10, 29, 13}, {10, 0, 14}, {10, 30, 14}};
    for (const Case& c : cases) EXPECT_EQ(GmEffectSortGroup(c.code, c.type), c.group) << c.code << " " << c.type;
}

// A type-3 effect after a type-5 one sits after it; a second type-5 effect goes between them,
// after the first; a skill type without a group is logged and goes last.
TEST(GmEffect, NewIconsTakeTheirPlaceBySortGroup) {
    Monitor m;
    m.SetAgent(AGENT);
    PostBuffAdded(AGENT, Buff(TYPE_5_SKILL, 1, CASTER_A));
    PostBuffAdded(AGENT, Buff(TYPE_3_SKILL, 2, CASTER_A));
    PostBuffAdded(AGENT, Buff(TYPE_5_OTHER, 3, CASTER_A));
    EXPECT_EQ(m.Order(), (std::vector<uint32_t>{TYPE_5_SKILL, TYPE_5_OTHER, TYPE_3_SKILL}));
    CLogCapture log;
    PostBuffAdded(AGENT, Buff(TYPE_0_SKILL, 4, CASTER_A));
    EXPECT_TRUE(log.Contains("Skill type 0 could not be assigned to a sort group. (Skill: 103)"));
    EXPECT_EQ(m.Order().back(), TYPE_0_SKILL);
    EXPECT_EQ(g_fakeGmEffect.calls, (std::vector<std::string>{"Seen(100)", "Seen(102)", "Seen(101)", "Seen(103)"}));
}

// Setting the agent builds the counter, morale and effect icons from the client's lists; the
// same agent again keeps them; another agent removes them all and builds its own.
TEST(GmEffect, SameAgentKeepsIconsAndANewOneRebuilds) {
    Monitor m;
    g_fakeGmEffect.counters[AGENT] = 3;
    g_fakeGmEffect.morale[AGENT] = 90;
    g_fakeGmEffect.effects[AGENT] = {Buff(TYPE_3_SKILL, 1, CASTER_A), Buff(TYPE_5_SKILL, 2, CASTER_A)};
    g_fakeGmEffect.effects[OTHER_AGENT] = {Buff(TYPE_5_OTHER, 3, CASTER_B)};
    m.SetAgent(AGENT);
    EXPECT_EQ(m.Order(), (std::vector<uint32_t>{GM_EFFECT_CHILD_MORALE, GM_EFFECT_CHILD_COUNTER, TYPE_5_SKILL, TYPE_3_SKILL}));
    const uint32_t icon = m.Icon(TYPE_3_SKILL);
    m.SetAgent(AGENT);
    EXPECT_EQ(m.Icon(TYPE_3_SKILL), icon);
    m.SetAgent(OTHER_AGENT);
    EXPECT_EQ(m.Order(), (std::vector<uint32_t>{TYPE_5_OTHER}));
    // Notices for another agent change nothing.
    PostBuffAdded(AGENT, Buff(TYPE_3_SKILL, 4, CASTER_A));
    EXPECT_EQ(m.Order(), (std::vector<uint32_t>{TYPE_5_OTHER}));
}

// Each mode ignores the other's notices.
TEST(GmEffect, UpkeepAndNormalModesIgnoreEachOther) {
    Monitor normal;
    const MathVec2 at = {0.0f, 300.0f}, size = {520.0f, 52.0f};
    const uint32_t upkeep = FrameCreate(0, GM_EFFECT_STYLE_UPKEEP, 114, GmEffectProc, nullptr, u"SkillUpkeep");
    FrameSetRect(upkeep, &at, &size);
    normal.SetAgent(AGENT);
    FrameSendMsg(upkeep, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    PostBuffAdded(AGENT, Buff(TYPE_5_SKILL, 1, CASTER_A));
    PostUpkeepAdded(AGENT, CharCliBuffSource{TYPE_3_SKILL, 1, 77, OTHER_AGENT});
    EXPECT_EQ(normal.Order(), (std::vector<uint32_t>{TYPE_5_SKILL}));
    EXPECT_TRUE(FrameGetChild(upkeep, CTL_EFFECT_UPKEEP_FIRST + 77));
    EXPECT_FALSE(FrameGetChild(upkeep, CTL_EFFECT_SKILL_FIRST + TYPE_5_SKILL));
    // The upkeep goes when the client says it ended.
    PostWords(IGmEffect::UI_MSG_UPKEEP_REMOVED, {AGENT, 77});
    EXPECT_FALSE(FrameGetChild(upkeep, CTL_EFFECT_UPKEEP_FIRST + 77));
    FrameDestroy(upkeep);
}

// Ids from the server that name no skill or lie past the codes the monitor can give are
// logged and dropped; the monitor still shows the next effect.
TEST(GmEffect, OutOfRangeSkillAndBuffIdsAreDropped) {
    struct Case {
        uint32_t skill, buffId;
        const char* logged;
    };
    const Case cases[] = {
        {0x1000000, 1, "skill 16777216 out of range"},
        {0, 2, "skill 0 out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.logged);
        Monitor m;
        m.SetAgent(AGENT);
        CLogCapture log;
        PostBuffAdded(AGENT, Buff(c.skill, c.buffId, CASTER_A));
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(m.Order().empty());
        PostBuffAdded(AGENT, Buff(TYPE_5_SKILL, c.buffId + 1, CASTER_A));
        EXPECT_EQ(m.Order(), std::vector<uint32_t>{TYPE_5_SKILL});
    }
    Monitor m;
    const uint32_t upkeep = FrameCreate(0, GM_EFFECT_STYLE_UPKEEP, 114, GmEffectProc, nullptr, u"SkillUpkeep");
    FrameSendMsg(upkeep, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)AGENT, nullptr);
    CLogCapture log;
    PostUpkeepAdded(AGENT, CharCliBuffSource{TYPE_3_SKILL, 1, 0x1000000, OTHER_AGENT});
    EXPECT_TRUE(log.Contains("buffId 16777216 out of range"));
    FrameDestroy(upkeep);
}

// In the right half of the screen the row fills from the right edge; moved to the left half,
// every icon hears the new corners and the row mirrors.
TEST(GmEffect, RightHalfFillsFromTheRightAndMirrorsWhenMoved) {
    Monitor m(0, {500.0f, 600.0f}, {520.0f, 104.0f});
    m.SetAgent(AGENT);
    PostBuffAdded(AGENT, Buff(TYPE_5_SKILL, 1, CASTER_A));
    PostBuffAdded(AGENT, Buff(TYPE_3_SKILL, 2, CASTER_A));
    FrameLayoutRun();
    EXPECT_EQ(m.Corners(), GM_EFFECT_CORNER_RIGHT);
    // Upper half: the first row is the top one (y grows upward).
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_5_SKILL)).x, 520.0f - 52.0f);
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_3_SKILL)).x, 520.0f - 104.0f);
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_5_SKILL)).y, 104.0f - 52.0f);
    m.Place({0.0f, 100.0f}, {520.0f, 104.0f});
    EXPECT_EQ(m.Corners(), GM_EFFECT_CORNER_LOWER);
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_5_SKILL)).x, 0.0f);
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_3_SKILL)).x, 52.0f);
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_5_SKILL)).y, 0.0f);
}

// Two icons a line wrap onto the second line only when two lines fit across.
TEST(GmEffect, MeasureAndWrap) {
    Monitor m(0, {0.0f, 600.0f}, {104.0f, 104.0f});
    m.SetAgent(AGENT);
    for (uint32_t skill : {TYPE_5_SKILL, TYPE_5_OTHER, TYPE_3_SKILL}) PostBuffAdded(AGENT, Buff(skill, skill, CASTER_A));
    FrameLayoutRun();
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_3_SKILL)).x, 0.0f);
    EXPECT_FLOAT_EQ(m.At(m.Icon(TYPE_3_SKILL)).y, 0.0f);  // the second line, below the first
    MathVec2 size = {};
    const MathVec2 offer = {520.0f, 104.0f};
    FrameGetDesiredSize(&size, m.frame, &offer);
    EXPECT_FLOAT_EQ(size.x, 104.0f);  // three icons over two lines: two along
    EXPECT_FLOAT_EQ(size.y, 104.0f);
}
