// A child whose leak check could not run (LeakSanitizer's own tracer failed) is given one more
// run; any other exit is the child's result.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/InChild.h"

TEST(InChild, ALeakCheckThatCouldNotRunGivesTheBodyOneMoreRun) {
    // Both runs are children of this process: the marker says which run a child is.
    const std::string marker = testing::TempDir() + "inchild-again-" + std::to_string(getpid());
    EXPECT_IN_CHILD({
        const std::string seen = testing::TempDir() + "inchild-again-" + std::to_string(getppid());
        FILE* first = fopen(seen.c_str(), "r");
        if (!first) {
            fclose(fopen(seen.c_str(), "w"));
            std::_Exit(InChild::EXIT_LEAK_CHECK_BROKE);
        }
        fclose(first);
        remove(seen.c_str());
    });
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "the second run never came";
}
