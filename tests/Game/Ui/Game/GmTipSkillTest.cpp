#include "Game/Ui/Game/GmTipSkill.h"

#include <gtest/gtest.h>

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
    const std::string unbound = Readable(ConstKeyGetName(GM_TIP_SKILL_KEY_ACTION_HERO));
    std::string text = Readable(GmTipSkillGetText({skill, GM_TIP_SKILL_FLAG_ENABLE_AI_HINT, GM_TIP_SKILL_POWER_FIXED, 0, 3}));
    EXPECT_NE(text.find("56680{" + unbound + "}"), std::string::npos) << text;

    uint32_t table[FRAME_KEY_REMAP_COUNT];
    FrameKeyGetRemapTable(FRAME_KEY_REMAP_COUNT, table);
    table[40] = GM_TIP_SKILL_KEY_ACTION_HERO;
    FrameKeySetRemapTable(FRAME_KEY_REMAP_COUNT, table);
    const std::string bound = Readable(ConstKeyGetName(40));
    text = Readable(GmTipSkillGetText({skill, GM_TIP_SKILL_FLAG_DISABLE_AI_HINT, GM_TIP_SKILL_POWER_FIXED, 0, 3}));
    EXPECT_NE(text.find("54515{" + bound + "}"), std::string::npos) << text;
}
