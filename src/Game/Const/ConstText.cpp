#include "Game/Const/Const.h"

// No string is stored enciphered: the string files are made by this project's own tools.
static const uint32_t s_stringBits[(TEXTSTRS + 31) / 32] = {};

const uint32_t* ConstTextGetStringBits() { return s_stringBits; }
