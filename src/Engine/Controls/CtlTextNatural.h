// Natural order of texts for sorted lists: runs of digits compare by their value, so "x2"
// sorts before "x10". Any thread.
#pragma once

#include <cstdint>

// 1 when a sorts after b, -1 before, 0 equal. Texts compare by 16-bit code units; where both
// are at a digit, the two digit runs compare as unsigned numbers of any length. A difference
// in the text after the numbers decides first; the numbers decide at the next pair of digit
// runs or at the end of both texts. Null texts are the caller's fault (fatal).
int32_t CtlTextNaturalCompare(const char16_t* a, const char16_t* b);
