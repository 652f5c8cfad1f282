/*
 * Forwards each read to the character or mission client, the mission test by passing the current
 * mission's id to the sealed-deck table check.
 */
#include "Game/Ui/Game/GmCtlSkListReads.h"

#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstSealedDeck.h"
#include "Game/Mission/Cli/MissionCli.h"

namespace IGmCtlSkList {

uint32_t ReadPrimaryProfession(uint32_t agent) { return CharCliAgentGetPrimaryProfession(agent); }
uint32_t ReadSecondaryProfession(uint32_t agent) { return CharCliAgentGetSecondaryProfession(agent); }
bool ReadInSealedDeckMission() { return ConstSealedDeckIsMission(MissionCliGetMissionId()); }

}  // namespace IGmCtlSkList
