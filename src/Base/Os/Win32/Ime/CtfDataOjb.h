// The data object through which the text store hands out a range of its text: one
// format, 16-bit text in a memory block, nothing else. Reference counted; the window
// thread only.
#pragma once

#include <cstdint>

#include "Platform/Tsf/TsfClient.h"

// A data object holding a copy of chars characters of text (the terminator is added); one
// reference for the caller.
TsfDataObject* CtfDataOjbCreate(const char16_t* text, uint32_t chars);
