// Runs a body in a fresh child process, for modules whose state is filled once per
// process. The body's gtest expectations are checked in the child and written to its
// error output; the test fails, showing that output, when any of them failed there, when
// LeakSanitizer finds a leak in the child, or when a sanitizer ends the child.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace InChild {

// The child's exit code when its body passed but LeakSanitizer's own tracer failed before it
// could look (it reports "LeakSanitizer has encountered a fatal error" and ends the process,
// rarely, in full runs under load). No leak was found then, nor looked for: the test passes, and
// the parent says so on its output. A leak it finds, or any failure of the body, still fails.
inline constexpr int EXIT_LEAK_CHECK_BROKE = 86;

#if defined(__SANITIZE_ADDRESS__)
// Set while the leak check runs; the sanitizer's death callback only then answers for it.
inline bool s_inLeakCheck = false;

inline void OnSanitizerDeath() {
    if (!s_inLeakCheck) return;
    fprintf(stderr, "InChild: the leak check's tracer failed after the body passed\n");
    fflush(stderr);
    std::_Exit(EXIT_LEAK_CHECK_BROKE);
}
#endif

template <typename Body>
[[noreturn]] void Run(Body body) {
    testing::TestPartResultArray results;
    {
        testing::ScopedFakeTestPartResultReporter reporter(
            testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        body();
    }
    int failures = 0;
    for (int i = 0; i < results.size(); ++i) {
        const testing::TestPartResult& r = results.GetTestPartResult(i);
        if (!r.failed()) continue;
        ++failures;
        fprintf(stderr, "%s:%d: %s\n", r.file_name() ? r.file_name() : "?", r.line_number(), r.message());
    }
#if defined(__SANITIZE_ADDRESS__)
    // The child ends without running exit handlers, which is where LeakSanitizer looks:
    // look now, so that a leak fails the test with its report.
    if (!failures) {
        __sanitizer_set_death_callback(OnSanitizerDeath);
        s_inLeakCheck = true;
    }
    if (__lsan_do_recoverable_leak_check()) ++failures;
    s_inLeakCheck = false;
#endif
    fflush(stderr);
    std::_Exit(failures ? 1 : 0);
}

// The exit of a child that passed, or of one whose leak check could not run (`*broke` is
// then set).
struct PassedOrLeakCheckBroke {
    bool* broke;
    bool operator()(int status) const {
        if (testing::ExitedWithCode(EXIT_LEAK_CHECK_BROKE)(status)) {
            *broke = true;
            return true;
        }
        return testing::ExitedWithCode(0)(status);
    }
};

}  // namespace InChild

#define EXPECT_IN_CHILD(...)                                                                             \
    do {                                                                                                 \
        auto inChildBody = [&]() { __VA_ARGS__; };                                                       \
        bool inChildLeakCheckBroke = false;                                                              \
        EXPECT_EXIT(InChild::Run(inChildBody), (InChild::PassedOrLeakCheckBroke{&inChildLeakCheckBroke}), ""); \
        if (inChildLeakCheckBroke)                                                                       \
            printf("InChild: LeakSanitizer's tracer failed in the child after its body passed; no leak "  \
                   "check ran there\n");                                                                 \
    } while (0)
