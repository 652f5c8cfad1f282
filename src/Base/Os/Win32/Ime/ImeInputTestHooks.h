// What the input-method layer keeps of the focused edit, for the edit controls' tests.
#pragma once

#include <cstdint>

// The text last given by ImeInputSetText (empty before any).
const char16_t* ImeInputTestGetText();
// The active index and the replaced range of the last ImeInputSetSelection.
void ImeInputTestGetSelection(uint32_t* cursor, uint32_t* start, uint32_t* end);
// The last caret rectangle {left, top, right, bottom} in screen pixels.
void ImeInputTestGetCaretRect(int32_t rect[4]);
// Forgets all of it.
void ImeInputTestReset();
