/*
 * Lets key commands run without the real clients: questions are answered from g_fakeGmKeys, and
 * most commands just add a line to the shared call log. The name filter and the forced animation
 * are kept as knobs instead, so a test reads the resulting value. The party functions ignore the
 * party id and work from one `party` list, with heroMembers and henchmen telling its agents apart.
 * Several lookups return pointers into the knobs, which hold only while the test leaves that entry
 * alone.
 */
#include "support/fakes/FakeGmViewKeys.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "Engine/Agent/AgDebug.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Comm/CommCli.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelDebug.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "support/CallLog.h"

FakeGmKeysKnobs g_fakeGmKeys;

namespace {

// Lower-case digits with a prefix and no padding, so 8200 becomes "0x2008".
std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// A target cycle finds nothing: the call is logged with its filter.
uint32_t Cycled(const char* name, uint32_t filter) {
    CallLogAdd(std::string(name) + "(" + Hex(filter) + ")");
    return 0;
}

}  // namespace

bool MissionCliIsDeveloper() { return g_fakeGmKeys.developer; }

uint32_t CharCliAgentGetBundle(uint32_t) { return g_fakeGmKeys.bundle; }
void CharCliDropBundle() { CallLogAdd("CharCliDropBundle"); }
void CharCliSendMessage28() { CallLogAdd("CancelAction"); }
uint32_t CharCliReportStop() {
    CallLogAdd("ReportStop");
    return 0;
}

uint32_t AvCycleNearestTarget(uint32_t filter) { return Cycled("AvCycleNearest", filter); }
uint32_t AvCycleNextTarget(uint32_t filter) { return Cycled("AvCycleNext", filter); }
uint32_t AvCyclePrevTarget(uint32_t filter) { return Cycled("AvCyclePrev", filter); }
uint32_t AvCycleRightTarget(uint32_t filter) { return Cycled("AvCycleRight", filter); }
uint32_t AvCycleLeftTarget(uint32_t filter) { return Cycled("AvCycleLeft", filter); }
void AvSetLabelFilterB(uint32_t mask) { g_fakeGmKeys.nameMask = mask; }
void AvLogSave(const char16_t* fileName) { CallLogAdd("AvLogSave(" + CallLogUtf8(fileName) + ")"); }


void MapCyclePropVisMode() { CallLogAdd("MapCyclePropVisMode"); }
void MapToggleTerrainDebug() { CallLogAdd("MapToggleTerrainDebug"); }
void MapToggleTerrainOverlay() { CallLogAdd("MapToggleTerrainOverlay"); }
void MapTogglePathDebug(uint32_t colour) {
    char text[40];
    // Padded to eight upper-case digits without a prefix, unlike Hex, so a colour of 0xFF00 is
    // logged as "0000FF00".
    snprintf(text, sizeof(text), "MapTogglePathDebug(%08X)", colour);
    CallLogAdd(text);
}
void MapVisToggleVisData() { CallLogAdd("MapVisToggleVisData"); }
void MapVisReset() { CallLogAdd("MapVisReset"); }
uint32_t MapGetMissionStartCount(uint32_t) { return g_fakeGmKeys.locations; }

void ModelForceFullDetail(int push) { CallLogAdd("ModelForceFullDetail(" + std::to_string(push) + ")"); }
int32_t ModelForceAnimate(int push) {
    // Any non-zero push counts up and zero counts down. Two pushes and one pop leave forceAnimate
    // at 1; the caller gets this call's step, not the total.
    const int32_t step = push ? 1 : -1;
    g_fakeGmKeys.forceAnimate += step;
    return step;
}
void ModelToggleDebug() { CallLogAdd("ModelToggleDebug"); }
void AgentToggleDebug() { CallLogAdd("AgentToggleDebug"); }
int MapPickProp(const MathVec3&, const MathVec3&, MathVec3*, int32_t* index) {
    *index = g_fakeGmKeys.prop;
    // Index 0 is a hit; only a negative knob means nothing was met, and the index is written in
    // both cases.
    return g_fakeGmKeys.prop >= 0;
}
const char16_t* MapGetPropName(uint32_t) { return g_fakeGmKeys.propName; }

// The first test matters because `matching` is 0 by default: without it, agent 0 would be
// accepted.
uint32_t AvMatchesFilter(uint32_t agent, uint32_t) { return agent && agent == g_fakeGmKeys.matching; }
uint32_t AvCharGetPlayerId(uint32_t agent) {
    auto at = g_fakeGmKeys.agentPlayers.find(agent);
    return at == g_fakeGmKeys.agentPlayers.end() ? 0 : at->second;
}
const char16_t* CharCliPlayerGetPlainNameForChat(uint32_t player) {
    auto at = g_fakeGmKeys.chatNames.find(player);
    // An unknown player gives null, while a player listed with an empty name gives an empty
    // string.
    return at == g_fakeGmKeys.chatNames.end() ? nullptr : at->second.c_str();
}
const char16_t* ChatEditGetLastWhisperPartner() { return g_fakeGmKeys.lastPartner; }

