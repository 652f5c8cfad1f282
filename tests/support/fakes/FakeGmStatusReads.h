// Knobs for the mission status panel's reads of the clients (FakeGmStatusReads.cpp, linked in
// place of the module's GmMissionStatusReads.cpp): the party's state, the leader's name, the
// instance clock and how often the panel asked for ready.
#pragma once

#include <cstdint>
#include <string>

struct FakeGmStatusKnobs {
    bool leader = false;
    bool ready = false;
    bool canStart = false;
    bool hasLeader = true;
    std::u16string leaderName = u"Thorn";  // empty: unknown
    uint32_t instanceMs = 0;
    uint32_t readyRequests = 0;
};
extern FakeGmStatusKnobs g_fakeGmStatus;
