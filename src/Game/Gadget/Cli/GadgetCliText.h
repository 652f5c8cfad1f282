// The pending gadget text: pieces appended one after the other, each overwriting the previous
// terminator, until the text is passed on and freed.
#pragma once

#include "Base/Rtl/Array.h"

// Appends the terminated piece. A piece that would take the text past GADGET_TEXT_MAX_UNITS
// (terminator included) is dropped, logged, and the text stays as it was.
void GadgetCliTextAppend(Array<char16_t>* text, const char16_t* piece);
