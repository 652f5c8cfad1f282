// What the score windows read of the mission client, in one place (ScoreReads.cpp), so their
// rules can be tried over values of a test's choosing. Interactive thread.
#pragma once

#include <cstdint>

namespace IScore {

// Milliseconds the box's clock shows (0 for a box without one, never below 0).
uint32_t ReadTimer(uint32_t boxId);

}  // namespace IScore
