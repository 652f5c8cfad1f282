// Linked into the test binaries that run the real executive (tv_test's IO_ENGINE): gives the
// executive its I/O engine before the first test, as the program's main does.
#include <gtest/gtest.h>

#include "Base/Os/Win32/Exe/Nt/Nt.h"

namespace {

class IoEngine : public testing::Environment {
public:
    void SetUp() override { NtRegister(); }
};

const testing::Environment* const s_ioEngine = testing::AddGlobalTestEnvironment(new IoEngine);

}  // namespace
