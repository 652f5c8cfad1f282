// The user data folder of the chat's tests: set once per process to a fresh folder, so every
// suite of the binary shares whichever set it first.
#pragma once

#include <filesystem>
#include <string>

#include "Base/Os/Win32/Os.h"
#include "support/TempDir.h"

inline std::string ChatTestUserData() {
    static CTempDir s_dir;
    std::string path = s_dir.Path();
    OsSetUserDataDir(std::u16string(path.begin(), path.end()).c_str());
    char16_t folder[1024];
    OsGetUserDataDir(1024, folder);
    return std::filesystem::path(std::u16string(folder)).string();
}
