// Inside the character client: the guards the player's actions share. Game thread.
#pragma once

#include <cstdint>

class CharCliChar;

// The controlled character, or null.
CharCliChar* CharCliActionControlled();
// The controlled character when it is alive, else null.
CharCliChar* CharCliActionAlive();
// What an action answers for a dead character: ~(status >> 4), never 0.
uint32_t CharCliActionRefusal(const CharCliChar* character);
