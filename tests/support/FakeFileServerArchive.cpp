// The file server's table filled from a data archive (the content fixtures), apart from the
// server itself so that its other users need not link the archive layer.
#include "support/FakeFileServer.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/ExeFile.h"

namespace {

std::u16string FakeFileArchivePath(const std::string& path) { return std::u16string(path.begin(), path.end()); }

}  // namespace

bool FakeFileServer::AddArchiveFiles(const std::string& archivePath) {
    uint32_t error = 0;
    ExeFileArchive* archive =
        ExeArchiveOpen(FakeFileArchivePath(archivePath).c_str(), EXE_ARCHIVE_OPEN_READ_ONLY, &error, nullptr);
    if (!archive) return false;
    Array<ArchiveFileRecord> records;
    ExeArchiveEnumFiles(archive, &records);
    for (uint32_t i = 0; i < records.Count(); ++i) {
        const ArchiveFileRecord& record = records[i];
        if (record.stream != 0 || (record.lowestId & ARCHIVE_FILE_ID_OLD)) continue;
        bool opened = false;
        if (!ExeFileOpen(archive, record.lowestId, 0, EXE_FILE_OPEN_READ, &opened)) continue;
        uint32_t bytes = 0;
        const void* data = ExeFileLockData(archive, record.lowestId, 0, &bytes);
        std::string content(data ? (const char*)data : "", data ? bytes : 0);
        if (data) ExeFileUnlockData(data);
        ExeFileClose(archive, record.lowestId, 0, &opened);
        // A content linked under several ids is asked for by any of them.
        AddFile(record.lowestId, content);
        AddFile(record.highestId, content);
    }
    ExeArchiveRelease(archive);
    return true;
}
