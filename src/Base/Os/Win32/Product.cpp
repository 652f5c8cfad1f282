#include "Base/Os/Win32/Product.h"

const char16_t* ProductGetCode() { return u"tv1"; }
const char* ProductGetCodeA() { return "tv1"; }
uint32_t ProductGetProgramId() { return 1; }
const char16_t* ProductGetShortName() { return u"Tv"; }
const char16_t* ProductGetName() { return u"Torvane"; }

// The build the servers and the data were made for; peers check it in their preambles.
uint32_t BuildGetId() { return 38092; }
