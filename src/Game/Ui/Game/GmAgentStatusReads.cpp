// What the agent status control and the target frame read from the clients below the
// interface, apart from the windows so that tests put knobs in their place.
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvCharData.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Ui/Game/GmAgentStatus.h"

GmAgentStatusStat GmAgentStatusReadStat(uint32_t agent, bool health) {
    AvCharStatInfo info = {};
    AvCharGetStat(agent, health ? AV_CHAR_STAT_HEALTH : AV_CHAR_STAT_ENERGY, &info);
    return {info.fraction, info.maximum, info.rateB, info.value, info.status};
}

uint32_t GmAgentStatusReadTeamColor(uint32_t agent) { return AvCharGetTeamColor(agent); }

uint32_t GmAgentStatusReadNameColor(uint32_t agent) {
    uint32_t colour = 0;
    AvCharGetNameColor(agent, &colour);
    return colour;
}

bool GmAgentStatusReadPartyIndex(uint32_t player, uint32_t* index) {
    return PartyCliFindPlayer(PartyCliGetOwnPartyId(), player, index);
}
