// Test knobs of the installer.
#pragma once

#include <cstdint>

class COsWindow;

// Makes the folder check see this many free bytes on every disk (0: ask the disk).
void InTestSetDiskFreeBytes(uint64_t bytes);
// Called once the folder dialog's window exists, so a test can type into it.
void InTestSetFolderDialogProc(void (*proc)(COsWindow* dialog));
// Makes the installer take this path for the running executable (null: the real one).
void InTestSetExePath(const char16_t* path);
