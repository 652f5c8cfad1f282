// What the game view's key commands drive below the UI, for the UI tests that build the view:
// the carried bundle and the name display of the agent views as knobs (the selected targets
// are FakeGmSkNeighbours.h's, linked beside this file); the
// actions sent to the server, the target cycles, chat commands, and the debug switches of the
// map, the models and the agent views logged ("CharCliDropBundle", "CancelAction",
// "ReportStop", "AvCycleNext(0x2008)", "AvSelectSetManual(7)", "Send(/.write)" (FakeGmViewNeighbours.cpp),
// "MapTogglePathDebug(60FF0000)", "MapToggleTerrainDebug", "MapVisToggleVisData",
// "ModelToggleDebug", "AgentToggleDebug", ...). The party, the heroes and pets, the players'
// chat names and the prop under the pointer are knobs.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Game/Party/Cli/PartyCli.h"

struct FakeGmKeysKnobs {
    uint32_t bundle = 0;             // CharCliAgentGetBundle of every agent
    uint32_t nameMask = 0;           // what AvSetLabelFilterB was last given
    uint32_t locations = 0;          // MapGetMissionStartCount
    bool developer = false;          // MissionCliIsDeveloper
    int32_t forceAnimate = 0;        // ModelForceAnimate's count: pushes less pops
    uint32_t matching = 0;           // the one agent AvMatchesFilter accepts (any filter)
    // The own party (id 1): its members in slot order; which agent members are heroes and
    // which henchmen (others are team agents). Players come first, as the party client
    // keeps them.
    std::vector<PartyCliMember> party;
    std::set<uint32_t> heroMembers, henchmen;
    std::vector<PartyCliHero> heroes;              // PartyCliGetHero: the rows of heroMembers, in order
    bool inParty = true;                           // PartyCliGetOwnPartyId: 1, or 0 when false
    bool leader = false;                           // PartyCliIsLeader
    bool ready = false;                            // PartyCliIsReady
    std::map<uint32_t, uint32_t> agentPlayers;     // AvCharGetPlayerId: agent -> player
    std::map<uint32_t, std::u16string> chatNames;  // CharCliPlayerGetPlainNameForChat
    const char16_t* lastPartner = nullptr;         // ChatEditGetLastWhisperPartner
    std::map<uint32_t, uint32_t> heroAgents;       // CharCliHeroGet: hero id -> its agent
    std::map<uint32_t, uint32_t> pets;             // pet agent -> owner agent (CharCliFindAgentInfo)
    int32_t prop = -1;                             // MapPickProp's index (-1: nothing met)
    const char16_t* propName = u"Prop.mdl";        // MapGetPropName, any index
};

extern FakeGmKeysKnobs g_fakeGmKeys;
