// What the preferences ask of the chat, which sits above them (its log reads the preference
// flags): whether chat can be set to a language. Defined by Game/Chat (Chat.h declares it as
// well).
#pragma once

#include <cstdint>

bool ChatIsLanguageAllowed(uint32_t language);
