// How an agent stands to the player (by team token, class flags and status) and whether it is
// a valid target for each of the skill target types. Read by the agent names' colours and the
// skill bar's target checks.
#include "Base/Rtl/Err.h"
#include "Engine/Agent/AgApi.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Const/ConstChar.h"

namespace {

// The class record's flag word, for NPCs and players alike.
constexpr uint32_t CHAR_CLASS_FLAG_WORD = 4;
constexpr uint32_t CHAR_NPC_FLAG_ALLY_A = 0x10;
constexpr uint32_t CHAR_NPC_FLAG_ALLY_B = 0x20;
constexpr uint32_t CHAR_NPC_FLAG_100 = 0x100;
constexpr uint32_t CHAR_NPC_FLAG_200 = 0x200;
constexpr uint32_t CHAR_NPC_FLAG_4000 = 0x4000;
constexpr uint32_t CHAR_NPC_FLAG_8 = 0x8;
constexpr uint32_t CHAR_STATUS_4 = 0x4;
// The team of minions: the characters m, i, n, a in memory order.
constexpr uint32_t CHAR_TEAM_MINION = 0x616E696D;

bool CharCliIsPlayerClass(uint32_t charClass) { return (charClass & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE; }

// A class the server never described has no flags.
uint32_t CharCliClassFlags(uint32_t charClass) {
    const uint32_t* record = CharCliClassFind(charClass);
    return record ? record[CHAR_CLASS_FLAG_WORD] : 0;
}

// The character the engine holds at the agent, or null when it holds none or another kind.
CharCliChar* CharCliCharacterAt(uint32_t agent) {
    uint32_t def = 0;
    void* object = nullptr;
    if (!AgentGetOwner(agent, &def, &object) || def != TV_AGENTDEF_CHAR) return nullptr;
    return (CharCliChar*)object;
}

bool CharCliIsPartyMember(const CharCliChar* target) {
    if (CharCliIsPlayerClass(target->Class()))
        return PartyCliFindPlayerMember(0, target->Class() & ~CHAR_CLASS_BASE_MASK) != nullptr;
    return PartyCliFindAgentMember(0, target->Agent()) != nullptr;
}

bool CharCliIsOwnPet(uint32_t agent, uint32_t controlled) {
    CharCliPetInfo pet;
    return CharCliFindAgentInfo(agent, &pet) && pet.ownerValue == controlled;
}

}  // namespace

uint32_t CharCliAgentGetRelation(uint32_t agent) {
    CharCliContext* context = CharCliGetContext();
    if (agent < CHAR_CLI_AGENT_ID_LIMIT) CharCliAppearanceEnsure(context, agent);
    // Agent ids reach here from server values too: an agent that is no character stands in
    // no relation.
    const CharCliChar* character = CharCliCharacterAt(agent);
    if (!character) return CHAR_RELATION_NONE;
    uint32_t charClass = character->Class();
    uint32_t token = AgentGetTeamToken(agent);
    if (token != context->playerTeamToken) {
        if (ConstCharIsCodeNon(token)) return CHAR_RELATION_NONCOMBAT;
        return token == CHAR_TEAM_MINION ? CHAR_RELATION_MINION : CHAR_RELATION_HOSTILE;
    }
    uint32_t flags = CharCliClassFlags(charClass);
    if (CharCliIsPlayerClass(charClass) || (flags & (CHAR_NPC_FLAG_ALLY_A | CHAR_NPC_FLAG_ALLY_B)))
        return CHAR_RELATION_ALLY;
    if (flags & CHAR_NPC_FLAG_200) return CHAR_RELATION_NONCOMBAT;
    if (flags & CHAR_NPC_FLAG_100) return CHAR_RELATION_NPC_100;
    return CHAR_RELATION_NPC;
}

uint32_t CharCliAgentMatchesTargetType(uint32_t targetType, uint32_t targetAgent) {
    ASSERT_TEXT(targetAgent, "targetAgent");
    const CharCliChar* target = CharCliCharacterAt(targetAgent);
    if (!target) return 0;
    uint32_t controlled = CharCliAgentGetControlled();
    ASSERT_TEXT(controlled, "controlledAgent");
    uint32_t def = 0;
    void* object = nullptr;
    if (!AgentGetOwner(controlled, &def, &object)) return 0;
    ASSERT_TEXT(def == TV_AGENTDEF_CHAR, "agentDef == TV_AGENTDEF_CHAR");

    bool hostile = CharCliAgentGetRelation(targetAgent) == CHAR_RELATION_HOSTILE;
    bool alive = !(target->Status() & CHAR_STATUS_DEAD);
    bool self = target == (const CharCliChar*)object;
    bool player = CharCliIsPlayerClass(target->Class());
    uint32_t flags = CharCliClassFlags(target->Class());
    switch (targetType) {
        case 0: return alive && self;
        case 1: return alive;
        case 2: return alive && !self;
        case 3: return !hostile && alive;
        case 4: return !hostile && alive && !self;
        case 5:
        case 16: return hostile && alive;
        case 6: return !alive && !self && CharCliIsPartyMember(target);
        case 7: return CharCliIsOwnPet(targetAgent, controlled) && alive;
        case 8:
        case 10: return 0;
        case 9: return alive && (flags & CHAR_NPC_FLAG_200);
        // Only dead targets are asked about; a living one is no valid target.
        case 11: return !alive && !(target->Status() & CHAR_STATUS_4) && (flags & CHAR_NPC_FLAG_8);
        case 12: return alive && player;
        case 13: return alive && player && !self;
        case 14: return !hostile && alive && (flags & CHAR_NPC_FLAG_100);
        case 15: return !hostile && !alive && !self;
        case 18: return !hostile && alive && (flags & CHAR_NPC_FLAG_4000);
        case 19: return alive && (flags & CHAR_NPC_FLAG_4000);
        default: FATAL_SWITCH(targetType);
    }
    return 0;
}
