// A link-time fake of the sound system's play, stop and volume calls for modules that only
// start, fade and stop sounds by name: every call is written to the call log as
// "SndPlay(name,flags)", "SndStop(name,fadeMs)", "SndSetVolume(name,volume)" (the name the
// sound was started with), and each started sound is a live handle until it is closed.
#pragma once

#include <cstdint>
#include <string>

struct FakeSndPlayKnobs {
    std::string refuse;  // a name (UTF-8) whose start fails
};
extern FakeSndPlayKnobs g_fakeSndPlay;

uint32_t FakeSndPlayLiveSounds();  // handles not yet closed
// The last volume set on a live sound of that name; -1 when none is live or none was set.
float FakeSndPlayVolume(const std::string& name);
void FakeSndPlayReset();
