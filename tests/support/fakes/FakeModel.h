// A link-time fake of the model instances for UI tests: each instance holds one quad as its
// drawable model, and the calls made to it are written down, so a test sees what the
// caller updated, played and closed.
#pragma once

#include <cstdint>
#include <string>

// "create <file>", "update <seconds>", "play <id> <flags>", one a line, since the last call.
std::string FakeModelTake();
uint32_t FakeModelLiveCount();  // instances not yet released
