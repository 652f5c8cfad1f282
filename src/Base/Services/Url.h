// Web addresses and server host names, built in the user's language.
#pragma once

#include <cstdint>

// Sets the language of the addresses; values outside 0 to 10 store 0. Returns it.
uint32_t UrlSetLanguage(uint32_t language);
uint32_t UrlGetLanguage();
