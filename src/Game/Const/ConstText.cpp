#include "Game/Const/Const.h"

// No text is stored enciphered yet.
static const uint32_t s_securityBits[(CONST_TEXT_STRING_COUNT + 31) / 32] = {};

const uint32_t* ConstTextGetSecurityBits() { return s_securityBits; }
