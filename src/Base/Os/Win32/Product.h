// The constants that name the product and this build. They never change at run time.
#pragma once

#include <cstdint>

const char16_t* ProductGetCode();  // "tv1"
const char* ProductGetCodeA();
uint32_t ProductGetProgramId();         // 1: written into crash reports, used by the archive and network
const char16_t* ProductGetShortName();  // "Tv": file and executable names
const char16_t* ProductGetName();       // "Torvane": display name, credential target, product folder

uint32_t BuildGetId();  // 38092
