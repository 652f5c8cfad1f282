// What the party window reads besides the party client (which runs for real with
// FakePartyNeighbours.h under it): agents and their players, the local player, active heroes
// and names from tables the test fills; a hero dismissal goes to the call log as
// "CharCliHeroSendMessage1f(hero)".
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct FakePtNeighbourKnobs {
    std::map<uint32_t, uint32_t> agentPlayers;         // AvCharGetPlayerId; 0 when absent
    std::set<uint32_t> henchmen;                       // AvCharIsHenchman
    std::set<uint32_t> ownAgents;                      // CharCliFindAgentInfo, CharCliAgentInfoEnum (in order)
    std::map<uint32_t, uint32_t> displayFlags;         // CharCliGetAgentDisplay: the row's flags; none: null
    std::map<uint32_t, uint32_t> heroes;               // CharCliHeroFind: agent -> hero id
    std::map<uint32_t, std::u16string> names;          // CharCliPlayerGet(Plain)Name (player), CharCliAgentGetName (agent)
    std::map<uint32_t, std::u16string> partyNames;     // MissionCliGetPartyDisplayName
    std::map<uint32_t, uint32_t> ratings;              // MissionCliGetPartyRating
    uint32_t localPlayer = 0;                          // MissionCliGetPlayerId
    uint32_t map = 0;                                  // MissionCliGetMap
    uint32_t territory = 0;                            // NetGameClientGetTerritory
    uint32_t target = 0;                               // AvSelectGetTarget
    bool observer = false;                             // MissionCliIsObserver
    uint32_t teamColor = 0;                            // MissionCliGetPartyTeamColor, every party
    std::map<uint32_t, std::array<uint32_t, 7>> capes; // MissionCliGetPartyGuildCape; none: null
    std::vector<std::pair<uint32_t, uint32_t>> teams;  // {team key, party id (0: none)} in order
    uint32_t observerPosts = 0;                        // CharCliObserverGet calls
    uint32_t activeHeroes = 0;                         // CharCliHeroCount
    uint32_t heroLimit = 7;                            // CharCliHeroGetLimit
    uint32_t hardModeUnlocked = 0;                     // CharCliGetOwnByteValue
    uint32_t controlled = 0;                           // CharCliAgentGetControlled
    std::set<uint32_t> validAgents;                    // AvValidate
};

extern FakePtNeighbourKnobs g_fakePt;
