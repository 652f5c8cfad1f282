// The heroes the account owns and the ones present as agents.
#include "Game/Char/Cli/CharCliInt.h"

// --- Least body until the hero tables land: no agent is a hero yet.
const char16_t* CharCliHeroGetName(uint32_t) { return nullptr; }
