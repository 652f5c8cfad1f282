// Knobs for the score windows' reads of the mission client (FakeScoreReads.cpp, linked in
// place of the module's ScoreReads.cpp): the milliseconds each box's clock shows.
#pragma once

#include <cstdint>
#include <map>

struct FakeScoreKnobs {
    std::map<uint32_t, uint32_t> timerMs;  // by box id; 0 when unset
};
extern FakeScoreKnobs g_fakeScore;
