/*
 * Checks the handle-based file calls on top of archives and plain files. A path is either an
 * ordinary name or a few characters that encode a file id and stream, and the same open call
 * serves both. Ids are looked up in a given archive, or in the default one and the search list
 * when none is given. Handles have to be closed, and locked data given back before that; the death
 * tests show the assertions that guard these rules.
 */
#include "Base/Rtl/Exe/File.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

// Widens char by char, so it is right for ASCII only.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The test's folder, with the file helpers these tests use.
struct TempDir : CTempDir {
    // Kept here because Path(name) below hides the base's Path().
    std::string dir = CTempDir::Path();
    std::u16string Path(const std::string& name) const { return Wide(dir + "/" + name); }
};

struct IdPathCase {
    uint32_t fileId;
    uint32_t stream;
    std::u16string path;
};

// The cases fit this scheme: id - 1 is split in base 0xFF00, low digit first, and 0x100 is added
// to each digit. So 0xFF00 gives 0xFFFF, 0x100, and 0xFF01 carries over to 0x100, 0x101. A stream
// other than 0 adds a third character, 0x100 + stream. No character falls below 0x100, which keeps
// these paths apart from ASCII names.
TEST(File, ArchiveFileIdPaths) {
    const IdPathCase cases[] = {
        {1, 0, {0x100, 0x100}},
        {0xFF00, 0, {0xFFFF, 0x100}},
        {0xFF01, 0, {0x100, 0x101}},
        {1, 5, {0x100, 0x100, 0x105}},
        {4261478400u, 0xFF, {0xFFFF, 0xFFFF, 0x1FF}},
    };
    for (const IdPathCase& c : cases) {
        SCOPED_TRACE(c.fileId);
        // Room for two id characters, one for the stream and the closing zero.
        char16_t path[4] = {};
        MakeArchiveFilePathEx(c.fileId, c.stream, path);
        EXPECT_EQ(std::u16string(path), c.path);
        uint32_t stream = 99;
        EXPECT_EQ(ExtractArchiveFileId(path, &stream), c.fileId);
        EXPECT_EQ(stream, c.stream);
    }
    // Anything else is an ordinary path.
    const std::u16string ordinary[] = {u"ab", {0x100, 0x100, 0x100, 0x100}, {0x100, 0x100, u'x'}, {0x100, u'x'}};
    // An id of 0 means that the path does not name an archive file. These fail by having a
    // character below 0x100 or a fourth character.
    for (const std::u16string& path : ordinary) EXPECT_EQ(ExtractArchiveFileId(path.c_str(), nullptr), 0u);
}

// Copies the data before giving it back and leaves the file open for the caller to close. The
// unlock cannot be left out, as closing a locked file is fatal.
std::string ReadAll(HFile file) {
    uint32_t bytes;
    const void* data = FileLockData(file, &bytes);
    std::string copy((const char*)data, bytes);
    FileUnlockData(file, data);
    return copy;
}

// The relative names depend on the chdir into the test's folder. A good open sets error to 0 and a
// missing file gives 2. What was written to new.txt is read back only after ExeIoShutdown, so that
// the write has reached the file.
TEST(File, StandaloneFilesOpenByPath) {
    EXPECT_IN_CHILD({
        TempDir temp;
        ASSERT_EQ(chdir(temp.dir.c_str()), 0);
        std::ofstream("rel.txt") << "relative";
        uint32_t error = 99;
        HFile file = FileOpen(u"rel.txt", FILE_OPEN_READ, &error);
        ASSERT_TRUE(file);
        EXPECT_EQ(error, 0u);
        EXPECT_EQ(ReadAll(file), "relative");
        EXPECT_TRUE(FileIsReady(file));
        EXPECT_NE(FileGetTime(file), 0u);
        HandleClose(HandleOf(file));
        file = FileOpen(u"new.txt", FILE_OPEN_WRITE | FILE_OPEN_SAFE, &error);
        ASSERT_TRUE(file);
        FileWrite(file, "written", 7);
        HandleClose(HandleOf(file));
        EXPECT_FALSE(FileOpen(u"missing.txt", FILE_OPEN_READ, &error));
        EXPECT_EQ(error, 2u);
        EXPECT_TRUE(FileExists(u"rel.txt", &error));
        EXPECT_FALSE(FileExists(u"missing.txt", &error));
        ExeIoShutdown();
        std::ifstream in(temp.dir + "/new.txt");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "written");
    });
}

