// The game's language rules: which languages have audio, the fallback for a language
// setting that cannot be used, and the order and names of the language menu. The menu is
// built once from the locale and read-only afterwards: any thread.
#pragma once

#include <cstdint>

// True for the languages with audio: below 6, or 7.
bool LangIsAvailable(uint32_t language);
// The language when available; else the user's locale language when that is available;
// else 0.
uint32_t LangGetValidated(uint32_t language);

// The language menu: twelve ids, the user's locale language first (entry 0 of the fixed
// list {0..10, 17} when the locale's is not in it), then the other eleven in list order.
constexpr uint32_t LANG_ENUM_COUNT = 12;
uint32_t LangGetEnumCount();
// The index-th id of the menu; the index must be below LANG_ENUM_COUNT.
uint32_t LangGetEnum(uint32_t index);
// The text id of the language's name; LANG_NO_TEXT for an id the game does not know.
uint32_t LangGetNameTextId(uint32_t language);
// The second text naming the language (the party search shows it); LANG_NO_TEXT likewise.
uint32_t LangGetSecondNameTextId(uint32_t language);

// The text id that stands for no text.
constexpr uint32_t LANG_NO_TEXT = 100298;
