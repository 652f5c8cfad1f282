// Fakes of what the party client drives besides the agent views (FakeAgentView.h): UI
// broadcasts go to the call log as "Note(code,w0,w1,...)" with the payload's first words
// (FakePartyNoteWords(code) says how many; a row pointer is shown as "row"), and the
// character client's player agents come from a table the test fills.
#pragma once

#include <cstdint>
#include <map>

struct FakePartyNeighbourKnobs {
    std::map<uint32_t, uint32_t> playerAgents;  // CharCliPlayerGetAgentId; 0 when absent
};

extern FakePartyNeighbourKnobs g_fakePartyNeighbours;
