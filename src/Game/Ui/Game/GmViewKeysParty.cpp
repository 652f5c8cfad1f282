#include <cstdint>

#include "Base/Rtl/Log.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmViewInternal.h"

// The view's party keys: a party member's slot selected or cycled through, the hero and pet
// commanders opened and closed, and the heroes' skills used by the player's keys. A key whose
// party member, hero or pet is not there does nothing.

namespace {

enum : uint32_t {
    PARTY_KEY_SLOT_1 = 150,  // slots 0-7
    PARTY_KEY_SLOT_8 = 157,
    PARTY_KEY_FIRST_PLAYER = 159,
    PARTY_KEY_SLOT_9 = 198,  // slots 8-11
    PARTY_KEY_SLOT_12 = 201,
    PARTY_KEY_CYCLE_NEXT = 202,
    PARTY_KEY_CYCLE_PREVIOUS = 203,
    PARTY_KEY_HERO_PANEL_1 = 220,  // commander slots 0-2
    PARTY_KEY_HERO_PANEL_3 = 222,
    PARTY_KEY_PET_PANEL_OWN = 223,
    PARTY_KEY_PET_PANEL_1 = 224,  // the pets of commander slots 0-2
    PARTY_KEY_PET_PANEL_3 = 226,
    PARTY_KEY_HERO_SKILLS_1 = 229,  // heroes 1-3, eight keys each
    PARTY_KEY_HERO_SKILLS_3_END = 252,
    PARTY_KEY_PET_PANEL_4 = 254,  // the pets of commander slots 3-6
    PARTY_KEY_PET_PANEL_7 = 257,
    PARTY_KEY_HERO_SKILLS_4 = 262,  // heroes 4-7
    PARTY_KEY_HERO_SKILLS_7_END = 293,
    PARTY_KEY_HERO_PANEL_4 = 294,  // commander slots 3-6
    PARTY_KEY_HERO_PANEL_7 = 297,
};

enum : uint32_t {
    UI_MSG_GAME_SELECT = 0x100000b3,  // {select flags, agent}
    UI_MSG_HERO_COMMANDER_TOGGLE = 0x1000019e,  // value: hero id
    UI_MSG_PET_COMMANDER_TOGGLE = 0x100001b5,   // value: agent
};
constexpr uint32_t SELECT_FLAG_NO_INTERACT = 0x4;
constexpr uint32_t KEY_MOD_REVERSE_PARTY = EVENT_MOD_SHIFT;  // as the view's other cycles
constexpr uint32_t HERO_SKILL_SLOTS = 8;
constexpr uint32_t HERO_NONE = 38;  // the commander slot of a hero that is no hero of the pool
constexpr uint32_t PLAYER_IDS = 0x10000;  // the character client's player table

uint32_t OwnParty() { return PartyCliGetOwnPartyId(); }

// The agent a party member stands for: its own for a hero, henchman or team agent, the
// player's for a player; 0 when there is none.
uint32_t MemberAgent(const PartyCliMember& member) {
    if (member.isAgent) return member.id;
    if (!member.id || member.id >= PLAYER_IDS) {
        LogMsg(LOG_ERROR, u"GmView: party slot %u names player %u, past the table; ignored", member.position,
               member.id);
        return 0;
    }
    return CharCliPlayerGetAgentId(member.id);
}

void BroadcastSelect(uint32_t agent) {
    uint32_t select[2] = {SELECT_FLAG_NO_INTERACT, agent};
    FrameBroadcastMsg(UI_MSG_GAME_SELECT, select, nullptr);
}

// A player's slot selects the player's agent; a hero's or henchman's selects that agent
// (by the agent's own id: the player selection would read it as a player id); other members
// (team agents) are not selected by slot.
void SelectSlot(uint32_t slot) {
    const uint32_t party = OwnParty();
    const PartyCliMember* member = PartyCliGetMember(party, slot);
    if (!member) return;
    if (member->isAgent) {
        uint32_t ignored;
        if (!PartyCliFindHeroOwner(party, member->id, &ignored) && !PartyCliFindHenchman(party, member->id, &ignored))
            return;
    }
    if (uint32_t agent = MemberAgent(*member)) BroadcastSelect(agent);
}

void SelectFirstPlayer() {
    const PartyCliPlayer* first = PartyCliGetPlayer(OwnParty(), 0);
    if (!first || !first->playerId || first->playerId >= PLAYER_IDS) return;
    BroadcastSelect(CharCliPlayerGetAgentId(first->playerId));
}

bool ControlledIsDead(uint32_t controlled) {
    const CharCliVital* vital = controlled ? CharCliVitalGet(controlled) : nullptr;
    return vital && (vital->status & CHAR_STATUS_DEAD);
}

// The slot of the agent among the party's members, or `count` when it is no member.
uint32_t SlotOfAgent(uint32_t party, uint32_t agent, uint32_t count) {
    if (!agent) return count;
    const PartyCliMember* member = PartyCliFindAgentMember(party, agent);
    if (!member) {
        if (uint32_t player = AvCharGetPlayerId(agent)) member = PartyCliFindPlayerMember(party, player);
    }
    return member && member->position < count ? member->position : count;
}

// Steps from the current target's slot (the focus agent's while the player is dead or has no
// character) round the party, skipping members whose agent is not there unless the player
// is dead, until a member is found or the step comes back to where it started.
void CycleParty(bool forward) {
    const uint32_t party = OwnParty();
    const uint32_t count = PartyCliGetPlayerCount(party) + PartyCliGetHenchmanCount(party) +
                           PartyCliGetHeroCount(party) + PartyCliGetTeamAgentCount(party);
    if (!count) return;
    const uint32_t controlled = CharCliAgentGetControlled();
    const bool dead = ControlledIsDead(controlled);
    const uint32_t from = (dead || !controlled) ? AvGetFocusAgent() : AvSelectGetTarget();
    uint32_t start = SlotOfAgent(party, from, count);
    // Without a slot to start from, the first step lands on the first (or last) member.
    if (start == count) start = forward ? count - 1 : 0;
    uint32_t slot = start;
    do {
        slot = forward ? (slot + 1) % count : (slot + count - 1) % count;
        const PartyCliMember* member = PartyCliGetMember(party, slot);
        if (!member) continue;
        const uint32_t agent = MemberAgent(*member);
        if (dead || (agent && AvValidate(agent))) {
            SelectSlot(slot);
            return;
        }
    } while (slot != start);
}

// The hero in a commander slot, 0 for a free slot.
uint32_t CommanderHero(uint32_t slot) { return slot < GM_CONTEXT_COMMANDER_SLOTS ? GmContextGet()->heroIds[slot] : 0; }

uint32_t HeroAgent(uint32_t hero) {
    if (!hero || hero == HERO_NONE) return 0;
    const CharCliHeroData* data = CharCliHeroGet(hero);
    return data ? data->agent : 0;
}

// The first pet the owner has, 0 when none.
uint32_t PetOf(uint32_t owner) {
    if (!owner) return 0;
    uint32_t cursor = 0;
    for (uint32_t agent; (agent = CharCliAgentInfoEnum(&cursor)) != 0;) {
        CharCliPetInfo info;
        if (CharCliFindAgentInfo(agent, &info) && info.ownerValue == owner) return agent;
    }
    return 0;
}

void ToggleHeroCommander(uint32_t slot) {
    if (uint32_t hero = CommanderHero(slot))
        FrameBroadcastMsg(UI_MSG_HERO_COMMANDER_TOGGLE, (void*)(uintptr_t)hero, nullptr);
}

void TogglePetCommander(uint32_t owner) {
    if (uint32_t pet = PetOf(owner)) FrameBroadcastMsg(UI_MSG_PET_COMMANDER_TOGGLE, (void*)(uintptr_t)pet, nullptr);
}

// Hero `hero` (its commander slot) uses or cancels the skill in slot `slot` of its bar: while
// the player holds actions back the plain slot use goes; in an explorable map a skill the
// hero is activating is cancelled, any other used on the selected target.
void HeroSkill(uint32_t hero, uint32_t slot) {
    const uint32_t agent = HeroAgent(CommanderHero(hero));
    if (!agent) return;
    uint32_t skill = 0, copy = 0;
    CharCliSkillBarGetSlot(agent, slot, &skill, &copy);
    if (!skill) return;
    if (IGmView::Get().flags & GM_VIEW_FLAG_ACTIONS_SUPPRESSED) {
        CharCliSendUseSkillBarSlot(agent, slot);
        return;
    }
    if (MissionCliGetMap() != MISSION_MAP_GAME) return;
    if (CharCliSkillBarCheck(agent, slot)) CharCliHeroCancelSkill(agent, slot);
    else CharCliHeroUseSkill(agent, slot, AvSelectGetTarget());
}

}  // namespace

