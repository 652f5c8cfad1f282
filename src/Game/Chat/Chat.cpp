#include "Game/Chat/Chat.h"

bool ChatIsLanguageAllowed(uint32_t language) { return language != 7; }
