// A link-time fake of the file layer (Base/Rtl/Exe/File.h) for modules that read files
// asynchronously: files live in memory by path, and a test decides when each one's read
// is finished. A test links FakeFile.cpp instead of tv_Base_Rtl_Exe.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeFileData {
    std::vector<uint8_t> bytes;
    bool ready = true;  // FileIsReady; a lock of a file not ready counts as a wait
};

struct FakeFileKnobs {
    std::map<std::u16string, FakeFileData> files;  // by path exactly as opened
    std::map<std::u16string, uint32_t> opens;      // successful opens by path
    uint32_t waits = 0;                            // locks that would have waited for the read
    uint32_t openHandles = 0;                      // files opened and not closed yet
};

extern FakeFileKnobs g_fakeFile;

void FakeFileReset();
void FakeFileAdd(const std::u16string& path, std::vector<uint8_t> bytes, bool ready = true);
