// The process-wide collections of sounds and the helpers the passes over them share.
// Game thread only.
#pragma once

#include <vector>

#include "Engine/Sound/SndPlayInternal.h"

namespace ISndPlay {

extern std::vector<CSoundImp*> s_queue;     // every sound with a claim to a voice
extern std::list<CSoundImp*> s_checkSnd;    // started one-shots, in completion-check order
extern std::vector<CSoundImp*> s_3dLoop;    // started looping 3-D sounds
extern std::vector<CSoundImp*> s_envList;   // sounds with envelopes
extern uint32_t s_streamingCount;

int SndImportance(uint32_t flags);  // 0..6
void SndQueueInsert(CSoundImp* sound);
void SndQueueRemove(CSoundImp* sound);
bool SndInRange(CSoundImp* sound);  // records the squared distance for the voice pass
int32_t SndEffectiveVolume(const SndPlayInfo& info, const SndCategory* category);
void SndPlayOnDevice(CSoundImp* sound);  // effective volume, then the device's Play
void SndMakeVirtual(CSoundImp* sound);
void SndDestroyScriptHosts();  // every host in the script timer queue

}  // namespace ISndPlay
