// Process-wide services of the operating-system layer: the command line, the user-data
// folder and the user's language. Any thread.
#pragma once

#include <cstdint>

// The process command line as one 16-bit text, captured before the program starts: the
// arguments joined by spaces, an argument holding blanks in double quotes.
const char16_t* OsGetCommandLine();

// Remembers and creates the user-data folder on the first call; later calls change nothing.
void OsSetUserDataDir(const char16_t* path);
// The remembered folder; when none was set, the executable's folder.
void OsGetUserDataDir(uint32_t chars, char16_t* dst);

// The language id (0 to 10) of the user's locale.
uint32_t OsGetUserLanguage();

// Whether a debugger is attached to the process.
bool OsIsDebuggerPresent();

// The one empty procedure for steps that have nothing to do.
void NoOp();
