// The score windows' reads of the mission client.
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/Score/ScoreInternal.h"

namespace IScore {

uint32_t ReadTimer(uint32_t boxId) { return MissionCliScoreGetTimer(boxId); }

}  // namespace IScore
