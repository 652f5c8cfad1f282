// The party window's reads besides the party client (FakePtNeighbours.h).
#include "support/fakes/FakePtNeighbours.h"

#include <algorithm>
#include <iterator>

#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvWindowCalls.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "support/CallLog.h"

// Read afresh on each call, so a test changes an answer by assigning a field, with no setup call
// in between.
FakePtNeighbourKnobs g_fakePt;

namespace {

// The pointer leads into the map's own string, so it holds only until the test changes or erases
// that entry. A missing id gives null and is not inserted.
const char16_t* Name(const std::map<uint32_t, std::u16string>& names, uint32_t id) {
    auto found = names.find(id);
    return found == names.end() ? nullptr : found->second.c_str();
}

// One record serves all hero lookups: a second CharCliHeroFind overwrites what the first returned,
// so callers must copy what they need.
CharCliHeroActive s_hero;

}  // namespace

uint32_t AvCharGetPlayerId(uint32_t agent) {
    auto found = g_fakePt.agentPlayers.find(agent);
    return found == g_fakePt.agentPlayers.end() ? 0 : found->second;
}
bool AvCharIsHenchman(uint32_t agent) { return g_fakePt.henchmen.count(agent) != 0; }
const CharCliHeroActive* CharCliHeroFind(uint32_t agent) {
    auto found = g_fakePt.heroes.find(agent);
    if (found == g_fakePt.heroes.end()) return nullptr;
    // Clears what the last lookup left, so only the hero id and the agent are set in the result.
    s_hero = {};
    s_hero.hero = found->second;
    s_hero.agent = agent;
    return &s_hero;
}
uint32_t CharCliHeroSendMessage1f(uint32_t hero) {
    CallLogAdd("CharCliHeroSendMessage1f(" + std::to_string(hero) + ")");
    return 0;
}
// Players and agents share one name table, so player 5 and agent 5 get the same name; tests that
// need both must use different ids.
const char16_t* CharCliPlayerGetName(uint32_t playerId) { return Name(g_fakePt.names, playerId); }
const char16_t* CharCliPlayerGetPlainName(uint32_t playerId) { return Name(g_fakePt.names, playerId); }
uint32_t CharCliGetOwnByteValue() { return g_fakePt.hardModeUnlocked; }
const char16_t* CharCliAgentGetName(uint32_t agent) { return Name(g_fakePt.names, agent); }
const char16_t* MissionCliGetPartyDisplayName(uint32_t partyId) { return Name(g_fakePt.partyNames, partyId); }
uint32_t MissionCliGetPartyRating(uint32_t partyId) {
    auto found = g_fakePt.ratings.find(partyId);
    return found == g_fakePt.ratings.end() ? 0 : found->second;
}
uint32_t MissionCliGetPlayerId() { return g_fakePt.localPlayer; }
uint32_t MissionCliGetMap() { return g_fakePt.map; }
uint32_t NetGameClientGetTerritory() { return g_fakePt.territory; }
uint32_t AvSelectGetTarget() { return g_fakePt.target; }
bool MissionCliIsObserver() { return g_fakePt.observer; }
uint32_t MissionCliGetPartyTeamColor(uint32_t) { return g_fakePt.teamColor; }
const uint32_t* MissionCliGetPartyGuildCape(uint32_t partyId) {
    auto found = g_fakePt.capes.find(partyId);
    return found == g_fakePt.capes.end() ? nullptr : found->second.data();
}
bool CharCliFindAgentInfo(uint32_t agent, CharCliPetInfo* out) {
    // For an agent that is not listed, out is left as it was; for a listed one it is reset to
    // empty values.
    if (!g_fakePt.ownAgents.count(agent)) return false;
    *out = {};
    return true;
}
uint32_t CharCliAgentInfoEnum(uint32_t* cursor) {
    auto at = g_fakePt.ownAgents.begin();
    // The cursor is a position in the ascending set. With agents 4 and 9, cursors 0, 1 and 2 give
    // 4, 9 and 0, and the last leaves the cursor alone. The clamp stops the iterator at the end
    // when the cursor is too large.
    std::advance(at, std::min<size_t>(*cursor, g_fakePt.ownAgents.size()));
    if (at == g_fakePt.ownAgents.end()) return 0;
    ++*cursor;
    return *at;
}
uint32_t CharCliAgentGetControlled() { return g_fakePt.controlled; }
uint32_t AvValidate(uint32_t agent) { return g_fakePt.validAgents.count(agent) ? 1 : 0; }
// Writes one key per row, so a team with two parties appears twice. Rows beyond capacity are
// dropped, and the count returned covers only those written.
uint32_t MissionCliEnumTeamParties(uint32_t* keys, uint32_t capacity) {
    uint32_t count = 0;
    for (const auto& team : g_fakePt.teams)
        if (count < capacity) keys[count++] = team.first;
    return count;
}
// n counts down only on rows of the asked team. With teams {1,10}, {2,12}, {1,11}, asking for team
// 1 and n 1 skips 10 and returns 11. Running out of rows gives 0, the same as a row with no party.
uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n) {
    for (const auto& team : g_fakePt.teams)
        if (team.first == teamToken && n-- == 0) return team.second;
    return 0;
}
// The comma operator counts the call and then returns 0.
uint32_t CharCliObserverGet() { return ++g_fakePt.observerPosts, 0; }
const uint32_t* CharCliGetAgentDisplay(uint32_t agent) {
    // Static storage, so the other words stay 0 and the pointer outlives the call, but the next
    // lookup that succeeds rewrites the flags in the same row.
    static uint32_t s_row[CHAR_NPC_DATA_WORDS];
    auto found = g_fakePt.displayFlags.find(agent);
    if (found == g_fakePt.displayFlags.end()) return nullptr;
    s_row[CHAR_NPC_FLAG_WORD] = found->second;
    return s_row;
}
uint32_t CharCliHeroCount() { return g_fakePt.activeHeroes; }
uint32_t CharCliHeroGetLimit() { return g_fakePt.heroLimit; }
