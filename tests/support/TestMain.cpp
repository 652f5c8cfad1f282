// The main function of every test binary.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/TempDir.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Test binaries start threads; a fresh process per death test keeps them out of it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The many crashes tests cause on purpose must not wait for someone to close a crash
    // dialog on the developer's screen.
    setenv("TV_NO_CRASH_DIALOG", "1", 1);
    int result = RUN_ALL_TESTS();
    TempRemoveChildFolders();
    return result;
}
