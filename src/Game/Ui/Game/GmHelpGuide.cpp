#include "Game/Ui/Game/GmHelpGuide.h"

#include "Base/Rtl/Err.h"
#include "Game/Const/ConstSkill.h"

namespace {

constexpr uint32_t HELP_GUIDE_RECENT_SKILLS = 17;

bool s_context;
uint32_t s_recent[HELP_GUIDE_RECENT_SKILLS];
uint32_t s_recentCount;

}  // namespace

void HelpGuideCreate() {
    ASSERT_TEXT(!s_context, "!HelpGuide::s_context");
    s_context = true;
}

void HelpGuideDestroy() {
    ASSERT_TEXT(s_context, "HelpGuide::s_context");
    s_context = false;
    s_recentCount = 0;
}

void HelpGuideReset() { ASSERT_TEXT(s_context, "HelpGuide::s_context"); }

void HelpGuideNoteSkill(uint32_t skill) {
    ASSERT_TEXT(s_context, "HelpGuide::s_context");
    ASSERT_TEXT(skill < SKILLS, "skillId < SKILLS");
    uint32_t at = 0;
    while (at < s_recentCount && s_recent[at] != skill) ++at;
    if (at == s_recentCount) at = s_recentCount < HELP_GUIDE_RECENT_SKILLS ? s_recentCount++ : s_recentCount - 1;
    for (; at > 0; --at) s_recent[at] = s_recent[at - 1];
    s_recent[0] = skill;
}

const uint32_t* HelpGuideGetRecentSkills(uint32_t* count) {
    *count = s_recentCount;
    return s_recent;
}
