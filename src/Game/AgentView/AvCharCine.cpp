#include "Game/AgentView/AgentView.h"

#include "Game/AgentView/AvChar.h"

// What cinematics ask of character views: fades, scripted animations and sequences, weapons
// and lip sync. Views fade and move their lips; they do not play scripted animations yet, so
// those calls find nothing to change.

void AvCharFade(uint32_t agent, float alpha, uint32_t durationMs) {
    if (AvChar* view = AvCharFind(agent)) view->SetAlpha(alpha, durationMs);
}
void AvCharResetWeapons(uint32_t, uint32_t) {}
void AvCharPlayAnimation(uint32_t, uint32_t, uint32_t, uint32_t) {}
void AvCharStopAnimation(uint32_t) {}
void AvCharPlaySequence(uint32_t, uint32_t, uint32_t) {}
void AvCharStopSequence(uint32_t, uint32_t) {}
void AvCharSetSequenceWeight(uint32_t, uint32_t, float) {}
void AvCharSetLipSync(uint32_t agent, HSound sound) {
    if (AvChar* view = AvCharFind(agent)) view->SetLipSyncSound(sound);
}
void AvCharClearLipSync(uint32_t agent) {
    if (AvChar* view = AvCharFind(agent)) view->ClearLipSync();
}
