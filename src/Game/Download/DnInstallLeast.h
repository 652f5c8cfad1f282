// The installer calls the download layer makes, until the installer module offers them.
// This file and DnInstallLeast.cpp go when the installer lands.
#pragma once

#include <cstdint>

// The folder proposed for the installation (ending in '/'), cut to chars.
void InGetDefaultInstallFolder(char16_t* out, uint32_t chars);
// The installation disc folder the installer recorded; false when there is none.
bool InGetCdPath(char16_t* out, uint32_t chars);
void InSetChapterInstalled(uint32_t chapter);
// Checks a chosen install folder, telling the user why it is refused.
bool InCheckInstallFolder(const char16_t* folder);
// Installs the program image at target and starts it; false when it could not be written.
bool InInstall(const void* image, uint32_t bytes, const char16_t* target, bool withImageSwitch);
