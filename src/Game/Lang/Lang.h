// The game's language rules: which languages have audio, and the fallback for a language
// setting that cannot be used. No state: any thread.
#pragma once

#include <cstdint>

// True for the languages with audio: below 6, or 7.
bool LangIsAvailable(uint32_t language);
// The language when available; else the user's locale language when that is available;
// else 0.
uint32_t LangGetValidated(uint32_t language);
