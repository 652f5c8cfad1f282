/*
 * Copies an archive into the object's own folder, opens the copy and installs it as the default,
 * so that lookups by file id alone reach it. The handle is shared by the whole file, so one
 * CTestArchive may live at a time.
 */
#include "support/TestArchive.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"

namespace {

HArchive s_archive;

// The default archive belongs to the default context.
void SetDefaultArchive(HArchive archive) {
    PropContext* context = PropContextGet();
    // The null context selects the default one for this call; the caller's own is put back
    // afterwards.
    PropContextSet(nullptr);
    ArchiveSetDefault(archive);
    PropContextSet(context);
}

}  // namespace

CTestArchive::CTestArchive(const char* archivePath) {
    std::filesystem::copy_file(archivePath, m_dir.Path("Tv.dat"));
    uint32_t error = 0;
    s_archive = ArchiveOpen(m_dir.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    EXPECT_NE(s_archive, nullptr) << error;
    SetDefaultArchive(s_archive);
}

CTestArchive::~CTestArchive() {
    // The default is cleared before the handle closes, so nothing can look up a closed archive.
    // The folder goes last, as a member.
    SetDefaultArchive(nullptr);
    if (s_archive) HandleClose(HandleOf(s_archive));
    s_archive = nullptr;
}

std::u16string CTestArchive::Path(uint32_t fileId) {
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    return std::u16string(path);
}

bool CTestArchive::Has(uint32_t fileId, uint32_t stream) const { return FileExistsId(nullptr, fileId, stream); }

std::vector<uint8_t> CTestArchive::Read(uint32_t fileId, uint32_t stream) const {
    char16_t path[4];
    MakeArchiveFilePathEx(fileId, stream, path);
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_READ, &error);
    if (!file) return {};
    uint32_t bytes = 0;
    const uint8_t* data = (const uint8_t*)FileLockData(file, &bytes);
    // Copied out before the unlock, as the pointer is only good while the data is locked.
    std::vector<uint8_t> out(data, data + bytes);
    FileUnlockData(file, data);
    HandleClose(HandleOf(file));
    return out;
}

void CTestArchive::Write(uint32_t fileId, uint32_t stream, const std::vector<uint8_t>& bytes) {
    char16_t path[4];
    MakeArchiveFilePathEx(fileId, stream, path);
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    ASSERT_NE(file, nullptr) << error;
    FileWrite(file, bytes.data(), (uint32_t)bytes.size());
    HandleClose(HandleOf(file));
}
