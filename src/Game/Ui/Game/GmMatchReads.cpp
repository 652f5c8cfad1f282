// The match introduction's reads of the mission client.
#include <algorithm>

#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/GmMatch.h"

namespace {

// Answers the match introduction from the mission client, mostly by passing single calls on;
// nothing is kept between calls, so each answer is the client's current one.
constexpr uint32_t KIND_TEAMS = 3, KIND_GUILDS = 12, KIND_RATED = 16;
constexpr uint32_t MAX_PARTIES = 64;

}  // namespace

namespace IGmMatch {

bool ReadIsMatch() {
    // The kind counts only on a game map; elsewhere the answer is no whatever the kind.
    if (MissionCliGetMap() != MISSION_MAP_GAME) return false;
    const uint32_t kind = MissionCliGetMissionKind();
    return kind == KIND_TEAMS || kind == KIND_GUILDS || kind == KIND_RATED;
}

// The client lists a team once per party: each team once, in the order first listed.
std::vector<uint32_t> ReadTeamKeys() {
    uint32_t keys[MAX_PARTIES];
    // The reported count is capped at the buffer's size, so the loop can't read past it.
    const uint32_t count = std::min(MissionCliEnumTeamParties(keys, MAX_PARTIES), MAX_PARTIES);
    // 5, 5, 9, 5 becomes 5, 9. GmMatchOrder keeps this order for teams of equal rating.
    std::vector<uint32_t> teams;
    for (uint32_t i = 0; i < count; ++i)
        if (std::find(teams.begin(), teams.end(), keys[i]) == teams.end()) teams.push_back(keys[i]);
    return teams;
}

uint32_t ReadTeamParty(uint32_t teamKey) { return MissionCliFindTeamParty(teamKey, 0); }
const char16_t* ReadPartyName(uint32_t party) { return MissionCliGetPartyDisplayName(party); }
uint32_t ReadPartyRating(uint32_t party) { return MissionCliGetPartyRating(party); }
// The standing is the client's second rating of the party.
uint32_t ReadPartyStanding(uint32_t party) { return MissionCliGetPartyRating2(party); }
uint32_t ReadPartyTeamType(uint32_t party) { return MissionCliGetPartyValue(party); }
uint32_t ReadPartyTeamColor(uint32_t party) { return MissionCliGetPartyTeamColor(party); }
const uint32_t* ReadPartyCape(uint32_t party) { return MissionCliGetPartyGuildCape(party); }
uint32_t ReadMissionKind() { return MissionCliGetMissionKind(); }

}  // namespace IGmMatch
