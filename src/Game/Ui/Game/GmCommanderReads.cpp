/*
 * Answers the commander windows' questions from the character, item, mission and agent view
 * clients and passes their orders straight on, keeping no state of its own. Reads that take an
 * agent treat 0 as no agent and answer false, null, 0 or a placeholder text without asking a
 * client. ReadIsCharacter is the gate for the character-only view calls: ReadIsAttackable and
 * ReadAgentLabel go through it first.
 */
#include "Game/Ui/Game/GmCommanderReads.h"

#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstChar.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Base/Rtl/Array.h"
#include "Engine/Text/Text.h"

namespace {

constexpr uint32_t AGENT_TYPE_CHAR = 219, ALLEGIANCE_ATTACKABLE_A = 2, ALLEGIANCE_ATTACKABLE_B = 3;
constexpr uint32_t TEXT_ONE = 825, TEXT_TWO = 826, TEXT_NONE = 1, TEXT_LEVEL_ONLY = 705;

}  // namespace

namespace IGmCommander {

uint32_t ReadMapType() { return MissionCliGetMap(); }
uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }
uint32_t ReadCurrentTarget() { return AvSelectGetTarget(); }
bool ReadHero(uint32_t agent, HeroState* out) {
    // On failure out is left unwritten, so callers may use it only after a true result. The
    // client's commandValue is what fills lockedTarget.
    const CharCliHeroActive* hero = agent ? CharCliHeroFind(agent) : nullptr;
    if (!hero) return false;
    *out = {hero->hero, hero->aiMode, hero->commandValue};
    return true;
}
bool ReadPet(uint32_t agent, PetState* out) {
    // Zeroed first, so a field the client leaves alone reads as 0 or null.
    CharCliPetInfo info = {};
    if (!agent || !CharCliFindAgentInfo(agent, &info)) return false;
    *out = {info.name, info.aiMode, info.commandValue};
    return true;
}
uint32_t ReadBundle(uint32_t agent) { return agent ? CharCliAgentGetBundle(agent) : 0; }
const char16_t* ReadItemName(uint32_t item) {
    return ItemCliIsDetailed(item) ? ItemCliGetNameEx(item, 0, 0, 0, nullptr, nullptr) : nullptr;
}
// The order matters: the type is asked only of an agent that has passed AvValidate.
bool ReadIsCharacter(uint32_t agent) { return agent && AvValidate(agent) && AvGetType(agent) == AGENT_TYPE_CHAR; }
bool ReadIsAttackable(uint32_t agent) {
    if (!ReadIsCharacter(agent)) return false;
    const uint32_t allegiance = AvCharGetAllegiance(agent);
    return allegiance == ALLEGIANCE_ATTACKABLE_A || allegiance == ALLEGIANCE_ATTACKABLE_B;
}
const char16_t* ReadAgentName(uint32_t agent) { return agent ? CharCliAgentGetName(agent) : nullptr; }
// The profession line as the posse label shows it: the professions' abbreviations and level.
const char16_t* ReadAgentLabel(uint32_t agent) {
    if (!ReadIsCharacter(agent)) return TextCode(TEXT_NONE);
    uint32_t primary = 0, secondary = 0;
    AvCharGetProfessions(agent, &primary, &secondary);
    const uint32_t level = AvCharGetLevel(agent);
    const auto abbrev = [](uint32_t p) { return TextCode(ConstCharGetProfessionAbbrev(p)); };
    // Both professions are bounded before their abbreviations are looked up. With secondary 0 and
    // a valid primary the one-profession text is used; with both 0 only the level is shown.
    if (secondary && primary < CHAR_PROFESSIONS && secondary < CHAR_PROFESSIONS) {
        // Holds the primary's coded text for the length of the format call, which also takes the
        // secondary's.
        Array<char16_t> first;
        TextAppendCoded(&first, abbrev(primary));
        return TextCodeFormat(TEXT_TWO, TEXT_PARAM_CODED1, first.Ptr(), TEXT_PARAM_CODED2, abbrev(secondary),
                              TEXT_PARAM_NUM1, level, TEXT_PARAM_END);
    }
    if (primary && primary < CHAR_PROFESSIONS)
        return TextCodeFormat(TEXT_ONE, TEXT_PARAM_CODED1, abbrev(primary), TEXT_PARAM_NUM1, level, TEXT_PARAM_END);
    return TextCodeFormat(TEXT_LEVEL_ONLY, TEXT_PARAM_NUM1, level, TEXT_PARAM_END);
}

void SendAiMode(uint32_t agent, uint32_t mode) { CharCliHeroSetAiMode(agent, mode); }
void SendLockTarget(uint32_t agent, uint32_t target) { CharCliHeroSendMessage16(agent, target); }
void SendDropHeroBundle(uint32_t agent) { CharCliHeroSendMessage17(agent); }
void SendDropBundle() { CharCliDropBundle(); }

}  // namespace IGmCommander
