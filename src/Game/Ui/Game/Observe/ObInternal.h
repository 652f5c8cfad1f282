// What the observer windows read of the mission client, in one place (ObReads.cpp), so the
// windows' rules can be tried over an observe table of a test's choosing. Interactive thread.
#pragma once

#include <cstdint>

#include "Game/Mission/Cli/MissionCli.h"

namespace IOb {

uint32_t ReadGameCount();
const MissionCliObserveGameInfo* ReadGame(uint32_t index);  // null past the end
const MissionCliObserveGameInfo* FindGame(uint32_t gameKey);  // null when not listed
// Asks the server for the list (at most once in 15 s; the list notification comes either way).
void RequestList();
// Asks to watch a listed game; the caller has checked that the list holds it.
void ObserveGame(uint32_t gameKey);

}  // namespace IOb
