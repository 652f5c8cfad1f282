// Helpers of the download layer's tests: a data archive in a fresh folder, and the log.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Base/Os/Win32/Install/InTestEnv.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Game/Download/Download.h"
#include "Game/Download/DownloadTestHooks.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

// The folder the archive opens in, the installer's world of registry roots and folders,
// and the log while the object lives; the folders are removed with it. Per process: use
// it in a child.
struct DnTestDir {
    CLogCapture log;
    CTempDir folder;
    std::string dir = folder.Path() + "/";  // the archive folder as the layer takes it
    DnTestDir() {
        InTestEnv::Set(true);
        DownloadTestSetArchiveDir(std::u16string(dir.begin(), dir.end()).c_str());
    }
    ~DnTestDir() { InTestEnv::Cleanup(); }
};

inline void DnTestPut(uint32_t fileId, const std::string& bytes) {
    bool opened = false;
    ExeFileWrite(DownloadArchiveGetPrimary(), fileId, 0, bytes.data(), (uint32_t)bytes.size(), 0, &opened);
    ExeFileClose(DownloadArchiveGetPrimary(), fileId, 0, &opened);
}
