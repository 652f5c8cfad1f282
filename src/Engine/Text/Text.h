// The text engine: coded text resolved against the string files of the current language.
#pragma once

#include <cstdint>

// The number of text ids and one bit per id (bit id % 32 of word id / 32) marking the
// texts stored enciphered. A second call with another count is fatal.
void TextSetStringCount(uint32_t count, const uint32_t* securityBits);
