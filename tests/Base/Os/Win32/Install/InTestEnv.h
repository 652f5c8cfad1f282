// A temporary world for installer tests: registry roots, menu, desktop and home folders in
// one temporary folder, and the install strings set. Per process: use it in a child.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Install/InTestHooks.h"
#include "Base/Os/Win32/OsRegTestHooks.h"
#include "Base/Os/Win32/OsWindowTestHooks.h"
#include "Base/Rtl/Str.h"
#include "support/TempDir.h"

namespace InTestEnv {

inline std::unique_ptr<CTempDir> g_dir;  // holds g_root until Cleanup
inline std::string g_root;
inline std::string g_messages;  // every message box shown, "caption: text\n"

inline void RecordMessage(const char* caption, const char* text) {
    g_messages += caption;
    g_messages += ": ";
    g_messages += text;
    g_messages += "\n";
}

inline std::u16string U16(const std::string& s) {
    char16_t out[1024];
    StrUtf8ToUnicode(out, s.c_str(), 1024);
    return out;
}

inline bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline void Touch(const std::string& path) {
    FILE* f = fopen(path.c_str(), "w");
    if (f) fclose(f);
}

// Removes the world's folder with everything in it.
inline void Cleanup() { g_dir.reset(); }

// machineWritable false puts a file where the machine root's folder would go.
inline void Set(bool machineWritable) {
    g_dir = std::make_unique<CTempDir>();
    g_root = g_dir->Path();
    for (const char* sub : {"/home", "/home/Desktop", "/share", "/data", "/setup"}) mkdir((g_root + sub).c_str(), 0755);
    if (!machineWritable) Touch(g_root + "/blocked");
    OsRegTestSetRoots((g_root + (machineWritable ? "/machine" : "/blocked/machine")).c_str(),
                      (g_root + "/user").c_str());
    setenv("HOME", (g_root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_root + "/data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (g_root + (machineWritable ? "/share" : "/blocked/share")).c_str(), 1);
    setenv("XDG_DESKTOP_DIR", (g_root + "/home/Desktop").c_str(), 1);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    static const char* const STRINGS[IN_STRINGS] = {
        "Torvane",
        "&Location",
        "&Folders",
        "Select installation folder",
        "Invalid folder name",
        "Error: unable to create folder.",
        "OK",
        "Cancel",
        "C:\\Program Files",
        "Torvane Web Site",
        "Torvane Support Web Site",
        "https://www.example.com/",
        "https://support.example.com/",
        "Not enough space.\n    Required:  %u MB\n    Available: %u MB",
        "Uninstall Successful",
    };
    InInstallInit(STRINGS, Guid{0x6D3F4A10, 0x2B7C, 0x4E51, {0x9A, 0x3E, 0x71, 0x0C, 0x5B, 0x28, 0xD4, 0x96}});
    InTestSetExePath(U16(g_root + "/setup/TvSetup").c_str());
    OsWindowTestSetMessageBoxProc(RecordMessage);
}

}  // namespace InTestEnv
