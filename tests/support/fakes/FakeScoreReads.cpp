#include "support/fakes/FakeScoreReads.h"

#include "Game/Ui/Game/Score/ScoreInternal.h"

FakeScoreKnobs g_fakeScore;

namespace IScore {

uint32_t ReadTimer(uint32_t boxId) {
    auto at = g_fakeScore.timerMs.find(boxId);
    return at != g_fakeScore.timerMs.end() ? at->second : 0;
}

}  // namespace IScore
