// A link-time fake of the model instances for UI tests: each instance holds one quad as its
// drawable model, and the calls made to it are written down, so a test sees what the
// caller updated, played and closed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

// "create <file>", "update <seconds>", "play <id> <flags>", "sequence <index> <flags>", one a
// line, since the last call.
std::string FakeModelTake();
// The sequence keys every fake model has, each with its first sequence index (none at start);
// and the model texture quality the fake answers.
void FakeModelSetSequences(std::initializer_list<std::pair<uint32_t, uint32_t>> keys);
void FakeModelSetTextureQuality(uint32_t quality);
uint32_t FakeModelLiveCount();  // instances not yet released
