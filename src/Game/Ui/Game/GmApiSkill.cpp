#include "Base/Rtl/Log.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/GmApi.h"
#include "Game/Ui/Game/GmSkHelpers.h"

// The skill descriptions the UI toolkit asks for without depending on the skill windows.

namespace {
constexpr uint32_t LEVEL_HIGH = 12, LEVEL_HIGH_TITLE = 15;
}  // namespace

const char16_t* GmApiSkillConciseText(uint32_t skill, bool concise) {
    if (!skill || skill >= SKILLS) {
        LogMsg(LOG_ERROR, u"GmApi: description of skill %u, which the table lacks; none", skill);
        return nullptr;
    }
    const uint32_t high = ConstSkillGet(skill)->title == GM_SK_TITLE_NONE ? LEVEL_HIGH : LEVEL_HIGH_TITLE;
    return GmSkGetDescription(skill, 0, high, concise);
}
