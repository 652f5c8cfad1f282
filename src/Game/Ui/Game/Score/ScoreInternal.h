// What the score windows read of the mission client, in one place (ScoreReads.cpp), so their
// rules can be tried over values of a test's choosing. Interactive thread.
#pragma once

#include <cstdint>

namespace IScore {

// Milliseconds the box's clock shows (0 for a box without one, never below 0).
uint32_t ReadTimer(uint32_t boxId);

}  // namespace IScore

#include <vector>

namespace IScore {

// The character client's score history: the series that have samples, in table order (false
// at the end), and one score column of a series, in sample order.
bool NextSeries(uint32_t* cursor, uint32_t* series);
void ReadSamples(uint32_t series, uint32_t scoreType, std::vector<uint32_t>* out);

}  // namespace IScore
