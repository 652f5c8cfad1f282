// The chat's rules that other modules share. No state: any thread.
#pragma once

#include <cstdint>

// False for the languages chat cannot be set to (7); the chat log window passes comm types,
// which follow the same rule.
bool ChatIsLanguageAllowed(uint32_t language);

// Copies a display name without its trailing tags: word by word (words part at tab, line
// feed, vertical tab, form feed, carriage return and space) up to the end or a word that
// begins with '(' or '['. Blanks between copied words stay, those before the stop do not,
// leading ones are copied. At most destCharCount - 1 units; always terminated. Null pointers
// and a count of 0 are fatal.
void ChatCopyName(char16_t* dest, const char16_t* source, uint32_t destCharCount);
