#include "Base/Os/Win32/OsSingleInstance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "Base/Os/Win32/OsTestHooks.h"
#include "support/InChild.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

// A helper process; its standard input and output are pipes when asked for.
struct Helper {
    pid_t pid = -1;
    int in = -1;   // write end of its standard input
    int out = -1;  // read end of its standard output
};

Helper Spawn(const std::vector<std::string>& args, bool pipes) {
    Helper h;
    int toChild[2], fromChild[2];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes) {
        EXPECT_EQ(pipe2(toChild, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(fromChild, O_CLOEXEC), 0);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    }
    std::vector<char*> argv;
    argv.push_back((char*)OS_SINGLE_INSTANCE_HELPER);
    for (const std::string& a : args) argv.push_back((char*)a.c_str());
    argv.push_back(nullptr);
    EXPECT_EQ(posix_spawn(&h.pid, OS_SINGLE_INSTANCE_HELPER, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    if (pipes) {
        close(toChild[0]);
        close(fromChild[1]);
        h.in = toChild[1];
        h.out = fromChild[0];
    }
    return h;
}

// The helper's next line; empty when it closed its output.
std::string ReadLine(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

int ExitCode(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// A private runtime folder of this process's own, as the guard wants it.
std::string UseFreshRuntimeFolder(const CTempDir& folder) {
    setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
    return folder.Path();
}

constexpr int HELPER_RAISED = 10;  // result 1, failed 0
constexpr int HELPER_FAILED = 11;  // result 1, failed 1
constexpr int HELPER_OWNER = 0;

const char16_t* const NAME = u"Torvane Corvald";
std::atomic<int> s_raised{0};
void Raise(void*) { ++s_raised; }
void ShowWindowOnFirstAsk(bool raised) {
    if (!raised) OsSingleInstanceSetWindow(NAME, Raise, nullptr);
}

// This process holds the guard; a second process starts and asks for the window.
TEST(OsSingleInstance, LaterStartRaisesTheRunningInstancesWindow) {
    struct OwnerCase {
        const char* what;
        const char16_t* title;  // the window this process has; null: none
        bool showOnAsk;         // the window appears once the later start has asked
        int helperExit;
    };
    const OwnerCase CASES[] = {
        {"window titled with the name", NAME, false, HELPER_RAISED},
        {"window appears while the later start waits", nullptr, true, HELPER_RAISED},
        {"no window", nullptr, false, HELPER_FAILED},
        {"window of another title", u"Torvane Corvald 2", false, HELPER_FAILED},
    };
    for (const OwnerCase& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_IN_CHILD({
            CTempDir runtime;
            std::string dir = UseFreshRuntimeFolder(runtime);
            uint32_t failed = 7;
            ASSERT_EQ(OsSingleInstanceWait(NAME, &failed), 0u);
            EXPECT_EQ(failed, 0u);
            struct stat st;
            EXPECT_EQ(lstat((dir + "/QZ-Mutex-Window-Torvane_0020Corvald.lock").c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u);
            if (c.title) OsSingleInstanceSetWindow(c.title, Raise, nullptr);
            if (c.showOnAsk) OsTestSetSingleInstanceAskProc(ShowWindowOnFirstAsk);
            // A failing start gives up after 1 s instead of 60; a raised one ends at once.
            const char* waitMs = c.helperExit == HELPER_FAILED ? "1000" : "30000";
            Helper later = Spawn({"wait", "Torvane Corvald", waitMs}, false);
            EXPECT_EQ(ExitCode(later.pid), c.helperExit);
            EXPECT_EQ(s_raised.load(), c.helperExit == HELPER_RAISED ? 1 : 0);
        });
    }
}

// The running instance ends while a later start waits: the later start takes over.
TEST(OsSingleInstance, LaterStartTakesOverWhenTheInstanceEnds) {
    EXPECT_IN_CHILD({
        CTempDir runtime;
        std::string dir = UseFreshRuntimeFolder(runtime);
        Helper first = Spawn({"own", "Torvane Corvald"}, true);
        ASSERT_EQ(ReadLine(first.out), "owned");
        Helper later = Spawn({"wait", "Torvane Corvald", "30000"}, false);
        EXPECT_EQ(ReadLine(first.out), "asked");  // the later start is waiting now
        kill(first.pid, SIGKILL);
        EXPECT_EQ(ExitCode(first.pid), 100 + SIGKILL);
        EXPECT_EQ(ExitCode(later.pid), HELPER_OWNER);
        close(first.in);
        close(first.out);
        // and the guard is free again once that one has ended too
        uint32_t failed = 7;
        EXPECT_EQ(OsSingleInstanceWait(NAME, &failed), 0u);
        EXPECT_EQ(failed, 0u);
    });
}

// The guard refuses a runtime folder others could use and a lock path planted as a link.
TEST(OsSingleInstance, UnsafeRuntimeFolderFails) {
    struct UnsafeCase {
        const char* what;
        bool sharedFolder;
    };
    const UnsafeCase CASES[] = {{"folder open to others", true}, {"lock file is a link", false}};
    for (const UnsafeCase& c : CASES) {
        SCOPED_TRACE(c.what);
        EXPECT_IN_CHILD({
            CTempDir runtime;
            std::string dir = UseFreshRuntimeFolder(runtime);
            std::string target = dir + "/target";
            if (c.sharedFolder) chmod(dir.c_str(), 0755);
            else ASSERT_EQ(symlink(target.c_str(), (dir + "/QZ-Mutex-Window-Tv.lock").c_str()), 0);
            uint32_t failed = 0;
            EXPECT_EQ(OsSingleInstanceWait(u"Tv", &failed), 1u);
            EXPECT_EQ(failed, 1u);
            EXPECT_NE(access(target.c_str(), F_OK), 0);  // nothing written through the link
        });
    }
}

}  // namespace
