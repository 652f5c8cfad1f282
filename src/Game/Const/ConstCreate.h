// The card titles of character creation's chapter and profession pages: text ids of the
// string files. Authored data (the values are the project's own, see ConstCreateCards.cpp).
// Read only; any thread. An index out of range is fatal.
#pragma once

#include <cstdint>

uint32_t ConstChapterGetCardText(uint32_t chapter);            // chapter 1..3
uint32_t ConstCharGetProfessionCardText(uint32_t profession);  // profession 1..10
