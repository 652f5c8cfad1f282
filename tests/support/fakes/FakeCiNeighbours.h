// The cinematic client's neighbours for its tests: the map, the agent views, the sound
// system, the post-processing, the frame bus, the download layer, the text codes, the agent
// engine and the protocol's sender. Each call is written to the call log (FakeCallArgs.h);
// what the client reads back comes from the knobs. Link in place of those modules
// (MODULE_SOURCES tv_Game_Cinematic_Cli). Game thread; FakeCiReset forgets everything.
#pragma once

#include <cstdint>
#include <map>

struct FakeCiAgent {
    float position[3];
    float height;
};

struct FakeCiKnobs {
    bool cameraAnswers = true;
    float cameraPosition[3] = {100, 0, 0};
    float cameraLookAt[3] = {0, 0, 0};
    std::map<uint32_t, FakeCiAgent> agents;  // agents with a view
    float typeVolumes[5] = {0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    float altitude = -40;  // the terrain's answer everywhere
    uint32_t sounds = 0;   // sound handles made and not closed
};

extern FakeCiKnobs g_fakeCi;
void FakeCiReset();
// Fires the sound callback registered under key (as a voice's script event would).
void FakeCiFireSoundCallback(uint32_t key);
