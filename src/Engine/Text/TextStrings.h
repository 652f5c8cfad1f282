// What the program's string table (TextSetStringCount) says about a text id, for callers
// that show another text when the one they would name has none. Calling thread's text
// context, as every text call.
#pragma once

#include <cstdint>

// Whether coding textId from code gives its own text: the id lies below the string count
// and is not stored enciphered (which codes as the empty text). Before a count is set every
// id counts as having one.
bool TextIdHasText(uint32_t textId);
