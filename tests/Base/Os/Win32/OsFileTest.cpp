/*
 * Runs the file layer against a real temporary folder and checks that POSIX results come back in
 * Win32 form: attributes, last-error codes, search results and path lengths. TempTree builds a
 * known folder for a test and FindAll turns a search into a sorted list of names. Tests that
 * change the environment or the current directory run in a child process, because both belong to
 * the whole process and would leak into later tests.
 */
#include "Base/Os/Win32/OsFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsError.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

// Widens char by char without decoding, so the input must be ASCII; a multi-byte UTF-8 character
// would come out as several wrong ones.
std::u16string Wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A fresh folder holding a.txt ("hello"), b.dat, .hidden and the folder sub; removed at the end.
struct TempTree : CTempDir {
    // The base's Path() needs its qualifier, because the Path(name) below hides it. The base is
    // constructed first, so the folder exists by the time this runs.
    std::string dir = CTempDir::Path();
    TempTree() {
        // The stream is a temporary that closes at the end of the statement, so the five bytes are
        // in the file before a test reads its size.
        std::ofstream(dir + "/a.txt") << "hello";
        std::ofstream(dir + "/b.dat") << "";
        std::ofstream(dir + "/.hidden") << "";
        mkdir((dir + "/sub").c_str(), 0755);
    }
    std::u16string Path(const char* name) const { return Wide(dir + "/" + name); }
};

// The names a search returns, sorted; *error is the last error after it ended.
std::vector<std::string> FindAll(const std::u16string& pattern, uint32_t* error) {
    std::vector<std::string> names;
    OsFindData data;
    HOsFind find = OsFindFirstFile(pattern.c_str(), &data);
    // The first call already fills data with an entry, so the loop records a name before it asks
    // for the next one.
    if (find) {
        do names.push_back(CallLogUtf8(data.name));
        while (OsFindNextFile(find, &data));
    }
    *error = OsGetLastError();
    // The error is saved before the close, which might replace it. When nothing matched, the close
    // is reached with a null handle, so it has to accept one.
    OsFindClose(find);
    // A folder is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(OsFile, FindReturnsEveryMatchingEntry) {
    TempTree tree;
    struct FindCase {
        const char* pattern;
        std::vector<std::string> names;
    };
    // The list is wanted for "*.*" as well, so that pattern must match names without a dot, such
    // as sub. The hidden file and the two dot entries count as matches too.
    const std::vector<std::string> all = {".", "..", ".hidden", "a.txt", "b.dat", "sub"};
    const FindCase CASES[] = {
        {"*", all},       {"*.*", all},         {"*.txt", {"a.txt"}}, {"?.dat", {"b.dat"}},
        {"s*b", {"sub"}}, {"a.txt", {"a.txt"}}, {"A.TXT", {}},  // names compare exactly
        {"none*", {}},
    };
    for (const FindCase& c : CASES) {
        SCOPED_TRACE(c.pattern);
        uint32_t error;
        EXPECT_EQ(FindAll(tree.Path(c.pattern), &error), c.names);
        // A search without a match fails in its first call, and one that found something ends by
        // running out of entries; the two leave different codes.
        EXPECT_EQ(error, c.names.empty() ? OS_ERROR_FILE_NOT_FOUND : OS_ERROR_NO_MORE_FILES);
    }
    uint32_t error;
    // A missing folder gives the same code as a pattern without a match, not a separate path
    // error.
    EXPECT_TRUE(FindAll(Wide(tree.dir + "/missing/*"), &error).empty());
    EXPECT_EQ(error, OS_ERROR_FILE_NOT_FOUND);
}

