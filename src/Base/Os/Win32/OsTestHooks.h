// Test knobs of the operating-system layer.
#pragma once

// Replaces the captured process command line (the text is copied).
void OsTestSetCommandLine(const char16_t* commandLine);
