// A link-time fake of the file layer's open, read and lock calls (Base/Rtl/Exe/File.h), for
// tests of modules that read whole files: files are byte strings the test installs by
// path, each with a readiness it controls (a lock completes the read, as the real layer
// does). Paths not installed cannot be opened. Interactive thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void FakeFileSet(const std::u16string& path, const std::vector<uint8_t>& bytes, bool ready = true);
void FakeFileRemove(const std::u16string& path);
void FakeFileSetReady(const std::u16string& path, bool ready);
uint32_t FakeFileOpenCount(const std::u16string& path);  // opens tried, failed ones included
uint32_t FakeFileOpenHandles();                          // files open now
void FakeFileReset();
