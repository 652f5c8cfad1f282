// For a test that runs the whole program: its data archive goes into a private folder, with
// the test archive beside it as the read-only snapshot, which stands in for the files a
// first run downloads (the composite data file the game cannot start without among them).
// A test using it links tv_content.
#pragma once

#include <filesystem>

#include "Game/Download/DownloadTestHooks.h"
#include "support/TempDir.h"

inline void UseGameArchiveFolder(const CTempDir& folder) {
    DownloadTestSetArchiveDir((folder.Path16() + u"/").c_str());
    std::filesystem::copy_file(TV_CONTENT_ARCHIVE, folder.Path("Tv.snapshot"),
                               std::filesystem::copy_options::overwrite_existing);
}