TEST(OsFile, FindDescribesEntries) {
    TempTree tree;
    OsFindData data;
    HOsFind find = OsFindFirstFile(tree.Path("a.txt").c_str(), &data);
    ASSERT_TRUE(find);
    // The entry lives in the caller's data, so it can still be read after the search is closed.
    OsFindClose(find);
    EXPECT_EQ(data.attributes, OS_FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(data.size, 5u);
    // The value counts 100 ns ticks since 1601: 13.2 billion seconds, less the 11.64 billion up to
    // 1970, is a Unix time of about 1.56 billion. A time left in Unix seconds would fall far short
    // of the limit.
    EXPECT_GT(data.lastWriteTime, 132000000000000000ull);  // later than 2019
    EXPECT_EQ(data.shortName[0], 0);
    find = OsFindFirstFile(tree.Path("sub").c_str(), &data);
    ASSERT_TRUE(find);
    OsFindClose(find);
    EXPECT_EQ(data.attributes, OS_FILE_ATTRIBUTE_DIRECTORY);
}

TEST(OsFile, AttributesKeepTheReadOnlyBitInTheWritePermission) {
    TempTree tree;
    std::u16string file = tree.Path("a.txt");
    EXPECT_EQ(OsGetFileAttributes(file.c_str()), OS_FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(OsGetFileAttributes(tree.Path("sub").c_str()), OS_FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_TRUE(OsSetFileAttributes(file.c_str(), OS_FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(OsGetFileAttributes(file.c_str()), OS_FILE_ATTRIBUTE_READONLY);
    struct stat st;
    ASSERT_EQ(stat((tree.dir + "/a.txt").c_str(), &st), 0);
    // 0222 covers the write bits of owner, group and others, and read-only must clear all three.
    // Asking stat directly shows that the file itself changed, not just the layer's answer.
    EXPECT_EQ(st.st_mode & 0222, 0u);
    ASSERT_TRUE(OsSetFileAttributes(file.c_str(), OS_FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(OsGetFileAttributes(file.c_str()), OS_FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(OsGetFileAttributes(tree.Path("missing").c_str()), OS_INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(OsGetLastError(), OS_ERROR_FILE_NOT_FOUND);
}

// A plain POSIX rename would replace b.dat silently, so the move onto it checks that the layer
// refuses as Win32 does. That failed move leaves c.txt in place for the delete after it, and sub
// can be emptied later because sub/new was the one thing in it.
TEST(OsFile, FileCallsSucceedOrReportTheirError) {
    TempTree tree;
    struct OpCase {
        const char* name;
        std::function<bool()> op;
        uint32_t error;  // 0: succeeds
    };
    // Returns a temporary string that lives until the end of the full expression, so the pointer
    // from c_str() stays valid through the call it is passed to, but not beyond it.
    auto P = [&](const char* name) { return tree.Path(name); };
    // Run in order: each step sees the folder the steps before it left.
    const OpCase CASES[] = {
        {"move a.txt to c.txt", [&] { return OsMoveFile(P("a.txt").c_str(), P("c.txt").c_str()); }, 0},
        {"move onto b.dat", [&] { return OsMoveFile(P("c.txt").c_str(), P("b.dat").c_str()); },
         OS_ERROR_ALREADY_EXISTS},
        {"move a missing file", [&] { return OsMoveFile(P("a.txt").c_str(), P("d.txt").c_str()); },
         OS_ERROR_FILE_NOT_FOUND},
        {"delete c.txt", [&] { return OsDeleteFile(P("c.txt").c_str()); }, 0},
        {"delete c.txt again", [&] { return OsDeleteFile(P("c.txt").c_str()); }, OS_ERROR_FILE_NOT_FOUND},
        {"delete a folder", [&] { return OsDeleteFile(P("sub").c_str()); }, OS_ERROR_ACCESS_DENIED},
        {"create sub/new", [&] { return OsCreateDirectory(P("sub/new").c_str()); }, 0},
        {"create sub again", [&] { return OsCreateDirectory(P("sub").c_str()); }, OS_ERROR_ALREADY_EXISTS},
        {"remove sub, not empty", [&] { return OsRemoveDirectory(P("sub").c_str()); }, OS_ERROR_DIR_NOT_EMPTY},
        {"remove sub/new", [&] { return OsRemoveDirectory(P("sub/new").c_str()); }, 0},
        {"remove a missing folder", [&] { return OsRemoveDirectory(P("new").c_str()); }, OS_ERROR_FILE_NOT_FOUND},
        {"empty path", [&] { return OsDeleteFile(u""); }, OS_ERROR_PATH_NOT_FOUND},
    };
    for (const OpCase& c : CASES) {
        SCOPED_TRACE(c.name);
        // Cleared before each step, so a successful step must also leave the last error at 0 and a
        // failing one cannot pass on a code left by the step before.
        OsSetLastError(0);
        EXPECT_EQ(c.op(), c.error == 0);
        EXPECT_EQ(OsGetLastError(), c.error);
    }
    EXPECT_EQ(OsGetFileAttributes(P("b.dat").c_str()), OS_FILE_ATTRIBUTE_NORMAL);  // not replaced
}

TEST(OsFile, FullPathNames) {
    char cwd[PATH_MAX];
    ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
    struct FullCase {
        const char* in;
        std::string full;
        const char* filePart;  // null: none
    };
    // Resolution works on the text: in the first case "." is dropped and ".." takes y away, which
    // leaves /x/z.txt. Backslashes become slashes, and a path that ends in a slash has no file
    // part.
    const FullCase CASES[] = {
        {"/x/./y/../z.txt", "/x/z.txt", "z.txt"},
        {"\\x\\y", "/x/y", "y"},
        {"/x/y/", "/x/y/", nullptr},
        {"/", "/", nullptr},
        {"rel/a", std::string(cwd) + "/rel/a", "a"},
    };
    for (const FullCase& c : CASES) {
        SCOPED_TRACE(c.in);
        char16_t out[PATH_MAX];
        // Starts out non-null, so a null result shows that the call cleared it.
        char16_t* filePart = out;
        uint32_t len = OsGetFullPathName(Wide(c.in).c_str(), PATH_MAX, out, &filePart);
        EXPECT_EQ(CallLogUtf8(out), c.full);
        EXPECT_EQ(len, c.full.size());
        EXPECT_EQ(filePart ? CallLogUtf8(filePart) : "(none)", c.filePart ? c.filePart : "(none)");
    }
    // "/x/z.txt" has 8 characters, so with its terminator it needs 9 and cannot fit in 4. On
    // success the returned length leaves the terminator out; here it is counted. The buffer starts
    // with text to show that the call empties it, and a null file part is accepted.
    char16_t small[4] = u"abc";
    EXPECT_EQ(OsGetFullPathName(u"/x/z.txt", 4, small, nullptr), 9u);  // the size it needs
    EXPECT_EQ(small[0], 0);
}

TEST(OsFile, DiskFreeSpaceIgnoresTheTrailingSlash) {
    TempTree tree;
    // Other processes write meanwhile: compare once two readings around it agree.
    bool compared = false;
    // If fifty attempts never give two equal readings, compared stays false and the test fails
    // instead of passing unchecked.
    for (int attempt = 0; attempt < 50 && !compared; ++attempt) {
        uint64_t before = OsGetDiskFreeSpace(Wide(tree.dir).c_str());
        uint64_t withSlash = OsGetDiskFreeSpace(Wide(tree.dir + "/").c_str());
        uint64_t after = OsGetDiskFreeSpace(Wide(tree.dir).c_str());
        if (before != after) continue;
        EXPECT_GT(before, 0u);
        EXPECT_EQ(withSlash, before);
        compared = true;
    }
    EXPECT_TRUE(compared);
    EXPECT_EQ(OsGetDiskFreeSpace(tree.Path("missing").c_str()), 0u);
    EXPECT_EQ(OsGetDiskFreeSpace(tree.Path("a.txt").c_str()), 0u);  // a file is no folder
}

TEST(OsFile, TempPathEndsInASlash) {
    struct TempCase {
        const char* tmpdir;  // null: unset
        const char* want;
    };
    // A TMPDIR that is not absolute is ignored like an unset one, and a slash is added just where
    // it is missing. "/var/cache/x/" has 13 characters, so a buffer of 3 must make the call return
    // 14, which counts the terminator.
    const TempCase CASES[] = {
        {"/var/cache/x", "/var/cache/x/"}, {"/a/b/", "/a/b/"}, {"relative", "/tmp/"}, {nullptr, "/tmp/"}};
    for (const TempCase& c : CASES) {
        SCOPED_TRACE(c.tmpdir ? c.tmpdir : "unset");
        EXPECT_IN_CHILD({
            if (c.tmpdir) setenv("TMPDIR", c.tmpdir, 1);
            else unsetenv("TMPDIR");
            char16_t out[64];
            EXPECT_EQ(OsGetTempPath(64, out), strlen(c.want));
            EXPECT_EQ(CallLogUtf8(out), c.want);
            EXPECT_EQ(OsGetTempPath(3, out), strlen(c.want) + 1);
        });
    }
}

TEST(OsFile, PersonalFolderIsCreated) {
    struct DocCase {
        const char* documents;  // $XDG_DOCUMENTS_DIR below the tree, null: unset
        bool absolute;
        const char* want;  // below the tree
    };
    // TempTree makes neither docs nor home, so the call has to create two levels of folders in
    // each case.
    const DocCase CASES[] = {
        {"/docs/mine", true, "/docs/mine"},
        {"docs", false, "/home/Documents"},  // a relative setting is not used
        {nullptr, false, "/home/Documents"},
    };
    for (const DocCase& c : CASES) {
        SCOPED_TRACE(c.documents ? c.documents : "unset");
        EXPECT_IN_CHILD({
            TempTree tree;
            setenv("HOME", (tree.dir + "/home").c_str(), 1);
            if (c.documents) setenv("XDG_DOCUMENTS_DIR", ((c.absolute ? tree.dir : "") + c.documents).c_str(), 1);
            else unsetenv("XDG_DOCUMENTS_DIR");
            char16_t out[260];
            std::string want = tree.dir + c.want;
            EXPECT_EQ(OsGetPersonalFolder(260, out), want.size());
            EXPECT_EQ(CallLogUtf8(out), want);
            EXPECT_EQ(OsGetFileAttributes(out), OS_FILE_ATTRIBUTE_DIRECTORY);
        });
    }
}

// The current directory belongs to the process, hence the child. A buffer of 2 returns the needed
// size with the terminator, one more than the length returned on success.
TEST(OsFile, CurrentDirectoryRoundTrip) {
    EXPECT_IN_CHILD({
        TempTree tree;
        ASSERT_TRUE(OsSetCurrentDirectory(tree.Path("sub").c_str()));
        char16_t out[PATH_MAX];
        std::string want = tree.dir + "/sub";
        EXPECT_EQ(OsGetCurrentDirectory(PATH_MAX, out), want.size());
        EXPECT_EQ(CallLogUtf8(out), want);
        EXPECT_EQ(OsGetCurrentDirectory(2, out), want.size() + 1);
        EXPECT_FALSE(OsSetCurrentDirectory(tree.Path("missing").c_str()));
        EXPECT_EQ(OsGetLastError(), OS_ERROR_FILE_NOT_FOUND);
    });
}

TEST(OsFile, AllowEveryoneChangesNothing) {
    TempTree tree;
    std::string file = tree.dir + "/a.txt";
    struct stat before, after;
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // The queue must exist before the call, or a line logged by it would not be caught. A null
    // read means that the queue is empty.
    LogQueue* log = LogQueueCreate(0);
    OsFileAllowEveryone(tree.Path("a.txt").c_str());
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // Nor does it fill every run's log with a line about it.
    uint32_t severity;
    EXPECT_EQ(LogQueueRead(log, &severity), nullptr);
    LogQueueDestroy(log);
}

TEST(OsFileDeathTest, BadArgumentsAreFatal) {
    char16_t out[260];
    // 259 is one short of the smallest buffer accepted.
    EXPECT_DEATH(OsGetPersonalFolder(259, out), "Assertion: chars>=MAX_PATH");
    EXPECT_DEATH(OsSetCurrentDirectory(nullptr), "Assertion: dir");
}

}  // namespace
