// What a speech bubble shows of what an agent said: item link codes and paragraph tags taken
// out, the chat filter applied at a level, and long texts shortened. Pure text work; any
// thread (the filter's own rules aside).
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

// Past this many characters a shortened bubble keeps the first 28 and "...".
constexpr uint32_t AT_MONOLOG_TRUNCATE_ABOVE = 31;
constexpr uint32_t AT_MONOLOG_TRUNCATE_KEEP = 28;

typedef void (*AtMonologFilter)(char16_t* text, uint32_t level);

// Cleans text in place (a null-terminated array; the terminator is kept): link codes, then
// paragraph tags, then filter at level (ChatFilterApply in the game), then shortening when
// truncate is set.
void AtMonologCleanText(Array<char16_t>* text, uint32_t level, bool truncate, AtMonologFilter filter);
