// Knobs for the observer windows' reads of the mission client (FakeObReads.cpp, linked in
// place of the module's ObReads.cpp): the observe table in its order, and the list and
// observe requests the windows made.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "Game/Mission/Cli/MissionCli.h"

struct FakeObGame {
    MissionCliObserveGameInfo info{};
    std::u16string names[2];
};
struct FakeObKnobs {
    std::list<FakeObGame> games;  // addresses stay while games come and go
    uint32_t listRequests = 0;
    std::vector<uint32_t> observed;  // the keys asked for, in order
};
extern FakeObKnobs g_fakeOb;

void FakeObReset();
// Adds a match: game type, event, mission, minutes and up to two team names (null: absent).
FakeObGame& FakeObAddGame(uint32_t key, uint32_t gameType, uint32_t eventId, uint32_t mission = 0,
                          uint32_t minutes = 0, const char16_t* team1 = u"Red", const char16_t* team2 = u"Blue");
void FakeObRemoveGame(uint32_t key);
