#include "Game/Char/Cli/CharCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct CharCliContext {};

CharCliContext* CharCliCreate() { return new CharCliContext; }

void CharCliDestroy(CharCliContext* context) { delete context; }

// No character is ever active until the character protocol exists.
bool CharCliSendPrefs(uint32_t, const void*) { return false; }
