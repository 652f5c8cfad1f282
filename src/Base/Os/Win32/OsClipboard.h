// The system clipboard's text for edit boxes, as 16-bit text. The thread that owns the
// game window only. Failures are quiet: the clipboard is a convenience, never a fault.
#pragma once

#include <cstdint>

template <typename T>
class Array;

// Fills the empty array `text` with the clipboard's text, cut to maxChars - 1 characters,
// and its terminator, and returns text->Ptr(). The text is empty when the clipboard holds
// none or cannot be read. Fatal: maxChars 0 ("maxChars"), a null array ("text"), an array
// that is not empty ("!text->Count()").
const char16_t* OsClipboardGetText(uint32_t maxChars, Array<char16_t>* text);

// Replaces the clipboard's contents with a copy of the terminated text. Fatal: null text
// ("text"); a clipboard that cannot be written is left as it was.
void OsClipboardSetText(const char16_t* text);
