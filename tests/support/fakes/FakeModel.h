// A link-time fake of the model instances for UI tests: each instance holds one quad as its
// drawable model, and the calls made to it are written down, so a test sees what the
// caller updated, played and closed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

// "create <file>", "update <seconds>", "play <id> <flags>", "sequence <index> <flags>",
// "opacity <0-255>", "effect +<id>" / "effect -<id>", "link <key>", "unlink <key>", one a
// line, since the last call.
std::string FakeModelTake();
// The sequence keys every fake model has, each with its first sequence index (none at start);
// and the model texture quality the fake answers.
void FakeModelSetSequences(std::initializer_list<std::pair<uint32_t, uint32_t>> keys);
void FakeModelSetTextureQuality(uint32_t quality);
// What every fake model answers: readiness, the length of each sequence (seconds), its
// scale and the action point key its file asks to be linked at.
struct FakeModelKnobs {
    bool ready = true;
    float sequenceSeconds = 2.0f;
    float scale = 1.0f;
    uint32_t linkPoint = 0;
};
extern FakeModelKnobs g_fakeModel;
uint32_t FakeModelLiveCount();  // instances not yet released
