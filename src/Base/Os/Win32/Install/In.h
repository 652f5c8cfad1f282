// The installer's view of the installation: where the program is installed, the user-data
// folder, the rights needed to install, and the uninstaller. Game thread and start-up.
#pragma once

#include <cstdint>

struct Guid;

// The 15 message texts of the installer and the product's Game Explorer identifier; once.
void InInstallInit(const char* const strings[15], const Guid& gameId);
// The installed executable's full path; empty and false when none is registered.
bool InGetInstallPath(uint32_t chars, char16_t* out);
// The user-data folder: $XDG_DATA_HOME/Torvane, or ~/.local/share/Torvane.
void InGetUserDataPath(char16_t* out, uint32_t chars);
// Whether this user may install here; false after telling the user why.
bool InIsAdmin();
void InUninstall();
// At shutdown: restarts the program with more rights when InIsAdmin asked for it.
void InRelaunchElevated();
// The player's territory where the installation is registered; -1 when none is recorded.
int32_t InGetTerritory();
