// What the completion display reads below it (IGmQuestComplete in GmQuestComplete.h), as
// knobs, in place of GmQuestCompleteReads.cpp.
#pragma once

#include <cstdint>

struct FakeQuestCompleteKnobs {
    uint32_t region = 2;
    uint32_t missionNameText = 0;
    bool hardMode = false;
    float barHeight = 0.0f;
};
extern FakeQuestCompleteKnobs g_fakeQuestComplete;
