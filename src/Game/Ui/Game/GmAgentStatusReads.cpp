// The agent status control's read of the agent views' stats, apart from the control: the
// stat record's header and the character client's name one constant each.
#include "Game/AgentView/AgentView.h"
#include "Game/AgentView/AvCharData.h"
#include "Game/Ui/Game/GmAgentStatus.h"

GmAgentStatusStat GmAgentStatusReadStat(uint32_t agent, bool health) {
    AvCharStatInfo info = {};
    AvCharGetStat(agent, health ? AV_CHAR_STAT_HEALTH : AV_CHAR_STAT_ENERGY, &info);
    return {info.fraction, info.maximum, info.rateB, info.value, info.status};
}
