#include "Game/Char/Cli/CharCli.h"

// No character is ever active until the character protocol exists.
bool CharCliSendPrefs(uint32_t, const void*) { return false; }
