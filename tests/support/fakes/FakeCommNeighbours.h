// Fakes of the comm client's neighbours outside the social fakes (FakeSocialNeighbours.h): the
// character client's coded player names (text 8 with the name) from a table the test fills, and the network client's
// forwarding, logged as "Forward(text)" and answering `forwardError`.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct FakeCommKnobs {
    std::map<uint32_t, std::u16string> playerNames;  // CharCliPlayerGetName; null when absent
    int32_t forwardError = 0;
};

extern FakeCommKnobs g_fakeComm;
