// A fresh folder under $TMPDIR (or /tmp) for one test, removed with everything in it when
// the object goes. Paths come back resolved (no symlinked /tmp), in 8-bit and 16-bit form.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

class CTempDir {
public:
    CTempDir() {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tv-test-XXXXXX";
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
    bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    return std::to_string(child ? getppid() : getpid());
}
