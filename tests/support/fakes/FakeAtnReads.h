// Knobs for the tournament windows' reads of the mission client (FakeAtnReads.cpp, linked in
// place of the module's AtnReads.cpp): the tournament table in id order, each instance's
// parties, the registrations, the valid agents' names and the instance requests the windows made.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/Ui/Game/AutoTourn/AtnInternal.h"

struct FakeAtnParty {
    IAtn::Party party{};
    std::u16string name, tag;
};
struct FakeAtnKnobs {
    std::map<uint32_t, IAtn::Tourn> tourns;
    std::map<std::pair<uint32_t, uint32_t>, std::vector<FakeAtnParty>> parties;  // by {tournament, instance}
    std::map<uint32_t, uint32_t> registered;                                     // tournament -> instance
    std::vector<std::pair<uint32_t, uint32_t>> requests;
    std::map<uint32_t, std::u16string> agents;  // valid agents' names
};
extern FakeAtnKnobs g_fakeAtn;

void FakeAtnReset();
// A tournament of type 0 and period 2 named by text 5000 + id.
IAtn::Tourn& FakeAtnAddTourn(uint32_t id, uint32_t start = 0, uint32_t instances = 1);
// A party of an active pair or lone party: opponent -1 for none.
FakeAtnParty& FakeAtnAddParty(uint32_t tournId, uint32_t instance, const char16_t* name, int32_t opponent = -1,
                              uint32_t status = 1, bool active = true);
