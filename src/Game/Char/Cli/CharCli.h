// The character client: what the preferences need of it so far. Game thread.
#pragma once

#include <cstdint>

// Sends the character preference block through the character protocol when a character
// is active and returns true; otherwise returns false and the caller keeps the block
// waiting.
bool CharCliSendPrefs(uint32_t bytes, const void* data);
