/*
 * Passes the feat board's page requests and entry reads straight through to the mission client,
 * and checks the mission id and the agent id before looking up their names.
 */
#include "Game/Ui/Game/GmFeatReads.h"

#include "Engine/Agent/AgApi.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Const/Const.h"
#include "Game/Mission/Cli/MissionCli.h"

namespace IGmFeat {

void DoRequest(uint32_t board, uint32_t page) { MissionCliFeatRequest(board, page); }

const MissionCliFeatEntry* ReadEntry(uint32_t board, uint32_t page, uint32_t index) {
    return MissionCliFeatGetEntry(board, page, index);
}

uint32_t ReadMissionNameText() {
    const uint32_t mission = MissionCliGetMissionId();
    // The range check comes first, so an id of MISSIONS or more never reaches the lookup.
    return mission < MISSIONS ? ConstMissionGetClientData(mission)->nameText : TEXTSTRS;
}

const char16_t* ReadAgentName(uint32_t agent) {
    return agent && AgentIsValid(agent) ? CharCliAgentGetName(agent) : nullptr;
}

}  // namespace IGmFeat
