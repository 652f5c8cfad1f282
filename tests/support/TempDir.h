// A fresh folder under $TMPDIR (or /tmp) for one test, removed with everything in it when
// the object goes. Paths come back resolved (no symlinked /tmp), in 8-bit and 16-bit form.
//
// A death-test child runs the test body again from its start and then dies without running
// destructors, so the folders it makes carry the runner's id in their names and the runner
// removes them when all tests are done (TempRemoveChildFolders).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

inline std::string TempBase() {
    const char* base = getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

inline bool TempInDeathChild() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }

// The name start of the folders death-test children of runner `pid` make.
inline std::string TempChildPrefix(pid_t pid) { return "tv-test-child" + std::to_string(pid) + "-"; }

class CTempDir {
public:
    CTempDir() {
        std::string pattern = TempBase() + "/" +
            (TempInDeathChild() ? TempChildPrefix(getppid()) : std::string("tv-test-")) + "XXXXXX";
        char real[PATH_MAX];
        if (!mkdtemp(pattern.data()) || !realpath(pattern.c_str(), real)) {
            ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
            return;
        }
        m_path = real;
    }
    ~CTempDir() {
        std::error_code ignored;
        if (!m_path.empty()) std::filesystem::remove_all(m_path, ignored);
    }
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string Path(const std::string& name) const { return m_path + "/" + name; }
    // 16-bit form for the client's path arguments; test names are ASCII.
    std::u16string Path16(const std::string& name = "") const {
        std::string path = name.empty() ? m_path : Path(name);
        return std::u16string(path.begin(), path.end());
    }

private:
    std::string m_path;
};

// The id of the process that runs the tests; in a death-test child, which runs the test
// body again from its start, the parent's. A path that a test and its children share is
// named with it: a CTempDir would differ in the child, a fixed name would meet the same
// test of another build running beside this one.
inline std::string TempRunnerId() {
    return std::to_string(TempInDeathChild() ? getppid() : getpid());
}

// Removes what this runner's death-test children left behind.
inline void TempRemoveChildFolders() {
    std::error_code error;
    const std::string prefix = TempChildPrefix(getpid());
    std::filesystem::directory_iterator it(TempBase(), error), end;
    for (; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().rfind(prefix, 0) != 0) continue;
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}
