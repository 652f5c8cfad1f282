// The text engine: coded text resolved against the string files of the current language.
#pragma once

#include <cstdint>

// The number of text ids and one bit per id (bit id % 32 of word id / 32) marking the
// texts stored enciphered. A second call with another count is fatal.
void TextSetStringCount(uint32_t count, const uint32_t* securityBits);
// The coded string of textId without parameters, in a buffer of the calling thread that
// the next call reuses.
const char16_t* TextCode(uint32_t textId);
