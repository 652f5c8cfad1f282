/*
 * Follows one file through OsCreateFile: created, refused to a second opener, refused as a new
 * file once it exists, then opened again and read. The system error is checked after each step.
 * Steps depend on the ones before, since the later opens need the file and its three bytes.
 */
#include "Base/Os/Win32/Exe/OsCreateFile.h"

#include <gtest/gtest.h>

#include <string>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsError.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

// Takes ASCII only, one byte to a unit.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The create-file call: dispositions, sharing and the system's error codes, over the
// file layer (which runs the executive: in a child).
TEST(OsCreateFile, FollowsDispositionAndSharing) {
    // The first handle shares nothing, so asking for IO_FILE_SHARE_READ does not help the second
    // opener. It has to be closed before the CREATE_NEW that follows, or a sharing refusal could
    // hide the one for an existing file. The buffer has a spare zero byte, which ends the string
    // after the 3 bytes read.
    EXPECT_IN_CHILD({
        CTempDir dir;
        std::u16string path = Wide(dir.Path() + "/new.bin");
        HIoFile file = OsCreateFile(path.c_str(), IO_FILE_ACCESS_WRITE, 0, IO_FILE_DISPOSITION_CREATE_NEW, 0);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(OsGetLastError(), OS_ERROR_SUCCESS);
        IoFileWrite(file, "abc", 0, 3, IO_FILE_RW_SYNC, nullptr);
        // Held without sharing: nobody else opens it.
        EXPECT_EQ(OsCreateFile(path.c_str(), IO_FILE_ACCESS_READ, IO_FILE_SHARE_READ, IO_FILE_DISPOSITION_OPEN_EXISTING,
                               0),
                  nullptr);
        EXPECT_EQ(OsGetLastError(), OS_ERROR_SHARING_VIOLATION);
        IoFileClose(file, IO_FILE_DONT_TRUNCATE);
        EXPECT_EQ(OsCreateFile(path.c_str(), IO_FILE_ACCESS_WRITE, 0, IO_FILE_DISPOSITION_CREATE_NEW, 0), nullptr);
        EXPECT_NE(OsGetLastError(), OS_ERROR_SUCCESS);
        std::u16string missing = Wide(dir.Path() + "/missing.bin");
        EXPECT_EQ(OsCreateFile(missing.c_str(), IO_FILE_ACCESS_READ, 0, IO_FILE_DISPOSITION_OPEN_EXISTING, 0), nullptr);
        EXPECT_EQ(OsGetLastError(), OS_ERROR_FILE_NOT_FOUND);
        HIoFile again = OsCreateFile(path.c_str(), IO_FILE_ACCESS_READ, IO_FILE_SHARE_READ,
                                     IO_FILE_DISPOSITION_OPEN_EXISTING, 0);
        ASSERT_NE(again, nullptr);
        char read[4] = {};
        IoFileRead(again, read, 0, 3, IO_FILE_RW_SYNC, nullptr);
        EXPECT_STREQ(read, "abc");
        IoFileClose(again, IO_FILE_DONT_TRUNCATE);
        ExeIoShutdown();
    });
}

}  // namespace
