/*
 * Connects the skill dialogs to the character, mission, account and item clients: reads query a
 * client at the moment of the call, sends pass one request on, and nothing is kept here in
 * between. The little logic it adds settles absent data: a missing agent name becomes an empty
 * string, an item whose details are not there yields null, and agent 0 has an empty bar.
 */
#include "Game/Ui/Game/GmSkDlgReads.h"

#include <vector>

#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"

namespace IGmSkDlg {

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }
uint32_t ReadPlayerPrimary() {
    return CharCliAgentGetPrimaryProfession(CharCliPlayerGetAgentId(MissionCliGetPlayerId()));
}
uint32_t ReadPlayerSecondary() {
    return CharCliAgentGetSecondaryProfession(CharCliPlayerGetAgentId(MissionCliGetPlayerId()));
}
const char16_t* ReadAgentName(uint32_t agent) {
    const char16_t* name = CharCliAgentGetName(agent);
    return name ? name : u"";
}
bool ReadSkillKnown(uint32_t skill) { return CharCliSkillIsKnown(skill) != 0; }
bool ReadSkillUnlocked(uint32_t skill) {
    // The unlock bits are packed 32 to a word: skill 70 is bit 6 of word 2. A skill beyond the
    // last word counts as locked, as does any skill while the vector is empty.
    const std::vector<uint32_t>& bits = AcctCliGetSkillUnlockBits();
    return skill / 32 < bits.size() && (bits[skill / 32] >> (skill % 32) & 1);
}
bool ReadItemValid(uint32_t item) { return ItemCliValidate(item); }
const char16_t* ReadItemName(uint32_t item) {
    return ItemCliIsDetailed(item) ? ItemCliGetNameEx(item, 0, 0, 0, nullptr, nullptr) : nullptr;
}
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot) {
    // The server may offer a skill before it gave the player an agent to control: no bar then.
    if (!agent) return 0;
    uint32_t skill = 0, copy = 0;
    CharCliSkillBarGetSlot(agent, slot, &skill, &copy);
    return skill;
}

void SendSkillCapture(uint32_t skill) { CharCliSendMessage5b(skill); }
void SendSkillCaptureCancel() { CharCliSendMessage5a(); }
void SendSkillPlace(uint32_t position) { CharCliSendMessage3c(position); }
void SendUseTome(uint32_t item, uint32_t skill) { ItemCliUseTome(item, skill); }

}  // namespace IGmSkDlg
