// Crash reports under test: a body that ends in a report runs in a forked child with a user-data
// folder of its own, and the test reads back what the child left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Os/Win32/Os.h"
#include "Base/Rtl/Str.h"
#include "support/TempDir.h"

struct CrashRun {
    int status = 0;      // as waitpid gives it
    std::string log;     // "Ostrelan.log"; empty when none was written
    std::string errors;  // the child's standard error
};

inline std::string CrashReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

template <typename Body>
CrashRun CrashRunInChild(Body body) {
    CTempDir folder;
    const std::string& dir = folder.Path();
    CrashRun run;
    if (dir.empty()) return run;
    std::string logPath = folder.Path("Ostrelan.log");
    std::string errorsPath = folder.Path("stderr.txt");
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        int fd = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, STDERR_FILENO);
        close(fd);
        char16_t wide[260];
        StrUtf8ToUnicode(wide, dir.c_str(), 260);
        OsSetUserDataDir(wide);
        ErrReportRegister();  // as the program's main does
        body();
        _exit(0);
    }
    waitpid(child, &run.status, 0);
    run.log = CrashReadFile(logPath);
    run.errors = CrashReadFile(errorsPath);
    return run;
}

inline bool CrashExitedWith(const CrashRun& run, int code) {
    return WIFEXITED(run.status) && WEXITSTATUS(run.status) == code;
}

inline size_t CrashCount(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The hexadecimal value after the first `label` at or after `from`; 0 when there is none.
inline uint64_t CrashHexAfter(const std::string& text, const std::string& label, size_t from = 0) {
    size_t at = text.find(label, from);
    if (at == std::string::npos) return 0;
    return strtoull(text.c_str() + at + label.size(), nullptr, 16);
}

// Each title is found after the one before it.
inline void CrashExpectInOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const std::string& part : parts) {
        size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << "missing, or out of order: " << part;
        if (found != std::string::npos) at = found + part.size();
    }
}
