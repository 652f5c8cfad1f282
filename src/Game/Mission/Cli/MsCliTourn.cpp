// Tournaments: the table the server replaces through batches, rounds, tickets and the notice
// of the next tournament.
#include "Game/Mission/Cli/MissionCli.h"

// Until the tournament messages fill a table there is none: no record, no ticket, no notice.
const MissionCliTourn* MissionCliTournGet(uint32_t) { return nullptr; }
uint32_t MissionCliTicketGetValue(uint32_t) { return 0; }
void MissionCliTournRefreshNotice() {}
