// The character client: the characters and agents the player sees or controls, kept in slot 11
// of the game's event context and fed by the character protocol's stubs. Game thread.
#pragma once

#include <cstdint>

struct CharCliContext;

// The context of slot 11: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
CharCliContext* CharCliCreate();
void CharCliDestroy(CharCliContext* context);

// Sends the character preference block through the character protocol when a character
// is active and returns true; otherwise returns false and the caller keeps the block
// waiting.
bool CharCliSendPrefs(uint32_t bytes, const void* data);
