/*
 * Checks that the notices text is written to the executable's directory when it is missing or
 * different and left alone when equal, and that the graphics and audio libraries load from the
 * system. The notices tests share one file: each brings it into a known state, lets a child
 * process do the copy, inspects the file from the parent and removes it again.
 */
#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Path.h"
#include "support/CallLog.h"
#include "support/InChild.h"

namespace {

// The file name is appended as it is, so the directory text has to end in a separator already.
std::string NoticesPath() {
    char16_t dir[PATH_MAX_CHARS];
    PathGetExeDir(dir, PATH_MAX_CHARS);
    return CallLogUtf8(dir) + GC_NOTICES_FILE_NAME;
}

// A file that cannot be opened reads as empty text, so a copy that never happened shows up as a
// plain mismatch.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the child process starts.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// File writes complete on the I/O workers: a child process that shuts them down has
// written everything when it ends. (The child runs the test body up to this point again,
// so what comes before it only prepares.)
#define COPY_NOTICES_IN_CHILD() \
    EXPECT_IN_CHILD({           \
        GcCopyNotices();        \
        ExeIoShutdown();        \
    })

TEST(GcDllLoader, MissingNoticesAreWritten) {
    const std::string path = NoticesPath();
    remove(path.c_str());
    COPY_NOTICES_IN_CHILD();
    EXPECT_EQ(ReadFile(path), GC_NOTICES_TEXT);
    EXPECT_NE(ReadFile(path).find("libcurl"), std::string::npos);
    remove(path.c_str());
}

// The file gets a modification time far in the past; any rewrite would stamp it with the current
// time, even if the text stayed the same.
TEST(GcDllLoader, EqualNoticesAreLeftAlone) {
    const std::string path = NoticesPath();
    WriteFile(path, GC_NOTICES_TEXT);
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    COPY_NOTICES_IN_CHILD();
    struct stat info {};
    EXPECT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 1000000000);  // not written again
    remove(path.c_str());
}

TEST(GcDllLoader, ChangedNoticesAreReplaced) {
    const std::string path = NoticesPath();
    WriteFile(path, std::string(GC_NOTICES_TEXT) + "and a line added by hand\n");
    COPY_NOTICES_IN_CHILD();
    EXPECT_EQ(ReadFile(path), GC_NOTICES_TEXT);
    remove(path.c_str());
}

// The flag is set to true before both loads, so reading false afterwards proves that the load
// itself wrote it.
TEST(GcDllLoader, SystemLibrariesServeWithoutExtraction) {
    bool denied = true;
    EXPECT_EQ(GcLoadGles(&denied), 1);
    EXPECT_FALSE(denied);
    denied = true;
    EXPECT_EQ(GcLoadOpenAl(&denied), 1);
    EXPECT_FALSE(denied);
    GcUnloadGles();
    GcUnloadOpenAl();
}

}  // namespace
