#include "Game/AgentView/AgentView.h"

// What cinematics ask of character views: fades, scripted animations and sequences, weapons
// and lip sync. The character view does not play animations or voices yet, so these find
// nothing to change.

void AvCharFade(uint32_t, float, uint32_t) {}
void AvCharResetWeapons(uint32_t, uint32_t) {}
void AvCharPlayAnimation(uint32_t, uint32_t, uint32_t, uint32_t) {}
void AvCharStopAnimation(uint32_t) {}
void AvCharPlaySequence(uint32_t, uint32_t, uint32_t) {}
void AvCharStopSequence(uint32_t, uint32_t) {}
void AvCharSetSequenceWeight(uint32_t, uint32_t, float) {}
void AvCharSetLipSync(uint32_t, HSound) {}
void AvCharClearLipSync(uint32_t) {}
