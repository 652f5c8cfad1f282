// The character module's answers to the manager's congestion check, until its action queue
// and global view exist: nothing is ever queued, so nothing is congested.
#include "Game/AgentView/AvChar.h"

bool AvCharSequenceCongested() { return false; }
AvChar* AvCharGlobalView() { return nullptr; }
