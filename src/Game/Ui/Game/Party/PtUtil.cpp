/*
 * Holds the party window's shared rules: what the loaded mission permits, how large a party is,
 * who may be invited or removed, and how search types are ordered and named. The mission questions
 * go through one row lookup that yields null between loads, and each caller turns that null into
 * its own default. Hero selections travel as one packed key, which the removal functions split
 * again. PtCanRemoveSelection answers whether an action is open to the player; PtRemoveSelection
 * carries it out.
 */
#include "Game/Ui/Game/Party/PtUtil.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Const/Const.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Party/Cli/PartyCli.h"

namespace {

// Both halves must be below this, so 0xFFFF itself is refused although it would fit in 16 bits.
constexpr uint32_t PT_HERO_KEY_LIMIT = 0xFFFF;
constexpr uint32_t MISSION_FLAG_NO_PARTY_FORMING = 1u << 19;
constexpr uint32_t MISSION_FLAG_NO_ENTER_BUTTON = 1u << 24;
// Mission kinds whose outpost offers the enter button: 0, 1, 4-9, 11, 12 and 15.
constexpr uint32_t PT_ENTER_BUTTON_KINDS = 0x9BF3;
constexpr uint32_t TEXT_PARTY_RATING = 2655;

// The row of the loaded mission; null between loads, when no rule applies.
const ConstMissionClientData* MissionRow() {
    const uint32_t mission = MissionCliGetMissionId();
    // An id outside the table means no mission is loaded; checking it first keeps it out of the
    // lookup.
    return mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

uint32_t MissionFlags() {
    const ConstMissionClientData* row = MissionRow();
    return row ? row->flags : 0;
}

// The display order of the search types, closed by the end marker.
constexpr uint32_t PT_SEARCH_ORDER[] = {1, 2, 0, 4, 3, PT_SEARCH_TYPES};
constexpr uint32_t PT_SEARCH_TEXTS[PT_SEARCH_TYPES] = {57782, 57784, 57785, 57786, 57833};

}  // namespace

uint32_t PtMakeHeroKey(uint32_t playerId, uint32_t heroAgentId) {
    ASSERT_TEXT(playerId < PT_HERO_KEY_LIMIT, "playerId < 0xFFFF");
    ASSERT_TEXT(heroAgentId < PT_HERO_KEY_LIMIT, "heroAgentId < 0xFFFF");
    // Player in the high half, agent in the low: player 5 and agent 300 give 0x0005012C.
    return (playerId << 16) | heroAgentId;
}

void PtSplitHeroKey(uint32_t key, uint32_t* playerId, uint32_t* heroAgentId) {
    *playerId = key >> 16;
    *heroAgentId = key & 0xFFFF;
}

// Between loads the flags read as 0, so forming a party counts as allowed then.
bool PtIsPartyFormingAllowed() { return !(MissionFlags() & MISSION_FLAG_NO_PARTY_FORMING); }

bool PtIsEnterButtonMission() {
    const ConstMissionClientData* row = MissionRow();
    // A 32-bit mask must not be shifted by 32 or more, so larger kinds are refused before the
    // test.
    if (!row || row->kind >= 32) return false;
    // Bit number kind of the mask decides: kind 4 shifts 0x9BF3 to 0x9BF, whose low bit is 1,
    // while kind 2 gives 0x26FC with low bit 0. The mission's own flag can still take the button
    // away.
    return (PT_ENTER_BUTTON_KINDS >> row->kind & 1) && !(row->flags & MISSION_FLAG_NO_ENTER_BUTTON);
}

// Both the mission kind and the current map must match, so the mission's other maps do not count.
bool PtIsReadyOutpost() {
    const ConstMissionClientData* row = MissionRow();
    return row && (row->kind == 4 || row->kind == 15) && MissionCliGetMap() == MISSION_MAP_OUTPOST;
}

bool PtIsTerritory2() { return NetGameClientGetTerritory() == 2; }

// Gives 0 between loads, like the two limits below; a caller then finds any party with members
// over the limit.
uint32_t PtGetMaxPartySize() {
    const ConstMissionClientData* row = MissionRow();
    return row ? row->counts[1] : 0;
}

uint32_t PtGetMaxPlayerCount() {
    const ConstMissionClientData* row = MissionRow();
    return row ? row->counts[3] : 0;
}

uint32_t PtGetSmallPartyLimit() {
    const ConstMissionClientData* row = MissionRow();
    return row ? row->counts[0] : 0;
}

// The extra members are the count the party client keeps from 0x10000132 for the party.
uint32_t PtGetPartySizeNoHenchmen(uint32_t partyId) {
    return PartyCliGetPlayerCount(partyId) + PartyCliGetHeroCount(partyId) + PartyCliGetPartyStatus(partyId);
}

uint32_t PtGetPartySize(uint32_t partyId) {
    return PtGetPartySizeNoHenchmen(partyId) + PartyCliGetHenchmanCount(partyId);
}

const char16_t* PtGetLeaderName(uint32_t partyId) {
    // The player in row 0 is taken as the leader. A party without players is logged and gets an
    // empty name instead of null.
    const PartyCliPlayer* leader = PartyCliGetPlayer(partyId, 0);
    if (!leader) {
        LogMsgA(LOG_ERROR, "PtGetLeaderName: party %u has no player", partyId);
        return u"";
    }
    return CharCliPlayerGetName(leader->playerId);
}

const char16_t* PtGetPartyTitle(uint32_t partyId) {
    const char16_t* name = MissionCliGetPartyDisplayName(partyId);
    // Null becomes an empty string so that name[0] can be read below.
    if (!name) name = u"";
    const uint32_t rating = MissionCliGetPartyRating(partyId);
    // An unrated party returns the display name as it is, without the rating text around it.
    if (!rating) return name;
    // The display name is coded text: it nests as such, never as literal characters.
    if (!name[0]) return TextCodeFormat(TEXT_PARTY_RATING, TEXT_PARAM_NUM1, rating, TEXT_PARAM_STR1, u"", TEXT_PARAM_END);
    return TextCodeFormat(TEXT_PARTY_RATING, TEXT_PARAM_NUM1, rating, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
}

// *playerId is written even when the answer is false, and is 0 for an agent that is no player. A
// player qualifies when neither in the own party nor already invited; any other agent must be a
// henchman not yet in the party.
bool PtCanInviteAgent(uint32_t agentId, uint32_t* playerId) {
    const uint32_t player = AvCharGetPlayerId(agentId);
    if (playerId) *playerId = player;
    uint32_t index = 0;
    if (player) return !PartyCliFindPlayer(0, player, &index) && !PartyCliIsPlayerInvited(player);
    return AvCharIsHenchman(agentId) && !PartyCliFindHenchman(0, agentId, &index);
}

// A hero can be removed by its owner alone, leader or not. Players need the leader, who cannot
// pick themselves; the remaining member types need just the leader.
bool PtCanRemoveSelection(const PtSelection& selection) {
    if (!selection.valid) return false;
    switch (selection.memberType) {
        case MEMBER_TYPE_HERO: {
            uint32_t owner = 0, agent = 0;
            PtSplitHeroKey(selection.id, &owner, &agent);
            return owner == MissionCliGetPlayerId();
        }
        case MEMBER_TYPE_PLAYER: return PartyCliIsLeader() && selection.id != MissionCliGetPlayerId();
        default: return PartyCliIsLeader();
    }
}

// True means a request was sent, not that the member is gone. The meaning of selection.id depends
// on the member type: agent, packed hero key, party or player. Leadership is not tested here, so
// ask PtCanRemoveSelection first.
bool PtRemoveSelection(const PtSelection& selection) {
    if (!selection.valid) return false;
    switch (selection.memberType) {
        case MEMBER_TYPE_HENCHMAN:
            ASSERT_TEXT(selection.id, "selection.agentId");
            PartyCliKickAgent(selection.id);
            return true;
        case MEMBER_TYPE_HERO: {
            uint32_t playerId = 0, heroAgentId = 0;
            PtSplitHeroKey(selection.id, &playerId, &heroAgentId);
            ASSERT(playerId);
            ASSERT(heroAgentId);
            ASSERT(playerId == MissionCliGetPlayerId());
            // The roster may still show a hero the character client has let go of.
            const CharCliHeroActive* charHero = CharCliHeroFind(heroAgentId);
            if (!charHero) {
                LogMsgA(LOG_ERROR, "PtRemoveSelection: no hero for agent %u", heroAgentId);
                return false;
            }
            // The request wants the hero id, which is why the agent from the key was first looked
            // up among the active heroes.
            CharCliHeroSendMessage1f(charHero->hero);
            return true;
        }
        case MEMBER_TYPE_INVITE_OUT:
            ASSERT_TEXT(selection.id, "selection.partyId");
            PartyCliCancelInvite(selection.id);
            return true;
        case MEMBER_TYPE_PLAYER:
            ASSERT_TEXT(selection.id, "selection.playerId");
            PartyCliKickPlayer(selection.id);
            return true;
        default: return false;
    }
}

// The range has both ends included. The player flag notification 0x10000129, which the status
// button follows, is not among these codes.
bool PtIsRosterNotification(uint32_t code) {
    return (code >= 0x1000011B && code <= 0x1000011F) || code == 0x10000123 || code == 0x10000128 || code == 0x10000132;
}

// Order 2 gives type 0. Past the end it returns PT_SEARCH_TYPES, so a loop counting up from 0 can
// stop on that value.
uint32_t PtSearchTypeByOrder(uint32_t order) {
    return order < PT_SEARCH_TYPES ? PT_SEARCH_ORDER[order] : PT_SEARCH_TYPES;
}

// Inverse of PtSearchTypeByOrder: type 4 gives 3. The marker ends the search before it is
// compared, so PT_SEARCH_TYPES itself gives -1 like any unknown type.
int32_t PtSearchTypeGetOrder(uint32_t type) {
    for (int32_t i = 0; PT_SEARCH_ORDER[i] != PT_SEARCH_TYPES; ++i)
        if (PT_SEARCH_ORDER[i] == type) return i;
    return -1;
}

// An unknown type yields TEXTSTRS instead of reading past the table.
uint32_t PtSearchTypeGetText(uint32_t type) { return type < PT_SEARCH_TYPES ? PT_SEARCH_TEXTS[type] : TEXTSTRS; }
