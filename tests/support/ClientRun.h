// The client program run as a player runs it, for the whole-program tests: the built program
// copied into a folder of its own, fresh user folders, a display given by the test (Xvfb)
// and its log written beside it. Optionally in a private mount namespace (the runs are root)
// whose /etc/hosts is the test's, so the system's own resolver answers the server names the
// test chooses. The settings store's roots are the run's own folders. Every wait is bounded.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

inline std::string ClientRunReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// How many bounds a wait that follows the program's progress may take in all: a program that
// keeps working (drawing its frames) but never gets there still fails in bounded time.
constexpr int CLIENT_RUN_PROGRESS_BOUNDS = 5;

// One process's /proc record: its parent, its processor time in clock ticks (user and
// system) and whether it is the display server. False when the process is gone.
inline bool ClientRunProcStat(pid_t pid, pid_t* parent, uint64_t* ticks, bool* display) {
    const std::string stat = ClientRunReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    // After the name: the state, the parent, ... the user time (the 12th) and the system time.
    std::istringstream fields(stat.substr(close + 1));
    std::string state, skip;
    long long up = 0;
    fields >> state >> up;
    for (int i = 0; i < 9; ++i) fields >> skip;
    unsigned long long user = 0, system = 0;
    if (!(fields >> user >> system)) return false;
    *parent = (pid_t)up;
    *ticks = user + system;
    *display = stat.compare(open + 1, close - open - 1, "Xvfb") == 0;
    return true;
}

// The processor time that this process's descendants other than the display server have
// used so far: whether the program under test is still working (loading a map under the
// sanitizers on a loaded machine) or stands still.
inline uint64_t ClientRunDescendantTicks() {
    struct Proc {
        pid_t parent;
        uint64_t ticks;
        bool display;
    };
    std::map<pid_t, Proc> procs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        Proc proc{};
        if (ClientRunProcStat((pid_t)std::stoll(name), &proc.parent, &proc.ticks, &proc.display))
            procs[(pid_t)std::stoll(name)] = proc;
    }
    uint64_t ticks = 0;
    const pid_t self = getpid();
    for (const auto& [pid, proc] : procs) {
        if (proc.display) continue;
        for (pid_t up = proc.parent; up > 1;) {
            if (up == self) {
                ticks += proc.ticks;
                break;
            }
            auto it = procs.find(up);
            if (it == procs.end()) break;
            up = it->second.parent;
        }
    }
    return ticks;
}

