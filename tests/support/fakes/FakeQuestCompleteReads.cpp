/*
 * Answers the completion display's reads straight from one shared struct, so a changed field shows
 * at the next read.
 */
#include "support/fakes/FakeQuestCompleteReads.h"

#include "Game/Ui/Game/GmQuestComplete.h"

FakeQuestCompleteKnobs g_fakeQuestComplete;

namespace IGmQuestComplete {

uint32_t ReadMissionRegion() { return g_fakeQuestComplete.region; }
uint32_t ReadMissionNameText() { return g_fakeQuestComplete.missionNameText; }
bool ReadHardMode() { return g_fakeQuestComplete.hardMode; }
// Both arguments are ignored.
float ReadBarHeight(float, float) { return g_fakeQuestComplete.barHeight; }

}  // namespace IGmQuestComplete
