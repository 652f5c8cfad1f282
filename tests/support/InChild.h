// Runs a body in a fresh child process, for modules whose state is filled once per
// process. The body's gtest expectations are checked in the child and written to its
// error output; the test fails, showing them, when any of them failed there.
#pragma once

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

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
    std::_Exit(failures ? 1 : 0);
}

}  // namespace InChild

#define EXPECT_IN_CHILD(...)                                                    \
    do {                                                                        \
        auto inChildBody = [&]() { __VA_ARGS__; };                              \
        EXPECT_EXIT(InChild::Run(inChildBody), testing::ExitedWithCode(0), ""); \
    } while (0)
