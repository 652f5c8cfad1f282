// What the gadget view asks of the gadget and mission clients, scripted for the agent views'
// tests: one gadget record for every kind, and team parties that are all unknown.
#pragma once

#include <cstdint>
#include <string>

#include "Game/AgentView/AvNeighbours.h"

struct FakeAvGadgetKnobs {
    std::u16string modelFile = u"gadget.mdl";
    GadgetCliRecord record = {nullptr, 0x6, 100};  // modelFile filled from the string above
    uint32_t party = 0;                            // what MissionCliFindTeamParty answers
    uint32_t tints = 0;                            // texture tints and capes drawn
};
extern FakeAvGadgetKnobs g_fakeAvGadget;

void FakeAvGadgetReset();