class CClientRun {
public:
    // program: the built program, unless TV_CLIENT names another (./test.sh runs the
    // optimised one this way).
    explicit CClientRun(const char* program) {
        for (const char* sub : {"bin", "xdg", "xdg/data", "xdg/config", "xdg/machine", "xdg/run"})
            mkdir(m_dir.Path(sub).c_str(), 0700);
        const char* client = getenv("TV_CLIENT");
        std::filesystem::copy_file(client && *client ? client : program, Exe());
    }
    ~CClientRun() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_pidfd >= 0) close(m_pidfd);
    }
    CClientRun(const CClientRun&) = delete;
    CClientRun& operator=(const CClientRun&) = delete;

    std::string Exe() const { return m_dir.Path("bin/Tv"); }
    std::string Log() const { return ClientRunReadFile(m_dir.Path("bin/Tv.log")); }
    std::string Errors() const { return ClientRunReadFile(m_dir.Path("stderr.txt")); }
    std::string UserData(const std::string& name) const { return m_dir.Path("xdg/data/Torvane/" + name); }
    std::string BesideTheProgram(const std::string& name) const { return m_dir.Path("bin/" + name); }
    std::string Folder(const std::string& name) const { return m_dir.Path(name); }
    pid_t Pid() const { return m_pid; }

    // Starts the program with these switches on `display`. With hostsFile, the program runs
    // in a mount namespace of its own where that file is /etc/hosts. extraEnv: NAME=value
    // entries that win over the test's own.
    bool Start(const std::string& display, const std::vector<std::string>& switches = {"-log"},
               const std::string& hostsFile = "", const std::vector<std::string>& extraEnv = {}) {
        std::vector<std::string> env = extraEnv;
        env.insert(env.end(), {
            "DISPLAY=" + display,      "XDG_DATA_HOME=" + m_dir.Path("xdg/data"),
            "XDG_CONFIG_HOME=" + m_dir.Path("xdg/config"), "XDG_RUNTIME_DIR=" + m_dir.Path("xdg/run"),
            "XDG_CONFIG_DIRS=" + m_dir.Path("xdg/machine"),  // the settings store's machine root, never /etc's
            "HOME=" + m_dir.Path("xdg"),          "RES_OPTIONS=timeout:1 attempts:1",
            "TV_NO_CRASH_DIALOG=1",  // a crash shows in the report, not in a window nobody answers
        });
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
        std::string exe = Exe();
        std::vector<std::string> args = {exe};
        args.insert(args.end(), switches.begin(), switches.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string out = m_dir.Path("stdout.txt"), err = m_dir.Path("stderr.txt");
        if (hostsFile.empty()) {
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            bool started = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0;
            posix_spawn_file_actions_destroy(&actions);
            if (!started) return false;
        } else {
            // Between fork and exec only system calls: the test's servers run on threads.
            m_pid = fork();
            if (m_pid < 0) return false;
            if (m_pid == 0) {
                int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
                if (o < 0 || e < 0 || dup2(o, STDOUT_FILENO) < 0 || dup2(e, STDERR_FILENO) < 0) _exit(126);
                if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                    mount(hostsFile.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
                    _exit(125);
                execve(exe.c_str(), argv.data(), envp.data());
                _exit(127);
            }
        }
        m_pidfd = (int)syscall(SYS_pidfd_open, m_pid, 0);
        return m_pidfd >= 0;
    }

    // Waits until the log holds `text` (`times` times over: a screen shown again); false when
    // the program ended first or time ran out.
    bool WaitForLog(const std::string& text, int ms, size_t times = 1) {
        auto holds = [&] {
            const std::string log = Log();
            size_t seen = 0;
            for (size_t at = log.find(text); at != std::string::npos && seen < times; at = log.find(text, at + 1)) ++seen;
            return seen >= times;
        };
        int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        inotify_add_watch(watch, m_dir.Path("bin").c_str(), IN_CREATE | IN_MODIFY);
        // The bound follows the program's progress: while it keeps working (its processor
        // time moves), a bound that ran out starts again, up to CLIENT_RUN_PROGRESS_BOUNDS.
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        uint64_t progress = Ticks();
        int bounds = 1;
        bool found = false;
        for (;;) {
            found = holds();
            if (found) break;
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                // Every bound that runs out comes here, whether the poll below timed out or
                // an event came late.
                const uint64_t now = Ticks();
                if (bounds >= CLIENT_RUN_PROGRESS_BOUNDS || now == progress) break;
                progress = now;
                ++bounds;
                until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
                continue;
            }
            pollfd entries[2] = {{watch, POLLIN, 0}, {m_pidfd, POLLIN, 0}};
            const int ready = poll(entries, 2, (int)left.count());
            // A signal to this process (a child of the test's ending) is no reason to stop.
            if (ready < 0 && errno == EINTR) continue;
            if (ready < 0 || (entries[1].revents & POLLIN)) {
                found = holds();
                break;
            }
            char events[4096];
            while (read(watch, events, sizeof(events)) > 0) {
            }
        }
        close(watch);
        return found;
    }

    // How the program stands, for a failed wait's message: still running, or how it ended
    // (its exit code, or the signal that ended it). The status stays to be taken by
    // WaitForExit.
    std::string Status() const {
        if (m_pid <= 0) return "not running";
        siginfo_t info = {};
        if (waitid(P_PID, (id_t)m_pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0) return "unknown";
        if (info.si_pid == 0) return "still running";
        if (info.si_code == CLD_EXITED) return "ended with exit code " + std::to_string(info.si_status);
        return "ended by signal " + std::to_string(info.si_status);
    }

    // The program's processor time so far in clock ticks (0 once it is gone).
    uint64_t Ticks() const {
        pid_t parent = 0;
        uint64_t ticks = 0;
        bool display = false;
        return m_pid > 0 && ClientRunProcStat(m_pid, &parent, &ticks, &display) ? ticks : 0;
    }

    // The exit status as waitpid gives it; -1 when the program did not end in time. As with
    // WaitForLog, a bound that runs out while the program still works (an orderly end under a
    // loaded machine) starts again, up to CLIENT_RUN_PROGRESS_BOUNDS.
    int WaitForExit(int ms) {
        pollfd entry = {m_pidfd, POLLIN, 0};
        uint64_t progress = Ticks();
        int bounds = 1;
        for (;;) {
            const int ready = poll(&entry, 1, ms);
            if (ready == 1) break;
            if (ready < 0 && errno == EINTR) continue;
            const uint64_t now = Ticks();
            if (ready < 0 || bounds >= CLIENT_RUN_PROGRESS_BOUNDS || now == progress) return -1;
            progress = now;
            ++bounds;
        }
        int status = 0;
        if (waitpid(m_pid, &status, 0) != m_pid) return -1;
        m_pid = -1;
        return status;
    }

    // The program's peak resident memory in KiB while it runs (0 when it is not running).
    uint64_t PeakMemoryKiB() const {
        std::string status = ClientRunReadFile("/proc/" + std::to_string(m_pid) + "/status");
        size_t at = status.find("VmHWM:");
        return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 6, nullptr, 10);
    }

private:
    CTempDir m_dir;
    pid_t m_pid = -1;
    int m_pidfd = -1;
};
