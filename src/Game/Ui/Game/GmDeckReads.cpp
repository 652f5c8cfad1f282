/*
 * Answers each query by asking the character, account, mission or chat client at the time of the
 * call, keeping no state of its own. Lists are returned as fresh vectors, so a caller can hold
 * them while the clients change. Hero and attribute queries first check that the client has a
 * record, and otherwise give an empty list, false or 0.
 */
#include "Game/Ui/Game/GmDeckReads.h"

#include "Base/Rtl/BitArray.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Comm/CommCli.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmView.h"

namespace {

constexpr uint32_t CHAT_CHANNEL_NOTICE = 10;
constexpr uint32_t BADGE_OTHER_UNLOCKS = 0x2;
constexpr uint32_t MISSION_FLAG_VARIANTS = 0x40000, MISSION_KIND_VARIANTS = 4;

// Goes in two steps, from the agent to its active entry and from that entry's hero id to the data
// record. Null from here can mean agent 0, an agent that is no hero, or a missing record.
const CharCliHeroData* HeroOf(uint32_t agent) {
    const CharCliHeroActive* active = agent ? CharCliHeroFind(agent) : nullptr;
    return active ? CharCliHeroGet(active->hero) : nullptr;
}

}  // namespace

namespace IGmDeck {

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }
// Needs just the active entry, so it can be true while ReadHeroSkills is still empty for want of
// the data record.
bool ReadIsHero(uint32_t agent) { return agent && CharCliHeroFind(agent) != nullptr; }
std::vector<uint32_t> ReadHeroSkills(uint32_t agent) {
    const CharCliHeroData* hero = HeroOf(agent);
    if (!hero) return {};
    return std::vector<uint32_t>(hero->words, hero->words + hero->wordCount);
}
bool ReadHeroFlag(uint32_t agent) {
    const CharCliHeroData* hero = HeroOf(agent);
    // False stands both for a clear flag and for an agent without a record.
    return hero && (hero->flags & CHAR_HERO_FLAG_DISABLED);
}
std::vector<std::pair<uint32_t, uint32_t>> ReadKnownSkills() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    // The cursor starts at 0 and carries the position from call to call until the enumeration
    // returns false.
    uint32_t cursor = 0, skill = 0, copies = 0;
    while (CharCliSkillInventoryEnum(&cursor, &skill, &copies)) out.emplace_back(skill, copies);
    return out;
}
bool ReadSkillUnlocked(uint32_t skill) {
    // The badge bit selects one source or the other; the two sets of unlocks are not merged.
    if (CharCliPlayerGetBadge(MissionCliGetPlayerId()) & BADGE_OTHER_UNLOCKS) {
        const BitArray* bits = CharCliGetUnlockBits();
        return bits && bits->Test(skill);
    }
    const std::vector<uint32_t>& bits = AcctCliGetSkillUnlockBits();
    // One bit per skill in 32-bit words: skill 70 is bit 6 of word 2. A skill past the end of the
    // list counts as locked, and the size test must come first to keep the index in range.
    return skill / 32 < bits.size() && (bits[skill / 32] >> (skill % 32) & 1);
}
uint32_t ReadPrimary(uint32_t agent) { return CharCliAgentGetPrimaryProfession(agent); }
uint32_t ReadSecondary(uint32_t agent) { return CharCliAgentGetSecondaryProfession(agent); }
uint32_t ReadProfessionsOpen(uint32_t agent) { return CharCliAgentGetProfessionValue3(agent); }
const char16_t* ReadAgentName(uint32_t agent) { return agent ? CharCliAgentGetName(agent) : nullptr; }
// An agent the server has not described the attributes of yet has no points.
int32_t ReadAttribPoints(uint32_t agent) {
    return CharCliAttribHasState(agent) ? CharCliAttribGetPointsAvailable(agent) : 0;
}
uint32_t ReadAttribStateValue(uint32_t agent) {
    return CharCliAttribHasState(agent) ? CharCliAttribGetPointsTotal(agent) : 0;
}
uint32_t ReadBarSkill(uint32_t agent, uint32_t slot) {
    // Starting from 0 means a slot the call leaves unwritten reads as empty, which is how the
    // description pane treats skill 0.
    uint32_t skill = 0, copy = 0;
    CharCliSkillBarGetSlot(agent, slot, &skill, &copy);
    return skill;
}

uint32_t ReadMapType() { return MissionCliGetMap(); }
bool ReadChapterFive() { return MissionCliIsChapterFive(); }
bool ReadMissionVariants() {
    // Either the flag bit or the mission kind is enough.
    return (MissionCliGetMissionFlags() & MISSION_FLAG_VARIANTS) || MissionCliGetMissionKind() == MISSION_KIND_VARIANTS;
}
bool ReadSealedDeckMission() { return ConstSealedDeckIsMission(MissionCliGetMissionId()); }
bool ReadMobileHud() { return GmViewIsMobileHud(); }

void SendSecondaryProfession(uint32_t agent, uint32_t profession) { CharCliSendSkillTemplate(agent, profession); }
void ShowNotice(const char16_t* codedText) { CommCliShowCodedMessage(CHAT_CHANNEL_NOTICE, codedText); }

}  // namespace IGmDeck