// File 7 goes into the default archive through its id path, while file 8 is put into the added one
// directly. A null archive means the default and then the search list, so 8 is found with null but
// not with main. FileLockText counts characters: the 12 stored bytes give 6, mark included. An
// unknown id fails with error 2 while an archive is there to search, and with 1 once both are
// closed.
TEST(File, ArchivesServeIdsThroughTheDefaultAndTheSearchList) {
    EXPECT_IN_CHILD({
        TempDir temp;
        uint32_t error = 99;
        HArchive main = ArchiveOpen(temp.Path("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        HArchive added = ArchiveOpen(temp.Path("Tv2.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(main && added);
        ArchiveSetDefault(main);
        ArchiveAdd(added);
        char16_t path[4];
        MakeArchiveFilePathEx(7, 2, path);
        HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
        ASSERT_TRUE(file);
        FileWrite(file, "seven", 5);
        HandleClose(HandleOf(file));
        file = FileOpenInArchive(added, 8, 0, FILE_OPEN_WRITE, &error);
        FileWrite(file, "\xFE\xFF\0e\0i\0g\0h\0t", 12);
        HandleClose(HandleOf(file));
        // 8 is found in the added archive when reading, never when writing.
        file = FileOpenId(8, FILE_OPEN_READ, &error);
        ASSERT_TRUE(file);
        uint32_t chars;
        const char16_t* text = FileLockText(file, &chars);
        EXPECT_EQ(std::u16string(text, chars),
                  u"\xFEFF"
                  u"eight");
        FileUnlockData(file, text);
        HandleClose(HandleOf(file));
        file = FileOpenInArchive(nullptr, 7, 2, FILE_OPEN_READ, &error);
        EXPECT_EQ(ReadAll(file), "seven");
        HandleClose(HandleOf(file));
        EXPECT_FALSE(FileOpenId(9, FILE_OPEN_READ, &error));
        EXPECT_EQ(error, 2u);
        EXPECT_TRUE(FileExists(path, &error));
        EXPECT_TRUE(FileExistsId(nullptr, 8, 0));
        EXPECT_FALSE(FileExistsId(main, 8, 0));
        EXPECT_TRUE(FileExistsPath(nullptr, path));
        uint32_t lowest, highest;
        ASSERT_TRUE(ExeFileLink(ArchiveGetStorage(added).archive, 3, 8));
        EXPECT_TRUE(FileGetIdRange(nullptr, 8, &lowest, &highest));
        EXPECT_EQ(lowest, 3u);
        EXPECT_EQ(highest, 8u);
        EXPECT_TRUE(FileDelete(main, 7));
        EXPECT_FALSE(FileExists(path, &error));
        // Closing an archive takes it off the default place and the search list.
        HandleClose(HandleOf(added));
        EXPECT_FALSE(FileExistsId(nullptr, 8, 0));
        HandleClose(HandleOf(main));
        EXPECT_FALSE(FileOpen(path, FILE_OPEN_READ, &error));
        EXPECT_EQ(error, 1u);
        ExeIoShutdown();
    });
}

// The archive handle is closed before the write, so the open file alone must keep the archive
// usable until its own handle is closed.
TEST(File, AFileKeepsItsArchiveOpen) {
    EXPECT_IN_CHILD({
        TempDir temp;
        uint32_t error;
        HArchive archive = ArchiveOpen(temp.Path("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        HFile file = FileOpenInArchive(archive, 1, 0, FILE_OPEN_WRITE, &error);
        HandleClose(HandleOf(archive));
        FileWrite(file, "still there", 11);
        HandleClose(HandleOf(file));
        archive = ArchiveOpen(temp.Path("Tv.dat").c_str(), FILE_OPEN_READ, &error, nullptr);
        file = FileOpenInArchive(archive, 1, 0, FILE_OPEN_READ, &error);
        EXPECT_EQ(ReadAll(file), "still there");
        HandleClose(HandleOf(file));
        HandleClose(HandleOf(archive));
        ExeIoShutdown();
    });
}

// The first open creates the archive, so that the read-only open after it has a file to work on.
// The write access asked for last is then more than the archive was opened with, which is the
// assertion under test.
void OpenForWriteFromReadOnly(const TempDir& temp) {
    uint32_t error;
    HArchive archive = ArchiveOpen(temp.Path("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
    HandleClose(HandleOf(archive));
    archive = ArchiveOpen(temp.Path("Tv.dat").c_str(), FILE_OPEN_READ, &error, nullptr);
    FileOpenInArchive(archive, 1, 0, FILE_OPEN_WRITE, &error);
}

// The lock is left in place on purpose, so that the close runs into the assertion on the lock
// count.
void CloseWhileLocked(const TempDir& temp) {
    std::ofstream(temp.dir + "/f") << "f";
    uint32_t error;
    HFile file = FileOpen(temp.Path("f").c_str(), FILE_OPEN_READ, &error);
    FileLockData(file, nullptr);
    HandleClose(HandleOf(file));
}

// Each statement dies in a process of its own, so this one goes on to the next. No default archive
// is set here, which is what makes FileOpenId fail. The messages are regular expressions, hence
// the escaped brackets.
TEST(FileDeathTest, MisuseIsFatal) {
    TempDir temp;
    uint32_t error;
    EXPECT_DEATH(FileOpen(nullptr, FILE_OPEN_READ, &error), "Assertion: path");
    EXPECT_DEATH(FileOpenId(1, FILE_OPEN_READ, &error), "Assertion: archivePtr");
    EXPECT_DEATH(OpenForWriteFromReadOnly(temp), "Assertion: !\\(flags & \\(FILE_OPEN_READ \\| FILE_OPEN_WRITE\\)");
    EXPECT_DEATH(CloseWhileLocked(temp), "Assertion: !m_lockCount");
    // Two id characters and the closing zero; an id path names a file inside an archive and is
    // refused as the path of an archive itself.
    char16_t path[3];
    MakeArchiveFilePath(1, path);
    EXPECT_DEATH(ArchiveOpen(path, FILE_OPEN_READ, &error, nullptr), "Assertion: !ExtractArchiveFileId");
}

}  // namespace
