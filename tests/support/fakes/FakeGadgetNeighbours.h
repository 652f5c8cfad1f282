// Fakes of what the gadget client drives besides the agent views (FakeAgentView.h) and the
// agent engine (FakeAgentWorld.h): the map's prop setters, written to the call log as
// "MapSetPropAnimation(prop,key,mode)" and the like; UI broadcasts as "Note(code,value,text)";
// texture colour adjustments; and the mission client's map type and teams from knobs.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

struct FakeGadgetKnobs {
    bool mapCreated = true;           // MapIsCreated
    uint32_t missionMap = 1;          // MissionCliGetMap: a game map
    std::set<uint32_t> teams;         // MissionCliValidateTeam answers true for these
    std::map<uint32_t, uint32_t> teamParty;  // token -> its first party (MissionCliFindTeamParty n 0)
    std::map<uint32_t, uint32_t> partyColor; // MissionCliGetPartyTeamColor
    std::map<uint32_t, std::vector<uint32_t>> partyCape;  // MissionCliGetPartyGuildCape (7 words)
};
// CpsDrawCape is logged as "CpsDrawCape(resolution,teamColor,word0..word6)".

extern FakeGadgetKnobs g_fakeGadget;
