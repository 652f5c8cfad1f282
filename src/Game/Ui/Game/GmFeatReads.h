// What the feat board reads of the client modules below it and the page requests it makes
// (GmFeatReads.cpp; the tests link their own knobs). Interactive thread only.
#pragma once

#include <cstdint>

struct MissionCliFeatEntry;

namespace IGmFeat {

// Asks the mission client for a board's page (answered with MISSION_NOTIFY_FEAT_BOARD).
void DoRequest(uint32_t board, uint32_t page);
// The page's entry at index, or null past its last.
const MissionCliFeatEntry* ReadEntry(uint32_t board, uint32_t page, uint32_t index);
// The current mission's name text; TEXTSTRS between missions.
uint32_t ReadMissionNameText();
// The agent's coded name, or null when the agent is gone.
const char16_t* ReadAgentName(uint32_t agent);

}  // namespace IGmFeat
