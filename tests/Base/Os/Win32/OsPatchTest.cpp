/*
 * Checks how a patched program is written, started and tidied up, without starting a real one:
 * RecordStart takes the place of the exec call and appends each request to s_starts, while
 * s_startResult decides whether the start succeeds. The tests set the executable path and command
 * line through hooks, call OsPatchApply, OsPatchCompleteStartup or OsPatch, then compare the
 * recorded starts and the files left in a temporary folder.
 */
#include "Base/Os/Win32/OsPatch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsPatchTestHooks.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "support/CallLog.h"
#include "support/InChild.h"
#include "support/TempDir.h"

namespace {

// The test's folder, with the file helpers these tests use.
struct TempDir : CTempDir {
    // Initialised before the constructor body runs, which already builds the runtime folder's path
    // from it.
    std::string dir = CTempDir::Path();
    TempDir() {
        // The patch mutex lives in the runtime folder: a private one per test.
        std::string runtime = dir + "/run";
        mkdir(runtime.c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    std::string Native(const std::string& name) const { return dir + "/" + name; }
    // Widens byte by byte, so names must be plain ASCII for this path and Native to mean the same
    // file.
    std::u16string Path(const std::string& name) const {
        std::string n = Native(name);
        return std::u16string(n.begin(), n.end());
    }
    void Put(const std::string& name, const std::string& bytes) const {
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }
    // A missing file also reads as an empty string; use Has to tell the two apart.
    std::string Get(const std::string& name) const {
        std::ifstream in(Native(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(Native(name)); }
};

// Every start, as "path | arg | arg ...".
std::vector<std::string> s_starts;
bool s_startResult = true;
bool RecordStart(const char16_t* path, const char16_t* const* argv, uint32_t argc) {
    std::string line = CallLogUtf8(path);
    for (uint32_t i = 0; i < argc; ++i) line += " | " + CallLogUtf8(argv[i]);
    s_starts.push_back(line);
    return s_startResult;
}

}  // namespace

// The target path is expected twice, as the file to start and as its first argument, in place of
// the program named on the command line. With switch 1 the second case becomes "<dir>/Tv |
// <dir>/Tv | -windowed | -image". A password must vanish whether it is attached to its switch or
// follows as the next argument, yet an email value that merely contains the word is kept.
TEST(OsPatch, HandOverPassesTheArgumentsButNoPassword) {
    EXPECT_IN_CHILD({
        TempDir temp;
        OsPatchTestSetExecProc(RecordStart);
        struct Case {
            const char16_t* commandLine;
            uint32_t imageSwitch;
            const char* want;  // the arguments after the program
        };
        const Case cases[] = {
            {u"/opt/Tv -windowed \"two words\" x", 0, " | -windowed | two words | x"},
            {u"/opt/Tv -windowed", 1, " | -windowed | -image"},
            {u"\"/opt/my dir/Tv\" -password secret -email=a@b.example", 0, " | -email=a@b.example"},
            {u"/opt/Tv /PASSWORD:secret -x -password= \"quoted secret\" -y", 0, " | -x | -y"},
            {u"/opt/Tv -passwordsecret -email=password@b.example", 0, " | -email=password@b.example"},
            {u"/opt/Tv -windowedpassword secret -z", 0, " | -z"},
        };
        std::u16string target = temp.Path("Tv");
        for (const Case& c : cases) {
            SCOPED_TRACE(CallLogUtf8(c.commandLine));
            // Starts accumulate across cases, so the check for exactly one start needs an empty
            // list.
            s_starts.clear();
            OsTestSetCommandLine(c.commandLine);
            EXPECT_EQ(OsPatchApply(nullptr, 0, target.c_str(), c.imageSwitch), 1);
            ASSERT_EQ(s_starts.size(), 1u);
            EXPECT_EQ(s_starts[0], temp.Native("Tv") + " | " + temp.Native("Tv") + c.want);
            EXPECT_EQ(s_starts[0].find("secret"), std::string::npos);
        }
    });
}

// Given image bytes, OsPatchApply returns 0 and leaves the folder alone, even with the image
// switch set; the tests that pass a null image and a target get 1 and a start.
TEST(OsPatch, AnImageIsNeitherWrittenNorStarted) {
    EXPECT_IN_CHILD({
        TempDir temp;
        OsPatchTestSetExecProc(RecordStart);
        OsPatchTestSetExePath(temp.Path("Tv").c_str());
        temp.Put("Tv", "old program");
        EXPECT_EQ(OsPatchApply("new image", 9, nullptr, 1), 0);
        EXPECT_TRUE(s_starts.empty());
        EXPECT_FALSE(temp.Has("Tv.tmp"));
        EXPECT_FALSE(temp.Has("Tv.000"));
        EXPECT_EQ(temp.Get("Tv"), "old program");
    });
}

// Only the running copy's name matters here, since none of these files exist: both Tv.tmp and
// Tv.001 lead to Tv in the same folder. The password is dropped on this route as well.
TEST(OsPatch, TemporaryCopyHandsOverToTheRealExecutable) {
    EXPECT_IN_CHILD({
        TempDir temp;
        OsPatchTestSetExecProc(RecordStart);
        OsTestSetCommandLine(u"/x/Tv.001 -windowed -password hunter2");
        for (const char* name : {"Tv.tmp", "Tv.001"}) {
            SCOPED_TRACE(name);
            s_starts.clear();
            OsPatchTestSetExePath(temp.Path(name).c_str());
            EXPECT_EQ(OsPatchCompleteStartup(), 0u);  // this copy quits
            ASSERT_EQ(s_starts.size(), 1u);
            EXPECT_EQ(s_starts[0], temp.Native("Tv") + " | " + temp.Native("Tv") + " | -windowed");
        }
        // A failed start leaves the copy running as the program.
        s_startResult = false;
        EXPECT_EQ(OsPatchCompleteStartup(), 1u);
    });
}

// Numbered copies are removed upwards from 000 until one is missing. Here 002 is absent, so the
// scan ends there and 003 survives.
TEST(OsPatch, RealExecutableClearsTheLeftovers) {
    EXPECT_IN_CHILD({
        TempDir temp;
        OsPatchTestSetExecProc(RecordStart);
        OsPatchTestSetExePath(temp.Path("Tv").c_str());
        temp.Put("Tv.tmp", "left over");
        temp.Put("Tv.000", "a");
        temp.Put("Tv.001", "b");
        temp.Put("Tv.003", "d");  // after the first gap: kept
        EXPECT_EQ(OsPatchCompleteStartup(), 1u);
        EXPECT_TRUE(s_starts.empty());
        EXPECT_FALSE(temp.Has("Tv.tmp"));
        EXPECT_FALSE(temp.Has("Tv.000"));
        EXPECT_FALSE(temp.Has("Tv.001"));
        EXPECT_TRUE(temp.Has("Tv.003"));
    });
}

TEST(OsPatch, CleanStartLeavesNoFileBehind) {
    EXPECT_IN_CHILD({
        TempDir temp;
        OsPatchTestSetExecProc(RecordStart);
        OsPatchTestSetExePath(temp.Path("Tv").c_str());
        EXPECT_EQ(OsPatchCompleteStartup(), 1u);
        EXPECT_FALSE(temp.Has("Tv.tmp"));
        EXPECT_FALSE(temp.Has("Tv.000"));
    });
}

TEST(OsPatch, FileInUseIsMovedAsideToANumberedCopy) {
    TempDir temp;
    std::u16string path = temp.Path("Tv.tmp");
    temp.Put("Tv.tmp", "running copy");
    temp.Put("Tv.000", "older");
    // Another holder of the file: opening it for writing fails as a sharing violation.
    int holder = open(temp.Native("Tv.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    // A flock lock belongs to the open file and not to the process, so this one conflicts with
    // OsPatch's own open even though both happen in the same process.
    ASSERT_EQ(flock(holder, LOCK_SH), 0);
    EXPECT_TRUE(OsPatch(path.c_str(), "new", 3, 0));
    close(holder);
    EXPECT_EQ(temp.Get("Tv.tmp"), "new");
    // The copy moved aside took number 000 and replaced the "older" content there, rather than
    // going on to 001.
    EXPECT_EQ(temp.Get("Tv.000"), "running copy");

    std::string big(200000, 'q');  // several blocks
    // With the holder closed, the same path can be written directly.
    EXPECT_TRUE(OsPatch(path.c_str(), big.data(), (uint32_t)big.size(), 0));
    EXPECT_EQ(temp.Get("Tv.tmp"), big);
    EXPECT_TRUE(OsPatch(path.c_str(), "x", 1, 0));  // a shorter write cuts the file
    EXPECT_EQ(temp.Get("Tv.tmp"), "x");
}

TEST(OsPatchDeathTest, FailedHandOverStopsTheProcess) {
    OsPatchTestSetExecProc(RecordStart);
    s_startResult = false;
    EXPECT_DEATH(OsPatchApply(nullptr, 0, u"/nowhere/Tv", 0), "Assertion: Unable to execute patch file '/nowhere/Tv'");
    // Set back by hand, because the assignment above was made in the test process and not just in
    // the child that dies.
    s_startResult = true;
}