bool IGmView::PartyKey(uint32_t key, uint32_t modifiers) {
    if (key >= PARTY_KEY_SLOT_1 && key <= PARTY_KEY_SLOT_8) SelectSlot(key - PARTY_KEY_SLOT_1);
    else if (key >= PARTY_KEY_SLOT_9 && key <= PARTY_KEY_SLOT_12) SelectSlot(key - PARTY_KEY_SLOT_9 + 8);
    else if (key == PARTY_KEY_FIRST_PLAYER) SelectFirstPlayer();
    else if (key == PARTY_KEY_CYCLE_NEXT || key == PARTY_KEY_CYCLE_PREVIOUS)
        CycleParty((key == PARTY_KEY_CYCLE_NEXT) != ((modifiers & KEY_MOD_REVERSE_PARTY) != 0));
    else if (key >= PARTY_KEY_HERO_PANEL_1 && key <= PARTY_KEY_HERO_PANEL_3) ToggleHeroCommander(key - PARTY_KEY_HERO_PANEL_1);
    else if (key >= PARTY_KEY_HERO_PANEL_4 && key <= PARTY_KEY_HERO_PANEL_7)
        ToggleHeroCommander(key - PARTY_KEY_HERO_PANEL_4 + 3);
    else if (key == PARTY_KEY_PET_PANEL_OWN) TogglePetCommander(CharCliAgentGetControlled());
    else if (key >= PARTY_KEY_PET_PANEL_1 && key <= PARTY_KEY_PET_PANEL_3)
        TogglePetCommander(HeroAgent(CommanderHero(key - PARTY_KEY_PET_PANEL_1)));
    else if (key >= PARTY_KEY_PET_PANEL_4 && key <= PARTY_KEY_PET_PANEL_7)
        TogglePetCommander(HeroAgent(CommanderHero(key - PARTY_KEY_PET_PANEL_4 + 3)));
    else if (key >= PARTY_KEY_HERO_SKILLS_1 && key <= PARTY_KEY_HERO_SKILLS_3_END)
        HeroSkill((key - PARTY_KEY_HERO_SKILLS_1) / HERO_SKILL_SLOTS, (key - PARTY_KEY_HERO_SKILLS_1) % HERO_SKILL_SLOTS);
    else if (key >= PARTY_KEY_HERO_SKILLS_4 && key <= PARTY_KEY_HERO_SKILLS_7_END)
        HeroSkill(3 + (key - PARTY_KEY_HERO_SKILLS_4) / HERO_SKILL_SLOTS, (key - PARTY_KEY_HERO_SKILLS_4) % HERO_SKILL_SLOTS);
    else return false;
    return true;
}
