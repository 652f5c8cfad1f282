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
#include <sanitizer/lsan_interface.h>
#endif

namespace InChild {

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
    if (__lsan_do_recoverable_leak_check()) ++failures;
#endif
    fflush(stderr);
    std::_Exit(failures ? 1 : 0);
}

}  // namespace InChild

#define EXPECT_IN_CHILD(...)                                                    \
    do {                                                                        \
        auto inChildBody = [&]() { __VA_ARGS__; };                              \
        EXPECT_EXIT(InChild::Run(inChildBody), testing::ExitedWithCode(0), ""); \
    } while (0)
