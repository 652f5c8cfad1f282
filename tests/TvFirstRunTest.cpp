// The client program run as a new player runs it: the built program in a folder of its own,
// fresh user folders, a display of its own (Xvfb) and no game server anywhere, so the start
// ends at the connection-failure window. The player presses its button, or the system asks
// the program to quit; either way the run must end cleanly. The program is the one this
// build made, or the one TV_CLIENT names (./test.sh runs the release build this way too).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "support/Xvfb.h"

extern char** environ;

namespace {

// The lookups of every file-server name come first; the system's resolver is held to one
// short try per name (RES_OPTIONS), so a machine whose name server does not answer gets
// there too.
constexpr int FAILURE_WINDOW_MS = 120000;
constexpr int EXIT_MS = 60000;

// The install window's layout: 512 x 360, its OK button centred at (256, 314).
constexpr int32_t WINDOW_DESIGN_W = 512, WINDOW_DESIGN_H = 360;
constexpr int32_t OK_X = 256, OK_Y = 314;

CXvfb& Screen() {
    static CXvfb s_screen;  // one for the whole run; it ends with the process
    return s_screen;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

class ClientRun {
public:
    ClientRun() {
        for (const char* sub : {"bin", "xdg", "xdg/data", "xdg/config", "xdg/run"}) mkdir(m_dir.Path(sub).c_str(), 0700);
        const char* client = getenv("TV_CLIENT");
        std::filesystem::copy_file(client && *client ? client : TV_CLIENT_DEFAULT, Exe());
    }
    ~ClientRun() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_pidfd >= 0) close(m_pidfd);
    }

    std::string Exe() const { return m_dir.Path("bin/Tv"); }
    std::string Log() const { return ReadFile(m_dir.Path("bin/Tv.log")); }
    std::string Errors() const { return ReadFile(m_dir.Path("stderr.txt")); }
    std::string UserData(const std::string& name) const { return m_dir.Path("xdg/data/Torvane/" + name); }
    std::string BesideTheProgram(const std::string& name) const { return m_dir.Path("bin/" + name); }
    pid_t Pid() const { return m_pid; }

    bool Start() {
        std::vector<std::string> env = {
            "DISPLAY=" + Screen().Display(),      "XDG_DATA_HOME=" + m_dir.Path("xdg/data"),
            "XDG_CONFIG_HOME=" + m_dir.Path("xdg/config"), "XDG_RUNTIME_DIR=" + m_dir.Path("xdg/run"),
            "HOME=" + m_dir.Path("xdg"),          "RES_OPTIONS=timeout:1 attempts:1",
            "TV_NO_CRASH_DIALOG=1",  // a crash shows in the report, not in a window nobody answers
        };
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            std::string name = entry.substr(0, entry.find('='));
            bool ours = false;
            for (const std::string& set : env) ours = ours || set.rfind(name + "=", 0) == 0;
            if (!ours && name != "SDL_VIDEODRIVER" && name != "WAYLAND_DISPLAY") env.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string exe = Exe(), log = "-log";
        char* argv[] = {exe.data(), log.data(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_dir.Path("stdout.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, m_dir.Path("stderr.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        bool started = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!started) return false;
        m_pidfd = (int)syscall(SYS_pidfd_open, m_pid, 0);
        return m_pidfd >= 0;
    }

    // Waits until the log holds `text`; false when the program ended first or time ran out.
    bool WaitForLog(const std::string& text, int ms) {
        int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(watch, m_dir.Path("bin").c_str(), IN_CREATE | IN_MODIFY);
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        bool found = false;
        for (;;) {
            found = Log().find(text) != std::string::npos;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (found || left.count() <= 0) break;
            pollfd entries[2] = {{watch, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
            if (poll(entries, 2, (int)left.count()) <= 0 || (entries[1].revents & POLLIN)) {
                found = Log().find(text) != std::string::npos;
                break;
            }
            char events[4096];
            while (read(watch, events, sizeof(events)) > 0) {
            }
        }
        close(watch);
        return found;
    }

    // The exit status as waitpid gives it; -1 when the program did not end in time.
    int WaitForExit(int ms) {
        pollfd entry = {m_pidfd, POLLIN, 0};
        if (poll(&entry, 1, ms) != 1) return -1;
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_pid = -1;
        return status;
    }

private:
    CTempDir m_dir;
    pid_t m_pid = -1;
    int m_pidfd = -1;
};

// What every run that reached the connection-failure window must leave.
void ExpectCleanEnd(ClientRun& run, int status) {
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status << "\n" << run.Errors();
    EXPECT_EQ(run.Errors().find("Assertion"), std::string::npos) << run.Errors();
    EXPECT_EQ(run.Errors().find("Crash report"), std::string::npos) << run.Errors();
    EXPECT_FALSE(std::filesystem::exists(run.UserData("Ostrelan.log"))) << ReadFile(run.UserData("Ostrelan.log"));
    EXPECT_FALSE(std::filesystem::exists(run.BesideTheProgram("Tv.tmp")));
    // The log tells what happened, in order.
    std::string log = run.Log();
    size_t at = 0;
    for (const char* line :
         {"Debug: Start: build 38092, log file ", "Debug: Start: user-data folder ", "Debug: Start: data archive open",
          "Debug: Start: checking the data with the file servers", "Debug: Window shown: the install window",
          "Error: Window shown: Unable To Connect", "Debug: Quit: ending the game's modules", "Debug: Shutdown\n"}) {
        size_t found = log.find(line, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << line << "\n" << log;
        if (found != std::string::npos) at = found;
    }
    // Every file-server name was tried, and each failure says why.
    for (int number = 1; number <= 12; ++number) {
        std::string tried = "Error: Lookup of File" + std::to_string(number) + ".";
        size_t line = log.find(tried);
        ASSERT_NE(line, std::string::npos) << tried << "\n" << log;
        EXPECT_NE(log.substr(line, log.find('\n', line) - line).find(" failed: "), std::string::npos);
    }
    EXPECT_EQ(log.find("every user"), std::string::npos) << log;
}

TEST(TvFirstRun, TheConnectionFailureWindowsButtonEndsTheRun) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    ClientRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForLog("Window shown: Unable To Connect", FAILURE_WINDOW_MS)) << run.Log() << run.Errors();
    XvfbRect rect{};
    uint64_t window = XvfbFindWindow(Screen().Display(), run.Pid(), &rect);
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(XvfbClick(Screen().Display(), window, OK_X * rect.width / WINDOW_DESIGN_W,
                          OK_Y * rect.height / WINDOW_DESIGN_H));
    ExpectCleanEnd(run, run.WaitForExit(EXIT_MS));
}

TEST(TvFirstRun, SigtermAtTheConnectionFailureWindowEndsTheRun) {
    ASSERT_FALSE(Screen().Display().empty()) << "Xvfb did not start";
    ClientRun run;
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForLog("Window shown: Unable To Connect", FAILURE_WINDOW_MS)) << run.Log() << run.Errors();
    kill(run.Pid(), SIGTERM);
    ExpectCleanEnd(run, run.WaitForExit(EXIT_MS));
}

}  // namespace
