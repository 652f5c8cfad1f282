// Test knobs of the registry store.
#pragma once

// Puts the machine and user roots in these folders (null or empty: back to the normal ones).
void OsRegTestSetRoots(const char* machineFolder, const char* userFolder);
