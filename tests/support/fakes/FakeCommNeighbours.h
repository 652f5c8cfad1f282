// Fakes of the comm client's neighbours outside the social fakes (FakeSocialNeighbours.h): the
// character client's coded player names (text 8 with the name) from a table the test fills, and the network client's
// forwarding, logged as "Forward(text)" and answering `forwardError`; for the windows over the
// social clients, the mission client's own player and the network client's territory and
// authentication connection.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct FakeCommKnobs {
    std::map<uint32_t, std::u16string> playerNames;  // CharCliPlayerGetName; null when absent
    int32_t forwardError = 0;
    uint32_t playerId = 1;       // MissionCliGetPlayerId
    uint32_t territory = 0;      // NetGameClientGetTerritory
    bool authConnected = true;   // NetGameClientIsAuthConnected
};

extern FakeCommKnobs g_fakeComm;
