// The observer windows' reads of the mission client's observe table.
#include "Game/Ui/Game/Observe/ObInternal.h"

namespace IOb {

uint32_t ReadGameCount() { return MissionCliObserveGetGameCount(); }
const MissionCliObserveGameInfo* ReadGame(uint32_t index) { return MissionCliObserveGetGame(index); }
const MissionCliObserveGameInfo* FindGame(uint32_t gameKey) { return MissionCliObserveFindGame(gameKey); }
void RequestList() { MissionCliObserveRequestList(); }
void ObserveGame(uint32_t gameKey) { MissionCliObserveGame(gameKey); }

}  // namespace IOb
