// The text engine over the real file objects: string files written by tools/tvstr into a
// data archive under the ids of the game's constant table, loaded and resolved.
#include "Engine/Text/Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Rtl/Exe/File.h"
#include "Game/Const/Const.h"
#include "support/InChild.h"
#include "support/TempDir.h"
#include "TvStrWriter.h"

namespace {

std::vector<uint32_t> s_downloads;
void Download(uint32_t fileId) { s_downloads.push_back(fileId); }

std::u16string s_text;
bool s_delivered;
void Deliver(void*, const char16_t* text) {
    s_text = text;
    s_delivered = true;
}

void WriteStringFile(const char16_t* idPath, const std::string& source) {
    TvStrSource parsed;
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(TvStrParse(source, &parsed, &error)) << error;
    ASSERT_TRUE(TvStrWrite(parsed, &bytes, &error)) << error;
    uint32_t fileError;
    HFile file = FileOpen(idPath, FILE_OPEN_WRITE, &fileError);
    ASSERT_TRUE(file);
    FileWrite(file, bytes.data(), (uint32_t)bytes.size());
    HandleClose(HandleOf(file));
}

TEST(TextArchive, StringFilesAreReadFromTheArchiveUnderTheirTableIds) {
    EXPECT_IN_CHILD({
        CTempDir dir;
        uint32_t error;
        HArchive archive = ArchiveOpen(dir.Path16("Tv.dat").c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, &error, nullptr);
        ASSERT_TRUE(archive);
        ArchiveSetDefault(archive);

        const char16_t* const* files = ConstTextGetFileIds(0);
        uint32_t fileId = ExtractArchiveFileId(files[1], nullptr);
        EXPECT_EQ(fileId, 200001u);
        EXPECT_EQ(ExtractArchiveFileId(ConstTextGetFileIds(17)[98], nullptr), 217098u);
        WriteStringFile(files[1], "476 packed = [the] %num1% string[s]");

        TextSetDownloadFunc(Download, 1024);
        TextSetLanguageFiles(0, CONST_TEXT_FILES, files);
        TextDecode(TextCodeFormat(1500, TEXT_PARAM_NUM1, 12345u, TEXT_PARAM_END), Deliver, nullptr);
        // The read runs on the I/O threads: wait for it on a handle of our own, then let
        // the cache poll.
        HFile mine = FileOpen(files[1], FILE_OPEN_READ, &error);
        ASSERT_TRUE(mine);
        FileUnlockData(mine, FileLockData(mine, nullptr));
        TextUpdate(32);
        EXPECT_TRUE(s_delivered);
        EXPECT_EQ(s_text, u"the 12,345 strings");
        EXPECT_EQ(s_downloads, std::vector<uint32_t>{200001});
        HandleClose(HandleOf(mine));

        ArchiveSetDefault(nullptr);
        HandleClose(HandleOf(archive));
        ExeIoShutdown();
    });
}

TEST(TextArchive, ALanguageAboveSeventeenHasNoFiles) {
    EXPECT_DEATH(ConstTextGetFileIds(18), "Assertion: index < arrsize\\(s_fileId\\)");
}

}  // namespace
