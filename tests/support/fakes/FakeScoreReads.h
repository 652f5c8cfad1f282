// Knobs for the score windows' reads of the mission client (FakeScoreReads.cpp, linked in
// place of the module's ScoreReads.cpp): the milliseconds each box's clock shows, and the
// score history's series with their samples of each score type.
#pragma once

#include <cstdint>
#include <array>
#include <map>
#include <vector>

struct FakeScoreKnobs {
    std::map<uint32_t, uint32_t> timerMs;                             // by box id; 0 when unset
    std::map<uint32_t, std::array<std::vector<uint32_t>, 3>> series;  // by series index
};
extern FakeScoreKnobs g_fakeScore;
