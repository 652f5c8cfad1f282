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
// could look (it reports "LeakSanitizer has encountered a fatal error" and ends the process):
// nothing is known about leaks then, so EXPECT_IN_CHILD runs the body once more in a new child.
// A leak it finds, or any failure of the body, is never given that second run.
inline constexpr int EXIT_LEAK_CHECK_BROKE = 86;

#if defined(__SANITIZE_ADDRESS__)
// Set while the leak check runs; the sanitizer's death callback only then answers for it.
inline bool s_inLeakCheck = false;

inline void OnSanitizerDeath() {
    if (!s_inLeakCheck) return;
    fprintf(stderr, "InChild: the leak check's tracer failed; the body runs again in a new child\n");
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

// The exit of a child that passed, or on a first run one whose leak check could not run
// (`*again` is then set).
struct PassedOrLeakCheckBroke {
    bool* again;
    bool firstRun;
    bool operator()(int status) const {
        if (firstRun && testing::ExitedWithCode(EXIT_LEAK_CHECK_BROKE)(status)) {
            *again = true;
            return true;
        }
        return testing::ExitedWithCode(0)(status);
    }
};

}  // namespace InChild

// The second run is a second execution of the same death test statement: in a death test
// child, which runs only the statement its index names, both passes are taken so that the one
// named is reached.
#define EXPECT_IN_CHILD(...)                                                                           \
    do {                                                                                               \
        auto inChildBody = [&]() { __VA_ARGS__; };                                                     \
        for (int inChildRun = 0; inChildRun < 2; ++inChildRun) {                                       \
            bool inChildAgain = false;                                                                 \
            EXPECT_EXIT(InChild::Run(inChildBody), (InChild::PassedOrLeakCheckBroke{&inChildAgain, inChildRun == 0}), ""); \
            if (!inChildAgain && !testing::internal::InDeathTestChild()) break;                        \
        }                                                                                              \
    } while (0)
