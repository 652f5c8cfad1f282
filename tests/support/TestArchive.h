#pragma once
// The test content archive copied into a temporary folder, opened for reading and writing and
// made the default archive for the life of the object: loads may write expanded or bloated
// streams into it, and the copy keeps the build's archive untouched.

#include <cstdint>
#include <string>
#include <vector>

#include "support/TempDir.h"

class CTestArchive {
public:
    // archivePath: the archive the build made (TV_CONTENT_ARCHIVE of a test linking tv_content).
    explicit CTestArchive(const char* archivePath);
    ~CTestArchive();
    CTestArchive(const CTestArchive&) = delete;
    CTestArchive& operator=(const CTestArchive&) = delete;

    // The archive id path of a file id.
    static std::u16string Path(uint32_t fileId);
    // Whether a stream of a file exists in the copy.
    bool Has(uint32_t fileId, uint32_t stream) const;
    // A stream's bytes (empty when it is missing), and a stream written whole.
    std::vector<uint8_t> Read(uint32_t fileId, uint32_t stream) const;
    void Write(uint32_t fileId, uint32_t stream, const std::vector<uint8_t>& bytes);

private:
    CTempDir m_dir;
};
