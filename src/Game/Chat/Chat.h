// The chat client's rules that other modules share. No state: any thread.
#pragma once

#include <cstdint>

// False for the languages chat cannot be set to (7).
bool ChatIsLanguageAllowed(uint32_t language);
