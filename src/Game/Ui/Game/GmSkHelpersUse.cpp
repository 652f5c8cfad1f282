// The use of a skill-bar position by the controlled character: the target choice in front of
// the character client's use operation.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Game/GmChat.h"
#include "Game/Ui/Game/GmSkHelpers.h"

namespace {

// A selection the views no longer know counts as none.
uint32_t GmSkValidated(uint32_t agent) { return agent && AvValidate(agent) ? agent : 0; }

// Agent 0 never suits, so an empty selection can be passed in without a check by the caller.
bool GmSkTargetSuits(uint32_t targetType, uint32_t agent) {
    return agent && CharCliAgentMatchesTargetType(targetType, agent) != 0;
}

}  // namespace

void GmSkUseSkillBarSlot(uint32_t agentId, uint32_t hotkeyIndex) {
    ASSERT_TEXT(hotkeyIndex < CHAR_SKILL_HOTKEYS, "hotkeyIndex < CHAR_SKILL_HOTKEYS");
    uint32_t controlled = CharCliAgentGetControlled();
    // Tested before the assertion below: a key that arrives while either id is still 0 is dropped,
    // while two different non-zero ids are fatal.
    if (!agentId || !controlled) {
        LogMsgA(LOG_ERROR, "GmSkUseSkillBarSlot(agent %u, hot key %u): no controlled agent yet (%u); ignored",
                (unsigned)agentId, (unsigned)hotkeyIndex, (unsigned)controlled);
        return;
    }
    ASSERT_TEXT(controlled == agentId, "CharCliAgentGetControlled() == agentId");

    uint32_t skill, copy;
    CharCliSkillBarGetSlot(agentId, hotkeyIndex, &skill, &copy);
    if (!skill) return;
    uint32_t announce = GmChatIsAnnounceKeyHeld() ? 1 : 0;
    uint32_t targetType = ConstSkillGet(skill)->target;
    // A skill with target type 0 needs no choice and is used with target 0, whatever is selected.
    if (!targetType) {
        CharCliSkillBarUseHotKey(agentId, hotkeyIndex, 0, announce);
        return;
    }

    uint32_t manual = GmSkValidated(AvSelectGetManual());
    uint32_t automatic = GmSkValidated(AvSelectGetAuto());
    // Without a valid automatic target the manual one is tried first, and second is then 0, which
    // GmSkTargetSuits rejects.
    bool autoFirst = automatic && AvSelectIsAutoPreferred();
    uint32_t first = autoFirst ? automatic : manual;
    uint32_t second = autoFirst ? manual : automatic;

    // The fallback when no candidate suits: the manual target is passed on even so, or 0 if there
    // is none.
    uint32_t target = manual;
    if (GmSkTargetSuits(targetType, first)) target = first;
    else if (GmSkTargetSuits(targetType, agentId)) target = agentId;
    else if (GmSkTargetSuits(targetType, second)) {
        // This branch alone changes the selection. If the manual target does not suit and the
        // automatic one does, the skill goes to the automatic one, which then becomes the manual
        // target.
        CharCliSkillBarUseHotKey(agentId, hotkeyIndex, second, announce);
        AvSelectSetManual(second);
        return;
    }
    CharCliSkillBarUseHotKey(agentId, hotkeyIndex, target, announce);
}