// CharCliHeroGet answers from heroAgents too: FakeGmViewNeighbours.cpp holds the one fake.
uint32_t CharCliAgentInfoEnum(uint32_t* cursor) {
    // The cursor counts the pets already handed out, and the map yields them by ascending agent
    // id. With pets 20 and 30, a cursor of 0 gives 20, then 1 gives 30, then 2 gives 0.
    auto at = g_fakeGmKeys.pets.begin();
    // The clamp stops at the end of the map, since advancing an iterator beyond it is undefined.
    std::advance(at, std::min<size_t>(*cursor, g_fakeGmKeys.pets.size()));
    if (at == g_fakeGmKeys.pets.end()) return 0;
    ++*cursor;
    return at->first;
}
// Fills `out` only when the agent is a listed pet; otherwise it is left untouched.
bool CharCliFindAgentInfo(uint32_t agent, CharCliPetInfo* out) {
    auto at = g_fakeGmKeys.pets.find(agent);
    if (at == g_fakeGmKeys.pets.end()) return false;
    *out = {agent, at->second, nullptr, 0, 0, 0, 0};
    return true;
}

// The own party is party 1.
uint32_t PartyCliGetOwnPartyId() { return g_fakeGmKeys.inParty ? 1 : 0; }
// The hero rows in the order of the party's hero members (PartyCliGetHeroCount counts those).
const PartyCliHero* PartyCliGetHero(uint32_t, uint32_t index) {
    // These rows are separate from heroMembers and `party`, so a test must keep them in step:
    // PartyCliGetHeroCount counts party members, not rows here.
    return index < g_fakeGmKeys.heroes.size() ? &g_fakeGmKeys.heroes[index] : nullptr;
}
bool PartyCliIsLeader() { return g_fakeGmKeys.leader; }
bool PartyCliIsReady() { return g_fakeGmKeys.ready; }
namespace {
uint32_t CountMembers(bool (*kind)(const PartyCliMember&)) {
    uint32_t n = 0;
    // The predicate's bool adds 0 or 1, so `n` is the number of members that match.
    for (const PartyCliMember& m : g_fakeGmKeys.party) n += kind(m);
    return n;
}
bool IsPlayer(const PartyCliMember& m) { return !m.isAgent; }
// Being in heroMembers is not enough to be counted: the agent must also have an entry in `party`.
bool IsHero(const PartyCliMember& m) { return m.isAgent && g_fakeGmKeys.heroMembers.count(m.id); }
bool IsHenchman(const PartyCliMember& m) { return m.isAgent && g_fakeGmKeys.henchmen.count(m.id); }
// Whatever agent is in neither set falls here, so a test that forgets to list a hero gets a team
// agent.
bool IsTeamAgent(const PartyCliMember& m) { return m.isAgent && !IsHero(m) && !IsHenchman(m); }
// The kind is compared along with the id because player and agent ids are separate numberings:
// player 3 and agent 3 can both be members.
const PartyCliMember* FindMember(bool isAgent, uint32_t id) {
    for (const PartyCliMember& m : g_fakeGmKeys.party)
        if (m.isAgent == isAgent && m.id == id) return &m;
    return nullptr;
}
}  // namespace
uint32_t PartyCliGetPlayerCount(uint32_t) { return CountMembers(IsPlayer); }
uint32_t PartyCliGetHenchmanCount(uint32_t) { return CountMembers(IsHenchman); }
uint32_t PartyCliGetHeroCount(uint32_t) { return CountMembers(IsHero); }
uint32_t PartyCliGetTeamAgentCount(uint32_t) { return CountMembers(IsTeamAgent); }
const PartyCliPlayer* PartyCliGetPlayer(uint32_t, uint32_t index) {
    static PartyCliPlayer s_player;
    // The index goes straight into the mixed member list, which works as a player index because
    // players come first. With two players followed by a hero, indexes 0 and 1 give players and 2
    // gives null.
    if (index >= g_fakeGmKeys.party.size() || g_fakeGmKeys.party[index].isAgent) return nullptr;
    // The static record is reused, so a second successful call changes what the first pointer
    // shows.
    s_player = {g_fakeGmKeys.party[index].id, 0, 0};
    return &s_player;
}
const PartyCliMember* PartyCliGetMember(uint32_t, uint32_t position) {
    return position < g_fakeGmKeys.party.size() ? &g_fakeGmKeys.party[position] : nullptr;
}
const PartyCliMember* PartyCliFindAgentMember(uint32_t, uint32_t agent) { return FindMember(true, agent); }
const PartyCliMember* PartyCliFindPlayerMember(uint32_t, uint32_t player) { return FindMember(false, player); }
bool PartyCliFindHeroOwner(uint32_t, uint32_t agent, uint32_t* owner) {
    *owner = 0;
    // Looks only at heroMembers, so a hero missing from `party` is still found; the owner is
    // reported as 0 either way.
    return g_fakeGmKeys.heroMembers.count(agent) != 0;
}
bool PartyCliFindHenchman(uint32_t, uint32_t agent, uint32_t* index) {
    *index = 0;
    return g_fakeGmKeys.henchmen.count(agent) != 0;
}
// The controlled agent (none in these tests) has no record.
const CharCliVital* CharCliVitalGet(uint32_t) { return nullptr; }
// The vote dialog's vote: logged "Vote(name,reason)".
void CharCliSendVote(const char16_t* name, uint32_t vote) {
    CallLogAdd("Vote(" + CallLogUtf8(name) + "," + std::to_string(vote) + ")");
}
