// Helpers of the download layer's tests: a data archive in a fresh folder, and the log.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Base/Os/Win32/Install/InTestEnv.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Log.h"
#include "Game/Download/Download.h"
#include "Game/Download/DownloadTestHooks.h"

inline std::vector<std::string>& DnTestLog() {
    static std::vector<std::string> s_log;
    return s_log;
}

inline void DnTestLogSink(uint32_t, const char16_t* text) {
    static std::mutex s_lock;
    std::lock_guard<std::mutex> hold(s_lock);
    std::string line;
    for (const char16_t* p = text; *p; ++p) line.push_back((char)*p);
    DnTestLog().push_back(line);
}

inline bool DnTestLogged(const std::string& text) {
    for (const std::string& line : DnTestLog())
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The folder the archive opens in, and the installer's world of registry roots and
// folders; removed with the object. Per process: use it in a child.
struct DnTestDir {
    std::string dir;
    DnTestDir() {
        InTestEnv::Set(true);
        std::string pattern = testing::TempDir() + "download_XXXXXX";
        EXPECT_TRUE(mkdtemp(pattern.data()));
        dir = pattern + "/";
        std::u16string wide(dir.begin(), dir.end());
        DownloadTestSetArchiveDir(wide.c_str());
    }
    ~DnTestDir() {
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(InTestEnv::g_root);
    }
};

inline void DnTestPut(uint32_t fileId, const std::string& bytes) {
    bool opened = false;
    ExeFileWrite(DownloadArchiveGetPrimary(), fileId, 0, bytes.data(), (uint32_t)bytes.size(), 0, &opened);
    ExeFileClose(DownloadArchiveGetPrimary(), fileId, 0, &opened);
}
