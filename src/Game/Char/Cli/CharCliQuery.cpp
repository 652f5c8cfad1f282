// The remaining queries and actions of the character client: shared character rules handed
// through, an NPC's row by agent, the relation test of the target rules, and the vote.
#include "Base/Rtl/Err.h"
#include "Game/Char/CharData.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"

// Answers small questions for other code, mostly by passing them on to the shared character rules
// or the message sender. The two NPC lookups find the agent's displayed class, strip the monster
// base from it and read that row of the NPC table. This one asserts that the agent is displayed as
// a monster, so it suits callers who already know that; CharCliGetAgentDisplay returns null
// instead.
const uint32_t* CharCliAgentGetNpcRow(uint32_t agent) {
    const CharCliDisplayRow* display = CharCliSortedGet(CharCliGetContext()->displayed, &CharCliDisplayRow::agent, agent);
    ASSERT_TEXT(display, "display");
    ASSERT_TEXT(display->agent == agent, "display->agent == agent");
    const uint32_t charClass = display->value;
    ASSERT_TEXT((charClass & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE, "baseClass == CHAR_CLASS_MONSTER_BASE");
    return CharCliNpcGetRecord(charClass - CHAR_CLASS_MONSTER_BASE);
}

const uint32_t* CharCliGetAgentDisplay(uint32_t agent) {
    const CharCliDisplayRow* display = CharCliSortedGet(CharCliGetContext()->displayed, &CharCliDisplayRow::agent, agent);
    if (!display || display->agent != agent) return nullptr;
    const uint32_t charClass = display->value;
    if ((charClass & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE) return nullptr;
    // The class can be displayed before its NPC row has arrived. CharCliNpcGetRecord would assert
    // on such an index: with 10 rows, index 10 is already refused here.
    if (charClass - CHAR_CLASS_MONSTER_BASE >= CharCliGetContext()->npcs.Count()) return nullptr;
    return CharCliNpcGetRecord(charClass - CHAR_CLASS_MONSTER_BASE);
}

uint32_t CharCliGetSkillPrice(uint32_t index, uint32_t reduced) { return CharDataGetSkillPrice(index, reduced); }

// Relations not listed here, unknown values included, count as hostile and give 0.
uint32_t CharCliIsNonHostile(uint32_t relation) {
    switch (relation) {
    case CHAR_RELATION_ALLY:
    case CHAR_RELATION_MINION:
    case CHAR_RELATION_NPC:
    case CHAR_RELATION_NPC_100:
    case CHAR_RELATION_NONCOMBAT: return 1;
    default: return 0;
    }
}

void CharCliSendVote(const char16_t* name, uint32_t vote) {
    // The vote must be in 0 to CHAR_VOTES - 1; it is checked before anything is sent.
    ASSERT_TEXT(vote < CHAR_VOTES, "vote < CHAR_VOTES");
    CharMsgSendC0(name, vote);
}

uint32_t CharCliAppearancePack(uint32_t slot, uint32_t value) { return CharDataAppearancePack(slot, value); }

uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t packed) { return CharDataAppearanceUnpack(slot, packed); }

uint32_t CharCliExperienceGetSkillPoints(uint32_t experience, uint32_t* requirement, uint32_t* nextRequirement) {
    return CharDataExperienceGetSkillPoints(experience, requirement, nextRequirement);
}
