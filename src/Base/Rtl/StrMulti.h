// Packed string lists: terminated strings stored back to back up to an end address, as
// chunk contents keep them. No state: any thread.
#pragma once

// The string at *cursor, moving the cursor past its terminator; null, with the cursor
// unchanged, when no terminator lies before end.
const char16_t* StrMultiNext(const char16_t** cursor, const char16_t* end);
const char* StrMultiNextA(const char** cursor, const char* end);
