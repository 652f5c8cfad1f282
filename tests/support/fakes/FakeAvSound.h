// The sound system as the agent sounds and music see it, for the agent views' tests: every
// call is recorded as a line ("Play3d <file or #archive id> <flags> <x> <y> <z> <distance>", "Param <key>
// <value>", "Commit", "Value <key> <value>", "MusicMode <mode> <track>"), handles are real,
// the quality and music mode are knobs, the registered music callback is kept, and models
// answer sound keys from a table (any handle on a model made from a file as the one named).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/Model/Model.h"

struct FakeAvSoundKnobs {
    int quality = 2;
    int32_t musicMode = 0;
    void (*callback)(void*) = nullptr;
    std::map<std::pair<HModel, uint32_t>, std::vector<std::u16string>> modelSounds;
};
extern FakeAvSoundKnobs g_fakeAvSound;

void FakeAvSoundReset();
// Notes a play in the call lines (FakeAvSnd.cpp's SndPlay3d calls it).
void FakeAvSoundNotePlay3d(const char16_t* name, uint32_t flags, const float position[3], float distance);
std::vector<std::string> FakeAvSoundTake();
