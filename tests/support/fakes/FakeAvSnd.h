// The sound layer as the character views' voices and attached sounds see it, for their tests:
// every sound played is a real handle on a recording object that plays until the test stops
// it, at a level the test sets. The bone sequences of models (the lip sync) are recorded too.
// Game thread; FakeAvSndReset forgets the knobs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Sound/SndPlay.h"

struct FakeAvSound : CRefObj {
    std::u16string file;
    uint32_t flags = 0;
    float position[3] = {};
    bool playing = true;
    int stopFadeMs = -1;  // -1 until stopped
    float level = 0;
};

struct FakeAvSndKnobs {
    std::vector<FakeAvSound*> played;  // every sound played, valid while its handles live
    // Bone sequence calls: "play <id> <weight>", "phase <id> <fraction>", "stop <id>".
    std::vector<std::string> boneCalls;
    std::vector<uint32_t> boneModes;  // the mode of each bone sequence played, in order
};
extern FakeAvSndKnobs g_fakeAvSnd;

void FakeAvSndReset();
// A new sound and the caller's handle on it.
HSound FakeAvSndCreate(FakeAvSound** sound);
