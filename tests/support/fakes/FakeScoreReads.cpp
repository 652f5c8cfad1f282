/*
 * Answers the score windows' clock and history reads from the maps in g_fakeScore; series are
 * walked by a cursor, then looked up by index for their samples.
 */
#include "support/fakes/FakeScoreReads.h"

#include "Game/Ui/Game/Score/ScoreInternal.h"

FakeScoreKnobs g_fakeScore;

namespace IScore {

uint32_t ReadTimer(uint32_t boxId) {
    auto at = g_fakeScore.timerMs.find(boxId);
    return at != g_fakeScore.timerMs.end() ? at->second : 0;
}

bool NextSeries(uint32_t* cursor, uint32_t* series) {
    // The cursor is the lowest index still to visit. With series 2 and 5, cursor 0 gives 2 and
    // becomes 3, then gives 5 and becomes 6, then ends.
    const auto next = g_fakeScore.series.lower_bound(*cursor);
    if (next == g_fakeScore.series.end()) return false;
    *series = next->first;
    *cursor = next->first + 1;
    return true;
}

void ReadSamples(uint32_t series, uint32_t scoreType, std::vector<uint32_t>* out) {
    const auto at = g_fakeScore.series.find(series);
    if (at == g_fakeScore.series.end() || scoreType >= 3) out->clear();
    else *out = at->second[scoreType];
}

}  // namespace IScore
