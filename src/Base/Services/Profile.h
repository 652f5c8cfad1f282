// Profiles: the settings store in text form. A profile holds named sections of named keys,
// each key an ordered list of 16-bit text values; it is filled from UTF-16 text files with a
// byte-order mark, which are opened when added and parsed on the first query after that,
// and it can be written back as one file. Section and key names compare with ASCII case
// folding. A profile has no lock: one thread uses it at a time; only the reference counts
// of the profile and its enumerators change atomically. Close every handle with HandleClose.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HProfile);
HANDLE_TYPE(HProfSectionEnum);
HANDLE_TYPE(HProfKeyEnum);

// --- Building ------------------------------------------------------------------------------

HProfile ProfileCreate();
// Opens the path (a system path or an archive file id path) for reading at once and queues
// it for parsing; false when the open fails, with nothing changed. Values of the file
// override values set before it was added for the same key and index.
bool ProfileAddFile(HProfile profile, const char16_t* path);
// Parses text into the profile: at most `chars` code units, up to the first 0. Text that
// does not start with U+FEFF adds nothing and logs "Profile: Invalid unicode file".
// Malformed lines are read by the grammar, never rejected.
void ProfileParseText(HProfile profile, const char16_t* text, uint32_t chars);

// --- Reading -------------------------------------------------------------------------------
// Every call below first parses the files still queued. Returned texts point into the
// profile and stay valid until that value is replaced or the profile is destroyed.

// The stored text; `def` when the section, key or index is missing or the text is empty.
const char16_t* ProfileGetString(HProfile profile, const char16_t* section, const char16_t* key, const char16_t* def,
                                 uint32_t valueIndex);
// Numbers: "0x" hexadecimal, a leading "0" octal, else decimal for the integer forms. A
// missing value gives `def` quietly; text that holds no number gives `def` and logs an
// error; trailing text that is not white space logs a notice and the number still counts.
int32_t ProfileGetInt(HProfile profile, const char16_t* section, const char16_t* key, int32_t def, uint32_t valueIndex);
uint32_t ProfileGetUnsigned(HProfile profile, const char16_t* section, const char16_t* key, uint32_t def,
                            uint32_t valueIndex);
float ProfileGetFloat(HProfile profile, const char16_t* section, const char16_t* key, float def, uint32_t valueIndex);
// One more than the highest index ever set; 0 when the section or key is missing.
uint32_t ProfileGetValueCount(HProfile profile, const char16_t* section, const char16_t* key);

// --- Changing and writing ------------------------------------------------------------------

// Stores a copy of value at valueIndex, creating the section and key as needed; indexes
// below it that were never set hold no text (written as empty values).
void ProfileSetString(HProfile profile, const char16_t* section, const char16_t* key, const char16_t* value,
                      uint32_t valueIndex);
void ProfileSetUnsigned(HProfile profile, const char16_t* section, const char16_t* key, uint32_t value,
                        uint32_t valueIndex);
// Writes the whole profile as little-endian UTF-16 with a byte-order mark: sections and
// keys in creation order, values unquoted and joined by ','; every section line, key name
// with its '=' and value is cut to 4095 code units. False when the path cannot be opened
// for writing.
bool ProfileWrite(HProfile profile, const char16_t* path);

// --- Walking -------------------------------------------------------------------------------
// An enumerator keeps its profile alive. Next returns the current name and advances, null
// at the end.

HProfSectionEnum ProfileSectionEnumCreate(HProfile profile);
const char16_t* ProfileSectionEnumNext(HProfSectionEnum enumerator);
// At the end at once when the section is missing.
HProfKeyEnum ProfileKeyEnumCreate(HProfile profile, const char16_t* section);
const char16_t* ProfileKeyEnumNext(HProfKeyEnum enumerator);
